/*
 * Holds a countdown's state and controls: Init arms it, the owner then calls Update repeatedly,
 * and shouldUpdate decides whether a call counts.
 */
#pragma once
#include <functional>
#include <vector>

// A count-down its owner advances by hand, once per frame or per physics step.
class Timer {
public:
    enum class TimerSetting { Once = 0, Repeat = 1 };
    enum class UpdateType { Update = 0, Physics = 1 };
    using Action = std::function<void()>;

    bool shouldUpdate = false;
    float startTime = 0;
    float time = 0;
    // Starts at 0, so time stands still until Init sets it to 1 or SetMultiplier changes it.
    float multiplier = 0;
    std::vector<Action> onDone;
    Action onUpdate;
    TimerSetting timerSetting = TimerSetting::Once;
    UpdateType updateType = UpdateType::Update;

    Timer() = default;
    Timer(float aTime, TimerSetting aTimerSetting, Action aDoneAction, Action aOnUpdate);
    void Init(float aTime, TimerSetting aTimerSetting, Action aDoneAction, Action aOnUpdate);

    void Restart();
    void Pause() { shouldUpdate = false; }
    void Resume() { shouldUpdate = true; }
    void Update();
    // A repeating timer is never done; a default-made one is, as its time is 0.
    bool IsDone() const { return timerSetting == TimerSetting::Once && time <= 0; }
    // Runs from 0 to 1: 1 left of 4 gives 0.75. It divides by startTime, which must not be 0.
    float GetNormalizedTime() const { return 1 - time / startTime; }
    void SetMultiplier(float aMultiplier) { multiplier = aMultiplier; }
    void SetUpdateType(UpdateType aUpdateType) { updateType = aUpdateType; }
    bool IsPlaying() const { return shouldUpdate; }
    void SetTime(float aTime) { startTime = time = aTime; }
    void AddOnDoneAction(Action aOnDoneAction);
    void AddTime(float aTimeToAdd);
};
