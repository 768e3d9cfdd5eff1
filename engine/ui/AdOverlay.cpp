#include "engine/ui/AdOverlay.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Publisher.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {
// Above every screen of the game.
constexpr int kOverlayOrder = 32000;

RectTransform* MakeRect(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                        Vector2 offsetMin = {0, 0}, Vector2 offsetMax = {0, 0}) {
    auto go = GameObject::Create(name, std::make_unique<RectTransform>());
    auto* rt = static_cast<RectTransform*>(go->transformPtr());
    if (parent) rt->SetParent(parent, false);
    rt->SetAnchorMin(anchorMin);
    rt->SetAnchorMax(anchorMax);
    rt->SetOffsetMin(offsetMin);
    rt->SetOffsetMax(offsetMax);
    return rt;
}

Ref<Text> MakeText(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                   const std::string& value, float size) {
    auto text = MakeRect(name, parent, anchorMin, anchorMax)->owner()->AddComponent<Text>();
    text->fontSize = size;
    text->alignment = TextAnchor::MiddleCenter;
    text->SetText(value);
    return text;
}

Ref<GameObject> MakeCanvas(const std::string& name, int order) {
    auto* root = MakeRect(name, nullptr, {0, 0}, {1, 1});
    auto canvas = root->owner()->AddComponent<Canvas>();
    canvas->sortingOrder = order;
    DontDestroyOnLoad(root->owner());
    return Ref<GameObject>(root->owner());
}
} // namespace

void CanvasAdPresenter::ShowAd(AdKind kind, const std::string& placement) {
    HideAd();
    adRoot = MakeCanvas("AdOverlay", kOverlayOrder);
    // Laid out in the units of a 1080 x 1920 phone, so its texts keep their size against the screen's.
    auto scaler = adRoot->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    Transform* root = adRoot->transformPtr();
    auto panel = MakeRect("Panel", root, {0, 0}, {1, 1})->owner()->AddComponent<Image>();
    panel->color = Color(0.08f, 0.08f, 0.12f, 0.96f);
    MakeText("Title", root, {0.05f, 0.55f}, {0.95f, 0.65f},
             kind == AdKind::Interstitial ? "Advertisement" : "Rewarded video", 96);
    MakeText("Placement", root, {0.1f, 0.48f}, {0.9f, 0.55f}, placement, 48);
    countdown = MakeText("Countdown", root, {0.1f, 0.38f}, {0.9f, 0.46f}, "", 64);
    // Above the title, in the band the game's screens leave free of buttons (their corners and
    // sides hold Back, the collection, world and speed-up buttons, their middles the popups'),
    // so a tap meant for Close that comes just after the advert closed itself lands on nothing.
    auto* close = MakeRect("Close", root, {0.3f, 0.66f}, {0.7f, 0.72f});
    close->owner()->AddComponent<Image>()->color = Color(0.85f, 0.3f, 0.3f, 1);
    auto button = close->owner()->AddComponent<Button>();
    button->onClick.AddListener([] { Publisher::Get().RequestCloseAd(); });
    MakeText("Label", close, {0, 0}, {1, 1}, "Close", 56);
}

void CanvasAdPresenter::SetCountdown(const std::string& text) {
    if (countdown) countdown->SetText(text);
}

void CanvasAdPresenter::HideAd() {
    // A press that began on the advert (its Close, or a finger still down as it closes itself)
    // ends unseen by the game beneath.
    if (adRoot) Input::SwallowPress();
    if (adRoot) Destroy(adRoot);
    adRoot.Reset();
    countdown.Reset();
}

void CanvasAdPresenter::ShowBanner(int heightPixels) {
    HideBanner();
    bannerRoot = MakeCanvas("AdBanner", kOverlayOrder - 1);
    auto* strip = MakeRect("Strip", bannerRoot->transformPtr(), {0, 0}, {1, 0}, {0, 0},
                           {0, static_cast<float>(heightPixels)});
    strip->owner()->AddComponent<Image>()->color = Color(0.2f, 0.2f, 0.25f, 1);
    MakeText("Label", strip, {0, 0}, {1, 1}, "Banner", 28);
}

void CanvasAdPresenter::HideBanner() {
    if (bannerRoot) Destroy(bannerRoot);
    bannerRoot.Reset();
}

void CanvasAdPresenter::ShowRatingPrompt() { Log::Info("Rating prompt shown"); }

void CanvasAdPresenter::ShowPrivacySettings(int consentState) {
    Log::Info("Privacy settings shown, consent state " + std::to_string(consentState));
}

std::shared_ptr<CanvasAdPresenter> CanvasAdPresenter::Install() {
    auto presenter = std::make_shared<CanvasAdPresenter>();
    Publisher::Get().SetPresenter(presenter);
    return presenter;
}

} // namespace engine
