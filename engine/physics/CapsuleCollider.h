#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A capsule along one local axis (direction 0 = x, 1 = y, 2 = z). height is the
// full length, caps included; a height below twice the radius gives a sphere.
class CapsuleCollider : public Collider {
public:
    const Vector3& center() const { return capsuleCenter; }
    void SetCenter(const Vector3& value);
    float radius() const { return capsuleRadius; }
    void SetRadius(float value);
    float height() const { return capsuleHeight; }
    void SetHeight(float value);
    int direction() const { return axis; }
    // Values other than 0, 1, 2 are refused with a log line.
    void SetDirection(int value);

    // The collider's fields, center, radius, height and direction (0 x, 1 y, 2 z).
    void VisitFields(FieldVisitor& visitor) override;

private:
    void BuildShape(const Vector3& scale, detail::ShapeBuild& out) const override;
    Vector3 shapeCenter() const override { return capsuleCenter; }
    Vector3 capsuleCenter{0.0f};
    float capsuleRadius = 0.5f;
    float capsuleHeight = 2.0f;
    int axis = 1;
};

} // namespace engine
