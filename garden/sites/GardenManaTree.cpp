/*
 * Drives a tree through a repeating cycle: ripening between two saved clock ticks, then ripe until
 * tapped, then ripening again. Loading repairs the saved record, builds the level's model and
 * shows the panel or arrow for the state; Update watches for the end of the wait. Taps go through
 * OfferForTap, which decides what is on offer, and TakeOffer, which carries it out. The record in
 * data is the source for all of it, so the state is set before the visuals that depend on it.
 */
#include "garden/sites/GardenManaTree.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Json.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/EditorActions.h"
#include "framework/GameManager.h"
#include "framework/HapticFeedback.h"
#include "framework/PlayerData.h"
#include "garden/GardenController.h"
#include "garden/RemainingTime.h"
#include "garden/sites/GardenManaTreeCanvas.h"
#include "garden/sites/TreeObject.h"
#include "level/LevelAssets.h"
#include "level/LevelFunnel.h"
#include "screens/FeedbackManager.h"
#include "screens/UI_Garden.h"
#include "screens/UI_ManacrystalCollected.h"

BREW_REGISTER_COMPONENT(GardenManaTree)

using engine::Ref;
using State = GardenManaTree::ManaTreeState;

double GardenManaTree::ManaTreeData::processProgress() const {
    // With a 10 second ripening, 4 seconds left gives 1 - 4/10 = 0.6, and 2 seconds past the end
    // gives 1 + 2/10 = 1.2.
    return 1.0 - remainingProcessTime().TotalSeconds() / totalProcessTime().TotalSeconds();
}

void GardenManaTree::ManaTreeData::StartProcess(float duration) {
    // One clock reading serves both ticks, so the span between them is the duration itself.
    const auto now = engine::DateTime::Now();
    startProcessTick = now.ticks;
    endProcessTick = (now + engine::TimeSpan::FromSeconds(duration)).ticks;
    state = State::Processing;
}

bool GardenManaTree::ManaTreeData::UpdateProcess() {
    const double p = processProgress();
    // A progress of exactly 1.0 waits for a later update. Only the state changes here; the caller
    // must run ProcessComplete when this returns true.
    if (p > 1.0 || std::isnan(p)) {
        state = State::ReadyToClaim;
        return true;
    }
    return false;
}

void GardenManaTree::VisitFields(engine::FieldVisitor& v) {
    v("processDuration", processDuration);
    v("col", col);
    v("size", size);
    v("treeLevels", treeLevels);
    // The template's footprint is what the controller sizes the cell by.
    baseData().size = {std::max(1, size.x), std::max(1, size.y)};
}

// The pointer leads into treeLevels, so it must not be kept across a change of that list. Null
// means there is no such level.
const GardenManaTree::TreeLevels* GardenManaTree::Level(int level) const {
    if (level < 0 || level >= static_cast<int>(treeLevels.size())) return nullptr;
    return &treeLevels[static_cast<std::size_t>(level)];
}

int GardenManaTree::ClampedLevel() const {
    // With no rows at all, last is 0 and so is the result. With three rows, a saved 5 becomes 2
    // and a saved -1 becomes 0.
    const int last = std::max(0, static_cast<int>(treeLevels.size()) - 1);
    return std::clamp(data.treeLevel, 0, last);
}

// With three rows, level 2 is the last. With none the limit is -1, so level 0 already counts as
// fully upgraded.
bool GardenManaTree::IsFullyUpgraded() const { return data.treeLevel >= static_cast<int>(treeLevels.size()) - 1; }

TreeObject* GardenManaTree::Model() const {
    // Looked up from the current copy each time, so no second handle can go stale when MakeModel
    // replaces it.
    return treeobj ? treeobj->GetComponent<TreeObject>().Get() : nullptr;
}

void GardenManaTree::MakeModel() {
    // The old model goes before the new level is looked up, so a level without a row or template
    // leaves no model. Users of Model() therefore test for null.
    if (treeobj) engine::DestroyImmediate(treeobj);
    treeobj = {};
    const TreeLevels* row = Level(data.treeLevel);
    if (!row || !row->treeObj) return;
    auto copy = engine::Instantiate(*row->treeObj->gameObject(), transform());
    if (!copy) return;
    copy->SetActive(true);
    copy->transform()->SetPosition(centerPosition());
    treeobj = copy;
}

