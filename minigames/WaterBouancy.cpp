/*
 * Floats a rigid body on the surface that a downward ray finds in each physics step, reusing the
 * last height when the ray misses. Depth turns that height into a signed distance, and
 * CalcVelocity turns the distance into drag and lift. The first contact sets isInWater, which
 * nothing here clears, so water drag stays on afterwards.
 */
#include "minigames/WaterBouancy.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/math/Random.h"
#include "engine/physics/Physics.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(WaterBouancy)

void WaterBouancy::VisitFields(engine::FieldVisitor& v) {
    v("floatOffset", floatOffset);
    v("bounceFrequency", bounceFrequency);
    v("bounceHeight", bounceHeight);
    v("bouancyMultiplier", bouancyMultiplier);
    v("waterDrag", waterDrag);
    v("waterAngDrag", waterAngDrag);
    v("yMultiplier", yMultiplier);
}

void WaterBouancy::Start() {
    randomOffset = engine::Random::Range(0.0f, 10.0f);
    rb = GetComponent<engine::Rigidbody>();
}

void WaterBouancy::FixedUpdate() {
    if (!rb) return;
    const engine::Vector3 p = rb->position();
    engine::RaycastHit hit;
    // Starting at height 100 finds the surface from above even when the body is submerged.
    if (engine::Physics::Raycast(engine::Vector3(p.x, 100, p.z), engine::Vector3(0, -1, 0), hit, 999,
                                 engine::LayerMask::GetMask({"NoCollision"}))) {
        CalcVelocity(hit.point.y);
        lastY = hit.point.y;
    } else {
        CalcVelocity(lastY);
    }
}

// Negative means below the floating level. The bob runs from 0 at the sine's peak to -bounceHeight
// at its trough, and randomOffset shifts its phase for each body.
float WaterBouancy::Depth(float y, float physicsTime) const {
    const float bob = bounceHeight * (std::sin((physicsTime + randomOffset) * bounceFrequency) - 1) * 0.5f;
    return rb->position().y - y - floatOffset + bob;
}

void WaterBouancy::CalcVelocity(float y) {
    if (!rb) return;
    const float a = Depth(y, engine::Time::fixedTime());
    if (a < 0 && !isInWater) {
        onHitWater.Invoke();
        // Splash and ripple effects start with the first contact.
        for (auto& ps : GetComponentsInChildren<engine::ParticleSystem>(true))
            if (ps) ps->gameObject()->SetActive(true);
    }
    if (a >= 0 && !isInWater) {
        rb->SetDrag(0);
        rb->SetAngularDrag(0.05f);
        return;
    }
    isInWater = true;
    // Above the surface this is 0, so a body that has left the water gets no lift.
    const float m = std::min(0.0f, a);
    rb->SetDrag(waterDrag);
    rb->SetAngularDrag(waterAngDrag);
    const engine::Vector3 v = rb->velocity();
    const engine::Vector3 g = engine::Physics::gravity;
    // Zero or negative for a positive multiplier, so it turns gravity into lift: depth -0.5,
    // multiplier 10 and a step of 0.02 give -0.1, which makes a gravity of -9.81 add 0.981
    // upwards.
    const float k = m * bouancyMultiplier * engine::Time::fixedDeltaTime();
    rb->SetVelocity(engine::Vector3(v.x + g.x * k, v.y * yMultiplier + g.y * k, v.z + g.z * k));
}
