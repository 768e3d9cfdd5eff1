#pragma once
// The routines that create, reuse and trim the generated child objects and
// meshes of the path tools and the movement template, and the mesh-data
// routines that collect meshes from template objects.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/serial/Resources.h"
#include "framework/EditorActions.h"
#include "level/MeshAssets.h"
#include "level/MeshObject.h"

class Trigger3D;

// Meshes collected from one template object.
struct MeshAssets::MeshData {
    std::string name;
    std::vector<std::shared_ptr<engine::Mesh>> meshes;
    std::vector<std::shared_ptr<engine::Mesh>> colliderMeshes;
    void VisitFields(engine::FieldVisitor& v) {
        v("name", name);
        v("meshes", meshes);
        v("colliderMeshes", colliderMeshes);
    }
};

struct MeshAssets::Utility {
    using MeshList = std::vector<std::shared_ptr<engine::Mesh>>;

    // t, or a new object named tName when t is empty, under parent, at
    // localPos with no rotation and unit scale; with addUnselect it and its
    // descendants carry the generated-object marker.
    static engine::Ref<engine::Transform> EnsureTransform(const std::string& tName, engine::Ref<engine::Transform> t,
                                                          engine::Transform* parent,
                                                          const engine::Vector3& localPos, bool addUnselect);
    // The same, a re-parented transform keeping its world placement.
    static engine::Ref<engine::Transform> EnsureTransformSimple(const std::string& tName,
                                                                engine::Ref<engine::Transform> t,
                                                                engine::Transform* parent, bool addUnselect);
    static void EnsureUnselectOnChildren(engine::Transform& t);

    // addComponent: obj, else the T on go, else a new T on go. Otherwise the
    // T in obj (or on go) is destroyed; without one nothing happens.
    template <typename T> static void EnsureComponent(bool addComponent, engine::GameObject& go, engine::Ref<T>& obj) {
        if (addComponent) {
            if (!obj) obj = go.GetComponent<T>();
            if (!obj) obj = go.AddComponent<T>();
            return;
        }
        if (!obj) obj = go.GetComponent<T>();
        if (obj) {
            EditorActions::DestroyImmidiate(obj);
            obj.Reset();
        }
    }

    // One child named objName with a T per mesh, under parent: destroyed
    // entries are dropped, missing ones made, extra ones destroyed from the
    // oldest; then each is set up with its mesh, in order.
    template <typename T>
    static void FillMeshList(const std::string& objName, std::vector<engine::Ref<T>>& listToFill,
                             const MeshList& meshes, engine::Transform& parent,
                             const std::function<void(T&, const std::shared_ptr<engine::Mesh>&)>& setupObject) {
        std::erase_if(listToFill, [](const engine::Ref<T>& e) { return !e; });
        const long d = static_cast<long>(meshes.size()) - static_cast<long>(listToFill.size());
        for (long i = 0; i < d; ++i) {
            auto go = engine::GameObject::Create(objName);
            go->transform()->SetParent(parent.transform().Get(), false);
            listToFill.push_back(go->AddComponent<T>());
        }
        for (long i = 0; i < -d; ++i) {
            EditorActions::DestroyImmidiate(listToFill.front()->gameObject());
            listToFill.erase(listToFill.begin());
        }
        for (size_t i = 0; i < listToFill.size(); ++i) {
            auto t = listToFill[i]->transform();
            if (t->parent().Get() != &parent) t->SetParent(parent.transform().Get(), false);
            if (setupObject) setupObject(*listToFill[i], meshes[i]);
        }
    }

    // A group object transformName (first child of parentTransform) holding one child per mesh.
    template <typename T>
    static void EnsureMeshes(const std::string& transformName, const std::string& objName, const MeshList& meshesList,
                             std::vector<engine::Ref<T>>& objList, engine::Ref<engine::Transform>& objTransform,
                             engine::Transform& parentTransform,
                             const std::function<void(T&, const std::shared_ptr<engine::Mesh>&)>& setupT) {
        objTransform = EnsureTransform(transformName, objTransform, &parentTransform, engine::Vector3(0), true);
        objTransform->SetSiblingIndex(0);
        FillMeshList<T>(objName, objList, meshesList, *objTransform, setupT);
    }

    // "Meshes" (MeshObject children with mat) and "Colliders" (mesh colliders)
    // under transform, "Colliders" first.
    static void EnsureMeshes(const MeshData& md, std::vector<engine::Ref<MeshObject>>& meshObjects,
                             std::vector<engine::Ref<engine::MeshCollider>>& colliders,
                             engine::Ref<engine::Transform>& meshesTransform,
                             engine::Ref<engine::Transform>& collidersTransform, engine::Transform& transform,
                             const std::shared_ptr<engine::Material>& mat);
    static void SetupCollider(engine::MeshCollider& col, const std::shared_ptr<engine::Mesh>& mesh, bool altLayer);
    static void SetupTrigger3D(Trigger3D& trigger, const std::shared_ptr<engine::Mesh>& mesh);
    static void SetupMeshObject(MeshObject& mObj, const std::shared_ptr<engine::Mesh>& mesh,
                                const std::shared_ptr<engine::Material>& mat);
};

// ---------------------------------------------------------------- mesh data

template <typename T> T* MeshAssets::GetMeshDataFromList(std::vector<T>& md, const std::string& meshDataName) {
    for (auto& e : md)
        if (e.name == meshDataName) return &e;
    return md.empty() ? nullptr : &md.front();
}

template <typename T> std::vector<std::string> MeshAssets::GetMeshDataNames(const std::vector<T>& data) {
    if (auto self = Instance()) self->OnValueChanged();
    std::vector<std::string> names;
    for (const auto& e : data)
        names.push_back(e.name);
    return names;
}

template <typename T, typename T2>
void MeshAssets::EnsureMeshDataList(std::vector<engine::TemplateRef<T>>& objectsList, std::vector<T2>& meshDataList,
                                    const std::string& path, const std::function<T2(T&)>& getData) {
    objectsList = engine::Resources::LoadAllTemplates<T>(path);
    meshDataList.clear();
    for (auto& o : objectsList)
        if (T* t = o.Get()) meshDataList.push_back(getData(*t));
}
