/*
 * A Timer supplies normalized time, the curve turns it into a blend weight, and each subclass
 * mixes startValue and targetValue by that weight. The value is computed on reading and not
 * stored. Nothing advances until Restart has been called and the owner keeps calling Update.
 */
#pragma once
// Polled value tweens: the owner calls Update, and reads GetValue whenever it likes.
#include "engine/math/AnimationCurve.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"
#include "framework/Timer.h"

template <typename T> class Lerper {
public:
    T startValue{};
    T targetValue{};
    engine::AnimationCurve animationCurve;
    Timer timer;
    bool shouldUpdate = false;

    // The timer lasts 1 and speed goes in as its multiplier. It is paused at once, so a new lerper
    // rests until Restart.
    Lerper(T sv, T tv, engine::AnimationCurve ac, float speed, Timer::Action onDone, Timer::Action onUpdate)
        : startValue(sv), targetValue(tv), animationCurve(std::move(ac)),
          timer(1.0f, Timer::TimerSetting::Once, std::move(onDone), std::move(onUpdate)) {
        timer.SetMultiplier(speed);
        timer.Pause();
    }
    virtual ~Lerper() = default;

    void Restart() {
        timer.Restart();
        shouldUpdate = true;
    }
    virtual void Update() {
        if (shouldUpdate) timer.Update();
    }
    bool IsPlaying() const { return timer.IsPlaying(); }
    // Takes effect at the next GetValue, even halfway through a run, so the value can jump.
    void SetStartValue(T aStartValue) { startValue = aStartValue; }
    void SetTargetValue(T aTargetValue) { targetValue = aTargetValue; }
    virtual T GetValue() const = 0;

protected:
    // The clamp keeps a curve that overshoots from passing the target: 1.2 counts as 1.
    float Blend() const { return engine::Clamp01(animationCurve.Evaluate(timer.GetNormalizedTime())); }
};

class FloatLerper : public Lerper<float> {
public:
    using Lerper::Lerper;
    // From 10 to 20 with a weight of 0.25 this gives 10 + 10 * 0.25 = 12.5.
    float GetValue() const override { return startValue + (targetValue - startValue) * Blend(); }
};

class Vector3Lerper : public Lerper<engine::Vector3> {
public:
    using Lerper::Lerper;
    engine::Vector3 GetValue() const override { return startValue + (targetValue - startValue) * Blend(); }
};

class ColorLerper : public Lerper<engine::Color> {
public:
    using Lerper::Lerper;
    engine::Color GetValue() const override { return startValue + (targetValue - startValue) * Blend(); }
};

class QuaternionLerper : public Lerper<engine::Quaternion> {
public:
    using Lerper::Lerper;
    engine::Quaternion GetValue() const override { return engine::QuatLerp(startValue, targetValue, Blend()); }
};
