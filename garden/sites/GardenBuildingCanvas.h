#pragma once
// The small world-space bubble over a building that says what its worker
// slots are doing: a progress bar while a Brewling works, a collect prompt
// when a reward waits, a countdown while a slot cools down, and a video skip
// while the building is under construction. One part shows at a time.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/WallClock.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class GardenBuildingCanvas : public engine::Behaviour {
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
    engine::Ref<engine::GameObject> rvSkip;
    engine::DateTime countdownEndTime;

    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    void Hide();
    void ShowProgressBar(const std::string& text);
    void SetProgress(float progress);
    void ShowTapToCollect();
    void ShowCountDown(engine::DateTime end);
    void UpdateCoundownText();
    void ShowSkipExecute();

    // A span to go as "mm:ss", its minutes and seconds components (hours are
    // not shown); a span already over reads "00:00".
    static std::string FormatCountdown(engine::TimeSpan remaining);
};
