/*
 * Runs a garden building from its sale through its construction to the work in its slots.
 * LoadCellData restores the saved record and corrects bad values, and LoadMesh relies on that
 * record to build either the model or the blueprint. A slot goes from reserved to Processing to
 * ReadyToClaim, then through a cooldown back to empty; Update finishes the work and a tap claims
 * the reward. Times are wall clock ticks, so progress is worked out from a stored start instead of
 * being counted up. The slot records are the truth, and the bubble over a constructed building is
 * made to follow them.
 */
#include "garden/sites/GardenBuilding.h"

#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Json.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/EditorActions.h"
#include "framework/GameManager.h"
#include "framework/HapticFeedback.h"
#include "framework/PlayerData.h"
#include "garden/GardenBrewling.h"
#include "garden/GardenController.h"
#include "garden/sites/GardenBuildingCanvas.h"
#include "level/LevelAssets.h"
#include "level/LevelFunnel.h"
#include "level/MeshAssets.h"
#include "screens/UI_BuildingProcessReward.h"

BREW_REGISTER_COMPONENT(GardenBuilding)

using engine::Ref;
using State = GardenBuilding::ProcessState;

namespace {
// Whole milliseconds, as the site work counts its instants.
engine::TimeSpan Seconds(double s) { return engine::TimeSpan::FromSecondsRoundedToMilliseconds(s); }

// Can be null, so callers test the row and fall back to values of their own.
const MeshAssets::BuildingMesh* Row(GardenBuilding::BuildingType kind) { return MeshAssets::GetBuildingData(kind); }

std::string CellText(engine::Vector2Int c) { return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")"; }

// NaN and infinity fail as well as zero and negatives, so a span that passes can be divided by.
bool UsableSpan(float seconds) { return std::isfinite(seconds) && seconds > 0.0f; }

// A wall clock put back must not make a slot wait longer than one process or
// one cooldown: a process that seems to start in the future goes on from the
// progress it had, and a cooldown never ends later than one cooldown from now.
// Answers whether the cooldown was moved.
bool KeepSlotInReach(GardenBuilding::BrewlingInBuilding& s) {
    const auto now = engine::DateTime::Now();
    if (s.state == GardenBuilding::ProcessState::Processing && s.enteredTick > now.ticks && UsableSpan(s.processDuration)) {
        const float done = std::isfinite(s.savedProgress) ? std::clamp(s.savedProgress, 0.0f, 1.0f) : 0.0f;
        // The start is rebuilt from the saved fraction: 0.25 of a 160 second process puts it 40
        // seconds ago, and currentProcessProgress then gives 0.25 again.
        s.enteredTick = (now - Seconds(static_cast<double>(done) * s.processDuration)).ticks;
    }
    if (UsableSpan(s.processDelay)) {
        const auto longest = Seconds(s.processDelay);
        // Only an end too far ahead is moved. With a 30 second cooldown, an end 45 seconds off
        // becomes 30 seconds off, while an end already past gives a negative difference and stays.
        if (s.delayedUntilTick - now.ticks > longest.ticks) {
            s.delayedUntilTick = (now + longest).ticks;
            return true;
        }
    }
    return false;
}
} // namespace

// ---------------------------------------------------------------- slot records

engine::TimeSpan GardenBuilding::BrewlingInBuilding::timeInBuilding() const {
    return engine::DateTime::Now() - engine::DateTime::FromTicks(enteredTick);
}

// The cooldown is held by the end tick alone, so it runs out with the clock and needs no change of
// state.
bool GardenBuilding::BrewlingInBuilding::isDelayed() const {
    return (delayedUntil() - engine::DateTime::Now()).TotalSeconds() > 0.0;
}

// Not clamped: it passes 1 once the time is up, which Update takes as completion, and it is
// negative for a start in the future. The duration must not be zero; CheckSlotRecords sees to that
// on load and when slots are made.
float GardenBuilding::BrewlingInBuilding::currentProcessProgress() const {
    return static_cast<float>(timeInBuilding().TotalSeconds() / static_cast<double>(processDuration));
}

// Only books the slot; the state stays None. BrewlingEnterBuilding later looks for this
// reservation and this id before it calls Enter.
void GardenBuilding::BrewlingInBuilding::Reserve(int id) {
    brewlingId = id;
    isReserved = true;
    isFilled = false;
}

