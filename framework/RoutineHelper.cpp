/*
 * Drives time-based callbacks as coroutines. The public static methods pack their arguments into
 * one of three file-local routines, and StartOnHelper runs that routine on the shared host object.
 * The typed lerps first pass through the header's templates, which wrap the value callbacks until
 * they fit ProgressRoutine. The two stop methods work on the host's base class, and only if a host
 * already exists.
 */
#include "framework/RoutineHelper.h"

#include <cmath>
#include <optional>

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"

namespace {
using engine::Routine;

// Takes its arguments by value because the coroutine resumes long after the caller has returned; a
// reference parameter would dangle after the first wait. An empty curve selects linear progress.
// Both callbacks may be empty.
Routine ProgressRoutine(float duration, std::optional<engine::AnimationCurve> curve,
                        RoutineHelper::ProgressCallback onUpdate, RoutineHelper::Callback onComplete,
                        bool unscaledTime, bool fixedUpdate) {
    // The same two flags must pick the clock here and in the loop, or the difference would mix two
    // time bases.
    const float start = RoutineHelper::GetCurrentTime(unscaledTime, fixedUpdate);
    if (onUpdate) onUpdate(curve ? curve->Evaluate(0.0f) : 0.0f);
    for (;;) {
        // The wait comes before the first measurement, so even a zero duration has one wait
        // between the opening update and completion.
        if (fixedUpdate)
            co_await engine::WaitForFixedUpdate{};
        else
            co_await engine::WaitForEndOfFrame{};
        // With start 10 and duration 2, time 10.5 gives 0.25 and the loop goes on; time 12.1 gives
        // 1.05, which the linear form reports as 1 and a curve receives as 1.05. With duration 0,
        // no elapsed time gives NaN and some elapsed time gives infinity.
        const float r = (RoutineHelper::GetCurrentTime(unscaledTime, fixedUpdate) - start) / duration;
        if (onUpdate) {
            // The curved form passes the curve's value at the unclamped ratio; the
            // linear form clamps (and reads "no time over no time" as done).
            if (curve)
                onUpdate(curve->Evaluate(r));
            else
                onUpdate(std::isnan(r) ? 1.0f : engine::Clamp01(r));
        }
        // Written as a negation so that NaN, which fails every comparison, also ends the loop; r
        // >= 1 would keep it running.
        if (!(r < 1.0f)) {
            if (onComplete) onComplete();
            co_return;
        }
    }
}

Routine DelayedCallRoutine(float delay, RoutineHelper::Callback delayedCall, bool unscaledTime) {
    if (unscaledTime)
        co_await engine::WaitForSecondsRealtime{delay};
    else
        co_await engine::WaitForSeconds{delay};
    // Calling an empty std::function throws, so a missing callback is skipped.
    if (delayedCall) delayedCall();
}

// Updates before it tests, so onUpdate runs at least once and the test sees its effects. If
// onUpdate raises a counter from 0 and isRunning asks for a count below 3, there are three updates
// and two waits, and onComplete runs right after the third update.
Routine RunRoutine(RoutineHelper::Callback onUpdate, RoutineHelper::Predicate isRunning,
                   RoutineHelper::Callback onComplete, bool fixedUpdate) {
    for (;;) {
        if (onUpdate) onUpdate();
        // An empty predicate counts as still running, so such a loop ends only when it is stopped
        // from outside.
        if (isRunning && !isRunning()) {
            if (onComplete) onComplete();
            co_return;
        }
        if (fixedUpdate)
            co_await engine::WaitForFixedUpdate{};
        else
            co_await engine::WaitForEndOfFrame{};
    }
}

// Instance() finds or creates the host, so the first start may add an object to the world.
engine::RoutineHandle StartOnHelper(Routine routine) {
    return RoutineHelper::Instance()->StartRoutine(std::move(routine));
}
} // namespace

// The fixed clocks go with routines that resume on the fixed step, the frame clocks with those
// that resume at the end of a frame.
float RoutineHelper::GetCurrentTime(bool unscaledTime, bool fixedUpdate) {
    if (fixedUpdate) return unscaledTime ? engine::Time::fixedUnscaledTime() : engine::Time::fixedTime();
    return unscaledTime ? engine::Time::unscaledTime() : engine::Time::time();
}

