/*
 * Keeps a list of time commands and turns them into the single engine time scale. SetTimeScale
 * adds a command and returns its id, which StopTimeIdx takes to remove the command or fade it out.
 * Update first ages the commands and drops the ended ones, then applies the lowest weighted
 * result. It writes the scale at every call, so a value set elsewhere lasts only until the next
 * one.
 */
#include "framework/TimeKeeper.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "framework/TimeScaleHold.h"

TimeKeeper::TimeCommand::TimeCommand(float timeScale, float duration, float fadeIn, float fadeOut, bool unscaledTime)
    : fadeInDuration(fadeIn), fadeOutDuration(fadeOut), totalDuration(duration), useUnscaledTime(unscaledTime),
      target(timeScale) {
    timeIdx = nextTimeIdx();
    startTime = currentTime();
}

int TimeKeeper::TimeCommand::nextTimeIdx() { return idCounter++; }

float TimeKeeper::TimeCommand::currentTime() const {
    return useUnscaledTime ? engine::Time::unscaledTime() : engine::Time::time();
}

// A fade length of 0 or less means no ramp on that side. With a total of 2 and both fades 0.5, the
// weight is 0.5 at 0.25 seconds, 1 at 1 second and 0.5 again at 1.75. A command whose total is 0
// or less does not end by itself.
bool TimeKeeper::TimeCommand::Update() {
    const float e = currentTime() - startTime;
    const float fadeIn = fadeInDuration > 0 ? engine::Clamp01(e / fadeInDuration) : 1.0f;
    const float fadeOut = fadeOutDuration > 0 ? engine::Clamp01((totalDuration - e) / fadeOutDuration) : 1.0f;
    if (totalDuration > 0) {
        currentWeight = std::min(fadeIn, fadeOut);
        if (e > totalDuration) {
            currentWeight = 0;
            return true;
        }
        return false;
    }
    currentWeight = fadeIn;
    return false;
}

// Moves the end to now plus the duration, which also gives an open-ended command an end: called 3
// seconds in with 0.5, the total becomes 3.5.
void TimeKeeper::TimeCommand::FadeOut(float duration) {
    fadeOutDuration = duration;
    totalDuration = (currentTime() - startTime) + duration;
}

int TimeKeeper::SetTimeScale(float timeScale, float duration, float fadeInDuration, float fadeOutDuration,
                             bool unscaledTime) {
    auto keeper = Instance();
    keeper->timeStack.emplace_back(timeScale, duration, fadeInDuration, fadeOutDuration, unscaledTime);
    return keeper->timeStack.back().timeIdx;
}

int TimeKeeper::SetTimeScale(float timeScale, float duration, bool unscaledTime) {
    return SetTimeScale(timeScale, duration, -1, -1, unscaledTime);
}

int TimeKeeper::SetTimeScale(float timeScale, bool unscaledTime, float fadeInDuration) {
    // The last argument is the hold time: no ramp either way.
    return SetTimeScale(timeScale, fadeInDuration, -1, -1, unscaledTime);
}

void TimeKeeper::StopTimeIdx(int timeIdx) {
    auto& stack = Instance()->timeStack;
    stack.erase(std::remove_if(stack.begin(), stack.end(), [&](const TimeCommand& c) { return c.timeIdx == timeIdx; }),
                stack.end());
}

void TimeKeeper::StopTimeIdx(int timeIdx, float fadeOutDuration) {
    for (auto& c : Instance()->timeStack)
        if (c.timeIdx == timeIdx) {
            c.FadeOut(fadeOutDuration);
            return;
        }
}

void TimeKeeper::ResetTimeScaling() {
    Instance()->timeStack.clear();
    // Takes effect at once instead of at the next Update, but leaves a held freeze alone.
    if (!TimeScaleHold::isHeld()) engine::Time::SetTimeScale(1);
}

float TimeKeeper::currentTimeScale() { return Instance()->CombinedTimeScale(); }

float TimeKeeper::CombinedTimeScale() const {
    float scale = 1;
    // A target of 0.2 at weight 0.5 gives 1 + (0.2 - 1) * 0.5 = 0.6. Starting from 1 keeps targets
    // above 1 from speeding the game up.
    for (const auto& c : timeStack)
        scale = std::min(scale, 1 + (c.targetTimeScale() - 1) * engine::Clamp01(c.weight()));
    return scale;
}

void TimeKeeper::UpdateTimeStack() {
    if (timeStack.empty()) return;
    // Ended ids are collected first, since erasing inside this loop would invalidate its
    // iterators.
    for (auto& c : timeStack)
        if (c.Update()) toRemove.push_back(c.timeIdx);
    if (toRemove.empty()) return;
    timeStack.erase(std::remove_if(timeStack.begin(), timeStack.end(),
                                   [&](const TimeCommand& c) {
                                       return std::find(toRemove.begin(), toRemove.end(), c.timeIdx) != toRemove.end();
                                   }),
                    timeStack.end());
    toRemove.clear();
}

void TimeKeeper::Update() {
    UpdateTimeStack();
    // A freeze held elsewhere (an advert, the rating popup) outranks every command.
    engine::Time::SetTimeScale(TimeScaleHold::isHeld() ? 0.0f : CombinedTimeScale());
}
