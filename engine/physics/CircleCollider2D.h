/*
 * A 2D circle collider that adds a radius to the shared collider fields and builds one round
 * piece.
 */
#pragma once
#include "engine/physics/Collider2D.h"

namespace engine {

class CircleCollider2D : public Collider2D {
public:
    float radius() const { return circleRadius; }
    void SetRadius(float value);

    // The collider's fields and radius.
    void VisitFields(FieldVisitor& visitor) override;

private:
    void BuildShapes(const Vector2& scale, detail::Shape2DBuild& out) const override;
    // Radius before scaling.
    float circleRadius = 0.5f;
};

} // namespace engine