void GardenManaTree::LoadCellData(GardenGrid::CellData& cell) {
    // Read into a local first: a record that fails halfway is thrown away whole instead of leaving
    // data partly filled.
    ManaTreeData read;
    if (!cell.data.empty() && !engine::FromJson(cell.data, read, "ManaTreeData")) {
        engine::Log::Error("GardenManaTree at (" + std::to_string(cell.gridPosition.x) + ", " +
                           std::to_string(cell.gridPosition.y) + "): the saved record does not read; a new tree grows");
        read = ManaTreeData{};
    }
    data = read;
    // Only a mana tree cell has its level corrected and its model built. The level must be clamped
    // before MakeModel, which finds no row for a level out of range.
    if (cell.cellType == GardenGrid::CellType::ManaTree) {
        if (ClampedLevel() != data.treeLevel) {
            engine::Log::Error("GardenManaTree: saved tree level " + std::to_string(data.treeLevel) +
                               " is not one of its " + std::to_string(treeLevels.size()) + " levels; it grows as level " +
                               std::to_string(ClampedLevel()));
            data.treeLevel = ClampedLevel();
        }
        MakeModel();
    }
    if (data.state != State::None && data.state != State::Processing && data.state != State::ReadyToClaim) {
        // A state the tree does not know would never move on again.
        engine::Log::Error("GardenManaTree at (" + std::to_string(cell.gridPosition.x) + ", " +
                           std::to_string(cell.gridPosition.y) + "): saved state " +
                           std::to_string(static_cast<int>(data.state)) + " names no state; it ripens on from now");
        data.state = State::Processing;
    }
    // A fresh tree starts ripe, so its first crop can be collected without a wait.
    if (data.state == State::None) {
        data.state = State::ReadyToClaim;
        ProcessComplete();
    }
    // Comes before the progress test below, which reads the same two ticks.
    if (data.state == State::Processing) KeepRipeningInReach();
    // Ripe stays ripe whatever the clock says now (it may have been put back
    // since): only a tree still ripening hides its crop and counts down.
    if (data.state == State::Processing && data.processProgress() < 1.0) {
        if (auto* m = Model()) m->SetEmpty();
        AddClickUpgrade(*this, "");
    } else if (data.state == State::ReadyToClaim) {
        if (auto* m = Model()) m->Respawn();
    }
    if (!col) col = gameObject()->GetComponent<engine::BoxCollider>();
    if (!col) col = gameObject()->AddComponent<engine::BoxCollider>();
    if (data.state == State::ReadyToClaim) AddArrow(true, -1);
    if (col) {
        const auto c = controller();
        const float s = c ? c->grid.cellSize : 2.0f;
        col->SetIsTrigger(true);
        col->SetSize({s * static_cast<float>(cell.size.x), s, s * static_cast<float>(cell.size.y)});
        col->SetCenter(centerPosition() - transform()->position());
    }
}

GardenGrid::CellData GardenManaTree::SaveCellData() {
    auto& record = baseData();
    record.data = engine::ToJson(data);
    return record;
}

void GardenManaTree::KeepRipeningInReach() { KeepWaitInReach(data.startProcessTick, data.endProcessTick, processDuration); }

void GardenManaTree::Update() {
    if (data.state != State::Processing) return;
    // The ticks are checked before progress is read, so a clock that was put back cannot stretch
    // the wait beyond one ripening.
    KeepRipeningInReach();
    if (data.UpdateProcess()) ProcessComplete();
}

// Expects the state to be ReadyToClaim already; both callers set it first. The upgrade panel goes
// as the claim bubble comes, since a tap now collects.
void GardenManaTree::ProcessComplete() {
    AddArrow(true, -1);
    RemoveClickUpgrade();
    AddClickClaim();
    if (auto* m = Model()) m->Respawn();
}

void GardenManaTree::StartProcess() {
    data.StartProcess(processDuration);
    AddClickUpgrade(*this, "");
    if (auto* m = Model()) m->SetEmpty();
}

void GardenManaTree::AddClickClaim() {
    if (clickClaim) return;
    LevelAssets* assets = LevelAssets::Instance();
    engine::GameObject* tmpl = assets ? assets->manatreeClaimCanvas.Get() : nullptr;
    if (!tmpl) return;
    auto copy = engine::Instantiate(*tmpl, centerPosition(), tmpl->transform()->rotation(), transform());
    // A template without the canvas component gives a useless copy, which is destroyed. The tree
    // then has no bubble, but a tap still collects.
    auto bubble = copy ? copy->GetComponent<GardenManaTreeCanvas>() : Ref<GardenManaTreeCanvas>{};
    if (!bubble) {
        if (copy) engine::Destroy(copy);
        return;
    }
    copy->SetActive(true);
    bubble->ShowTapToCollect();
    clickClaim = bubble;
}

