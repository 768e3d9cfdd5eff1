#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/physics/StateHandle.h"
#include "engine/math/Geometry.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/RaycastHit.h"

class btCollisionShape;

namespace engine {

class Rigidbody;

namespace detail {
struct ColliderState;
class PhysicsWorld;
struct ShapeBuild;
} // namespace detail

// Base of the 3D collider shapes. A collider rides with the body on its object
// or, failing that, on the nearest ancestor; with no body anywhere above it, it
// is static and follows its transform when that moves. Sizes are in the
// object's local space and scale with it.
class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool enabled() const { return isEnabled; }
    void SetEnabled(bool value);
    // Triggers report overlaps but push nothing.
    bool isTrigger() const { return trigger; }
    void SetIsTrigger(bool value);

    Ref<Rigidbody> attachedRigidbody() const;
    // World-space box around the shape; empty while the collider is off.
    Bounds bounds() const;
    // This collider alone.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    std::shared_ptr<PhysicMaterial> sharedMaterial() const { return materialShared; }
    void SetSharedMaterial(std::shared_ptr<PhysicMaterial> value);
    // The collider's own material: the first call makes a copy of the shared one
    // (or of the defaults) that only this collider uses.
    std::shared_ptr<PhysicMaterial> material();
    void SetMaterial(std::shared_ptr<PhysicMaterial> value);

    // enabled, isTrigger, sharedMaterial (a physic material by name).
    void VisitFields(FieldVisitor& visitor) override;

protected:
    // Subclasses call this when a shape parameter changes.
    void ShapeChanged();

private:
    friend class detail::PhysicsWorld;
    // Builds the shape for the given world scale into out.shape, or says in
    // out.error why the parameters cannot make one.
    virtual void BuildShape(const Vector3& scale, detail::ShapeBuild& out) const = 0;
    // Local-space centre of the shape.
    virtual Vector3 shapeCenter() const = 0;
    // Whether the shape reads a mesh that may change; the world then polls meshVersion().
    virtual std::uint64_t meshVersion() const { return 0; }

    bool isEnabled = true;
    bool trigger = false;
    bool ownMaterial = false;
    std::shared_ptr<PhysicMaterial> materialShared;
    detail::StateHandle<detail::ColliderState> state; // its state in the physics world
};

} // namespace engine
