/*
 * Drives a garden site from its grid record through timed work to the payout, and shows the panels
 * and blueprint pieces around it. LoadCell comes first; from then on baseData hands out the grid's
 * record, where the work lives as start and end ticks plus a saved progress. Execute starts work
 * and ResumeExecute picks it up again, both through a single routine that saves progress as it
 * steps and ends in ExecuteComplete, while CancelExecute breaks it off. TimeCatchup settles the
 * time since the garden's last update against the Brewling's stamina. The progress bar and click
 * panels are held by reference, so adding one that still stands does nothing.
 */
#include "garden/GardenPOI.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Saturating.h"
#include "engine/math/Quat.h"
#include "engine/render/Camera.h"
#include "engine/serial/Instantiate.h"
#include "engine/ui/Canvas.h"
#include "framework/EditorActions.h"
#include "framework/GameManager.h"
#include "framework/HapticFeedback.h"
#include "framework/RoutineHelper.h"
#include "garden/GardenBrewling.h"
#include "garden/GardenController.h"
#include "garden/sites/ArrowObject.h"
#include "garden/sites/GardenProgressBar.h"
#include "garden/sites/GardenTargetArrows.h"
#include "garden/sites/UpgradeObject.h"
#include "level/LevelAssets.h"
#include "level/LevelFunnel.h"
#include "level/MeshAssets.h"
#include "screens/CanvasController.h"
#include "screens/FeedbackEffects.h"
#include "screens/FeedbackManager.h"
#include "screens/UI_Garden.h"

using engine::Ref;
using Direction = HiddenBuildingKinds::Direction;
using Piece = HiddenBuildingKinds::BuildingBlueprintType;

namespace {
// Seconds as the engine's ticks, whole milliseconds, halves away from zero.
engine::TimeSpan Seconds(double s) { return engine::TimeSpan::FromSecondsRoundedToMilliseconds(s); }

// Work that seems to start in the future (the clock was put back, while it ran
// or while the game was closed) would run backwards, below no progress: it
// starts again now from the progress it had saved, on the same total.
void KeepWorkInReach(GardenGrid::CellData& cell, engine::DateTime now) {
    // A start at or before now is left alone, so calling this on every step costs nothing in the
    // normal case.
    if (cell.executeStartTick <= now.ticks) return;
    const engine::TimeSpan total = cell.timeTotal();
    const double p = std::clamp(static_cast<double>(cell.savedProgress), 0.0, 1.0);
    // With a total of 40 s and a saved progress of 0.25, the start lands 10 s before now and the
    // end 30 s after it.
    cell.executeStartTick = (now - Seconds(p * total.TotalSeconds())).ticks;
    cell.executeEndTick = cell.executeStartTick + total.ticks;
}

// What a frame of work saves: its progress on the wall clock, within 0 to 1.
bool SaveWorkProgress(GardenGrid::CellData& cell) {
    // Must run before progress is read, or a start in the future would be measured first and saved
    // as lost progress.
    KeepWorkInReach(cell, engine::DateTime::Now());
    const float p = cell.progress();
    cell.savedProgress = std::isnan(p) ? p : std::clamp(p, 0.0f, 1.0f);
    // False ends the work. NaN is saved unclamped and compares false here, so it ends the work
    // just as a progress of 1 does.
    return cell.savedProgress < 1.0f;
}
} // namespace

// Only a found controller is kept; while there is none, the search up the parents is repeated on
// the next call.
Ref<GardenController> GardenPOI::controller() {
    if (!_controller) _controller = GetComponentInParent<GardenController>();
    return _controller;
}

// Falls back to the fresh record when the site is not bound, has no controller, or the grid has no
// record at its position. Once bound, every successful call also reports the record as used,
// because the reference returned can be written through.
GardenGrid::CellData& GardenPOI::baseData() {
    if (bound) {
        if (!_controller) controller();
        if (GardenController* c = _controller.Get())
            if (auto* cell = c->grid.GetCell(freshData.gridPosition)) {
                // Whoever takes the record may change what the site offers.
                c->workIndex.RecordUsed(freshData.gridPosition);
                return *cell;
            }
    }
    // freshData.gridPosition stays the lookup key even after binding, so it must keep naming the
    // site's own cell.
    return freshData;
}

