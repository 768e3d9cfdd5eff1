/*
 * Rebuilds a plane from a transform in each LateUpdate, so that movement made in the frame's
 * Update is included.
 */
#include "minigames/MeltClippingPlane.h"

#include "engine/math/Mathf.h"
#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(MeltClippingPlane)

void MeltClippingPlane::VisitFields(engine::FieldVisitor& v) {
    v("planeTransform", planeTransform);
    v("ingredientMat", ingredientMat);
    v("contentMat", contentMat);
}

void MeltClippingPlane::LateUpdate() {
    if (!planeTransform) return;
    const engine::Vector3 n = planeTransform->up();
    const engine::Vector3 p = planeTransform->position();
    // Points on the plane give zero: up (0, 1, 0) at height 2 becomes (0, 1, 0, -2), positive
    // above it and negative below.
    const engine::Vector4 plane(n.x, n.y, n.z, -engine::Dot(n, p));
    if (ingredientMat) ingredientMat->SetVector("_Plane", -plane);
    if (contentMat) contentMat->SetVector("_Plane", plane);
}
