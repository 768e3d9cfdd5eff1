#include "garden/sites/GardenBuildingCanvas.h"

#include "engine/core/Log.h"
#include "engine/math/Quat.h"
#include "engine/render/Camera.h"
#include "engine/serial/TypeRegistry.h"
#include "garden/RemainingTime.h"

BREW_REGISTER_COMPONENT(GardenBuildingCanvas)

namespace {
void Show(const engine::Ref<engine::GameObject>& part, bool shown) {
    if (part) part->SetActive(shown);
}
} // namespace

void GardenBuildingCanvas::VisitFields(engine::FieldVisitor& v) {
    v("canvas", canvas);
    v("progressBarPivot", progressBarPivot);
    v("progressBarFill", progressBarFill);
    v("progressText", progressText);
    v("tapToCollectPivot", tapToCollectPivot);
    v("tapToCollectText", tapToCollectText);
    v("tapToCollectRewardImage", tapToCollectRewardImage);
    v("countdownPivot", countdownPivot);
    v("countdownText", countdownText);
    v("rvSkip", rvSkip);
}

void GardenBuildingCanvas::Start() {
    auto cam = engine::Camera::main();
    if (!cam) return;
    if (canvas) canvas->worldCamera = cam;
    // Turned once, like the camera, so the bubble reads flat on the screen.
    transform()->SetRotation(engine::LookRotation(cam->transform()->forward(), cam->transform()->up()));
}

void GardenBuildingCanvas::Update() {
    if (countdownPivot && countdownPivot->activeSelf()) UpdateCoundownText();
}

void GardenBuildingCanvas::Hide() {
    Show(progressBarPivot, false);
    Show(tapToCollectPivot, false);
    Show(countdownPivot, false);
    Show(rvSkip, false);
}

void GardenBuildingCanvas::ShowProgressBar(const std::string& text) {
    Hide();
    Show(progressBarPivot, true);
    SetProgress(0.0f);
    if (progressText) {
        progressText->SetText(text);
        progressText->gameObject()->SetActive(true);
    }
}

void GardenBuildingCanvas::SetProgress(float progress) {
    if (progressBarFill) progressBarFill->SetFillAmount(progress);
}

void GardenBuildingCanvas::ShowTapToCollect() {
    Hide();
    Show(tapToCollectPivot, true);
    Show(rvSkip, false);
    if (tapToCollectText) tapToCollectText->SetText("COLLECT");
}

void GardenBuildingCanvas::ShowCountDown(engine::DateTime end) {
    Hide();
    Show(countdownPivot, true);
    countdownEndTime = end;
    UpdateCoundownText();
}

std::string GardenBuildingCanvas::FormatCountdown(engine::TimeSpan remaining) {
    // A cooldown already over reads as nothing left, never as time to go.
    return RemainingTimeText(remaining.ticks > 0 ? remaining : engine::TimeSpan{});
}

void GardenBuildingCanvas::UpdateCoundownText() {
    if (!countdownText) return;
    countdownText->SetText("Ready again in:\n" + FormatCountdown(countdownEndTime - engine::DateTime::Now()));
}

void GardenBuildingCanvas::ShowSkipExecute() {
    Hide();
    engine::Log::Error("ShowSkipExecute");
    Show(tapToCollectPivot, false);
    Show(rvSkip, true);
}