Ref<GardenBrewling> GardenPOI::occupant() {
    auto& cell = baseData();
    // The cached Brewling counts only while its id is the one in the record and it still walks to
    // or works at this cell; otherwise GetOccupant, which a site class may override, finds it
    // anew.
    if (_occupant && _occupant->brewlingData().brewlingId == cell.executingBrewlingId &&
        _occupant->WalksToOrWorksAt(cell.gridPosition))
        return _occupant;
    _occupant = GetOccupant(cell.gridPosition);
    return _occupant;
}

Ref<GardenBrewling> GardenPOI::GetOccupant(Cell cell) {
    auto c = controller();
    return c ? c->WorkerAt(cell) : Ref<GardenBrewling>{};
}

void GardenPOI::Awake() {
    // Written to the fresh record directly rather than through baseData, so the grid's record is
    // not touched.
    freshData.isReadyToExecute = false;
    freshData.isExecuting = false;
}

void GardenPOI::LoadCell(Cell cell) {
    // The position has to be stored first, since the overload without arguments looks the record
    // up by it.
    freshData.gridPosition = cell;
    LoadCell();
}

void GardenPOI::LoadCell() {
    auto c = controller();
    GardenGrid::CellData* cell = c ? c->grid.GetCell(freshData.gridPosition) : nullptr;
    if (!cell) {
        // Nothing has been changed at this point: a site that was not bound stays so and goes on
        // using its fresh record.
        engine::Log::Error("GardenPOI.LoadCell: no cell record at (" + std::to_string(freshData.gridPosition.x) +
                           ", " + std::to_string(freshData.gridPosition.y) + ")");
        return;
    }
    // Set before LoadCellData, so that an override calling baseData already gets the grid's record
    // and not the fresh one.
    bound = true;
    MakeBluePrintParts(cell->size);
    transform()->SetPosition(c->grid.GridPosToWorld(cell->gridPosition));
    LoadCellData(*cell);
    // Comes last, once the site class has taken in its data.
    c->workIndex.Touch(freshData.gridPosition);
}

void GardenPOI::SaveCell() {
    auto c = controller();
    // The site class builds the complete record, which then goes into the grid as a whole; without
    // a controller it is dropped.
    GardenGrid::CellData record = SaveCellData();
    if (c) c->grid.SetCell(record);
}

void GardenPOI::EndOccupantEffect(bool fade) {
    if (auto o = occupant()) o->RemoveShrubPfx(fade);
}

void GardenPOI::StopExecuteRoutine() {
    if (executeRoutine.valid()) RoutineHelper::StopRoutine(executeRoutine);
    // The handle is emptied even when it was no longer valid, so a later stop has nothing to act
    // on.
    executeRoutine = {};
}

void GardenPOI::OnDisable() {
    // Unlike CancelExecute, isExecuting is left set in the record: the work is still under way for
    // TimeCatchup to settle, and only its visible parts and its routine end here.
    if (baseData().isExecuting) EndOccupantEffect(false);
    RemoveProgressBar();
    StopExecuteRoutine();
}

