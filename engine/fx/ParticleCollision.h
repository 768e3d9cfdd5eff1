#pragma once
// How particles hit things and who hears about it.
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/math/MathTypes.h"

namespace engine {

// One particle hitting one object in one simulation step.
struct ParticleCollisionEvent {
    Vector3 intersection{0.0f}; // world space
    Vector3 normal{0.0f};       // world space, away from the surface hit
    Vector3 velocity{0.0f};     // the particle's world velocity as it hit
    Ref<GameObject> other;      // what was hit; for a fly-in, the target's object
    Ref<Component> collider;    // the collider hit, when the hit came from physics
};

// What a world collision query answers for the segment a particle moved along.
struct ParticleCollisionHit {
    Vector3 point{0.0f};
    Vector3 normal{0.0f, 1.0f, 0.0f};
    Ref<GameObject> other;
    Ref<Component> collider;
};

// Nearest hit on the segment from `from` to `to` (world space) among objects on
// the layers of `layerMask`; false when nothing is hit. The physics module
// serves this when it is built; tests and tools may supply their own.
using ParticleCollisionQuery =
    std::function<bool(const Vector3& from, const Vector3& to, int layerMask, ParticleCollisionHit& hit)>;

class ParticleSystem;

// Mix into a behaviour to hear particle hits:
//
//   class PourCounter : public engine::Behaviour, public engine::ParticleCollisionReceiver {
//       void OnParticleCollision(engine::GameObject& other) override { ... }
//   };
//
// On the particle system's own object `other` is what its particles hit, once
// per object hit in a step; ParticleSystem::GetCollisionEvents lists the hits.
// On the object hit, `other` is the particle system's object. Both hear it in
// the animation phase of the frame, right after the step that found the hits.
class ParticleCollisionReceiver {
public:
    virtual ~ParticleCollisionReceiver() = default;
    virtual void OnParticleCollision(GameObject& other) {}
    // The system's stop action is Callback and it has stopped with no particle left.
    virtual void OnParticleSystemStopped() {}
};

} // namespace engine
