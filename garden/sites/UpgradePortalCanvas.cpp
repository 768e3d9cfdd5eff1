/*
 * Builds a panel over a site and switches it between a video offer and a resource price. Create
 * copies the template under the site, lifts it and turns it to match the garden shot's camera
 * marker. SetupRV and SetupBuy set the same two buttons, so the later call decides what shows.
 */
#include "garden/sites/UpgradePortalCanvas.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "garden/GardenPOI.h"
#include "level/LevelAssets.h"
#include "screens/CameraPositions.h"

BREW_REGISTER_COMPONENT(UpgradePortalCanvas)

using engine::Ref;

namespace {
const engine::Color kGreyed{0.8f, 0.8f, 0.8f, 0.5f};
const engine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const engine::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
// The panel's ink: its texts sit on the white buy button.
const engine::Color kInk{0.17f, 0.13f, 0.25f, 1.0f};

// The marker of the garden shot, or none.
Ref<engine::Camera> GardenShotMarker() {
    // Only the first CameraPositions found is searched. A garden entry without a camera is passed
    // over, so a later one can still match.
    auto found = engine::World::Get().FindObjectsOfType<CameraPositions>(true);
    if (found.empty()) return {};
    for (const auto& shot : found.front()->cams)
        if (shot.position == CameraPositions::CameraPosition::Garden && shot.cam) return shot.cam;
    return {};
}
} // namespace

void UpgradePortalCanvas::VisitFields(engine::FieldVisitor& v) {
    v("buyText", buyText);
    v("restoreText", restoreText);
    v("skipText", skipText);
    v("buyBtn", buyBtn);
    v("rvBtn", rvBtn);
}

void UpgradePortalCanvas::Awake() { canvas = GetComponent<engine::Canvas>(); }

// Leaves the price and colours alone, so a buy button shown beside the video keeps what the last
// SetupBuy gave it.
void UpgradePortalCanvas::SetupRV(bool showBuy) {
    if (rvBtn) rvBtn->SetActive(true);
    if (buyBtn) buyBtn->SetActive(showBuy);
    if (skipText) skipText->SetText(showBuy ? "FREE" : "SKIP");
}

// Amounts of zero or less are left out, and with none left the text is empty. For 5 rocks, 10 wood
// and no crystals the wood comes first: sprite 0 with 10, a space, sprite 1 with 5.
std::string UpgradePortalCanvas::PriceText(int rocks, int wood, int crystals) {
    std::string text;
    if (wood > 0) text += "<sprite=0>" + std::to_string(wood);
    if (rocks > 0) {
        if (!text.empty()) text += " ";
        text += "<sprite=1>" + std::to_string(rocks);
    }
    if (crystals > 0) text += "<sprite=2>" + std::to_string(crystals);
    return text;
}

void UpgradePortalCanvas::SetupBuy(int rocks, int wood, int crystals, bool canAfford) {
    if (rvBtn) rvBtn->SetActive(false);
    if (buyBtn) buyBtn->SetActive(true);
    if (buyText) buyText->color = canAfford ? kInk : kRed;
    if (buyBtn)
        if (auto image = buyBtn->GetComponent<engine::Image>()) image->color = canAfford ? kWhite : kGreyed;
    if (restoreText) restoreText->color = canAfford ? kInk : kGreyed;
    if (buyText) buyText->SetText(PriceText(rocks, wood, crystals));
}

// Gives none when the assets, the template or the panel component is missing, so callers have to
// check the result.
Ref<UpgradePortalCanvas> UpgradePortalCanvas::Create(GardenPOI& site) {
    LevelAssets* assets = LevelAssets::Instance();
    engine::GameObject* tmpl = assets ? assets->upgradePortalRVCanvas.Get() : nullptr;
    if (!tmpl) return {};
    auto marker = GardenShotMarker();
    const engine::Quaternion rotation = marker ? marker->transform()->rotation() : tmpl->transform()->rotation();
    auto go = engine::Instantiate(*tmpl, site.centerPosition(), rotation, site.transform());
    auto panel = go ? go->GetComponent<UpgradePortalCanvas>() : Ref<UpgradePortalCanvas>{};
    if (!panel) {
        // A copy without the panel component is destroyed, or it would stay behind under the site.
        if (go) engine::Destroy(go);
        return {};
    }
    go->SetActive(true);
    auto t = go->transform();
    const engine::Vector3 local = t->localPosition();
    // Keeps x and z from the site's centre but fixes the local height at 3, whatever height the
    // centre has.
    t->SetLocalPosition({local.x, 3.0f, local.z});
    if (!panel->canvas) panel->canvas = go->GetComponent<engine::Canvas>();
    // Without a marker the panel keeps the template's rotation.
    if (marker) t->SetForward(marker->transform()->forward());
    return panel;
}