void GardenPOI::TimeCatchup() {
    auto& cell = baseData();
    if (!cell.isExecuting) return;
    auto occ = occupant();
    // A record that says it is being worked on but has no Brewling at it is cancelled, and no
    // elapsed time is credited.
    if (!occ) {
        CancelExecute();
        return;
    }
    auto c = controller();
    if (!c) return;
    const engine::DateTime now = engine::DateTime::Now();
    const engine::DateTime saved = c->grid.lastUpdateTime();
    // After the clock was put back the world counts as up to date now.
    const engine::DateTime last = std::min(saved, now);
    if (now < saved) {
        // The clock was put back: time spent before the jump is not undone, and
        // no span counts as negative. Said once per world load.
        static std::int64_t saidFor = std::numeric_limits<std::int64_t>::min();
        if (saidFor != saved.ticks) {
            saidFor = saved.ticks;
            engine::Log::Warning("Garden catch-up: the wall clock " + now.ToString() +
                                 " is before the last update " + saved.ToString() + "; elapsed time counts as 0");
        }
    }
    // Needed before the start time is read below, so that the span to settle does not begin after
    // now.
    KeepWorkInReach(cell, now);
    // Work begun after the world's last update (its start saved in another
    // clock's time) costs nothing for the span before it began.
    const engine::DateTime from = std::max(last, cell.executeStartTime());
    // From here on e is the seconds that passed and f the seconds the work still needed when the
    // span began. Work already due before the last update gives f = 0, so it completes without
    // costing stamina.
    const float e = std::max(0.0f, static_cast<float>((now - from).TotalSeconds()));
    const float f = std::max(0.0f, static_cast<float>((cell.executeEndTime() - from).TotalSeconds()));
    const float maxStamina = c->brewlingMaxStamina;
    auto& occData = occ->brewlingData();
    // Stamina is spent at one point per second, which is why s can be compared directly with e and
    // f.
    const float s = std::clamp(occData.stamina, 0.0f, maxStamina);
    Ref<GardenBrewling> worker = c->FindBrewling(cell.executingBrewlingId);

    // The smallest of the three decides. With e = 100 and f = 60, a stamina of 30 runs out first:
    // 30 s are credited, stamina drops to 0 and the work is cancelled. A stamina of 80 outlasts
    // the work, which completes and leaves 20. With e = 20, f = 60 and s = 80, the work is still
    // running: stamina drops to 60 and the Brewling resumes. A stamina equal to e, with e below f,
    // also resumes, at 0.
    if (s < e && s < f) {
        cell.AddTimeToExecuteProgress(s, from);
        occData.stamina = 0.0f;
        CancelExecute();
        if (worker) {
            worker->SetIdle();
            worker->ActivateIdleBrewling();
        }
    } else if (e < f) {
        occData.stamina = std::clamp(s - e, 0.0f, maxStamina);
        if (worker) worker->ResumeExecutePOI();
    } else {
        occData.stamina = std::clamp(s - f, 0.0f, maxStamina);
        // The worker may be an empty reference; the site completes and pays out all the same.
        ExecuteComplete(worker.Get());
        if (worker) {
            worker->SetIdle();
            worker->ActivateIdleBrewling();
        }
    }
}

float GardenPOI::RarityDurationMultiplier(BrewlingRarity rarity, int tier) {
    // Tier is tested before rarity, so an Epic of tier 1 gets 0.16 and not 0.7.
    if (tier != 0) return 0.16f;
    if (rarity == BrewlingRarity::Epic) return 0.7f;
    if (rarity == BrewlingRarity::Rare) return 0.9f;
    return 1.0f;
}

void GardenPOI::Execute(GardenBrewling* brewling, Callback onUpdate, Callback onDone) {
    auto& cell = baseData();
    // Written into the record itself, so the zero duration outlasts this call.
    if (GameManager::EnableSuperCheat) cell.executeDuration = 0.0f;
    if (!brewling) {
        engine::Log::Error("GardenPOI.Execute: no Brewling to do the work");
        return;
    }
    auto& data = brewling->brewlingData();
    data.poiPosition = cell.gridPosition;
    // Work of 100 s takes an Epic of tier 0 70 s, a Rare one 90 s, and a Brewling of any other
    // tier 16 s.
    cell.Execute(data.brewlingId, cell.executeDuration * RarityDurationMultiplier(data.rarity, data.tier));
    Ref<GardenBrewling> worker(brewling);
    // The routine can outlive the site, so its callbacks hold references and test them instead of
    // using this directly.
    Ref<GardenPOI> self(this);
    // A routine left from earlier work is stopped first, or two of them would advance and complete
    // the same record.
    StopExecuteRoutine();
    executeRoutine = RoutineHelper::Run(
        [self] {
            if (self) self->AddProgressBar();
        },
        [self, onUpdate] {
            if (!self) return false;
            // Called before the record is fetched, so a callback that changes the grid cannot
            // leave a stale reference in use below.
            if (onUpdate) onUpdate();
            auto& c = self->baseData();
            if (GardenController::increasedWorkSpeed()) {
                // Both instants move back together: the work speeds up without
                // its total changing.
                const double m = LevelAssets::CurrentFunnel().increaseWorkerSpeedMultiplier;
                // With a multiplier of 1 and a frame of 20 ms, both instants move back 20 ms, so
                // 40 ms of work pass in that frame. A product under half a millisecond rounds to
                // nothing.
                const std::int64_t back = Seconds(m * engine::Time::deltaTime()).ticks;
                c.executeStartTick -= back;
                c.executeEndTick -= back;
            }
            // Comes after the shift, so the saved progress includes this frame's extra speed.
            return SaveWorkProgress(c);
        },
        [self, worker] {
            if (self) self->ExecuteComplete(worker.Get());
        });
}

