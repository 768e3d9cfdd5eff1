/*
 * A 3D box collider described by a local centre and size, whose setters report each change through
 * ShapeChanged so that the shape can be rebuilt.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    const Vector3& center() const { return boxCenter; }
    void SetCenter(const Vector3& value);
    const Vector3& size() const { return boxSize; }
    void SetSize(const Vector3& value);

    // The collider's fields, center and size.
    void VisitFields(FieldVisitor& visitor) override;

private:
    void BuildShape(const Vector3& scale, detail::ShapeBuild& out) const override;
    Vector3 shapeCenter() const override { return boxCenter; }
    Vector3 boxCenter{0.0f};
    // Full edge lengths before scaling; BuildShape halves them.
    Vector3 boxSize{1.0f};
};

} // namespace engine
