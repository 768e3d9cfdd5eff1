#include "screens/UI_FadeToBlack.h"

#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/RoutineHelper.h"

BREW_REGISTER_COMPONENT(UI_FadeToBlack)

namespace {
constexpr float kHalfFade = 0.5f;

// One caller's failing action must not strand the others' scene switches.
void RunAll(std::vector<std::function<void()>> actions) {
    for (auto& action : actions) {
        if (!action) continue;
        try {
            action();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("UI_FadeToBlack: an action failed: ") + e.what());
        }
    }
}
} // namespace

void UI_FadeToBlack::VisitFields(engine::FieldVisitor& v) {
    v("fadeOverlay", fadeOverlay);
}

void UI_FadeToBlack::Awake() {
    instance = this;
    takesPresses = fadeOverlay && fadeOverlay->raycastTarget;
    SetAlpha(0.0f);
    if (fadeOverlay) fadeOverlay->gameObject()->SetActive(true);
    gameObject()->SetActive(false);
}

void UI_FadeToBlack::OnDisable() {
    if (phase == Phase::Idle) return;
    phase = Phase::Idle;
    SetAlpha(0.0f);
    // Going with its scene: what the callers wanted to switch goes with it.
    for (engine::Transform* t = transform().Get(); t; t = t->parentPtr())
        if (t->owner()->destroyRequested()) {
            fadedOutActions.clear();
            completeActions.clear();
            return;
        }
    // Hidden mid-fade (a close of every overlay): the screen is no longer
    // dark, and every caller is still owed its switch and follow-up.
    auto fadedOut = std::exchange(fadedOutActions, {});
    auto complete = std::exchange(completeActions, {});
    RunAll(std::move(fadedOut));
    RunAll(std::move(complete));
}

void UI_FadeToBlack::OnDestroy() {
    if (instance == this) instance.Reset();
}

void UI_FadeToBlack::Fade(std::function<void()> onFadedOut, std::function<void()> onComplete) {
    if (!instance) {
        // Nothing to draw with, but the caller's scene switch must still happen.
        engine::Log::Error("UI_FadeToBlack: no fade in the scene");
        if (onFadedOut) onFadedOut();
        if (onComplete) onComplete();
        return;
    }
    instance->StartFade(std::move(onFadedOut), std::move(onComplete));
}

void UI_FadeToBlack::StartFade(std::function<void()> onFadedOut, std::function<void()> onComplete) {
    // A fade that is already running is joined rather than restarted: two
    // fades side by side would fight over the alpha and flicker the screen.
    // The newcomer's switch waits for black (or runs now if black has passed)
    // and its follow-up waits for the screen to clear.
    switch (phase) {
    case Phase::Darkening:
        fadedOutActions.push_back(std::move(onFadedOut));
        completeActions.push_back(std::move(onComplete));
        return;
    case Phase::Clearing:
        completeActions.push_back(std::move(onComplete));
        if (onFadedOut) onFadedOut();
        return;
    case Phase::Idle:
        break;
    }

    phase = Phase::Darkening;
    fadedOutActions.push_back(std::move(onFadedOut));
    completeActions.push_back(std::move(onComplete));
    SetAlpha(0.0f);
    // While the screen darkens a press would land on what is going away.
    if (fadeOverlay) fadeOverlay->raycastTarget = takesPresses;
    gameObject()->SetActive(true);
    // Hosted here, not on the routine helper: a switch that stops every routine
    // (the garden's world change does) must not leave the screen black for good.
    StartRoutine(FadeRoutine());
}

engine::Routine UI_FadeToBlack::FadeRoutine() {
    engine::Ref<UI_FadeToBlack> self(this);
    for (Phase half : {Phase::Darkening, Phase::Clearing}) {
        const float start = RoutineHelper::GetCurrentTime(false, false);
        SetAlpha(half == Phase::Darkening ? 0.0f : 1.0f);
        for (;;) {
            co_await engine::WaitForEndOfFrame{};
            if (!self || phase != half) co_return;
            const float r = (RoutineHelper::GetCurrentTime(false, false) - start) / kHalfFade;
            const float t = std::isnan(r) ? 1.0f : engine::Clamp01(r);
            SetAlpha(half == Phase::Darkening ? t : 1.0f - t);
            if (!(r < 1.0f)) break;
        }
        if (half == Phase::Darkening)
            FadedOut();
        else
            Finished();
        // A switch may have hidden or destroyed the fade, which settles it.
        if (!self || phase != Phase::Clearing) co_return;
    }
}

void UI_FadeToBlack::FadedOut() {
    // The switch runs while the screen is black, before the way back starts; from here on the
    // screen it shows takes the presses, however dim it still is.
    phase = Phase::Clearing;
    if (fadeOverlay) fadeOverlay->raycastTarget = false;
    RunAll(std::exchange(fadedOutActions, {}));
}

void UI_FadeToBlack::Finished() {
    phase = Phase::Idle;
    gameObject()->SetActive(false);
    // Idle before the follow-ups run, so one of them may start the next fade.
    RunAll(std::exchange(completeActions, {}));
}

void UI_FadeToBlack::SetAlpha(float alpha) {
    if (!fadeOverlay) return;
    fadeOverlay->color.a = alpha;
}