void GardenManaTree::RemoveClickClaim() {
    if (clickClaim) EditorActions::DestroyImmidiate(clickClaim->gameObject());
    clickClaim = {};
}

TapOffer GardenManaTree::OfferForTap() {
    TapOffer offer;
    // A ripe crop comes before an upgrade, so the next level can only be bought while the tree
    // ripens.
    if (data.state == State::ReadyToClaim) {
        offer.action = TapOffer::Action::Collect;
        if (clickClaim) offer.panel = clickClaim->gameObject();
        return offer;
    }
    // At the last level a tap on a ripening tree does nothing.
    const TreeLevels* next = IsFullyUpgraded() ? nullptr : Level(data.treeLevel + 1);
    auto c = controller();
    if (!next || !c) return offer;
    // The next level, priced on its panel: bought for rock and wood, else for
    // a video where the funnel sells it, else only a failure haptic.
    offer.action = TapOffer::Action::Upgrade;
    offer.panel = clickUpgrade;
    offer.rock = next->rockCost;
    offer.wood = next->woodCost;
    const auto& stock = c->grid.inventory;
    // Holding exactly the price is enough: 20 rocks pay for a cost of 20. The video is offered
    // only when either stock falls short.
    offer.affordable = stock.rocks() >= next->rockCost && stock.wood() >= next->woodCost;
    offer.video = !offer.affordable && LevelAssets::CurrentFunnel().upgradeManatreeWithRV;
    return offer;
}

bool GardenManaTree::TakeOffer(const TapOffer& offer) {
    if (offer.action == TapOffer::Action::Collect) {
        Collect();
    } else if (offer.action == TapOffer::Action::Upgrade && offer.video) {
        // The tree may be gone when the video ends, so the callback tests a handle. This way of
        // buying takes nothing from the stock.
        Ref<GardenManaTree> self(this);
        GameManager::ShowRV("UpgradeRV", [self](bool success) {
            if (success && self) self->UpgradePOI();
        });
    } else if (offer.action == TapOffer::Action::Upgrade) {
        auto c = controller();
        if (!c) return false;
        auto& stock = c->grid.inventory;
        if (!offer.affordable) {
            HapticFeedback::Failure();
            return false;
        }
        // The prices come from the offer and not from the level's row again, so the player pays
        // what was offered.
        stock.rocks(stock.rocks() - offer.rock);
        stock.wood(stock.wood() - offer.wood);
        UpgradePOI();
    }
    return false;
}

void GardenManaTree::ClaimReward() { TapAction(); }

void GardenManaTree::Collect() {
    HapticFeedback::Success();
    RemoveClickClaim();
    // Both ripe markers go before StartProcess puts up the upgrade panel for the next wait.
    RemoveArrow();
    const TreeLevels* row = Level(data.treeLevel);
    // A level without a row pays 0, yet the cycle still restarts.
    const int reward = row ? row->manaCrystalReward : 0;
    PlayerData::AddManaCrystals(reward);
    StartProcess();
    if (auto counter = UI_Garden::CrystalCounter()) counter->PlayCollectionEffect(reward, centerPosition());
    if (auto* m = Model()) m->Collect(reward);
}

void GardenManaTree::UpgradePOI() {
    HapticFeedback::Success();
    // The level is not checked here: OfferForTap makes the offer only when a next row exists. The
    // ripening ticks stay as they are, so an upgrade does not restart the wait.
    data.treeLevel += 1;
    MakeModel();
    // The panel is made anew because its price belonged to the level just bought.
    RemoveClickUpgrade();
    AddClickUpgrade(*this, "");
    if (auto* m = Model()) m->SetEmpty();
    // The new level may have no model, and both effects need one.
    if (treeobj) {
        FeedbackManager::Scale(treeobj, 0.55f, 1.0f);
        FeedbackManager::Flash(treeobj, FeedbackManager::FlashAnimation::Quick, FeedbackManager::FlashMaterial::Additive,
                               engine::Color(1, 1, 1, 1), 0.5f, true);
    }
}

void GardenManaTree::CollectPanels(std::vector<engine::GameObject*>& out) {
    GardenPOI::CollectPanels(out);
    if (clickClaim) out.push_back(clickClaim->gameObject().Get());
}