void GardenPOI::ResumeExecute(GardenBrewling* brewling, Callback onUpdate, Callback onDone) {
    // The record's Execute is not called here: the start and end already stored stay in force, and
    // no new duration is worked out from rarity or tier.
    AddProgressBar();
    Ref<GardenBrewling> worker(brewling);
    Ref<GardenPOI> self(this);
    StopExecuteRoutine();
    executeRoutine = RoutineHelper::Run(
        nullptr,
        [self, onUpdate] {
            if (!self) return false;
            if (onUpdate) onUpdate();
            auto& c = self->baseData();
            return SaveWorkProgress(c);
        },
        [self, worker] {
            if (self) self->ExecuteComplete(worker.Get());
        });
}

void GardenPOI::ExecuteComplete(GardenBrewling* brewling) {
    // The work's reward (rock and wood, a building built, a gem) commits with the site it changed.
    const GardenSave::FinishedWork record(*this, brewling);
    RemoveProgressBar();
    // The handle is dropped without stopping the routine, since completion normally runs as that
    // routine's own last callback.
    executeRoutine = {};
    // The record is completed before ExecuteDone, so the site class's override sees the work as
    // finished.
    baseData().ExecuteComplete();
    ExecuteDone();
    if (brewling) {
        brewling->RemoveShrubPfx(true);
        brewling->SetIdle();
    }
}

namespace {
// A copy of one of the level catalogue's world-panel templates under parent, or none.
Ref<engine::GameObject> PanelFromCatalogue(engine::TemplateRef<> LevelAssets::*field,
                                           const Ref<engine::Transform>& parent) {
    LevelAssets* assets = LevelAssets::Instance();
    // The catalogue field is passed as a member pointer, so it is read only after the catalogue is
    // known to exist.
    engine::GameObject* tmpl = assets ? (assets->*field).Get() : nullptr;
    if (!tmpl) return {};
    auto copy = engine::Instantiate(*tmpl, parent);
    if (!copy) return {};
    copy->SetActive(true);
    return copy;
}
// The panel's component of kind T; a copy without one is destroyed again.
template <typename T>
Ref<T> PanelComponentFromCatalogue(engine::TemplateRef<> LevelAssets::*field, const Ref<engine::Transform>& parent) {
    auto panel = PanelFromCatalogue(field, parent);
    auto component = panel ? panel->GetComponent<T>() : Ref<T>{};
    if (!component && panel) engine::Destroy(panel);
    return component;
}
} // namespace

void GardenPOI::AddProgressBar() {
    // Makes the call repeatable: both starting and resuming work ask for a bar.
    if (progressBar) return;
    // The panel hangs under the site's parent, beside the site, so it must be removed explicitly,
    // as OnDisable does.
    auto component = PanelComponentFromCatalogue<GardenProgressBar>(&LevelAssets::gardenProgressBar, transform()->parent());
    if (!component) return;
    component->Setup(baseData().cellType == GardenGrid::CellType::Building ? "BUILDING..." : "CLEARING...");
    component->SetWorldPosition(centerPosition());
    component->site = engine::Ref<GardenPOI>(this);
    progressBar = component->gameObject();
}

void GardenPOI::RemoveProgressBar() {
    // A bar with its component is handed to UI_Garden for removal; an object without one is
    // destroyed here directly.
    if (auto bar = progressBar ? progressBar->GetComponent<GardenProgressBar>() : Ref<GardenProgressBar>{})
        UI_Garden::RemoveProgressBar(bar);
    else if (progressBar)
        EditorActions::DestroyImmidiate(progressBar);
    progressBar = {};
}