void GardenBuilding::BrewlingInBuilding::Enter(int id) {
    brewlingId = id;
    state = State::Processing;
    isReserved = false;
    isFilled = true;
    // A damaged saved fraction would start the process in the future or far past its end.
    savedProgress = std::isfinite(savedProgress) ? std::clamp(savedProgress, 0.0f, 1.0f) : 0.0f;
    // Work left halfway goes on from there: with 160 seconds and a fraction of 0.5 the start is
    // set 80 seconds back, while a fraction of 0 starts now.
    enteredTick = (engine::DateTime::Now() - Seconds(static_cast<double>(processDuration) * savedProgress)).ticks;
}

// The worker is let go but the slot is not free yet, since ReadyToClaim keeps it taken until the
// reward is claimed. The fraction goes back to 0 so that the next process starts from the
// beginning.
void GardenBuilding::BrewlingInBuilding::ProcessComplete() {
    isReserved = false;
    isFilled = false;
    brewlingId = -1;
    savedProgress = 0.0f;
    state = State::ReadyToClaim;
}

// The state returns to None at once, and from then on it is only the end tick that keeps
// IsBrewlingSlotEmpty from offering the slot.
void GardenBuilding::BrewlingInBuilding::Delay() {
    state = State::None;
    delayedUntilTick = (engine::DateTime::Now() + Seconds(processDelay)).ticks;
}

// Leaves savedProgress and the cooldown end as they are; a caller that wants the progress gone
// must reset it too.
void GardenBuilding::BrewlingInBuilding::Clear() {
    state = State::None;
    isReserved = false;
    isFilled = false;
    brewlingId = -1;
}

// Drops the worker but, unlike Clear, keeps the state.
void GardenBuilding::BrewlingInBuilding::Empty() {
    brewlingId = -1;
    isReserved = false;
    isFilled = false;
}

// ---------------------------------------------------------------- the site

void GardenBuilding::VisitFields(engine::FieldVisitor& v) { v("col", col); }

// A collider already in col is kept. The one added here gets its size and centre later, in
// LoadMesh.
void GardenBuilding::Awake() {
    GardenPOI::Awake();
    if (!col) {
        col = gameObject()->AddComponent<engine::BoxCollider>();
        col->SetIsTrigger(true);
    }
}

// Valid kinds run from 0 to kBuildingTypeCount - 1. A number read from a save can lie outside that
// range, so it is replaced before the kind is used to look up the catalogue.
GardenBuilding::BuildingType GardenBuilding::CheckedKind(BuildingType kind, engine::Vector2Int cell) {
    const int n = static_cast<int>(kind);
    if (n >= 0 && n < kBuildingTypeCount) return kind;
    engine::Log::Error("GardenBuilding at " + CellText(cell) + ": unknown building kind " + std::to_string(n) +
                       "; it stands as the first kind");
    return BuildingType::treeWithSwing;
}

// Rock comes first and wood on the line below it. A part that costs nothing is left out, so a
// price of wood alone has no empty first line and a price of nothing gives an empty text.
std::string GardenBuilding::PriceText(int rockCost, int woodCost) {
    std::string text;
    if (rockCost > 0) text = "<sprite=1>" + std::to_string(rockCost);
    if (woodCost > 0) {
        if (!text.empty()) text += "\n";
        text += "<sprite=0>" + std::to_string(woodCost);
    }
    return text;
}

// Puts slot records into a state the rest of the class can work with, both after loading and after
// new slots are made. Without a catalogue row, or with a time there that is not positive, the
// fallbacks are 160 seconds of work and 30 of cooldown.
void GardenBuilding::CheckSlotRecords() {
    const auto* r = Row(data.buildingType);
    const float duration = r && r->processDuration > 0 ? static_cast<float>(r->processDuration) : 160.0f;
    const float cooldown = r && r->processCooldown > 0 ? static_cast<float>(r->processCooldown) : 30.0f;
    const std::string at = CellText(baseData().gridPosition);
    for (std::size_t i = 0; i < data.brewlingsInBuilding.size(); ++i) {
        auto& s = data.brewlingsInBuilding[i];
        if (!UsableSpan(s.processDuration)) {
            engine::Log::Error("GardenBuilding at " + at + ": slot " + std::to_string(i) +
                               " has no usable process time; it takes the catalogue's");
            s.processDuration = duration;
        }
        if (!UsableSpan(s.processDelay)) {
            engine::Log::Error("GardenBuilding at " + at + ": slot " + std::to_string(i) +
                               " has no usable cooldown; it takes the catalogue's");
            s.processDelay = cooldown;
        }
        // The enum can hold any number that was saved, so it is compared with each of the three
        // known states.
        if (s.state != State::None && s.state != State::Processing && s.state != State::ReadyToClaim) {
            engine::Log::Error("GardenBuilding at " + at + ": slot " + std::to_string(i) + " was saved in state " +
                               std::to_string(static_cast<int>(s.state)) +
                               ", which names none; it is emptied and its Brewling let go");
            // The id has to be noted before Clear sets it to -1. TimeCatchup later finds these
            // workers and sends them idle.
            if (s.isReserved || s.isFilled) letGo.push_back(s.brewlingId);
            s.Clear();
            // Clear keeps the fraction, and Enter would start the next worker from it.
            s.savedProgress = 0.0f;
        }
    }
}

