#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// Non-uniform scale takes the largest axis, so the sphere stays round.
class SphereCollider : public Collider {
public:
    const Vector3& center() const { return sphereCenter; }
    void SetCenter(const Vector3& value);
    float radius() const { return sphereRadius; }
    void SetRadius(float value);

    // The collider's fields, center and radius.
    void VisitFields(FieldVisitor& visitor) override;

private:
    void BuildShape(const Vector3& scale, detail::ShapeBuild& out) const override;
    Vector3 shapeCenter() const override { return sphereCenter; }
    Vector3 sphereCenter{0.0f};
    float sphereRadius = 0.5f;
};

} // namespace engine