// The saved progress and the start and end ticks are left as they are; only isExecuting is cleared
// in the record.
void GardenPOI::CancelExecute() {
    EndOccupantEffect(true);
    RemoveProgressBar();
    baseData().isExecuting = false;
    StopExecuteRoutine();
}

float GardenPOI::GetProgression() { return baseData().progress(); }

void GardenPOI::WasTapped() {
    HapticFeedback::Selection();
    FeedbackManager::Scale(gameObject(), 0.55f, 1.0f);
    FeedbackManager::Flash(gameObject(), FeedbackManager::FlashAnimation::Quick, FeedbackManager::FlashMaterial::Additive,
                           engine::Color(0.25f, 0.25f, 0.25f, 0.5f), 0.3f, true);
}

engine::Vector3 GardenPOI::centerPosition() {
    auto c = controller();
    auto& cell = baseData();
    if (!c) return transform()->position();
    const engine::Vector3 a = c->grid.GridPosToWorld(cell.gridPosition);
    // Size counts cells, so the far corner is size minus one away: a 3 by 2 site at (4, 2) reaches
    // (6, 3), and the result is the midpoint of those two cells. A single cell gives its own
    // position.
    const engine::Vector3 b = c->grid.GridPosToWorld(cell.gridPosition + cell.size - engine::Vector2Int(1, 1));
    return (a + b) * 0.5f;
}

bool GardenPOI::isMultiCell() {
    auto& cell = baseData();
    return cell.size.x > 1 || cell.size.y > 1;
}

std::vector<Ref<GardenPOI>> GardenPOI::GetMultiCells() {
    std::vector<Ref<GardenPOI>> sites;
    auto c = controller();
    auto& cell = baseData();
    // For a 2 by 2 footprint the order is (0,0), (0,1), (1,0), (1,1). Cells without a site still
    // take a place in the list as empty references, so callers must test each entry.
    for (int x = 0; x < cell.size.x; ++x)
        for (int y = 0; y < cell.size.y; ++y)
            sites.push_back(c ? c->GetGardenPOI(cell.gridPosition + engine::Vector2Int(x, y)) : Ref<GardenPOI>{});
    return sites;
}

std::string GardenPOI::RewardText(int rockReward, int woodReward) {
    std::string text;
    // Rock 5 and wood 3 give two lines, each an icon tag followed by its number. An amount of zero
    // or less is left out, and so is the line break when only one remains.
    if (rockReward > 0) text += "<sprite=1>" + std::to_string(rockReward);
    if (woodReward > 0) {
        if (!text.empty()) text += "\n";
        text += "<sprite=0>" + std::to_string(woodReward);
    }
    return text;
}

void GardenPOI::GiveReward(int rockReward, int woodReward) {
    if (rockReward <= 0 && woodReward <= 0) return;
    if (!controller()) return;
    AddToStock(rockReward, woodReward);
    FloatText(RewardText(rockReward, woodReward), centerPosition(), false);
}

void GardenPOI::AddToStock(int rock, int wood) {
    auto c = controller();
    if (!c) return;
    // Held at the int limit, so a long game never wraps the stock round.
    auto add = engine::SaturatingAdd;
    c->grid.inventory.rocks(add(c->grid.inventory.rocks(), rock));
    c->grid.inventory.wood(add(c->grid.inventory.wood(), wood));
}

void GardenPOI::FloatText(const std::string& text, engine::Vector3 position, bool scaleUp) {
    FloatText(controller(), text, position, scaleUp);
}

void GardenPOI::FloatText(const Ref<GardenController>& garden, const std::string& text, engine::Vector3 position,
                          bool scaleUp) {
    LevelAssets* assets = LevelAssets::Instance();
    FloatingText* tmpl = assets ? assets->floatingText.Get() : nullptr;
    if (!garden || !tmpl) return;
    // Parented to the garden and not to a site, so the text can go on floating after the site that
    // paid is gone.
    auto go = engine::Instantiate(*tmpl->gameObject(), position, tmpl->transform()->rotation(), garden->transform());
    if (!go) return;
    go->SetActive(true);
    if (auto t = go->GetComponent<FloatingText>()) t->SetText(text, scaleUp);
}