// Reads into a local record, so a failed read cannot leave data half filled; an empty string means
// a new building with default values. The order matters: the kind is checked first because the
// catalogue row depends on it, and the slots last because their replacement times come from that
// row.
void GardenBuilding::LoadCellData(GardenGrid::CellData& cell) {
    BuildingData read;
    if (!cell.data.empty() && !engine::FromJson(cell.data, read, "BuildingData")) {
        engine::Log::Error("GardenBuilding at " + CellText(cell.gridPosition) +
                           ": the saved record does not read; the building starts afresh");
        read = BuildingData{};
    }
    read.buildingType = CheckedKind(read.buildingType, cell.gridPosition);
    data = read;
    const auto* r = Row(data.buildingType);
    // Taken from the catalogue on each load, whatever the record says.
    data.isStaminaRegen = r && r->isStaminaRegen;
    CheckSlotRecords();
    const int layer = engine::LayerMask::NameToLayer("Garden");
    // A negative number means that the project has no layer of that name, and the object then
    // keeps its own.
    if (layer >= 0) gameObject()->SetLayer(layer);

    // Until it is bought the building is not ready for work; DoPurchase sets the flag again.
    if (!data.purchased) {
        baseData().isReadyToExecute = false;
        AddClickArrow("TAP TO BUY\n" + PriceText(r ? r->rockCost : 0, r ? r->woodCost : 0),
                      static_cast<int>(data.buildingType), true, false, false);
    }
    if (AnySlotReadyToClaim()) AddArrow(false, -1);
    // hasFocussed is set by RemoveFromFocusList, so a building that has had its turn is not listed
    // again.
    if (!data.hasFocussed && !data.purchased) AddToFocusList(*this);
}

// Builds all that is seen of the building from the record. It can run again, since the earlier
// model, blueprint parts and bubble are removed before new ones are made.
void GardenBuilding::LoadMesh() {
    auto c = controller();
    const auto own = baseData();
    const float cellSize = c ? c->grid.cellSize : 2.0f;
    if (col) {
        // The box covers the whole footprint and is one cell high: 2 by 3 cells of size 2 give a
        // box 4 wide, 2 high and 6 deep.
        col->SetSize({cellSize * static_cast<float>(own.size.x), cellSize, cellSize * static_cast<float>(own.size.y)});
        // The collider's centre is relative to the object, which need not stand in the middle of
        // its footprint.
        col->SetCenter(centerPosition() - transform()->position());
    }
    // A reward still waiting keeps its pointer, whatever the building's stage.
    if (!data.purchased || AnySlotReadyToClaim())
        AddArrow(false, -1);
    else
        RemoveArrow();

    if (data.constructed) {
        CreateBuildingMesh();
    } else {
        // An unfinished building shows one blueprint part for each cell of its footprint, counted
        // from the origin cell.
        DeleteBluePrintParts();
        for (int x = 0; x < own.size.x; ++x)
            for (int y = 0; y < own.size.y; ++y) SetBluePrintMesh(own.gridPosition + engine::Vector2Int(x, y));
    }

    if (buildingCanvas) EditorActions::DestroyImmidiate(buildingCanvas->gameObject());
    // Reset before the new copy is made, so that a missing template leaves a null bubble, which
    // the other methods test for.
    buildingCanvas = {};
    LevelAssets* assets = LevelAssets::Instance();
    if (engine::GameObject* tmpl = assets ? assets->buildingCanvas.Get() : nullptr) {
        auto copy = engine::Instantiate(*tmpl, centerPosition() + engine::Vector3(0.0f, 1.5f, 0.0f),
                                        engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f), transform());
        if (copy) {
            copy->SetActive(true);
            buildingCanvas = copy->GetComponent<GardenBuildingCanvas>();
        }
    }
    if (!buildingCanvas) return;
    buildingCanvas->Hide();
    // Starts from a hidden bubble and then shows what the loaded slots call for, such as a reward
    // that is waiting.
    KeepBubbleCurrent();
}

