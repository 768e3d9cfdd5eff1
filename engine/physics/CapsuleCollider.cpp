/*
 * Turns a capsule's radius, height and axis into a Bullet shape under the object's scale. Setters
 * store a value and call ShapeChanged; BuildShape picks a capsule class by axis, or a sphere when
 * the caps leave no straight part.
 */
#include "engine/physics/CapsuleCollider.h"
#include "engine/serial/Field.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/internal/PhysicsWorld.h"

namespace engine {

void CapsuleCollider::SetCenter(const Vector3& value) {
    capsuleCenter = value;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float value) {
    capsuleRadius = value;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float value) {
    capsuleHeight = value;
    ShapeChanged();
}

// BuildShape uses axis as an index into the scale vector, so a refused value leaves the old axis
// in place.
void CapsuleCollider::SetDirection(int value) {
    if (value < 0 || value > 2) {
        Log::Warning(detail::Describe(*this) + ": direction must be 0, 1 or 2, got " + std::to_string(value));
        return;
    }
    axis = value;
    ShapeChanged();
}

void CapsuleCollider::BuildShape(const Vector3& scale, detail::ShapeBuild& out) const {
    Vector3 s = glm::abs(scale);
    float along = s[axis];
    // The cross-section must stay round, so the larger of the two sideways scales wins. With axis
    // 1, scale (1, 2, 3), radius 0.5 and height 2, r is 1.5 and h is 4.
    float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    float r = capsuleRadius * across;
    float h = capsuleHeight * along;
    if (!std::isfinite(r) || !std::isfinite(h) || !detail::Finite(capsuleCenter)) {
        out.error = "has a radius, height or centre that is not finite";
        return;
    }
    if (r <= 1e-6f) {
        out.error = "has no radius";
        return;
    }
    // Bullet takes the length between the cap centres, not the full height: 4 - 2 * 1.5 = 1.
    float middle = std::max(0.0f, h - 2.0f * r);
    // Cylinder plus the two caps, which together make one sphere; 4.18879 is 4/3 pi.
    out.volume = 3.14159265f * r * r * middle + 4.18879f * r * r * r;
    if (middle < 1e-6f) {
        out.shape = new btSphereShape(r);
        return;
    }
    switch (axis) {
    case 0: out.shape = new btCapsuleShapeX(r, middle); break;
    case 2: out.shape = new btCapsuleShapeZ(r, middle); break;
    default: out.shape = new btCapsuleShape(r, middle); break;
    }
}

void CapsuleCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v("center", capsuleCenter);
    v("radius", capsuleRadius);
    v("height", capsuleHeight);
    v("direction", axis);
}

} // namespace engine