void GardenPOI::AddClickArrow(const std::string& text, int buildingType, bool showBuyButton, bool rv, bool greyText) {
    // A standing arrow keeps its text and price; to show others, RemoveClickArrow has to come
    // first.
    if (clickArrow) return;
    auto arrow = PanelComponentFromCatalogue<ArrowObject>(&LevelAssets::clickArrow, transform()->parent());
    if (!arrow) return;
    // Without a text the arrow only invites a tap: buildingType, showBuyButton and rv are ignored,
    // and just greyText is passed on.
    if (text.empty())
        arrow->SetWorldPosition(centerPosition(), "TAP TO REVEAL", false, false,
                                GardenBuilding::BuildingType::treeWithSwing, greyText);
    else
        arrow->SetWorldPosition(centerPosition(), text, showBuyButton, rv,
                                static_cast<GardenBuilding::BuildingType>(buildingType), greyText);
    clickArrow = arrow->gameObject();
}

void GardenPOI::RemoveClickArrow() {
    if (clickArrow) EditorActions::DestroyImmidiate(clickArrow);
    clickArrow = {};
}

void GardenPOI::AddClickUpgrade(GardenPOI& site, const std::string& text) {
    if (clickUpgrade) return;
    auto upgrade = PanelComponentFromCatalogue<UpgradeObject>(&LevelAssets::clickUpgrade, transform()->parent());
    if (!upgrade) return;
    // The panel stands over this site but is given the site passed in, which may be a different
    // one.
    upgrade->SetWorldPosition(centerPosition(), site, text.empty() ? std::string("TAP TO REVEAL") : text);
    clickUpgrade = upgrade->gameObject();
}

void GardenPOI::RemoveClickUpgrade() {
    if (clickUpgrade) EditorActions::DestroyImmidiate(clickUpgrade);
    clickUpgrade = {};
}

void GardenPOI::AddArrow(bool isMana, int gemrockIdx) {
    if (hasArrow) return;
    // Set even when there is no GardenTargetArrows to draw it, so the flag records that an arrow
    // was asked for, not that one is visible.
    hasArrow = true;
    if (auto arrows = GardenTargetArrows::Current()) arrows->AddArrow(transform(), centerPosition(), isMana, gemrockIdx);
}

void GardenPOI::RemoveArrow() {
    if (!hasArrow) return;
    hasArrow = false;
    // The transform is the key the arrow was added under, so it is removed by the same one.
    if (auto arrows = GardenTargetArrows::Current()) arrows->RemoveArrow(transform());
}

void GardenPOI::ShowExecuteCompleteIntersitial(const std::string& location, Callback onComplete) {
    using Popups = CanvasController::Popups;
    // The callback is only handed on to ShowInterstitial. When a reward popup is open, an
    // interstitial is already showing or the funnel has it turned off, it is dropped without being
    // called.
    if (CanvasController::IsOpen(Popups::BuildingProcessReward) || CanvasController::IsOpen(Popups::ChestReward)) return;
    if (GameManager::isShowingInterstitial()) return;
    if (LevelAssets::CurrentFunnel().shrubRemovedInterstitial) GameManager::ShowInterstitial(location, std::move(onComplete));
}

// --- blueprint outlines ---

void GardenPOI::MakeBluePrintParts(engine::Vector2Int size) {
    // A negative size becomes 0 before the cast, which would otherwise turn it into an enormous
    // unsigned count.
    bluePrintParts.assign(static_cast<std::size_t>(std::max(size.x, 0)),
                          std::vector<Ref<engine::GameObject>>(static_cast<std::size_t>(std::max(size.y, 0))));
}

bool GardenPOI::IsCellBuilding(Cell cell) {
    // Builds the whole site list on each call, and CalculateBlueprintType asks four times per
    // cell.
    for (auto& site : GetMultiCells())
        if (site && site->baseData().gridPosition == cell) return true;
    return false;
}