// Used by LoadMesh for a finished building and by OnMultiCellExecuteDone when construction ends.
// Slot records are made from the model only while there are none; existing ones are kept with
// their progress, so a rebuilt model does not reset work that is under way.
void GardenBuilding::CreateBuildingMesh() {
    if (buildingMesh) EditorActions::DestroyImmidiate(buildingMesh->gameObject());
    buildingMesh = {};
    engine::GameObject* tmpl = MeshAssets::GetBuilding(data.buildingType);
    if (!tmpl) {
        engine::Log::Error("GardenBuilding: the catalogue has no model for building kind " +
                           std::to_string(static_cast<int>(data.buildingType)));
        return;
    }
    auto model = engine::Instantiate(*tmpl, centerPosition(), tmpl->transform()->rotation(), transform());
    if (!model) return;
    model->SetActive(true);
    buildingMesh = model->GetComponent<BuildingMesh>();
    if (!buildingMesh) {
        engine::Log::Error("GardenBuilding: the model " + tmpl->name() + " has no worker slots");
        return;
    }
    buildingMesh->buildingType = data.buildingType;
    const int slots = static_cast<int>(buildingMesh->brewlingPositions.size());
    if (!data.brewlingsInBuilding.empty()) {
        // Records saved with the model; one that names a slot the model lacks
        // takes no Brewling, though a reward it holds can still be claimed.
        for (std::size_t i = 0; i < data.brewlingsInBuilding.size(); ++i) {
            const int idx = data.brewlingsInBuilding[i].slotIdx;
            if (idx < 0 || idx >= slots)
                engine::Log::Error("GardenBuilding at " + CellText(baseData().gridPosition) + ": slot record " +
                                   std::to_string(i) + " names slot " + std::to_string(idx) + " of " +
                                   std::to_string(slots) + "; it is skipped");
        }
        return;
    }
    const auto* r = Row(data.buildingType);
    for (int i = 0; i < slots; ++i) {
        BrewlingInBuilding s;
        s.slotIdx = i;
        s.isFilled = false;
        if (r) {
            s.processDuration = static_cast<float>(r->processDuration);
            s.processDelay = static_cast<float>(r->processCooldown);
        }
        data.brewlingsInBuilding.push_back(s);
    }
    // The row may be absent or hold times of zero, so the new records go through the same check as
    // loaded ones.
    CheckSlotRecords();
}

// The text in the cell record is refreshed only here; until then the changes live in data alone.
GardenGrid::CellData GardenBuilding::SaveCellData() {
    auto& record = baseData();
    record.data = engine::ToJson(data);
    return record;
}

// ---------------------------------------------------------------- purchase and construction

void GardenBuilding::Purchase() {
    // The price its label shows, paid when the stock covers it.
    const TapOffer offer = OfferForTap();
    auto c = controller();
    // After the purchase OfferForTap no longer answers Buy, so a second call cannot take the price
    // twice. Nothing is deducted unless both stocks suffice.
    if (c && offer.action == TapOffer::Action::Buy && offer.affordable) {
        c->grid.inventory.rocks(c->grid.inventory.rocks() - offer.rock);
        c->grid.inventory.wood(c->grid.inventory.wood() - offer.wood);
        DoPurchase();
        return;
    }
    HapticFeedback::Failure();
    engine::Log::Info("Cant afford");
}

// Takes no payment; Purchase has done that before the call. The building is marked as bought and
// ready before the controller is asked for a worker at the end.
void GardenBuilding::DoPurchase() {
    HapticFeedback::Success();
    data.purchased = true;
    baseData().isReadyToExecute = true;
    RemoveClickArrow();
    RemoveArrow();
    MeshAssets* meshes = MeshAssets::Instance();
    if (engine::GameObject* fx = meshes ? meshes->buyBuildingPfx.Get() : nullptr)
        if (auto copy = engine::Instantiate(*fx, centerPosition(), fx->transform()->rotation(), transform()->parent())) {
            copy->SetActive(true);
            // The effect template waits to be played (others share it): this copy
            // plays once and goes when it has played.
            if (auto ps = copy->GetComponent<engine::ParticleSystem>()) {
                ps->main.loop = false;
                ps->main.stopAction = engine::ParticleSystemStopAction::Destroy;
                ps->Play(true);
            }
        }
    // With no Brewling that can get here, the building waits for one: a tap,
    // or an idle Brewling's own choice of work.
    if (auto c = controller()) c->SendBrewlingForTap(Ref<GardenPOI>(this), false);
}

