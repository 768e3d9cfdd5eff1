/*
 * Cuts an object's mesh by a plane given in mesh coordinates and builds a new game object for each
 * side. Slice and AsyncSlice share the same path: CheckSource accepts or refuses the object,
 * SlicesMetadata computes the two meshes, CreatePiece wraps each in an object and SetUpPhysics
 * adds collider and body. They differ on an unsuccessful cut: Slice still returns both pieces,
 * while AsyncSlice makes none and skips its callback. The source object is only read, so what
 * becomes of it is up to the caller.
 */
#include "tools/Slicer.h"

#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "tools/NotSupportedException.h"
#include "tools/Sliceable.h"
#include "tools/SlicesMetadata.h"

using engine::GameObject;
using engine::Ref;

// Refuses in two ways: a missing Sliceable throws, while other problems are logged and return
// nullptr. The mesh argument is set only on success.
Sliceable* Slicer::CheckSource(const Ref<GameObject>& objectToCut, std::shared_ptr<engine::Mesh>& mesh) {
    if (!objectToCut) {
        engine::Log::Error("Slicer: there is no object to cut");
        return nullptr;
    }
    auto sliceable = objectToCut->GetComponent<Sliceable>();
    if (!sliceable)
        throw NotSupportedException(
            "Cannot slice non sliceable object, add the sliceable script to the object or "
            "inherit from sliceable to support slicing");
    auto filter = objectToCut->GetComponent<engine::MeshFilter>();
    // An empty reason means the object can be cut, so CanSlice has to write one whenever it
    // refuses.
    std::string why;
    if (!filter)
        why = "it has no mesh filter";
    else if (!objectToCut->GetComponent<engine::Renderer>())
        why = "it has no renderer";
    else
        SlicesMetadata::CanSlice(filter->sharedMesh().get(), &why);
    if (!why.empty()) {
        engine::Log::Error("Slicer: " + objectToCut->name() + " cannot be cut: " + why + "; it stays whole");
        return nullptr;
    }
    // Holding the mesh by shared pointer keeps it alive while the cut reads it.
    mesh = filter->sharedMesh();
    return sliceable.Get();
}

Ref<GameObject> Slicer::CreatePiece(GameObject& source, const Sliceable& sourceSliceable,
                                    const std::string& name, std::shared_ptr<engine::Mesh> mesh) {
    auto piece = GameObject::Create(name);
    auto filter = piece->AddComponent<engine::MeshFilter>();
    auto renderer = piece->AddComponent<engine::MeshRenderer>();
    auto sliceable = piece->AddComponent<Sliceable>();
    sliceable->SetSmoothVertices(sourceSliceable.SmoothVertices());
    sliceable->SetIsSolid(sourceSliceable.IsSolid());
    sliceable->SetReverseWireTriangles(sourceSliceable.ReverseWireTriangles());
    sliceable->SetUseGravity(sourceSliceable.UseGravity());
    if (auto sourceRenderer = source.GetComponent<engine::Renderer>())
        renderer->SetSharedMaterials(sourceRenderer->sharedMaterials());
    filter->SetSharedMesh(std::move(mesh));
    auto t = piece->transform();
    auto s = source.transform();
    // The piece is given no parent here. It takes the source's world position and rotation, but
    // its local scale.
    t->SetLocalScale(s->localScale());
    t->SetRotation(s->rotation());
    t->SetPosition(s->position());
    piece->SetTag(source.tag());
    return piece;
}

void Slicer::SetUpPhysics(GameObject& piece, const std::shared_ptr<engine::Mesh>& mesh, bool useGravity) {
    auto collider = piece.AddComponent<engine::MeshCollider>();
    collider->SetSharedMesh(mesh);
    collider->SetConvex(true);
    auto body = piece.AddComponent<engine::Rigidbody>();
    body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
    body->SetUseGravity(useGravity);
}

// Returns two empty references when the source is refused, so check them before use. Otherwise the
// positive piece comes first.
Slicer::Pieces Slicer::Slice(const engine::Plane& plane, const Ref<GameObject>& objectToCut) {
    std::shared_ptr<engine::Mesh> mesh;
    Sliceable* sliceable = CheckSource(objectToCut, mesh);
    if (!sliceable) return {};
    SlicesMetadata metadata(plane, mesh, sliceable->IsSolid(), sliceable->ReverseWireTriangles(),
                            sliceable->ShareVertices(), sliceable->SmoothVertices());
    GameObject& source = *objectToCut;
    auto positive = CreatePiece(source, *sliceable, source.name() + "_positive", metadata.PositiveSideMesh());
    auto negative = CreatePiece(source, *sliceable, source.name() + "_negative", metadata.NegativeSideMesh());
    // A half with nothing in it would carry a collider on an empty mesh.
    for (const auto& piece : {positive, negative}) {
        auto halfMesh = piece->GetComponent<engine::MeshFilter>()->sharedMesh();
        // An empty half is still returned as an object, but without collider and body.
        if (halfMesh->vertexCount() > 0) SetUpPhysics(*piece, halfMesh, sliceable->UseGravity());
    }
    return {positive, negative};
}

// Runs entirely on the calling thread despite its name: onResult is called before this returns, or
// not at all.
void Slicer::AsyncSlice(const engine::Plane& plane, const Ref<GameObject>& objectToCut,
                        const std::function<void(const Pieces&)>& onResult) {
    std::shared_ptr<engine::Mesh> mesh;
    Sliceable* sliceable = CheckSource(objectToCut, mesh);
    if (!sliceable) return;
    // Starts as true, so the cut counts as failed unless SlicesMetadata reports otherwise. The
    // report has to arrive during construction, as the flag is read straight after it.
    bool failed = true;
    SlicesMetadata metadata(plane, mesh, sliceable->IsSolid(), sliceable->ReverseWireTriangles(),
                            sliceable->ShareVertices(), sliceable->SmoothVertices(),
                            [&failed](bool result) { failed = result; });
    // Leaves before any piece is created, so a failed cut puts no stray objects in the scene.
    if (failed) return;
    GameObject& source = *objectToCut;
    auto positive = CreatePiece(source, *sliceable, source.name() + "_positive", metadata.PositiveSideMesh());
    auto negative = CreatePiece(source, *sliceable, source.name() + "_negative", metadata.NegativeSideMesh());
    for (const auto& piece : {positive, negative})
        SetUpPhysics(*piece, piece->GetComponent<engine::MeshFilter>()->sharedMesh(),
                     sliceable->UseGravity());
    positive->SetActive(true);
    negative->SetActive(true);
    // The order is part of the contract: SliceRequest takes index 0 as the positive half and index
    // 1 as the negative one.
    if (onResult) onResult({positive, negative});
}
