#pragma once
// The bubble over the mana tree: "COLLECT" while it is ripe. It can also show
// a progress bar or a countdown, which the tree itself does not use.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/WallClock.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class GardenManaTreeCanvas : public engine::Behaviour {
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
    void Start() override;
    void Update() override;

    void Hide();
    void ShowTapToCollect();
    void ShowProgressBar(const std::string& text);
    void SetProgress(float progress);
    void ShowCountDown(engine::DateTime coundownEnd);
    void UpdateCoundownText();
};