// Shared by OfferForTap and TryFinishConstruct, so what a tap offers and what it does rest on the
// same test.
bool GardenBuilding::ConstructionSkipOffered() {
    return LevelAssets::CurrentFunnel().finishConstructionRV && !data.constructed && data.purchased &&
           baseData().isExecuting;
}

// Asks for the video and returns false in every case, because construction ends in the callback
// and not during this call.
bool GardenBuilding::TryFinishConstruct() {
    if (!ConstructionSkipOffered()) return false;
    Ref<GardenBuilding> self(this);
    GameManager::ShowRV("ContructBuilding_RV", [self](bool success) {
        // By the time the video is over, the building may be gone or its construction may have
        // ended by itself. Either case, like a video that failed, changes nothing.
        if (!success || !self || self->baseData().isExecuteCompleted) return;
        auto worker = self->occupant();
        // The worker is looked up before the routine stops, as it is still needed for the
        // completion and to be sent idle afterwards.
        self->StopExecuteRoutine();
        self->ExecuteComplete(worker.Get());
        if (worker) {
            worker->SetIdle();
            worker->ActivateIdleBrewling();
        }
    });
    return false;
}

void GardenBuilding::Execute(GardenBrewling* brewling, Callback onUpdate, Callback onDone) {
    GardenPOI::Execute(brewling, std::move(onUpdate), std::move(onDone));
    if (buildingCanvas) buildingCanvas->ShowSkipExecute();
}

void GardenBuilding::ResumeExecute(GardenBrewling* brewling, Callback onUpdate, Callback onDone) {
    GardenPOI::ResumeExecute(brewling, std::move(onUpdate), std::move(onDone));
    if (buildingCanvas) buildingCanvas->ShowSkipExecute();
}

// An interrupted construction is marked ready again, so it can still be taken up later.
void GardenBuilding::CancelExecute() {
    GardenPOI::CancelExecute();
    baseData().isReadyToExecute = true;
}

void GardenBuilding::OnMultiCellExecuteStart(Cell, GardenBrewling* brewling, Callback onUpdate, Callback onDone) {
    // Construction always runs on the origin cell's record.
    Execute(brewling, std::move(onUpdate), std::move(onDone));
}

void GardenBuilding::OnMultiCellExecuteResume(Cell, GardenBrewling*, Callback, Callback) {
    // Construction runs on the origin cell's record, so a secondary cell has no work of its own to
    // resume; only the bubble is brought up.
    if (buildingCanvas) buildingCanvas->ShowSkipExecute();
}

void GardenBuilding::OnMultiCellExecuteCancel(Cell cell) {
    auto c = controller();
    // The flag is set on the site of the cell that was worked at, which may be a secondary cell
    // and not this building.
    if (auto site = c ? c->GetGardenPOI(cell) : Ref<GardenPOI>{}) site->baseData().isReadyToExecute = true;
}

void GardenBuilding::OnMultiCellExecuteDone(Cell cell) {
    // Several cells can report the end of the same construction; only the first report builds the
    // model.
    if (data.constructed) return;
    data.constructed = true;
    DeleteBluePrintParts();
    CreateBuildingMesh();
    engine::Log::Error("Multicell execute " + CellText(cell));
    // The flag is set on the other cells of the footprint as well, so that none of them still
    // counts as unfinished.
    for (auto& site : GetMultiCells())
        if (site) site->baseData().isExecuteCompleted = true;
    engine::Log::Error("Multicell execute complete!!");
    RemoveArrow();
    if (buildingCanvas) buildingCanvas->Hide();
}

// Puts the workers of filled slots back into the building and releases those whose slot was
// emptied on load. It needs the model, because GetSlot finds no place to put a worker without it.
void GardenBuilding::TimeCatchup() {
    GardenPOI::TimeCatchup();
    for (std::size_t i = 0; i < data.brewlingsInBuilding.size(); ++i) {
        // A copy, so it stays valid whatever EnterBuilding does to the slot records.
        const auto s = data.brewlingsInBuilding[i];
        if (!s.isFilled) continue;
        auto worker = WorkerWithId(s.brewlingId);
        if (!worker) continue;
        if (auto slot = GetSlot(s.slotIdx)) worker->EnterBuilding(*slot);
    }
    for (const int id : letGo)
        if (auto worker = WorkerWithId(id)) {
            worker->SetIdle();
            worker->ActivateIdleBrewling();
        }
    // Emptied so that a later catch-up does not send the same workers idle again.
    letGo.clear();
}

