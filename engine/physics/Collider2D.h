#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/StateHandle.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/PhysicsMaterial2D.h"

class b2Shape;

namespace engine {

class Rigidbody2D;

namespace detail {
struct Collider2DState;
class Physics2DWorld;
struct Shape2DBuild;
} // namespace detail

// Base of the 2D collider shapes. Rides with the nearest body on its object or
// an ancestor; without one it is static and follows its transform.
class Collider2D : public Component {
public:
    Collider2D();
    ~Collider2D() override;

    bool enabled() const { return isEnabled; }
    void SetEnabled(bool value);
    bool isTrigger() const { return trigger; }
    void SetIsTrigger(bool value);
    const Vector2& offset() const { return shapeOffset; }
    void SetOffset(const Vector2& value);
    // Mass per unit of area, for bodies with automatic mass.
    float density() const { return shapeDensity; }
    void SetDensity(float value);
    std::shared_ptr<PhysicsMaterial2D> sharedMaterial() const { return material; }
    void SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> value);

    Ref<Rigidbody2D> attachedRigidbody() const;
    // Whether the point (world x, y) lies inside the collider.
    bool OverlapPoint(const Vector2& point) const;

    // enabled, isTrigger, offset, density, sharedMaterial (a 2D physics material by name).
    void VisitFields(FieldVisitor& visitor) override;

protected:
    void ShapeChanged();

private:
    friend class detail::Physics2DWorld;
    // Convex pieces in the collider's local space (offset included), scaled.
    virtual void BuildShapes(const Vector2& scale, detail::Shape2DBuild& out) const = 0;

    bool isEnabled = true;
    bool trigger = false;
    Vector2 shapeOffset{0.0f};
    float shapeDensity = 1.0f;
    std::shared_ptr<PhysicsMaterial2D> material;
    detail::StateHandle<detail::Collider2DState> state; // its state in the physics world
};

} // namespace engine
