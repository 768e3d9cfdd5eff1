/*
 * Builds and reuses the scene objects that hold generated meshes, and gathers source meshes from a
 * template's object tree. Gathering walks the active objects once and sorts the filters found into
 * visible and collider meshes by object name. EnsureMeshes takes such a result, keeps one group
 * object for each kind and has every child set up by a routine here. The caller holds the
 * references to groups and children, so repeated calls update existing objects instead of adding
 * new ones.
 */
#include "level/MeshAssetsUtility.h"

#include "engine/core/Layers.h"
#include "framework/DesignerTools.h"
#include "framework/Extensions.h"
#include "screens/Relays.h"

namespace {
using engine::Ref;
using engine::Transform;

// Parenting comes before the reset because the local pose is measured from the parent. With reset,
// re-parenting need not keep the world pose, since ResetLocal overwrites it at once; without
// reset, localPos is ignored.
Ref<Transform> Ensure(const std::string& tName, Ref<Transform> t, Transform* parent, bool addUnselect, bool reset,
                      const engine::Vector3& localPos) {
    if (!t) t = engine::GameObject::Create(tName)->transform();
    if (t->parent().Get() != parent) t->SetParent(parent, !reset);
    if (reset) TransformExtensions::ResetLocal(*t, localPos);
    if (addUnselect) MeshAssets::Utility::EnsureUnselectOnChildren(*t);
    return t;
}

// Depth first, parent before children, so filters come out in hierarchy order. An inactive object
// ends the walk of its branch, as nothing below it can be active in the hierarchy.
void CollectFilters(Transform& t, std::vector<Ref<engine::MeshFilter>>& out) {
    if (!t.gameObject()->activeInHierarchy()) return;
    if (auto f = t.gameObject()->GetComponent<engine::MeshFilter>()) out.push_back(f);
    for (int i = 0; i < t.childCount(); ++i)
        CollectFilters(*t.GetChildPtr(i), out);
}
} // namespace

Ref<Transform> MeshAssets::Utility::EnsureTransform(const std::string& tName, Ref<Transform> t, Transform* parent,
                                                    const engine::Vector3& localPos, bool addUnselect) {
    return Ensure(tName, std::move(t), parent, addUnselect, true, localPos);
}

Ref<Transform> MeshAssets::Utility::EnsureTransformSimple(const std::string& tName, Ref<Transform> t,
                                                          Transform* parent, bool addUnselect) {
    return Ensure(tName, std::move(t), parent, addUnselect, false, engine::Vector3(0));
}

void MeshAssets::Utility::EnsureUnselectOnChildren(Transform& t) {
    if (!t.gameObject()->GetComponent<Unselect>()) t.gameObject()->AddComponent<Unselect>();
    for (int i = 0; i < t.childCount(); ++i)
        EnsureUnselectOnChildren(*t.GetChildPtr(i));
}

// Each group moves itself to sibling index 0, so the one handled last ends up in front; swapping
// the two calls would swap the groups.
void MeshAssets::Utility::EnsureMeshes(const MeshData& md, std::vector<Ref<MeshObject>>& meshObjects,
                                       std::vector<Ref<engine::MeshCollider>>& colliders,
                                       Ref<Transform>& meshesTransform, Ref<Transform>& collidersTransform,
                                       Transform& transform, const std::shared_ptr<engine::Material>& mat) {
    EnsureMeshes<MeshObject>("Meshes", "MeshObject", md.meshes, meshObjects, meshesTransform, transform,
                             [&](MeshObject& o, const std::shared_ptr<engine::Mesh>& m) { SetupMeshObject(o, m, mat); });
    EnsureMeshes<engine::MeshCollider>(
        "Colliders", "MeshCollider", md.colliderMeshes, colliders, collidersTransform, transform,
        [](engine::MeshCollider& c, const std::shared_ptr<engine::Mesh>& m) { SetupCollider(c, m, false); });
}

void MeshAssets::Utility::SetupCollider(engine::MeshCollider& col, const std::shared_ptr<engine::Mesh>& mesh,
                                        bool altLayer) {
    col.SetSharedMesh(mesh);
    // A negative index leaves the object on the layer it already has.
    const int layer = engine::LayerMask::NameToLayer(altLayer ? "DefaultAlt" : "Default");
    if (layer >= 0) col.gameObject()->SetLayer(layer);
    TransformExtensions::ResetLocal(*col.transform());
}

void MeshAssets::Utility::SetupTrigger3D(Trigger3D& trigger, const std::shared_ptr<engine::Mesh>& mesh) {
    auto col = trigger.EnsureCollider<engine::MeshCollider>();
    if (!col) return;
    // Convex is set before the trigger flag, so no concave collider is turned into a trigger here.
    col->SetConvex(true);
    col->SetIsTrigger(true);
    col->SetSharedMesh(mesh);
    TransformExtensions::ResetLocal(*col->transform());
}

void MeshAssets::Utility::SetupMeshObject(MeshObject& mObj, const std::shared_ptr<engine::Mesh>& mesh,
                                          const std::shared_ptr<engine::Material>& mat) {
    mObj.SetMesh(mesh);
    mObj.SetMaterial(mat);
    TransformExtensions::ResetLocal(*mObj.transform());
}

MeshAssets::MeshData MeshAssets::GetMeshData(engine::GameObject* g) {
    MeshData md;
    if (!g) return md;
    md.name = g->name();
    std::vector<Ref<engine::MeshFilter>> filters;
    CollectFilters(*g->transform(), filters);
    md.meshes = GetMeshesFromMeshFilters("Mesh", filters);
    md.colliderMeshes = GetMeshesFromMeshFilters("Collider", filters);
    return md;
}

std::vector<std::shared_ptr<engine::Mesh>>
MeshAssets::GetMeshesFromMeshFilters(const std::string& meshName, const std::vector<Ref<engine::MeshFilter>>& mfs) {
    std::vector<std::shared_ptr<engine::Mesh>> out;
    // A case-sensitive substring test: an object named "MeshCollider" lands in both lists of
    // GetMeshData, "Collider01" only in the collider one.
    for (const auto& f : mfs)
        if (f && f->gameObject()->name().find(meshName) != std::string::npos) out.push_back(f->sharedMesh());
    return out;
}