// Only describes what a tap would do; TakeOffer carries it out. The order of the tests is the
// priority: a building with both a reward and a free slot offers the reward first. If no case
// fits, the offer keeps its default action.
TapOffer GardenBuilding::OfferForTap() {
    TapOffer offer;
    auto bubble = buildingCanvas ? buildingCanvas->gameObject() : Ref<engine::GameObject>{};
    if (!data.purchased) {
        // Bought for the price its label shows.
        const auto* r = Row(data.buildingType);
        offer.action = TapOffer::Action::Buy;
        offer.rock = r ? r->rockCost : 0;
        offer.wood = r ? r->woodCost : 0;
        offer.panel = clickArrow;
        auto c = controller();
        offer.affordable =
            c && c->grid.inventory.rocks() >= offer.rock && c->grid.inventory.wood() >= offer.wood;
    } else if (ConstructionSkipOffered()) {
        // A running construction's tap asks for the video its bubble's SKIP offers.
        offer.action = TapOffer::Action::Skip;
        offer.video = true;
        offer.panel = bubble;
    } else if (AnySlotReadyToClaim()) {
        offer.action = TapOffer::Action::Collect;
        offer.panel = bubble;
    } else if (HasEmptyBrewlingSlot()) {
        offer.action = TapOffer::Action::SendWorker;
    }
    return offer;
}

// True asks the caller to send a worker; the other actions are handled here and answer false. The
// free slot is looked for again, since it may have been taken after the offer was made.
bool GardenBuilding::TakeOffer(const TapOffer& offer) {
    switch (offer.action) {
    case TapOffer::Action::Buy: Purchase(); return false;
    case TapOffer::Action::Skip: TryFinishConstruct(); return false;
    case TapOffer::Action::Collect: TryClaimSlot(); return false;
    case TapOffer::Action::SendWorker: return HasEmptyBrewlingSlot();
    default: return false;
    }
}

// ---------------------------------------------------------------- focus list

void GardenBuilding::AddToFocusList(GardenBuilding& building) {
    // References to destroyed buildings are dropped first. The search below then keeps a building
    // that loads twice from being listed twice.
    std::erase_if(buildingsToFocusOn, [](const Ref<GardenBuilding>& b) { return !b; });
    const Ref<GardenBuilding> ref(&building);
    if (std::find(buildingsToFocusOn.begin(), buildingsToFocusOn.end(), ref) == buildingsToFocusOn.end())
        buildingsToFocusOn.push_back(ref);
}

void GardenBuilding::RemoveFromFocusList(GardenBuilding& building) {
    // Stops LoadCellData from listing this building again.
    building.data.hasFocussed = true;
    std::erase_if(buildingsToFocusOn, [](const Ref<GardenBuilding>& b) { return !b; });
    std::erase(buildingsToFocusOn, Ref<GardenBuilding>(&building));
}

// ---------------------------------------------------------------- worker slots

bool GardenBuilding::HasModelSlot(const BrewlingInBuilding& slot) const {
    // Without a model no slot counts, so a building still under construction has no place for a
    // worker.
    return buildingMesh && slot.slotIdx >= 0 &&
           slot.slotIdx < static_cast<int>(buildingMesh->brewlingPositions.size());
}

bool GardenBuilding::AnySlotReadyToClaim() const {
    return std::any_of(data.brewlingsInBuilding.begin(), data.brewlingsInBuilding.end(),
                       [](const BrewlingInBuilding& s) { return s.state == State::ReadyToClaim; });
}

// A slot whose worker has left is not yet empty: its reward must be claimed and its cooldown must
// have run out. The model must also have the slot that the record names.
bool GardenBuilding::IsBrewlingSlotEmpty(const BrewlingInBuilding& slot) const {
    return !slot.isFilled && !slot.isReserved && slot.state == State::None && !slot.isDelayed() &&
           HasModelSlot(slot);
}

bool GardenBuilding::HasEmptyBrewlingSlot() const {
    return std::any_of(data.brewlingsInBuilding.begin(), data.brewlingsInBuilding.end(),
                       [this](const BrewlingInBuilding& s) { return IsBrewlingSlotEmpty(s); });
}

// Books the first empty slot in record order. The worker does not count as inside until
// BrewlingEnterBuilding finds the booking.
bool GardenBuilding::ReserveSlot(GardenBrewling& brewling) {
    for (auto& s : data.brewlingsInBuilding)
        if (IsBrewlingSlotEmpty(s)) {
            s.Reserve(brewling.brewlingId());
            return true;
        }
    engine::Log::Error("Could not find slot to reserve");
    return false;
}