engine::RoutineHandle RoutineHelper::Lerp(float duration, const engine::AnimationCurve& curve,
                                          ProgressCallback onUpdate, Callback onComplete, bool unscaledTime,
                                          bool fixedUpdate) {
    // The curve reference turns into an owned std::optional copy here, so the caller's curve need
    // not outlive the call.
    return StartOnHelper(ProgressRoutine(duration, curve, std::move(onUpdate), std::move(onComplete),
                                         unscaledTime, fixedUpdate));
}

engine::RoutineHandle RoutineHelper::Lerp(float duration, const engine::AnimationCurve& curve,
                                          ProgressCallback onUpdate, StrictBool unscaledTime,
                                          bool fixedUpdate) {
    // The empty Callback selects the overload with a completion, and ProgressRoutine skips it at
    // the end.
    return Lerp(duration, curve, std::move(onUpdate), Callback(), unscaledTime, fixedUpdate);
}

engine::RoutineHandle RoutineHelper::Lerp(float duration, ProgressCallback onUpdate, Callback onComplete,
                                          bool unscaledTime, bool fixedUpdate) {
    return StartOnHelper(ProgressRoutine(duration, std::nullopt, std::move(onUpdate), std::move(onComplete),
                                         unscaledTime, fixedUpdate));
}

engine::RoutineHandle RoutineHelper::Lerp(float duration, ProgressCallback onUpdate, StrictBool unscaledTime,
                                          bool fixedUpdate) {
    return Lerp(duration, std::move(onUpdate), Callback(), unscaledTime, fixedUpdate);
}

engine::RoutineHandle RoutineHelper::DelayedCall(float delay, Callback delayedCall, bool unscaledTime) {
    return StartOnHelper(DelayedCallRoutine(delay, std::move(delayedCall), unscaledTime));
}

engine::RoutineHandle RoutineHelper::Run(Callback onUpdate, Predicate isRunning, Callback onComplete,
                                         bool /*unscaledTime*/, bool fixedUpdate) {
    return StartOnHelper(
        RunRoutine(std::move(onUpdate), std::move(isRunning), std::move(onComplete), fixedUpdate));
}

// Without a host there is nothing running to stop; making one here would
// create objects while the world is being torn down.
void RoutineHelper::StopRoutine(const engine::RoutineHandle& routine) {
    // The base class is named because the static method of this class hides the member; an
    // unqualified call would come back here and recurse without end.
    if (RoutineHelper* host = instance.Get()) host->Behaviour::StopRoutine(routine);
}

// Everyone who starts work through this class shares one host, so this ends the routines of all
// callers, not just the caller's own.
void RoutineHelper::StopAllRoutines() {
    if (RoutineHelper* host = instance.Get()) host->Behaviour::StopAllRoutines();
}

// Returns a callable that does nothing, not an empty function, so it can be invoked without a
// test.
RoutineHelper::Callback RoutineHelper::EmptyCompletion() {
    static const Callback empty = [] {};
    return empty;
}

namespace {
// Clamps t, so a curve that overshoots is held at the ends: from 10 to 20, t 0.25 gives 12.5 and t
// 1.2 gives 20. At t 1 the sum may still miss b by rounding, as with floats from 100000000 to 1,
// where it gives 0.
template <typename T> T LerpComponents(T a, T b, float t) {
    return a + (b - a) * engine::Clamp01(t);
}
} // namespace

