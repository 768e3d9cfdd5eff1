/*
 * Keeps one backdrop alive across scene loads and hides it while a view shows the 3D scene. Awake
 * claims the shared Instance, subscribes to the banner status and applies the current view state.
 * SetSceneShown works on static data, so views may report before an instance exists and Awake
 * catches up.
 */
#include "framework/BackgroundController.h"

#include <cmath>

#include "engine/platform/Publisher.h"
#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(BackgroundController)

void BackgroundController::VisitFields(engine::FieldVisitor& v) {
    v("backgroundImage", backgroundImage);
    v("backgroundRect", backgroundRect);
}

void BackgroundController::Awake() {
    // A second copy leaves before it subscribes, so its handler stays -1 and OnDestroy removes
    // nothing.
    if (Instance && Instance.Get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = GetComponent<BackgroundController>();
    engine::DontDestroyOnLoad(gameObject());
    if (backgroundImage) backgroundRect = backgroundImage->GetComponent<engine::RectTransform>();
    // The handler holds a Ref rather than this, so a call after destruction does nothing.
    engine::Ref<BackgroundController> self = Instance;
    bannerHandler = engine::Publisher::Get().AddBannerStatusHandler([self](int height) {
        if (self) self->ShowBannersBackground(height);
    });
    if (backgroundLastHeight > 0) ShowBannersBackground(backgroundLastHeight);
    ApplyBackdrop();
}

// With views 1 and 2 shown, hiding 1 leaves the backdrop off until 2 goes too; reporting 1 twice
// counts once.
void BackgroundController::SetSceneShown(int viewId, bool shown) {
    if (shown)
        sceneViews.insert(viewId);
    else
        sceneViews.erase(viewId);
    if (Instance) Instance->ApplyBackdrop();
}

void BackgroundController::ApplyBackdrop() {
    if (backgroundImage) backgroundImage->SetActive(sceneViews.empty());
}

void BackgroundController::OnDestroy() {
    if (bannerHandler >= 0) engine::Publisher::Get().RemoveBannerStatusHandler(bannerHandler);
    bannerHandler = -1;
}

void BackgroundController::ShowBannersBackground(int height) {
    diagnostic = "Banner height: " + std::to_string(height);
    if (backgroundRect)
        diagnostic += ", backdrop height: " + std::to_string(static_cast<int>(std::lround(backgroundRect->rect().height)));
}
