#pragma once
// The world-space bubble over a garden site: a progress bar, a collect prompt
// or a countdown, one at a time, turned once to face the camera. Buildings and
// the mana tree each have their own kind with their own turn and extras.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/WallClock.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class GardenSiteBubble : public engine::Behaviour {
public:
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::GameObject> progressBarPivot;
    engine::Ref<engine::Image> progressBarFill;
    engine::Ref<engine::Text> progressText;
    engine::Ref<engine::GameObject> tapToCollectPivot;
    engine::Ref<engine::Text> tapToCollectText;
    engine::Ref<engine::Image> tapToCollectRewardImage;
    engine::Ref<engine::GameObject> countdownPivot;
    engine::Ref<engine::Text> countdownText;
    engine::DateTime countdownEndTime;

    void VisitFields(engine::FieldVisitor& v) override;
    void Update() override;

    virtual void Hide();
    void ShowProgressBar(const std::string& text);
    void SetProgress(float progress);
    void ShowTapToCollect();
    void ShowCountDown(engine::DateTime end);
    void UpdateCoundownText();

protected:
    // How the countdown reads the time still to go.
    virtual std::string CountdownText(engine::TimeSpan remaining) const;
    static void Show(const engine::Ref<engine::GameObject>& part, bool shown) {
        if (part) part->SetActive(shown);
    }
};