engine::RoutineHandle RoutineHelper::LerpFloat(float startVal, float endVal, float duration,
                                               std::function<void(float)> onUpdate,
                                               std::function<void(float)> onComplete, bool unscaledTime,
                                               bool fixedUpdate) {
    // onComplete takes a float, so this resolves to the template that hands it endVal itself, not
    // the last interpolated value.
    return Lerp<float>(startVal, endVal, duration, LerpComponents<float>, onUpdate, onComplete, unscaledTime,
                       fixedUpdate);
}
engine::RoutineHandle RoutineHelper::LerpFloat(float startVal, float endVal, float duration,
                                               const engine::AnimationCurve& curve,
                                               std::function<void(float)> onUpdate,
                                               std::function<void(float)> onComplete, bool unscaledTime,
                                               bool fixedUpdate) {
    // The curve's output becomes t for LerpComponents: an output of 0.5 at a quarter of the time
    // already gives the midpoint.
    return Lerp<float>(startVal, endVal, duration, curve, LerpComponents<float>, onUpdate, onComplete,
                       unscaledTime, fixedUpdate);
}
engine::RoutineHandle RoutineHelper::LerpVector3(engine::Vector3 startVal, engine::Vector3 endVal,
                                                 float duration,
                                                 std::function<void(engine::Vector3)> onUpdate,
                                                 std::function<void(engine::Vector3)> onComplete,
                                                 bool unscaledTime, bool fixedUpdate) {
    return Lerp<engine::Vector3>(startVal, endVal, duration, LerpComponents<engine::Vector3>, onUpdate,
                                 onComplete, unscaledTime, fixedUpdate);
}
engine::RoutineHandle RoutineHelper::LerpVector3(engine::Vector3 startVal, engine::Vector3 endVal,
                                                 float duration, const engine::AnimationCurve& curve,
                                                 std::function<void(engine::Vector3)> onUpdate,
                                                 std::function<void(engine::Vector3)> onComplete,
                                                 bool unscaledTime, bool fixedUpdate) {
    return Lerp<engine::Vector3>(startVal, endVal, duration, curve, LerpComponents<engine::Vector3>, onUpdate,
                                 onComplete, unscaledTime, fixedUpdate);
}
engine::RoutineHandle RoutineHelper::LerpColor(engine::Color startVal, engine::Color endVal, float duration,
                                               std::function<void(engine::Color)> onUpdate,
                                               std::function<void(engine::Color)> onComplete,
                                               bool unscaledTime, bool fixedUpdate) {
    // The blend rests on Color's own addition, subtraction and scaling, as the vector form rests
    // on Vector3's.
    return Lerp<engine::Color>(startVal, endVal, duration, LerpComponents<engine::Color>, onUpdate,
                               onComplete, unscaledTime, fixedUpdate);
}
engine::RoutineHandle RoutineHelper::LerpColor(engine::Color startVal, engine::Color endVal, float duration,
                                               const engine::AnimationCurve& curve,
                                               std::function<void(engine::Color)> onUpdate,
                                               std::function<void(engine::Color)> onComplete,
                                               bool unscaledTime, bool fixedUpdate) {
    return Lerp<engine::Color>(startVal, endVal, duration, curve, LerpComponents<engine::Color>, onUpdate,
                               onComplete, unscaledTime, fixedUpdate);
}
engine::RoutineHandle RoutineHelper::LerpQuaternion(engine::Quaternion startVal, engine::Quaternion endVal,
                                                    float duration,
                                                    std::function<void(engine::Quaternion)> onUpdate,
                                                    std::function<void(engine::Quaternion)> onComplete,
                                                    bool unscaledTime, bool fixedUpdate) {
    // Rotations go through the engine's QuatLerp, because blending the components of unit
    // quaternions one by one does not in general keep unit length.
    return Lerp<engine::Quaternion>(startVal, endVal, duration, engine::QuatLerp, onUpdate, onComplete,
                                    unscaledTime, fixedUpdate);
}
engine::RoutineHandle RoutineHelper::LerpQuaternion(engine::Quaternion startVal, engine::Quaternion endVal,
                                                    float duration, const engine::AnimationCurve& curve,
                                                    std::function<void(engine::Quaternion)> onUpdate,
                                                    std::function<void(engine::Quaternion)> onComplete,
                                                    bool unscaledTime, bool fixedUpdate) {
    // Nothing here clamps the curve's output, so values outside 0 to 1 reach QuatLerp as they are.
    return Lerp<engine::Quaternion>(startVal, endVal, duration, curve, engine::QuatLerp, onUpdate, onComplete,
                                    unscaledTime, fixedUpdate);
}
