/*
 * Turns a world-space cut into a mesh-space one, lets Slicer build two new pieces, then rearranges
 * the result so that the original object survives as one half. Slice checks the object and the
 * plane first, and Slicer::AsyncSlice calls back with the pieces. FinishHalves moves the positive
 * mesh onto the object, throws that piece away and fits the negative piece in beside the object.
 * The caller's callback runs last, once both halves are complete.
 */
#include "tools/SliceRequest.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "tools/NotSupportedException.h"
#include "tools/SliceMassFixer.h"
#include "tools/SliceableObject.h"
#include "tools/Slicer.h"

using engine::GameObject;
using engine::Ref;

namespace {

// The object keeps its place in the scene and takes the positive half's shape.
void BecomeHalf(GameObject& object, const std::shared_ptr<engine::Mesh>& halfMesh, bool useGravity) {
    object.GetComponent<engine::MeshFilter>()->SetSharedMesh(halfMesh);
    Ref<engine::MeshCollider> meshCollider;
    // Triggers are left alone. The first solid mesh collider is kept for the half's mesh and the
    // other solid colliders are removed.
    for (auto& collider : object.GetComponents<engine::Collider>()) {
        if (collider->isTrigger()) continue;
        if (!meshCollider)
            if (auto* asMesh = dynamic_cast<engine::MeshCollider*>(collider.Get())) {
                meshCollider = Ref<engine::MeshCollider>(asMesh);
                continue;
            }
        // A primitive collider still has the whole object's shape.
        engine::DestroyImmediate(collider);
    }
    if (!meshCollider) meshCollider = object.AddComponent<engine::MeshCollider>();
    meshCollider->SetSharedMesh(halfMesh);
    meshCollider->SetConvex(true);
    // An existing body stays as it is; useGravity matters only for one added here.
    if (!object.GetComponent<engine::Rigidbody>()) {
        auto body = object.AddComponent<engine::Rigidbody>();
        body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
        body->SetUseGravity(useGravity);
    }
}

// A copy of a component of the source's own class, with its field values.
bool CopyComponent(GameObject& target, const engine::Component& source) {
    // Looks up the source's runtime class, so a class derived from SliceableObject is copied as
    // itself. An unregistered class returns false and adds nothing.
    const engine::TypeEntry* entry = engine::TypeRegistry::Find(typeid(source));
    if (!entry || !entry->makeComponent) return false;
    engine::Component* copy = target.AddComponentInstance(entry->makeComponent());
    engine::CopyFields(*copy, source);
    return true;
}

void FinishHalves(GameObject& object, const SliceableObject& sliceable, const Slicer::Pieces& pieces) {
    const Ref<GameObject>& positive = pieces[0];
    const Ref<GameObject>& negative = pieces[1];
    // The object must take over the mesh before the positive piece that holds it is destroyed.
    BecomeHalf(object, positive->GetComponent<engine::MeshFilter>()->sharedMesh(), sliceable.UseGravity());
    engine::DestroyImmediate(positive);

    auto t = negative->transform();
    auto source = object.transform();
    // Slicer posed the piece without giving it a parent, so it gets the object's parent first and
    // then the same local pose.
    t->SetParent(source->parentPtr(), false);
    t->SetLocalPositionAndRotation(source->localPosition(), source->localRotation());
    t->SetLocalScale(source->localScale());
    negative->SetLayer(object.layer());

    // The plain Sliceable from Slicer goes first, so the copy becomes the piece's only one.
    engine::DestroyImmediate(negative->GetComponent<Sliceable>());
    if (!CopyComponent(*negative, sliceable))
        engine::Log::Error("SliceRequest: " + sliceable.TypeName() + " is not registered; " +
                           negative->name() + " cannot be cut again");
    // Runs after both halves have their final mesh and scale, since the mass is computed from
    // these.
    if (auto fixer = object.GetComponent<SliceMassFixer>()) {
        CopyComponent(*negative, *fixer);
        fixer->FixMass();
        negative->GetComponent<SliceMassFixer>()->FixMass();
    }
}

} // namespace

bool SliceRequest::ToMeshPlane(const engine::Transform& transform, const engine::Plane& worldPlane,
                               engine::Plane& meshPlane) {
    // A mesh point p sits at A p + t in the world, so N.(A p + t) + d = (A^T N).p + (N.t + d).
    const engine::Matrix4x4& m = transform.localToWorldMatrix();
    const glm::mat3 linear(m);
    const engine::Vector3 translation(m[3]);
    // With scale 2 and translation (3, 0, 0), the world plane x = 5 has normal (1, 0, 0) and
    // distance -5. That gives normal (2, 0, 0) and distance -2, or (1, 0, 0) and -1 after
    // division: the mesh plane x = 1, which lies at 2 * 1 + 3 = 5.
    const engine::Vector3 normal = glm::transpose(linear) * worldPlane.normal;
    const float distance = glm::dot(worldPlane.normal, translation) + worldPlane.distance;
    const float length = glm::length(normal);
    // Written as a negation so that a NaN length is refused too.
    if (!(length > 1e-8f) || !std::isfinite(length) || !std::isfinite(distance)) return false;
    meshPlane.normal = normal / length;
    meshPlane.distance = distance / length;
    return true;
}

void SliceRequest::Slice(const Ref<GameObject>& object, const engine::Plane& worldPlane,
                         const std::function<void(const SliceResult&)>& onComplete) {
    if (!object) {
        engine::Log::Error("SliceRequest: the object to cut is gone");
        return;
    }
    engine::Plane meshPlane;
    if (!ToMeshPlane(*object->transform(), worldPlane, meshPlane)) {
        engine::Log::Error("SliceRequest: " + object->name() + " is scaled flat and cannot be cut");
        return;
    }
    // Must come before the cut, because the callback below dereferences the SliceableObject. An
    // object without any Sliceable passes here and is refused by Slicer's exception.
    if (object->GetComponent<Sliceable>() && !object->GetComponent<SliceableObject>()) {
        // A bare Sliceable is for the plain slicer; halves made here need the base class.
        engine::Log::Error("SliceRequest: " + object->name() + " has no SliceableObject; it stays whole");
        return;
    }
    try {
        // Capturing by reference works because AsyncSlice calls back before it returns.
        Slicer::AsyncSlice(meshPlane, object, [&](const Slicer::Pieces& pieces) {
            FinishHalves(*object, *object->GetComponent<SliceableObject>(), pieces);
            if (onComplete) onComplete(SliceResult{pieces[1], object});
        });
    } catch (const NotSupportedException& e) {
        engine::Log::Error(std::string("SliceRequest: ") + object->name() + ": " + e.what());
    }
}
