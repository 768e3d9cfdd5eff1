/*
 * Offers one family of start functions that reduce to a few coroutines. A value lerp is built in
 * layers: CompletionAdapter binds the end value to a typed completion, NoReturnAdapter gives an
 * action a return value, and StepAdapter folds the start, the end and the interpolation into a
 * callback that takes only progress. The result goes to a basic Lerp, which starts the routine on
 * the host. Overloads are told apart by the type of the completion or flag argument, so changing
 * one parameter type can redirect calls elsewhere in the family.
 */
#pragma once
// Scripted waits, progress animations and run-while loops, all hosted on one
// long-lived object so they go on whatever happens to whoever asked for them.
#include <concepts>
#include <functional>
#include <type_traits>

#include "engine/core/Routine.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/MathTypes.h"
#include "framework/Singletons.h"

// Its base registers the first instance and marks its object to survive scene loads. A callback
// can therefore run after the object that asked for it is gone, so whatever it captures must stay
// valid until the routine ends or is stopped through its handle.
class RoutineHelper : public SingletonCreate<RoutineHelper> {
public:
    using Callback = std::function<void()>;
    using ProgressCallback = std::function<void(float)>;
    using Predicate = std::function<bool()>;
    // t is the curve's output when a curve is given and may then lie outside 0 to 1; the delegate
    // decides whether to clamp it.
    template <typename T> using LerpDelegate = std::function<T(T startValue, T endValue, float t)>;
    template <typename T> using LerpDelegateNoReturn = std::function<void(T startValue, T endValue, float t)>;

    // A flag that takes only a real bool, so a lambda handed where a completion
    // callback would go is never read as a flag through its function pointer.
    struct StrictBool {
        bool value;
        // B is deduced as the argument's exact type, so no conversion to bool can happen first:
        // true is accepted, while the integer 1 and a captureless lambda are refused.
        template <typename B>
            requires std::same_as<B, bool>
        StrictBool(B b) : value(b) {}
        // Implicit, so the flag passes straight on to the overloads that take a plain bool.
        operator bool() const { return value; }
    };

    template <typename T> class LerpDataBase {
    public:
        LerpDataBase() = default;
        // Virtual so that deleting a derived object through this base also runs the derived
        // destructor.
        virtual ~LerpDataBase() = default;
        virtual T Lerp(T startVal, T endVal, float t) = 0;
    };

    // Progress routines: onUpdate gets exactly 0 first and exactly 1 (or the
    // curve's value at the last ratio) last; onComplete follows in the same step.
    static engine::RoutineHandle Lerp(float duration, const engine::AnimationCurve& curve, ProgressCallback onUpdate,
                                      Callback onComplete, bool unscaledTime = false, bool fixedUpdate = false);
    // Also the form chosen when the call stops after onUpdate, since the overload with a
    // completion gives that parameter no default.
    static engine::RoutineHandle Lerp(float duration, const engine::AnimationCurve& curve, ProgressCallback onUpdate,
                                      StrictBool unscaledTime = false, bool fixedUpdate = false);
    static engine::RoutineHandle Lerp(float duration, ProgressCallback onUpdate, Callback onComplete,
                                      bool unscaledTime = false, bool fixedUpdate = false);
    static engine::RoutineHandle Lerp(float duration, ProgressCallback onUpdate, StrictBool unscaledTime = false,
                                      bool fixedUpdate = false);

    // Calls delayedCall once, delay seconds later; never inside this call.
    static engine::RoutineHandle DelayedCall(float delay, Callback delayedCall, bool unscaledTime = false);
    // onUpdate, then the predicate, every step; unscaledTime is accepted and has no effect.
    static engine::RoutineHandle Run(Callback onUpdate, Predicate isRunning, Callback onComplete,
                                     bool unscaledTime = false, bool fixedUpdate = false);

