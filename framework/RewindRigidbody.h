/*
 * Takes over the body by making it kinematic and still, then starts a routine that blends from its
 * present pose to the given one. A last step sets the exact target and tells the caller.
 */
#pragma once
// Puts a 2D body back to a recorded pose over a duration, on the caller's own
// component so it ends with the caller's object.
#include <functional>

#include "engine/core/Component.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"
#include "engine/physics/Rigidbody2D.h"
#include "framework/HelperRoutines.h"

namespace helper_routines_detail {
inline float ZAngle(const engine::Quaternion& q) { return engine::EulerAngles(q).z; }
} // namespace helper_routines_detail

// startPosition and startRotation are the pose to return to, so they are where the movement ends.
// rb2d and t must be valid at the call, since both are used unchecked.
template <typename T>
engine::RoutineHandle RewindRigidbody(const engine::Ref<engine::Rigidbody2D>& rb2d, T* t,
                                      engine::Vector2 startPosition, engine::Quaternion startRotation, float duration,
                                      std::function<void()> onComplete) {
    using namespace helper_routines_detail;
    const engine::Vector3 recordedPos = rb2d->transform()->position();
    const float recordedAngle = ZAngle(rb2d->transform()->rotation());
    const float targetAngle = ZAngle(startRotation);
    // Stops physics from pulling against the blend. Nothing in this function turns kinematic off
    // again.
    rb2d->SetIsKinematic(true);
    rb2d->SetVelocity(engine::Vector2(0));
    rb2d->SetAngularVelocity(0);
    // Captures by value, because the routine outlives this call's locals.
    auto update = [=](float r) {
        if (!rb2d) return;
        const float c = engine::Clamp01(r);
        rb2d->MovePosition(engine::Vector2(recordedPos.x + c * (startPosition.x - recordedPos.x),
                                           recordedPos.y + c * (startPosition.y - recordedPos.y)));
        // Turns the short way round: from 350 to 10 the difference is 20, so halfway gives 360 and
        // not 180.
        rb2d->MoveRotation(recordedAngle + engine::DeltaAngle(recordedAngle, targetAngle) * c);
    };
    auto complete = [=] {
        if (rb2d) {
            rb2d->MovePosition(startPosition);
            rb2d->MoveRotation(targetAngle);
        }
        // Runs even if the body has gone, so a caller waiting for the end still hears of it; an
        // empty callback is allowed.
        if (onComplete) onComplete();
    };
    return t->StartRoutine(HelperRoutines::AnimateValueChange(update, duration, complete, true));
}