// Needs an earlier ReserveSlot for the same Brewling. Entering turns the booking into a filled
// slot, so a second call finds nothing and returns no place.
std::optional<BuildingMesh::BrewlingSlot> GardenBuilding::BrewlingEnterBuilding(GardenBrewling& brewling) {
    const int id = brewling.brewlingId();
    for (auto& s : data.brewlingsInBuilding)
        if (s.isReserved && !s.isFilled && s.state == State::None && !s.isDelayed() && s.brewlingId == id) {
            if (buildingCanvas) buildingCanvas->ShowProgressBar("WORKING...");
            s.Enter(id);
            return GetSlot(s.slotIdx);
        }
    engine::Log::Error("Could not find reserved slot to enter");
    return std::nullopt;
}

std::optional<BuildingMesh::BrewlingSlot> GardenBuilding::GetSlot(int slotIdx) {
    if (!buildingMesh || slotIdx < 0 || slotIdx >= static_cast<int>(buildingMesh->brewlingPositions.size())) {
        engine::Log::Error("GardenBuilding at " + CellText(baseData().gridPosition) + ": the model has no slot " +
                           std::to_string(slotIdx));
        return std::nullopt;
    }
    auto& slot = buildingMesh->brewlingPositions[static_cast<std::size_t>(slotIdx)];
    // The fallback is written into the model's own entry, so later calls find it already set.
    if (!slot.transform) slot.transform = transform();
    return slot;
}

std::optional<BuildingMesh::BrewlingSlot> GardenBuilding::GetSlotPivot(int brewlingId) {
    for (const auto& s : data.brewlingsInBuilding)
        if (s.HoldsBrewling(brewlingId)) return GetSlot(s.slotIdx);
    engine::Log::Error("Could not find slot filled by: " + std::to_string(brewlingId));
    return std::nullopt;
}

// A worker that leaves during its work brings no reward, but the slot keeps the fraction it had
// reached, and the next worker to enter goes on from there.
void GardenBuilding::ClearBrewlingSlot(GardenBrewling& brewling) {
    const int id = brewling.brewlingId();
    for (auto& s : data.brewlingsInBuilding)
        if (s.HoldsBrewling(id)) {
            s.Clear();
            return;
        }
    engine::Log::Error("Brewling not in slot trying to leave? " + std::to_string(id) + " (" + gameObject()->name() +
                       ")");
}

Ref<GardenBrewling> GardenBuilding::WorkerWithId(int brewlingId) {
    auto c = controller();
    return c ? c->FindBrewling(brewlingId) : Ref<GardenBrewling>{};
}

void GardenBuilding::Update() {
    const bool boost = GardenController::increasedWorkSpeed();
    bool progressShown = false;
    for (std::size_t i = 0; i < data.brewlingsInBuilding.size(); ++i) {
        auto* s = &data.brewlingsInBuilding[i];
        // A running countdown was given the old end time, so it is started again with the new one.
        // If the countdown is not showing, the bubble is left as it is.
        if (KeepSlotInReach(*s) && buildingCanvas && buildingCanvas->countdownPivot &&
            buildingCanvas->countdownPivot->activeSelf())
            buildingCanvas->ShowCountDown(s->delayedUntil());
        if (s->state == State::Processing) {
            if (boost) {
                const double m = LevelAssets::CurrentFunnel().increaseWorkerSpeedMultiplier;
                // The start is moved back on top of the time that passes anyway: a multiplier of 2
                // adds two seconds for each real one, so work runs three times as fast.
                s->enteredTick -= engine::TimeSpan::FromSeconds(m * engine::Time::deltaTime()).ticks;
            }
            // Kept up to date on each pass, so a save or a worker leaving early holds the latest
            // fraction.
            s->savedProgress = s->currentProcessProgress();
            // The bubble has one bar, and the first working slot in record order drives it.
            if (buildingCanvas && !progressShown) buildingCanvas->SetProgress(s->savedProgress);
            progressShown = true;
            if (s->currentProcessProgress() > 1.0f) {
                // Leaving clears the worker's record; the completion comes after.
                if (auto worker = WorkerWithId(s->brewlingId)) {
                    worker->SetBusy();
                    worker->SetIdle();
                }
                // The worker's leaving can call back into this building, so the record is fetched
                // again by its index instead of trusting the old pointer.
                s = &data.brewlingsInBuilding[i];
                s->ProcessComplete();
                if (buildingCanvas) buildingCanvas->ShowTapToCollect();
                AddArrow(false, -1);
            }
        }
    }
    KeepBubbleCurrent();
}

