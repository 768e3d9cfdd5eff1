/*
 * Counts a timer down by the chosen frame or physics step and runs its callbacks on reaching zero.
 */
#include "framework/Timer.h"

#include "engine/core/Time.h"

Timer::Timer(float aTime, TimerSetting aTimerSetting, Action aDoneAction, Action aOnUpdate) {
    Init(aTime, aTimerSetting, std::move(aDoneAction), std::move(aOnUpdate));
}

void Timer::Init(float aTime, TimerSetting aTimerSetting, Action aDoneAction, Action aOnUpdate) {
    shouldUpdate = true;
    startTime = time = aTime;
    multiplier = 1;
    onDone.clear();
    if (aDoneAction) onDone.push_back(std::move(aDoneAction));
    onUpdate = std::move(aOnUpdate);
    timerSetting = aTimerSetting;
}

void Timer::Restart() {
    shouldUpdate = true;
    time = startTime;
}

void Timer::AddOnDoneAction(Action aOnDoneAction) {
    if (aOnDoneAction) onDone.push_back(std::move(aOnDoneAction));
}

void Timer::AddTime(float aTimeToAdd) {
    // Raising both keeps the elapsed time: 4 left of 10, plus 5, becomes 9 left of 15.
    startTime += aTimeToAdd;
    time += aTimeToAdd;
}

void Timer::Update() {
    if (!shouldUpdate) return;
    const float step = updateType == UpdateType::Update ? engine::Time::deltaTime() : engine::Time::fixedDeltaTime();
    time -= step * multiplier;
    if (time <= 0) {
        auto actions = onDone; // a callback may add more
        for (auto& a : actions)
            if (a) a();
        if (timerSetting == TimerSetting::Repeat) {
            shouldUpdate = true;
            // The overshoot is dropped: a 1 second timer that reached -0.2 restarts at 1, not 0.8.
            time = startTime;
        } else {
            shouldUpdate = false;
        }
    }
    // Also runs on the step that finishes the timer, after the done actions.
    if (onUpdate) onUpdate();
}
