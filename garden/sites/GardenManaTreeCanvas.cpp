#include "garden/sites/GardenManaTreeCanvas.h"

#include "engine/render/Camera.h"
#include "engine/math/Quat.h"
#include "engine/serial/TypeRegistry.h"
#include "garden/RemainingTime.h"

BREW_REGISTER_COMPONENT(GardenManaTreeCanvas)

void GardenManaTreeCanvas::VisitFields(engine::FieldVisitor& v) {
    v("canvas", canvas);
    v("progressBarPivot", progressBarPivot);
    v("progressBarFill", progressBarFill);
    v("progressText", progressText);
    v("tapToCollectPivot", tapToCollectPivot);
    v("tapToCollectText", tapToCollectText);
    v("tapToCollectRewardImage", tapToCollectRewardImage);
    v("countdownPivot", countdownPivot);
    v("countdownText", countdownText);
}

void GardenManaTreeCanvas::Start() {
    if (!canvas) canvas = GetComponent<engine::Canvas>();
    auto cam = engine::Camera::main();
    if (!cam) return;
    if (canvas) canvas->worldCamera = cam;
    transform()->SetRotation(engine::LookRotation(cam->transform()->forward()));
}

void GardenManaTreeCanvas::Update() {
    if (countdownPivot && countdownPivot->activeSelf()) UpdateCoundownText();
}

void GardenManaTreeCanvas::Hide() {
    for (auto* pivot : {&progressBarPivot, &tapToCollectPivot, &countdownPivot})
        if (*pivot) (*pivot)->SetActive(false);
}

void GardenManaTreeCanvas::ShowTapToCollect() {
    Hide();
    if (tapToCollectPivot) tapToCollectPivot->SetActive(true);
    if (tapToCollectText) tapToCollectText->SetText("COLLECT");
}

void GardenManaTreeCanvas::ShowProgressBar(const std::string& text) {
    Hide();
    if (progressBarPivot) progressBarPivot->SetActive(true);
    SetProgress(0.0f);
    if (progressText) {
        progressText->SetText(text);
        progressText->gameObject()->SetActive(true);
    }
}

void GardenManaTreeCanvas::SetProgress(float progress) {
    if (progressBarFill) progressBarFill->SetFillAmount(progress);
}

void GardenManaTreeCanvas::ShowCountDown(engine::DateTime coundownEnd) {
    Hide();
    if (countdownPivot) countdownPivot->SetActive(true);
    countdownEndTime = coundownEnd;
    UpdateCoundownText();
}

void GardenManaTreeCanvas::UpdateCoundownText() {
    if (countdownText)
        countdownText->SetText("Ready again in:\n" + RemainingTimeText(countdownEndTime - engine::DateTime::Now()));
}
