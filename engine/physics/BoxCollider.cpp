/*
 * Turns a box's size and centre into a Bullet box shape. The setters store a value and call
 * ShapeChanged; BuildShape fills its output with a shape and volume, or with an error text and no
 * shape.
 */
#include "engine/physics/BoxCollider.h"
#include "engine/serial/Field.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/internal/PhysicsWorld.h"

namespace engine {

void BoxCollider::SetCenter(const Vector3& value) {
    boxCenter = value;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& value) {
    boxSize = value;
    ShapeChanged();
}

void BoxCollider::BuildShape(const Vector3& scale, detail::ShapeBuild& out) const {
    Vector3 half = glm::abs(boxSize * scale) * 0.5f;
    if (!detail::Finite(half) || !detail::Finite(boxCenter)) {
        out.error = "has a size or centre that is not finite";
        return;
    }
    // Tested on boxSize because half has already lost its sign, so a mirroring negative scale is
    // still accepted.
    if (boxSize.x < 0 || boxSize.y < 0 || boxSize.z < 0) {
        out.error = "has a negative size";
        return;
    }
    // Only the largest half extent must be non-zero: size (10, 0, 10) passes and becomes half (5,
    // 0.0005, 5).
    if (std::max({half.x, half.y, half.z}) < 1e-6f) {
        out.error = "has no size";
        return;
    }
    // A box flat along an axis (a floor quad, a wall) keeps a sliver of thickness.
    half = glm::max(half, Vector3(5e-4f));
    auto* box = new btBoxShape(detail::ToBt(half));
    // Keeps the margin within a fifth of the thinnest half extent.
    box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
    out.shape = box;
    out.volume = 8.0f * half.x * half.y * half.z;
}

void BoxCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v("center", boxCenter);
    v("size", boxSize);
}

} // namespace engine