Direction GardenPOI::CalculateBlueprintType(Cell cell) {
    const bool L = IsCellBuilding(cell + Cell(-1, 0));
    const bool R = IsCellBuilding(cell + Cell(1, 0));
    const bool U = IsCellBuilding(cell + Cell(0, 1));
    const bool D = IsCellBuilding(cell + Cell(0, -1));
    // In a 3 by 3 footprint the middle of the bottom row has left, right and up, so it is
    // horizontal; the middle of the left column is vertical. The lowest left cell has only right
    // and up and becomes a corner. The centre has all four neighbours and falls through to none,
    // as does a lone cell or the end of a one-cell-wide row.
    if (L && R && !(U && D)) return Direction::horizontal;
    if (U && D && !(L && R)) return Direction::vertical;
    if (R && U && !L && !D) return Direction::bottomLeftCorner;
    if (L && U && !R && !D) return Direction::bottomRighCorner;
    if (R && D && !L && !U) return Direction::topLeftCorner;
    if (L && D && !R && !U) return Direction::topRightCorner;
    return Direction::none;
}

Piece GardenPOI::BlueprintPiece(Direction d) {
    switch (d) {
    case Direction::none:
        return Piece::middlePiece;
    case Direction::horizontal:
    case Direction::vertical:
        return Piece::straightPiece;
    // Covers the four corner kinds, which share one piece and differ only in how they are turned.
    default:
        return Piece::cornerPiece;
    }
}

std::optional<float> GardenPOI::BlueprintTurn(Direction d) {
    switch (d) {
    case Direction::vertical:
        return 90.0f;
    case Direction::bottomRighCorner:
        return -180.0f;
    case Direction::bottomLeftCorner:
        return -90.0f;
    case Direction::topRightCorner:
        return 90.0f;
    default:
        // Reached by horizontal, topLeftCorner and none: the pieces are modelled in those
        // positions, and the other kinds turn from there in quarter steps.
        return std::nullopt;
    }
}

void GardenPOI::SetBluePrintMesh(Cell cell) {
    auto& own = baseData();
    // Lets the method work on a site whose array was not yet made by LoadCell.
    if (bluePrintParts.empty()) MakeBluePrintParts(own.size);
    const Cell offset = cell - own.gridPosition;
    // The negative tests come first because the casts would hide a negative offset. For an owner
    // at (4, 2), cell (5, 3) goes to slot [1][1]; a cell outside the footprint gets no piece.
    if (offset.x < 0 || offset.y < 0 || static_cast<std::size_t>(offset.x) >= bluePrintParts.size() ||
        static_cast<std::size_t>(offset.y) >= bluePrintParts[static_cast<std::size_t>(offset.x)].size())
        return;
    const Direction d = CalculateBlueprintType(cell);
    engine::GameObject* piece = MeshAssets::GetBuildingBluePrint(BlueprintPiece(d));
    if (!piece) return;
    auto c = controller();
    const engine::Vector3 at = c ? c->grid.GridPosToWorld(cell) : transform()->position();
    const auto turn = BlueprintTurn(d);
    const engine::Quaternion rotation = turn ? engine::Euler(0.0f, *turn, 0.0f) : piece->transform()->rotation();
    bluePrintParts[static_cast<std::size_t>(offset.x)][static_cast<std::size_t>(offset.y)] =
        engine::Instantiate(*piece, at, rotation, transform());
}

void GardenPOI::DeleteBluePrintParts() {
    auto& own = baseData();
    if (bluePrintParts.empty()) MakeBluePrintParts(own.size);
    for (auto& column : bluePrintParts)
        for (auto& part : column)
            if (part) EditorActions::DestroyImmidiate(part);
}

bool GardenPOI::WatchOffer(bool (*drawn)(engine::GameObject&), float now) {
    const TapOffer offer = OfferForTap();
    // The function is asked only when the offer has a panel, so it can take a reference.
    const bool shown = offer.panel && drawn(*offer.panel);
    // Told even when nothing is drawn, so that the watch learns a panel has gone.
    offerWatch.See(offer, shown, now);
    return shown;
}

void GardenPOI::CollectPanels(std::vector<engine::GameObject*>& out) {
    // Appends without clearing the list, so an override can add its own panels before or after.
    // The pointers are borrowed; the site keeps the references.
    for (auto* panel : {clickArrow.Get(), clickUpgrade.Get(), progressBar.Get()})
        if (panel) out.push_back(panel);
}
