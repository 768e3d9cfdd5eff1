/*
 * Flies a collectible to a target body by blending from its own drifting path to the target's
 * current position. MoveToTransform records the start state and sets target, which switches on the
 * movement in Update. UpdateMovement then runs each frame until t reaches 1, when it calls
 * MovementComplete and destroys the object.
 */
#include "tools/CollectibleControllerBase.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/serial/Field.h"

void CollectibleControllerBase::VisitFields(engine::FieldVisitor& v) {
    v("rb2d", rb2d);
    v("col", col);
    v("duration", duration);
    v("velocityDampening", velocityDampening);
}

void CollectibleControllerBase::Awake() {
    EnsureComponents();
}

void CollectibleControllerBase::EnsureComponents() {
    // References that are already set are kept; only empty ones are looked up.
    if (!rb2d) rb2d = GetComponent<engine::Rigidbody2D>();
    if (!col) col = GetComponent<engine::Collider2D>();
}

void CollectibleControllerBase::MoveToTransform(const engine::Ref<engine::Rigidbody2D>& otherRb2d) {
    EnsureComponents();
    // Checked before anything is changed, so without a body no flight starts.
    if (!rb2d) {
        engine::Log::Warning("Collectible \"" + gameObject()->name() + "\" has no 2D body to fly with");
        return;
    }
    if (col) col->SetEnabled(false);
    vel = rb2d->velocity();
    target = otherRb2d;
    startPos = rb2d->position();
    rb2d->SetBodyType(engine::RigidbodyType2D::Kinematic);
}

void CollectibleControllerBase::Update() {
    if (engine::Application::isPlaying() && target) UpdateMovement();
}

void CollectibleControllerBase::UpdateMovement() {
    vel = vel * velocityDampening;
    // A flight of no length arrives at once.
    t = duration > 0.0f ? t + engine::Time::deltaTime() / duration : 1.0f;
    // The drift fades quickly: at a dampening of 0.2 a speed of 10 falls to 2, then 0.4.
    travel += engine::Time::fixedDeltaTime() * vel;
    engine::Vector2 from = startPos + travel;
    // Read anew each frame, so a moving target is still met: at t = 1 the blend is exactly its
    // position.
    engine::Vector2 to = target->position();
    engine::Vector2 at = from + (to - from) * std::clamp(t, 0.0f, 1.0f);
    transform()->SetPosition(engine::Vector3(at, 0.0f));
    if (t >= 1.0f) {
        // Arrival happens once, even if the object outlives this frame.
        target = {};
        MovementComplete();
        engine::Destroy(gameObject());
    }
}
