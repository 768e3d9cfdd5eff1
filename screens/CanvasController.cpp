/*
 * Gives the screen enums the names by which their objects are found, tracks the screen size, and
 * lays narrowViewScaler over the safe area. The fit first stretches the scaler over its parent,
 * then picks a safe rectangle in pixels, turns it into fractions of the screen and scales those up
 * to canvas units. Update records a new size without refitting; the fit runs when
 * MakeCanvasFitIPhoneX is called.
 */
#include "screens/CanvasController.h"

#include "engine/platform/SystemInfo.h"
#include "engine/render/Screen.h"
#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/CanvasScaler.h"

BREW_REGISTER_COMPONENT(CanvasController)

std::string CanvasController::MemberName(Panels p) {
    switch (p) {
    case Panels::Main: return "Main";
    case Panels::Ingame: return "Ingame";
    case Panels::LevelSelect: return "LevelSelect";
    case Panels::Skins: return "Skins";
    case Panels::Garden: return "Garden";
    }
    // Reached by a value outside the enum, such as a cast from 7, which yields "7". A new member
    // needs its own case above, or its number is what gets looked up among the objects.
    return std::to_string(static_cast<int>(p));
}

std::string CanvasController::MemberName(Popups p) {
    switch (p) {
    case Popups::Settings: return "Settings";
    case Popups::Pause: return "Pause";
    case Popups::GameOver: return "GameOver";
    case Popups::Revive: return "Revive";
    case Popups::ReviveCountDown: return "ReviveCountDown";
    case Popups::ChestReward: return "ChestReward";
    case Popups::CauldronReward: return "CauldronReward";
    case Popups::PurchaseBuilding: return "PurchaseBuilding";
    case Popups::AddMoreIngredients: return "AddMoreIngredients";
    case Popups::IngredientPurchase: return "IngredientPurchase";
    case Popups::BuildingProcessReward: return "BuildingProcessReward";
    case Popups::Beastiary: return "Beastiary";
    case Popups::RateUs: return "RateUs";
    }
    return std::to_string(static_cast<int>(p));
}

std::string CanvasController::MemberName(Overlays o) {
    switch (o) {
    case Overlays::Tutorials: return "Tutorials";
    case Overlays::FadeToBlack: return "FadeToBlack";
    }
    return std::to_string(static_cast<int>(o));
}

// The fields visited belong to the base template; resolution and safeAreaRect are left out, as
// they are measured while running.
void CanvasController::VisitFields(engine::FieldVisitor& v) {
    v("panels", panels);
    v("popups", popups);
    v("overlays", overlays);
    v("alert", alert);
    v("loading", loading);
    v("interactionBlocker", interactionBlocker);
    v("CanvasCamera", CanvasCamera);
    v("canvas", canvas);
    v("narrowViewScaler", narrowViewScaler);
}

// Seeds the size so that the first Update compares against a real screen and not 0 by 0.
void CanvasController::Start() { resolution = {engine::Screen::width(), engine::Screen::height()}; }

void CanvasController::Update() {
    const std::pair<int, int> now{engine::Screen::width(), engine::Screen::height()};
    if (now != resolution) resolution = now;
}

void CanvasController::MakeCanvasFitIPhoneX() {
    const std::string& model = engine::SystemInfo::deviceModel();
    const bool narrow = NarrowAspectLayout();
    const float width = static_cast<float>(engine::Screen::width());
    const float height = static_cast<float>(engine::Screen::height());
    // Both sizes are divisors below. A wide portrait screen passes this test too, but then keeps
    // the plain full-parent layout.
    if (width <= 0 || height <= 0) return;
    const bool landscape = height < width;
    const float longSide = std::max(width, height);

    // Undoes an earlier fit. The narrow branch measures the scaler's width before changing its
    // anchors, so without this reset a second call would measure the result of the first.
    if (narrowViewScaler) {
        const engine::Rect parent = narrowViewScaler->parentRect();
        narrowViewScaler->SetAnchorMin({0, 0});
        narrowViewScaler->SetAnchorMax({1, 1});
        narrowViewScaler->SetLocalScale({1, 1, 1});
        narrowViewScaler->SetAnchoredPosition({0, 0});
        narrowViewScaler->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, parent.width);
        narrowViewScaler->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, parent.height);
    }

    engine::Rect safe = engine::Screen::safeArea();
    if (model == "iPhone7,1" || model == "iPhone8,2") {
        safe = {0, 0, width, height};
    } else if (model == "iPhone11,2" || model == "iPhone11,4" || model == "iPhone11,6" || model == "iPhone11,8") {
        // These report no safe area of their own; the notch and home bar are inset by hand.
        const float s = longSide / 812.0f;
        // On a long side of 2436 pixels s is 3, which gives insets of 48 at the sides, 132 on top
        // and 102 below.
        float left = 16 * s, right = 16 * s, top = 44 * s, bottom = 34 * s;
        // Both sides get the notch inset, so the layout is the same whichever way the device is
        // turned.
        if (landscape) {
            left = right = 44 * s;
            top = bottom = 16 * s;
        }
        // The rectangle's y runs upwards: the bottom inset is the minimum and the top inset comes
        // off the height.
        safe = engine::Rect::MinMaxRect(left, bottom, width - right, height - top);
    }
    // Stored before the returns below, so it is up to date even with no scaler to fit.
    safeAreaRect = safe;
    const engine::Rect n{safe.x / width, safe.y / height, safe.width / width, safe.height / height};
    const float centreX = n.x + n.width / 2, centreY = n.y + n.height / 2;

    if (!narrowViewScaler || !canvas) return;
    auto scaler = canvas->GetComponent<engine::CanvasScaler>();
    if (!scaler) return;
    if (landscape) {
        // The reference height is kept and the width follows the screen. With a reference of 900
        // on 2000 by 1000 pixels, W is 1800; a 200 pixel inset on the left alone gives a width of
        // 1620, shifted right by 90.
        const float h = scaler->referenceResolution.y;
        const float W = h / height * width;
        const float H = W / width * height;
        narrowViewScaler->SetAnchorMin({0.5f, 0.5f});
        narrowViewScaler->SetAnchorMax({0.5f, 0.5f});
        narrowViewScaler->SetPivot({0.5f, 0.5f});
        narrowViewScaler->SetSizeDelta({W * n.width, H * n.height});
        narrowViewScaler->SetLocalScale({1, 1, 1});
        narrowViewScaler->SetLocalPosition({W * centreX - W / 2, H * centreY - H / 2, 0});
    } else if (narrow) {
        // Here the reference width is kept and the height follows the screen.
        const float w = scaler->referenceResolution.x;
        const float H = w / width * height;
        const float fittedWidth = narrowViewScaler->rect().width;
        narrowViewScaler->SetAnchorMin({0.5f, 0.5f});
        narrowViewScaler->SetAnchorMax({0.5f, 0.5f});
        narrowViewScaler->SetPivot({0.5f, 0.5f});
        narrowViewScaler->SetSizeDelta({n.width * w, H * n.height});
        // Shrinks but never enlarges: a fitted width of 540 against a reference of 1080 gives 0.5,
        // and 1200 gives 1.
        const float k = std::min(1.0f, fittedWidth / w);
        narrowViewScaler->SetLocalScale({k, k, k});
        narrowViewScaler->SetLocalPosition({centreX * w - w / 2, H * centreY - H / 2, 0});
    }
}
