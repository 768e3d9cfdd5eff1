#pragma once
// The full-screen fade to black that covers scene changes: half a second to
// black, the caller's switch, half a second back.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"

class UI_FadeToBlack : public engine::Behaviour {
public:
    // The one fade, set when it is created.
    inline static engine::Ref<UI_FadeToBlack> instance;
    // The full-screen image whose alpha is faded; the designer picks its colour.
    engine::Ref<engine::Image> fadeOverlay;

    void VisitFields(engine::FieldVisitor& visitor) override;
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Fades the screen to black, runs onFadedOut, fades back and runs
    // onComplete. Either action may be empty.
    static void Fade(std::function<void()> onFadedOut, std::function<void()> onComplete);

    // Whether a fade is under way (darkening or clearing).
    bool IsFading() const { return phase != Phase::Idle; }

private:
    enum class Phase { Idle, Darkening, Clearing };

    void StartFade(std::function<void()> onFadedOut, std::function<void()> onComplete);
    engine::Routine FadeRoutine();
    void SetAlpha(float alpha);
    void FadedOut();
    void Finished();

    Phase phase = Phase::Idle;
    // Whether the designer's overlay catches presses: it does so only while the screen darkens.
    bool takesPresses = false;
    std::vector<std::function<void()>> fadedOutActions;
    std::vector<std::function<void()>> completeActions;
};
