/*
 * Shows how far a site's work has come: Setup writes the caption and empties the fill, and
 * LateUpdate then copies the site's progression into it.
 */
#include "garden/sites/GardenProgressBar.h"

#include "engine/core/GameObject.h"
#include "engine/serial/TypeRegistry.h"
#include "garden/GardenPanelInView.h"
#include "garden/GardenPOI.h"

BREW_REGISTER_COMPONENT(GardenProgressBar)

void GardenProgressBar::VisitFields(engine::FieldVisitor& v) {
    v("text", text);
    v("fillImage", fillImage);
    v("yOffset", yOffset);
}

void GardenProgressBar::OnEnable() {
    cam = engine::Camera::main();
    canvas = GetComponent<engine::Canvas>();
    rt = GetComponent<engine::RectTransform>();
}

void GardenProgressBar::Setup(const std::string& title) {
    if (text) text->SetText(title);
    SetProgress(0.0f);
}

void GardenProgressBar::SetWorldPosition(engine::Vector3 wp) {
    PlacePanel(*gameObject(), wp + engine::Vector3(0, yOffset, 0));
}

void GardenProgressBar::SetProgress(float progress) {
    if (fillImage) fillImage->SetFillAmount(progress);
}

void GardenProgressBar::LateUpdate() {
    // The site must still name this bar as its own, so a bar it has let go cannot follow its work.
    // When no routine runs, the last fill stays.
    if (site && site->progressBar.Get() == gameObject().Get() && site->executeRoutine.IsRunning())
        SetProgress(site->GetProgression());
}
