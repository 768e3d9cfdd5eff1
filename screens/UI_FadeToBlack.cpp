#include "screens/UI_FadeToBlack.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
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
    SetAlpha(0.0f);
    if (fadeOverlay) fadeOverlay->gameObject()->SetActive(true);
    gameObject()->SetActive(false);
}

void UI_FadeToBlack::OnDestroy() {
    if (instance == this) instance.Reset();
    RoutineHelper::StopRoutine(routine);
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
    gameObject()->SetActive(true);
    engine::Ref<UI_FadeToBlack> self(this);
    routine = RoutineHelper::Lerp(
        kHalfFade,
        [self](float t) {
            if (self) self->SetAlpha(t);
        },
        [self] {
            if (self) self->FadedOut();
        });
}

void UI_FadeToBlack::FadedOut() {
    phase = Phase::Clearing;
    // The clearing is under way before the switches run (it shows black for
    // this frame either way), so a switch that fails cannot leave the screen dark.
    auto actions = std::exchange(fadedOutActions, {});
    engine::Ref<UI_FadeToBlack> self(this);
    routine = RoutineHelper::Lerp(
        kHalfFade,
        [self](float t) {
            if (self) self->SetAlpha(1.0f - t);
        },
        [self] {
            if (self) self->Finished();
        });
    RunAll(std::move(actions));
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
