/*
 * Collects the pieces first and slices them afterwards: AttemptCut checks the pivots, takes the
 * blade's plane, lets Targets cast rays along the blade and slices each piece found under a new
 * id. BladePlane and Targets use both pivots unchecked, so other callers must make sure they are
 * set.
 */
#include "minigames/Knife.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/serial/TypeRegistry.h"
#include "minigames/MeshSliceObject.h"
#include "tools/SliceIdProvider.h"

BREW_REGISTER_COMPONENT(Knife)

using engine::Vector3;

engine::Plane Knife::BladePlane() const {
    const Vector3 tip = tipPivot->position();
    const Vector3 base = basePivot->position();
    // The third point, straight above the tip, makes the plane vertical. The blade itself must not
    // be vertical, or the three points lie on one line.
    return engine::Plane(tip, base, tip + Vector3(0, 1, 0));
}

std::vector<engine::Ref<MeshSliceObject>> Knife::Targets() const {
    std::vector<engine::Ref<MeshSliceObject>> targets;
    const Vector3 tip = tipPivot->position();
    const Vector3 base = basePivot->position();
    const Vector3 blade = tip - base;
    const float length = glm::length(blade);
    // Guards the division below; written as a negation, it also turns away NaN.
    if (!(length > 0.0f)) return targets;
    for (int u = 0; u < 3; ++u) {
        const engine::Ray ray(base + Vector3(0, kRaySpacing * static_cast<float>(u), 0), blade / length);
        auto hits = engine::Physics::RaycastAll(ray, length);
        std::stable_sort(hits.begin(), hits.end(),
                         [](const engine::RaycastHit& a, const engine::RaycastHit& b) { return a.distance < b.distance; });
        for (const auto& hit : hits) {
            if (!hit.collider) continue;
            auto piece = hit.collider->gameObject()->GetComponent<MeshSliceObject>();
            if (piece && std::find(targets.begin(), targets.end(), piece) == targets.end()) targets.push_back(piece);
        }
    }
    return targets;
}

void Knife::AttemptCut() {
    if (!tipPivot || !basePivot) {
        engine::Log::Error("Knife: " + owner()->name() + " lacks a tip or a base pivot and cannot cut");
        return;
    }
    const engine::Plane plane = BladePlane();
    // The list is complete before the first slice, so pieces made by a cut are not cut again in
    // the same stroke.
    for (const auto& target : Targets())
        if (target) target->Slice(plane, SliceIdProvider::NewId(), nullptr);
}
