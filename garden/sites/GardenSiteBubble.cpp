/*
 * Switches a site's bubble between its three parts. Each of the Show calls for a part hides them
 * all before turning on its own, so callers need not call Hide between them. Only the countdown
 * refreshes itself; the progress fill moves when SetProgress is called.
 */
#include "garden/sites/GardenSiteBubble.h"

#include "engine/serial/TypeRegistry.h"
#include "garden/RemainingTime.h"

void GardenSiteBubble::VisitFields(engine::FieldVisitor& v) {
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

void GardenSiteBubble::Update() {
    if (countdownPivot && countdownPivot->activeSelf()) UpdateCoundownText();
}

void GardenSiteBubble::Hide() {
    Show(progressBarPivot, false);
    Show(tapToCollectPivot, false);
    Show(countdownPivot, false);
}

void GardenSiteBubble::ShowProgressBar(const std::string& text) {
    Hide();
    Show(progressBarPivot, true);
    SetProgress(0.0f);
    if (progressText) {
        progressText->SetText(text);
        // The text has an active flag of its own, so showing the pivot alone would not bring back
        // a text switched off.
        progressText->gameObject()->SetActive(true);
    }
}

void GardenSiteBubble::SetProgress(float progress) {
    if (progressBarFill) progressBarFill->SetFillAmount(progress);
}

void GardenSiteBubble::ShowTapToCollect() {
    Hide();
    Show(tapToCollectPivot, true);
    if (tapToCollectText) tapToCollectText->SetText("COLLECT");
}

void GardenSiteBubble::ShowCountDown(engine::DateTime end) {
    Hide();
    Show(countdownPivot, true);
    countdownEndTime = end;
    // Written at once, so an earlier countdown's text is not seen until the next Update.
    UpdateCoundownText();
}

void GardenSiteBubble::UpdateCoundownText() {
    // Worked out from the end time on each call, so skipped frames cause no drift.
    if (countdownText)
        countdownText->SetText("Ready again in:\n" + CountdownText(countdownEndTime - engine::DateTime::Now()));
}

std::string GardenSiteBubble::CountdownText(engine::TimeSpan remaining) const { return RemainingTimeText(remaining); }
