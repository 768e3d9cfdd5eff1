/*
 * Keeps a portal that needs a repair and three gems, in either order, before it lets the player
 * travel to the other world. CheckIfUpgradable raises the repair panel once a free cell touches
 * the portal. OfferForTap works out what a tap would do, and both the panel and the tap use that
 * answer. Repaired and CollectedGem change the record, and UpdateMesh redraws models, gems, arrows
 * and panels from it, so it must run after each such change.
 */
#include "garden/sites/GardenPortal.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Json.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "framework/GameManager.h"
#include "framework/PlayerData.h"
#include "garden/GardenController.h"
#include "garden/sites/GardenGemRock.h"
#include "garden/sites/UpgradePortalCanvas.h"
#include "level/MeshAssets.h"
#include "screens/UI_FadeToBlack.h"

BREW_REGISTER_COMPONENT(GardenPortal)

using engine::Ref;
using PortalGems = GardenPortal::PortalGems;

namespace {
constexpr PortalGems kAllGems[] = {PortalGems::Blue, PortalGems::Green, PortalGems::Purple};
const engine::Color kMissingGem{0.2f, 0.0f, 0.35f, 0.8f};
constexpr float kActivateLookDelay = 1.6f;

// Lets callers pass optional template parts without testing them first.
void Show(const Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
} // namespace

bool GardenPortal::GardenPortalData::Has(PortalGems gem) const {
    return std::find(collectedGems.begin(), collectedGems.end(), gem) != collectedGems.end();
}

bool GardenPortal::GardenPortalData::HasAllGems() const {
    // Looks for each gem instead of counting entries, so a gem listed twice cannot stand in for a
    // missing one.
    return std::all_of(std::begin(kAllGems), std::end(kAllGems), [this](PortalGems g) { return Has(g); });
}

void GardenPortal::VisitFields(engine::FieldVisitor& v) {
    v("size", size);
    v("gems", gems);
    v("executeDuration", executeDuration);
    v("portalObjBroken", portalObjBroken);
    v("portalObjUpgraded", portalObjUpgraded);
    v("col", col);
    v("activatedPortalparts", activatedPortalparts);
    v("crystalPrice", crystalPrice);
    v("rockPrice", rockPrice);
    v("woodPrice", woodPrice);
    v("objectiveAnim", objectiveAnim);
    v("gemProgress", gemProgress);
    SetTemplateSize(size);
}

void GardenPortal::Awake() {
    GardenPOI::Awake();
    if (!col) {
        col = gameObject()->AddComponent<engine::BoxCollider>();
        col->SetIsTrigger(true);
    }
    RegisterMessage("PlayObjectiveAnim", std::function<void()>([this] { PlayObjectiveAnim(); }));
    if (objectiveAnim) objectiveAnim->gameObject()->SetActive(false);
    // Stays hidden until UpdateMesh finds the portal purchased.
    Show(gemProgress, false);
    if (PlayerData::WorldIdx() == 1)
        for (auto& renderer : GetComponentsInChildren<engine::Renderer>(true)) {
            // The name is read from the shared material, but the tint is set through the
            // renderer's own material(). The match is case-sensitive.
            auto shared = renderer->sharedMaterial();
            if (shared && shared->name().find("Portal") != std::string::npos)
                renderer->material()->SetColor("_Color", engine::Color(0.4f, 0.2f, 0.2f, 1.0f));
        }
}

void GardenPortal::OnDisable() {
    GardenPOI::OnDisable();
    RemoveArrow();
}

void GardenPortal::LoadCellData(GardenGrid::CellData& cell) {
    const auto read = ReadCellRecord<GardenPortalData>(cell, "GardenPortal", "a new broken portal is shown");
    // A damaged record may name a gem twice or one that does not exist.
    GardenPortalData clean = read;
    // The list is rebuilt in its saved order: numbers 0, 7, 0, 1 become 0, 1. The other fields are
    // kept as read.
    clean.collectedGems.clear();
    for (auto g : read.collectedGems) {
        const int i = static_cast<int>(g);
        if (i < 0 || i > 2 || clean.Has(g)) continue;
        clean.collectedGems.push_back(g);
    }
    data = clean;
    // Needs data in place, since everything it draws comes from the record.
    UpdateMesh();
    if (auto c = controller()) c->portalPOI = Ref<GardenPOI>(this);
}

GardenGrid::CellData GardenPortal::SaveCellData() {
    auto& record = baseData();
    record.data = engine::ToJson(data);
    return record;
}

TapOffer GardenPortal::OfferForTap() {
    TapOffer offer;
    // Once repaired, the portal offers travel or, with a gem still missing, nothing at all.
    if (data.purchased) {
        if (HasAllGems()) offer.action = TapOffer::Action::Travel;
        return offer;
    }
    // The panel exists only after CheckIfUpgradable found the portal reachable, so without it
    // there is nothing to buy.
    if (!upgradeRVCanvas) return offer;
    // The repair for the price its panel shows, or for the video "FREE" it
    // offers beside the greyed price.
    offer.action = TapOffer::Action::Repair;
    offer.panel = upgradeRVCanvas->gameObject();
    offer.rock = rockPrice;
    offer.wood = woodPrice;
    offer.crystals = crystalPrice;
    offer.affordable = CanAffordUpgrade();
    // Exactly one of the two ways is on offer: the price when it can be paid, otherwise the video.
    offer.video = !offer.affordable;
    return offer;
}

bool GardenPortal::TakeOffer(const TapOffer& offer) {
    if (offer.action == TapOffer::Action::Travel) {
        UI_FadeToBlack::Fade(
            [] {
                // The fade runs this later, so the controller is asked for then and not captured
                // now.
                auto c = GardenController::Current();
                // Brewlings are recalled on the first journey only. The flag must be read before
                // the next line sets it, and the recall must come before the world is reloaded.
                if (!PlayerData::HasUsedPortal() && c) c->RecallAllBrewlings();
                PlayerData::SetHasUsedPortal(true);
                // The other world, as the garden screen's world button goes: only two are kept.
                GardenController::ReloadWorld(PlayerData::WorldIdx() == 0 ? 1 : 0);
            },
            nullptr);
        return false;
    }
    if (offer.action != TapOffer::Action::Repair) return false;
    auto c = controller();
    if (!offer.video && c) {
        // Paid from the offer's prices, before Repaired redraws the portal.
        c->grid.inventory.rocks(c->grid.inventory.rocks() - offer.rock);
        c->grid.inventory.wood(c->grid.inventory.wood() - offer.wood);
        PlayerData::SetManaCrystals(PlayerData::ManaCrystals() - offer.crystals);
        Repaired(false);
        return false;
    }
    Ref<GardenPortal> self(this);
    GameManager::ShowRV("Upgrade_Portal", [self](bool success) {
        // The portal may have been destroyed or already repaired while the video ran; either way a
        // second repair is skipped.
        if (success && self && !self->data.purchased) self->Repaired(true);
    });
    return false;
}

bool GardenPortal::HasWalkableNeigbor() {
    auto c = controller();
    if (!c) return false;
    const auto& cell = baseData();
    const engine::Vector2Int o = cell.gridPosition, s = cell.size;
    // Free means inside the grid with no site standing there, so the grid's edge never counts as a
    // way in.
    auto free = [&](int x, int y) { return c->grid.IsInsideGrid({x, y}) && !c->GetGardenPOI(x, y); };
    // Only the four sides are tried, not the corners. A 2 by 2 portal at (3, 3) looks at y 2 and 5
    // for x 3 and 4, then at x 2 and 5 for y 3 and 4.
    for (int x = o.x; x < o.x + s.x; ++x)
        if (free(x, o.y - 1) || free(x, o.y + s.y)) return true;
    for (int y = o.y; y < o.y + s.y; ++y)
        if (free(o.x - 1, y) || free(o.x + s.x, y)) return true;
    return false;
}

bool GardenPortal::CanAffordUpgrade() {
    auto c = controller();
    // Without a controller there is no stock to read, so nothing is affordable.
    if (!c) return false;
    return c->grid.inventory.wood() > woodPrice && c->grid.inventory.rocks() > rockPrice &&
           PlayerData::ManaCrystals() > crystalPrice;
}

void GardenPortal::CheckIfUpgradable() {
    if (data.purchased || !HasWalkableNeigbor()) return;
    // Sent only while the record is not yet marked accessible; later calls skip it.
    if (!data.isAccessible) GameManager::GenericAnalyticsCall("Reached_Portal");
    data.isAccessible = true;
    if (!upgradeRVCanvas) {
        upgradeRVCanvas = UpgradePortalCanvas::Create(*this);
        // A new panel shows nothing yet. Forgetting the last shown offer makes ShowRepairOffer
        // fill it even if the offer is the same as before.
        shownRepair.reset();
    }
    ShowRepairOffer();
}

// Runs each update because the stock can change at any time; the panel itself is touched only when
// the offer switches.
void GardenPortal::Update() { ShowRepairOffer(); }

void GardenPortal::ShowRepairOffer() {
    if (!upgradeRVCanvas) return;
    // The panel shows what a tap would do, as the stock stands now: the price,
    // or the greyed price beside the video "FREE".
    const TapOffer offer = OfferForTap();
    // An empty shownRepair equals neither true nor false, so the first call goes through. After
    // that, false stays until the stock falls short and the video takes over.
    if (offer.action != TapOffer::Action::Repair || shownRepair == offer.video) return;
    shownRepair = offer.video;
    upgradeRVCanvas->SetupBuy(offer.rock, offer.wood, offer.crystals, offer.affordable);
    // Comes after SetupBuy, since it adds the video beside a price that is already there.
    if (offer.video) upgradeRVCanvas->SetupRV(true);
}

void GardenPortal::PlaceEffect(engine::GameObject* tmpl) {
    if (!tmpl) return;
    // Made without a parent, so the effect is not tied to the portal's own transform.
    auto fx = engine::Instantiate(*tmpl, centerPosition(), tmpl->transform()->rotation());
    if (fx) fx->SetActive(true);
}

void GardenPortal::Repaired(bool byVideo) {
    MeshAssets* meshes = MeshAssets::Instance();
    PlaceEffect(meshes ? meshes->repairPortalPfx.Get() : nullptr);
    GameManager::GenericAnalyticsCall("Built_Portal");
    // Must be set before UpdateMesh, which picks the model and drops the repair panel by it.
    data.purchased = true;
    UpdateMesh();
    if (byVideo && HasAllGems()) PlaceEffect(meshes ? meshes->activatePortalPfx.Get() : nullptr);
}

void GardenPortal::TappedPortal() { TapAction(); }

void GardenPortal::CollectedGem(PortalGems gem) {
    if (data.Has(gem)) return;
    // Taken before the gem is added, so the test below can tell whether this gem completed the
    // set.
    const bool hadAll = HasAllGems();
    data.collectedGems.push_back(gem);
    // Plain redraw unless this gem completes the set on a repaired portal. With two gems held and
    // the repair done, the third takes the activation path below.
    if (hadAll || !HasAllGems() || !data.purchased) {
        UpdateMesh();
        return;
    }
    MeshAssets* meshes = MeshAssets::Instance();
    PlaceEffect(meshes ? meshes->activatePortalPfx.Get() : nullptr);
    Ref<GardenPortal> self(this);
    if (auto c = controller()) {
        // The open look is held back so the activation effect plays first. The handle is tested
        // because the portal may be gone by then.
        c->GardenDelayedCall(kActivateLookDelay, [self] {
            if (self) self->UpdateMesh();
        });
        GameManager::GenericAnalyticsCall("Activated_Portal");
        if (c->portalPOI) c->FocusOnPosition(c->portalPOI->centerPosition());
    } else {
        UpdateMesh();
    }
}

void GardenPortal::UpdateMesh() {
    auto c = controller();
    if (data.purchased) {
        ShowGemProgress();
        // A repaired portal has nothing left to sell. Clearing the handle also stops
        // ShowRepairOffer from refreshing the panel.
        if (upgradeRVCanvas) engine::Destroy(upgradeRVCanvas->gameObject());
        upgradeRVCanvas = {};
        for (auto& part : activatedPortalparts) Show(part, HasAllGems());
        if (c)
            for (auto& rock : c->uncollectedGems)
                if (auto* gemRock = dynamic_cast<GardenGemRock*>(rock.Get())) gemRock->AddArrow(false, gemRock->GemIndex());
    } else {
        for (auto& part : activatedPortalparts) Show(part, false);
    }
    const engine::Vector3 centre = centerPosition();
    for (auto* model : {&portalObjBroken, &portalObjUpgraded})
        if (*model) {
            (*model)->SetActive((model == &portalObjUpgraded) == data.purchased);
            (*model)->transform()->SetPosition(centre);
        }
    if (col && c) {
        const float cs = c->grid.cellSize;
        const auto s = baseData().size;
        col->SetSize({cs * s.x, cs, cs * s.y});
        col->SetCenter(centre - transform()->position());
    }
    if (HasAllGems()) AddArrow(false, -1);
    SetupGems();
}

void GardenPortal::ShowGemProgress() {
    if (!gemProgress) return;
    gemProgress->SetActive(true);
    if (gemProgress->transform()->childCount() == 0) return;
    // The first child holds the slots: children 0 to 3 show while a gem is missing, child 4
    // replaces them once all are held.
    auto slots = gemProgress->transform()->GetChild(0);
    if (!slots) return;
    auto child = [&](int i) {
        // A layout with fewer children gives an empty handle, which Show and the loop below pass
        // over.
        auto t = i < slots->childCount() ? slots->GetChild(i) : Ref<engine::Transform>{};
        return t ? t->gameObject() : Ref<engine::GameObject>{};
    };
    const bool all = HasAllGems();
    for (int i = 0; i < 4; ++i) Show(child(i), !all);
    Show(child(4), all);
    if (all) return;
    // The slots show purple, green and blue from the left.
    const PortalGems order[] = {PortalGems::Purple, PortalGems::Green, PortalGems::Blue};
    for (int i = 0; i < 3; ++i)
        if (auto slot = child(i))
            if (auto image = slot->GetComponent<engine::Image>())
                image->color = data.Has(order[i]) ? engine::Color(1.0f, 1.0f, 1.0f, 1.0f) : kMissingGem;
}

void GardenPortal::SetupGems() {
    // A gem's place in the list is its enum number, so the template must list them in that order.
    for (std::size_t i = 0; i < gems.size(); ++i) Show(gems[i], data.Has(static_cast<PortalGems>(i)));
}

// Reached through the message registered in Awake, which also hides the animation until then.
void GardenPortal::PlayObjectiveAnim() {
    if (objectiveAnim) objectiveAnim->gameObject()->SetActive(true);
}

void GardenPortal::CollectPanels(std::vector<engine::GameObject*>& out) {
    GardenPOI::CollectPanels(out);
    if (upgradeRVCanvas) out.push_back(upgradeRVCanvas->gameObject().Get());
    // Counted only while its own active flag is on, so the bar of an unrepaired portal is left
    // out.
    if (gemProgress && gemProgress->activeSelf()) out.push_back(gemProgress.Get());
}
