// World collisions of particles ask the physics world for the segment each
// particle moved along in the step. Triggers are not hit.
#include "engine/fx/internal/ParticleSimulation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace engine::fx_detail {
ParticleCollisionQuery DefaultCollisionQuery() {
    return [](const Vector3& from, const Vector3& to, int layerMask, ParticleCollisionHit& hit) {
        RaycastHit r;
        if (!Physics::Linecast(from, to, r, layerMask, QueryTriggerInteraction::Ignore)) return false;
        Collider* c = r.collider.Get();
        if (!c) return false;
        hit.point = r.point;
        hit.normal = r.normal;
        hit.other = c->gameObject();
        hit.collider = Ref<Component>(c);
        return true;
    };
}
} // namespace engine::fx_detail
