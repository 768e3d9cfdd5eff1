/*
 * Turns a radius and a scale into a Bullet sphere and its volume; the setters store values
 * unchecked, and BuildShape refuses unusable ones with an error.
 */
#include "engine/physics/SphereCollider.h"
#include "engine/serial/Field.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/internal/PhysicsWorld.h"

namespace engine {

void SphereCollider::SetCenter(const Vector3& value) {
    sphereCenter = value;
    ShapeChanged();
}

void SphereCollider::SetRadius(float value) {
    sphereRadius = value;
    ShapeChanged();
}

void SphereCollider::BuildShape(const Vector3& scale, detail::ShapeBuild& out) const {
    Vector3 s = glm::abs(scale);
    // Radius 0.5 under scale (1, -3, 2) gives 1.5.
    float r = sphereRadius * std::max({s.x, s.y, s.z});
    // Comes before the size test, since a NaN radius compares false there and would pass.
    if (!std::isfinite(r) || !detail::Finite(sphereCenter)) {
        out.error = "has a radius or centre that is not finite";
        return;
    }
    if (r <= 1e-6f) {
        out.error = "has no radius";
        return;
    }
    out.shape = new btSphereShape(r);
    out.volume = 4.18879f * r * r * r;
}

void SphereCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v("center", sphereCenter);
    v("radius", sphereRadius);
}

} // namespace engine