// Compares what the bubble shows with what the slots call for and calls a Show method only when
// they differ, so a bubble that is right is not restarted on each Update. It waits until the
// building is constructed, which leaves the skip bubble alone before that.
void GardenBuilding::KeepBubbleCurrent() {
    if (!buildingCanvas || !data.constructed) return;
    const auto& slots = data.brewlingsInBuilding;
    const auto working = std::find_if(slots.begin(), slots.end(),
                                      [](const BrewlingInBuilding& s) { return s.state == State::Processing; });
    const bool ready = AnySlotReadyToClaim(), busy = working != slots.end();
    // The cooldown to show is the one that ends first.
    const BrewlingInBuilding* cooling = nullptr;
    for (const auto& s : slots)
        if (s.isDelayed() && (!cooling || s.delayedUntilTick < cooling->delayedUntilTick)) cooling = &s;
    auto& bubble = *buildingCanvas;
    auto on = [](const Ref<engine::GameObject>& part) { return part && part->activeSelf(); };
    const bool countdownRuns = (bubble.countdownEndTime - engine::DateTime::Now()).ticks > 0;
    // A waiting reward comes before all else. Otherwise the part now on decides the test: the bar
    // is right while a slot works, and the countdown while it still runs to the end tick of the
    // nearest cooldown. A countdown that is right therefore stays up even while another slot
    // works. With neither part on, the bubble is right only if no slot is working or cooling.
    const bool current = ready                         ? on(bubble.tapToCollectPivot)
                         : on(bubble.progressBarPivot) ? busy
                         : on(bubble.countdownPivot)   ? cooling && countdownRuns &&
                                                             bubble.countdownEndTime.ticks == cooling->delayedUntilTick
                                                       : !busy && !cooling;
    if (current) return;
    if (ready) {
        bubble.ShowTapToCollect();
    } else if (busy) {
        bubble.ShowProgressBar("WORKING...");
        bubble.SetProgress(working->currentProcessProgress());
    } else if (cooling) {
        bubble.ShowCountDown(cooling->delayedUntil());
    } else {
        bubble.Hide();
    }
}

// Claims one slot per call, the first that is ready, so two waiting rewards take two taps.
bool GardenBuilding::TryClaimSlot() {
    auto it = std::find_if(data.brewlingsInBuilding.begin(), data.brewlingsInBuilding.end(),
                           [](const BrewlingInBuilding& s) { return s.state == State::ReadyToClaim; });
    if (it == data.brewlingsInBuilding.end()) return false;
    // The place is kept as an index, because an iterator would not survive a change to the slot
    // list while the reward is being handed out.
    const std::size_t index = static_cast<std::size_t>(it - data.brewlingsInBuilding.begin());
    const auto* r = Row(data.buildingType);
    // A kind without ingredientReward gives neither an ingredient nor stock here, but its slot
    // still goes into cooldown.
    if (r && r->ingredientReward) {
        const auto loot = LevelAssets::GetBuildingLoot(1, data.buildingType);
        // With loot to give, about half the claims unlock an ingredient. The others, and those
        // with no loot, pay rock and wood instead.
        if (!loot.empty() && engine::Random::Value() > 0.5f) {
            // The unlock is saved before any advert shows, so an app killed
            // during the advert keeps the reward; the popup follows the advert.
            const std::string name = loot.front().name;
            PlayerData::UnlockIngredient(name, false, -1);
            // The name is captured by value, as the popup may be shown after this method has
            // returned.
            auto show = [name] { UI_BuildingProcessReward::Show(name); };
            if (LevelAssets::CurrentFunnel().collectBuildingRewardInterstitial)
                GameManager::ShowInterstitial("CollectReward_Interstitial", show);
            else
                show();
        } else {
            PayRockAndWood(r->rockReward, r->woodReward);
        }
    }
    auto& s = data.brewlingsInBuilding[index];
    // Leaving ReadyToClaim is what keeps the same reward from being claimed twice. With a 30
    // second cooldown the slot takes a worker again half a minute later.
    s.Delay();
    if (buildingCanvas) buildingCanvas->ShowCountDown(s.delayedUntil());
    RemoveArrow();
    return true;
}

void GardenBuilding::PayRockAndWood(int rockReward, int woodReward) {
    AddToStock(rockReward, woodReward);
    FloatText("<sprite=0>" + std::to_string(woodReward) + "\n<sprite=1>" + std::to_string(rockReward),
              transform()->position(), true);
}

void GardenBuilding::CollectPanels(std::vector<engine::GameObject*>& out) {
    GardenPOI::CollectPanels(out);
    // There is no bubble before LoadMesh has made one, and then only the base class's panels are
    // listed.
    if (buildingCanvas) out.push_back(buildingCanvas->gameObject().Get());
}