    // Completions are called only from inside a routine, so a routine stopped early never reports
    // one. Does nothing when no host exists.
    static void StopRoutine(const engine::RoutineHandle& routine);
    // Reaches every routine on the shared host, including those started by unrelated callers.
    static void StopAllRoutines();
    // fixedUpdate picks the fixed-step or the frame clock, unscaledTime its unscaled variant.
    // Times are comparable only when read with the same flags.
    static float GetCurrentTime(bool unscaledTime, bool fixedUpdate);

    // Generic value lerps over any value type, through the caller's interpolation.
    template <typename T>
    static engine::RoutineHandle Lerp(T startValue, T endValue, float duration, const engine::AnimationCurve& curve,
                                      std::type_identity_t<LerpDelegate<T>> lerpDelegate,
                                      std::type_identity_t<std::function<void(T)>> onUpdate, Callback onComplete,
                                      bool unscaledTime = false, bool fixedUpdate = false) {
        // StepAdapter's result is a ProgressCallback, which leads this call to the basic curve
        // form, not back to a template.
        return Lerp(duration, curve, StepAdapter<T>(startValue, endValue, lerpDelegate, onUpdate), onComplete,
                    unscaledTime, fixedUpdate);
    }
    // type_identity_t keeps the callbacks out of deduction, so T comes from the two values alone
    // and a lambda can still convert to the std::function type. Start and end must then have one
    // type: 0 and 1.0f do not deduce, unless T is spelled out.
    template <typename T>
    static engine::RoutineHandle Lerp(T startValue, T endValue, float duration,
                                      std::type_identity_t<LerpDelegate<T>> lerpDelegate,
                                      std::type_identity_t<std::function<void(T)>> onUpdate, Callback onComplete,
                                      bool unscaledTime = false, bool fixedUpdate = false) {
        // Without a curve the progress is clamped, so the delegate sees only values from 0 to 1.
        return Lerp(duration, StepAdapter<T>(startValue, endValue, lerpDelegate, onUpdate), onComplete, unscaledTime,
                    fixedUpdate);
    }
    // The completion's signature chooses between this form and the Callback one: a lambda without
    // parameters fits only Callback, one that takes a T fits only this.
    template <typename T>
    static engine::RoutineHandle Lerp(T startValue, T endValue, float duration, const engine::AnimationCurve& curve,
                                      std::type_identity_t<LerpDelegate<T>> lerpDelegate,
                                      std::type_identity_t<std::function<void(T)>> onUpdate,
                                      std::type_identity_t<std::function<void(T)>> onComplete,
                                      bool unscaledTime = false, bool fixedUpdate = false) {
        // The completion gets endValue whatever the curve does. From 0 to 100 with a curve whose
        // last output is 0.9, a linear delegate makes the final onUpdate 90, and onComplete then
        // receives 100.
        return Lerp<T>(startValue, endValue, duration, curve, lerpDelegate, onUpdate,
                       CompletionAdapter<T>(onComplete, endValue), unscaledTime, fixedUpdate);
    }
    template <typename T>
    static engine::RoutineHandle Lerp(T startValue, T endValue, float duration,
                                      std::type_identity_t<LerpDelegate<T>> lerpDelegate,
                                      std::type_identity_t<std::function<void(T)>> onUpdate,
                                      std::type_identity_t<std::function<void(T)>> onComplete,
                                      bool unscaledTime = false, bool fixedUpdate = false) {
        return Lerp<T>(startValue, endValue, duration, lerpDelegate, onUpdate,
                       CompletionAdapter<T>(onComplete, endValue), unscaledTime, fixedUpdate);
    }
    // The forms without a completion action; the flags are real bools only, so a
    // completion handed by mistake is refused rather than read as a flag.
    template <typename T>
    static engine::RoutineHandle Lerp(T startValue, T endValue, float duration, const engine::AnimationCurve& curve,
                                      std::type_identity_t<LerpDelegate<T>> lerpDelegate,
                                      std::type_identity_t<std::function<void(T)>> onUpdate,
                                      StrictBool unscaledTime = false, bool fixedUpdate = false) {
        // EmptyCompletion() has the type Callback, so this resolves to the form with a plain
        // completion and not to the typed one.
        return Lerp<T>(startValue, endValue, duration, curve, lerpDelegate, onUpdate, EmptyCompletion(), unscaledTime,
                       fixedUpdate);
    }
    template <typename T>
    static engine::RoutineHandle Lerp(T startValue, T endValue, float duration,
                                      std::type_identity_t<LerpDelegate<T>> lerpDelegate,
                                      std::type_identity_t<std::function<void(T)>> onUpdate,
                                      StrictBool unscaledTime = false, bool fixedUpdate = false) {
        return Lerp<T>(startValue, endValue, duration, lerpDelegate, onUpdate, EmptyCompletion(), unscaledTime,
                       fixedUpdate);
    }
    // The forms whose only per-step effect is the caller's no-return delegate.
    template <typename T>
    static engine::RoutineHandle LerpAction(T startValue, T endValue, float duration,
                                            const engine::AnimationCurve& curve,
                                            std::type_identity_t<LerpDelegateNoReturn<T>> lerpDelegate,
                                            Callback onComplete = nullptr, bool unscaledTime = false,
                                            bool fixedUpdate = false) {
        // onUpdate is null because the delegate does the work itself. StepAdapter still calls the
        // delegate on each step and drops the value it returns.
        return Lerp<T>(startValue, endValue, duration, curve, NoReturnAdapter<T>(lerpDelegate), nullptr,
                       onComplete ? onComplete : EmptyCompletion(), unscaledTime, fixedUpdate);
    }
    // onComplete may be left out here and not in the typed form below, so a call that ends with
    // the delegate always lands on this one.
    template <typename T>
    static engine::RoutineHandle LerpAction(T startValue, T endValue, float duration,
                                            std::type_identity_t<LerpDelegateNoReturn<T>> lerpDelegate,
                                            Callback onComplete = nullptr, bool unscaledTime = false,
                                            bool fixedUpdate = false) {
        // The default null completion is replaced by the do-nothing one before it goes down the
        // chain.
        return Lerp<T>(startValue, endValue, duration, NoReturnAdapter<T>(lerpDelegate), nullptr,
                       onComplete ? onComplete : EmptyCompletion(), unscaledTime, fixedUpdate);
    }

    // As above, with a completion that receives the exact end value.
    template <typename T>
    static engine::RoutineHandle LerpAction(T startValue, T endValue, float duration,
                                            const engine::AnimationCurve& curve,
                                            std::type_identity_t<LerpDelegateNoReturn<T>> lerpDelegate,
                                            std::type_identity_t<std::function<void(T)>> onComplete,
                                            bool unscaledTime = false, bool fixedUpdate = false) {
        // CompletionAdapter returns a Callback, which selects the untyped LerpAction above and
        // keeps this call from recursing.
        return LerpAction<T>(startValue, endValue, duration, curve, lerpDelegate,
                             CompletionAdapter<T>(onComplete, endValue), unscaledTime, fixedUpdate);
    }
    template <typename T>
    static engine::RoutineHandle LerpAction(T startValue, T endValue, float duration,
                                            std::type_identity_t<LerpDelegateNoReturn<T>> lerpDelegate,
                                            std::type_identity_t<std::function<void(T)>> onComplete,
                                            bool unscaledTime = false, bool fixedUpdate = false) {
        return LerpAction<T>(startValue, endValue, duration, lerpDelegate, CompletionAdapter<T>(onComplete, endValue),
                             unscaledTime, fixedUpdate);
    }

    // Typed value lerps; onComplete receives the exact end value.
    static engine::RoutineHandle LerpFloat(float startVal, float endVal, float duration,
                                           std::function<void(float)> onUpdate, std::function<void(float)> onComplete,
                                           bool unscaledTime = false, bool fixedUpdate = false);
    // The first value is taken from the curve at 0, not from startVal: from 10 to 20, a curve that
    // starts at 0.2 makes the first update 12.
    static engine::RoutineHandle LerpFloat(float startVal, float endVal, float duration,
                                           const engine::AnimationCurve& curve, std::function<void(float)> onUpdate,
                                           std::function<void(float)> onComplete, bool unscaledTime = false,
                                           bool fixedUpdate = false);
    static engine::RoutineHandle LerpVector3(engine::Vector3 startVal, engine::Vector3 endVal, float duration,
                                             std::function<void(engine::Vector3)> onUpdate,
                                             std::function<void(engine::Vector3)> onComplete,
                                             bool unscaledTime = false, bool fixedUpdate = false);
    // A curve cannot push the result beyond either end, since the component blend clamps its
    // output.
    static engine::RoutineHandle LerpVector3(engine::Vector3 startVal, engine::Vector3 endVal, float duration,
                                             const engine::AnimationCurve& curve,
                                             std::function<void(engine::Vector3)> onUpdate,
                                             std::function<void(engine::Vector3)> onComplete,
                                             bool unscaledTime = false, bool fixedUpdate = false);
    static engine::RoutineHandle LerpColor(engine::Color startVal, engine::Color endVal, float duration,
                                           std::function<void(engine::Color)> onUpdate,
                                           std::function<void(engine::Color)> onComplete, bool unscaledTime = false,
                                           bool fixedUpdate = false);
    static engine::RoutineHandle LerpColor(engine::Color startVal, engine::Color endVal, float duration,
                                           const engine::AnimationCurve& curve,
                                           std::function<void(engine::Color)> onUpdate,
                                           std::function<void(engine::Color)> onComplete, bool unscaledTime = false,
                                           bool fixedUpdate = false);
    // Unlike the other typed lerps, the blend here is the engine's quaternion function, not the
    // shared component formula.
    static engine::RoutineHandle LerpQuaternion(engine::Quaternion startVal, engine::Quaternion endVal,
                                                float duration, std::function<void(engine::Quaternion)> onUpdate,
                                                std::function<void(engine::Quaternion)> onComplete,
                                                bool unscaledTime = false, bool fixedUpdate = false);
    static engine::RoutineHandle LerpQuaternion(engine::Quaternion startVal, engine::Quaternion endVal,
                                                float duration, const engine::AnimationCurve& curve,
                                                std::function<void(engine::Quaternion)> onUpdate,
                                                std::function<void(engine::Quaternion)> onComplete,
                                                bool unscaledTime = false, bool fixedUpdate = false);

private:
    static Callback EmptyCompletion();
    // lerpDelegate must not be empty, since it is called without a test; NoReturnAdapter always
    // supplies a callable one.
    template <typename T>
    static ProgressCallback StepAdapter(T startValue, T endValue, LerpDelegate<T> lerpDelegate,
                                        std::function<void(T)> onUpdate) {
        // Captures by copy, because the callback lives inside the routine long after these
        // parameters are gone.
        return [=](float p) {
            // Runs even when there is no onUpdate; LerpAction depends on this, as its whole effect
            // happens inside the delegate.
            T value = lerpDelegate(startValue, endValue, p);
            if (onUpdate) onUpdate(value);
        };
    }
    template <typename T> static Callback CompletionAdapter(std::function<void(T)> onComplete, T endValue) {
        // Tested now because the wrapper below is itself never empty: the routine's own check
        // would pass, and the empty function inside would throw at the end.
        if (!onComplete) return EmptyCompletion();
        return [=] { onComplete(endValue); };
    }
    // Gives an action the shape of an interpolation, so LerpAction can share the value-lerp path.
    // An empty action turns each step into a no-op.
    template <typename T> static LerpDelegate<T> NoReturnAdapter(LerpDelegateNoReturn<T> action) {
        return [=](T a, T b, float t) {
            if (action) action(a, b, t);
            // Only satisfies the return type; the start value is at hand and needs no default
            // constructor in T.
            return a;
        };
    }
};
