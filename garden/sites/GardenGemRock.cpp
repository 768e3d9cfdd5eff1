/*
 * Runs the mining of a site that holds a gem. Loading reads the gem type, places its model and
 * sizes the trigger box; execution goes through the base class and raises a skip panel; finishing
 * plays a break effect, hands the gem to the controller and takes the site off the grid. Starts
 * and resumes that arrive by cell are forwarded to the same execute methods. The panel handle is
 * shared by all these paths, so showing and hiding it can be repeated without harm.
 */
#include "garden/sites/GardenGemRock.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Json.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/GameManager.h"
#include "garden/GardenBrewling.h"
#include "garden/GardenController.h"
#include "garden/sites/UpgradePortalCanvas.h"
#include "level/MeshAssets.h"

BREW_REGISTER_COMPONENT(GardenGemRock)

using engine::Ref;

// The footprint is handed on last, after the visitor may have written a new size.
void GardenGemRock::VisitFields(engine::FieldVisitor& v) {
    v("size", size);
    v("gemObj", gemObj);
    v("executeDuration", executeDuration);
    v("breakFX", breakFX);
    v("col", col);
    SetTemplateSize(size);
}

int GardenGemRock::GemIndex() const {
    // The type comes from a saved number, so it may lie outside the enum: 2 gives 2, while 3 gives
    // -1. Test for a negative before indexing with it.
    const int i = static_cast<int>(data.gemType);
    return i >= 0 && i <= 2 ? i : -1;
}

Ref<GardenBrewling> GardenGemRock::occupant() { return GetMultiCellOccupant(baseData().gridPosition); }

// The cell argument is ignored. Each covered site is asked at its own grid position and the first
// Brewling found is returned, so a worker on any of the cells counts as this rock's.
Ref<GardenBrewling> GardenGemRock::GetMultiCellOccupant(Cell) {
    for (auto& site : GetMultiCells())
        if (site)
            if (auto b = site->GetOccupant(site->baseData().gridPosition)) return b;
    return {};
}

void GardenGemRock::OnMultiCellExecuteStart(Cell, GardenBrewling* brewling, Callback onUpdate, Callback onDone) {
    Execute(brewling, std::move(onUpdate), std::move(onDone));
}

void GardenGemRock::OnMultiCellExecuteResume(Cell, GardenBrewling* brewling, Callback onUpdate, Callback onDone) {
    ResumeExecute(brewling, std::move(onUpdate), std::move(onDone));
}

// Does not go through CancelExecute, so the base class's cancel is not run from here; only the
// ready flag and the panel are reset.
void GardenGemRock::OnMultiCellExecuteCancel(Cell) {
    baseData().isReadyToExecute = true;
    HideRVCompleteOption();
}

// The call brings only a cell, so the worker is looked up at the moment of completion.
void GardenGemRock::OnMultiCellExecuteDone(Cell) { ExecuteComplete(occupant().Get()); }

void GardenGemRock::Awake() {
    GardenPOI::Awake();
    // A collider set on the template is kept. A new one gets its real size later, in LoadCellData.
    if (!col) {
        col = gameObject()->AddComponent<engine::BoxCollider>();
        col->SetIsTrigger(true);
    }
}

void GardenGemRock::OnEnable() {
    // A world reload switches the garden back on before the old world's sites
    // are gone: a rock on its way out is no longer the player's to mine.
    if (gameObject()->destroyRequested()) return;
    if (auto c = controller()) c->AddUncollectedGem(Ref<GardenPOI>(this));
}

void GardenGemRock::OnDisable() {
    GardenPOI::OnDisable();
    if (auto c = controller()) c->RemoveUncollectedGem(Ref<GardenPOI>(this));
    RemoveArrow();
    HideRVCompleteOption();
}

void GardenGemRock::LoadCellData(GardenGrid::CellData& cell) {
    const std::string where =
        "GardenGemRock at (" + std::to_string(cell.gridPosition.x) + ", " + std::to_string(cell.gridPosition.y) + ")";
    // An empty payload is a rock of the first gem, as a fresh record is.
    data = ReadCellRecord<GemRockData>(cell, "GardenGemRock", "it holds the first gem");
    // Loading again replaces the model, so the old gem goes first or two would stand in one place.
    if (gemObj) engine::Destroy(gemObj);
    gemObj = {};
    if (GemIndex() < 0) {
        engine::Log::Error(where + ": unknown gem " + std::to_string(static_cast<int>(data.gemType)) +
                           "; no gem is shown");
    } else if (engine::GameObject* tmpl = MeshAssets::GetGardenGemMesh(data.gemType)) {
        gemObj = engine::Instantiate(*tmpl, centerPosition(), engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f), transform());
        if (gemObj) gemObj->SetActive(true);
    }
    if (col) {
        auto c = controller();
        const float cs = c ? c->grid.cellSize : 1.0f;
        // Depth comes from the grid's y, height is one cell. With a cell size of 2, a 2 by 1 rock
        // gets a box 4 wide, 2 high and 2 deep.
        col->SetSize({cs * cell.size.x, cs, cs * cell.size.y});
        // The collider's centre is relative to the transform, hence the subtraction from the world
        // position.
        col->SetCenter(centerPosition() - transform()->position());
    }
}

GardenGrid::CellData GardenGemRock::SaveCellData() {
    auto& record = baseData();
    record.data = engine::ToJson(data);
    return record;
}

void GardenGemRock::Execute(GardenBrewling* brewling, Callback onUpdate, Callback onDone) {
    // Written before the base call so the duration is in the record when execution starts.
    // ResumeExecute leaves the recorded duration alone.
    baseData().executeDuration = executeDuration;
    GardenPOI::Execute(brewling, std::move(onUpdate), std::move(onDone));
    ShowRVCompleteOption();
}

void GardenGemRock::ResumeExecute(GardenBrewling* brewling, Callback onUpdate, Callback onDone) {
    GardenPOI::ResumeExecute(brewling, std::move(onUpdate), std::move(onDone));
    ShowRVCompleteOption();
}

void GardenGemRock::CancelExecute() {
    GardenPOI::CancelExecute();
    HideRVCompleteOption();
    baseData().isReadyToExecute = true;
}

void GardenGemRock::ExecuteDone() {
    auto c = controller();
    const int i = GemIndex();
    // An unknown gem, a list that is too short or an empty slot all mean breaking without an
    // effect; the gem is still handed over below.
    if (i >= 0 && static_cast<std::size_t>(i) < breakFX.size() && breakFX[static_cast<std::size_t>(i)]) {
        auto fx = breakFX[static_cast<std::size_t>(i)];
        // Moved under the controller so the effect does not depend on the rock, which leaves the
        // grid a few lines further down.
        if (c) fx->transform()->SetParent(c->transform());
        fx->gameObject()->SetActive(true);
        fx->transform()->SetPosition(centerPosition());
        fx->Play(true);
    }
    HideRVCompleteOption();
    if (c) {
        // The gem is handed over while the rock is still on the grid; removal comes after.
        c->CollectedGem(data.gemType);
        c->RemoveGardenPOI(baseData().gridPosition);
    }
    HideRVCompleteOption();
}

TapOffer GardenGemRock::OfferForTap() {
    TapOffer offer;
    // Only while it is mined: the video its panel's SKIP offers.
    if (!baseData().isExecuting) return offer;
    offer.action = TapOffer::Action::Skip;
    offer.video = true;
    if (rvCompleteCanvas) offer.panel = rvCompleteCanvas->gameObject();
    return offer;
}

void GardenGemRock::TappedGemRock() { TapAction(); }

bool GardenGemRock::TakeOffer(const TapOffer& offer) {
    if (offer.action != TapOffer::Action::Skip) return false;
    // The video ends later, when the rock may be gone, so the callback holds a handle it can test
    // instead of a bare pointer.
    Ref<GardenGemRock> self(this);
    GameManager::ShowRV("GemRockRV", [self](bool success) {
        // Mining may have finished or been cancelled during the video; without this test the rock
        // could complete twice.
        if (!success || !self || !self->baseData().isExecuting) return;
        // Fetched before the routine stops, so completion still gets the worker that was mining.
        auto worker = self->occupant();
        self->StopExecuteRoutine();
        self->ExecuteComplete(worker.Get());
    });
    return false;
}

void GardenGemRock::ShowRVCompleteOption() {
    // Execute and ResumeExecute both come here; one panel is enough.
    if (rvCompleteCanvas) return;
    rvCompleteCanvas = UpgradePortalCanvas::Create(*this);
    if (rvCompleteCanvas) rvCompleteCanvas->SetupRV(false);
}

void GardenGemRock::HideRVCompleteOption() {
    if (rvCompleteCanvas) engine::Destroy(rvCompleteCanvas->gameObject());
    // Clearing the handle lets ShowRVCompleteOption build a new panel and makes a second hide do
    // nothing.
    rvCompleteCanvas = {};
}

void GardenGemRock::CollectPanels(std::vector<engine::GameObject*>& out) {
    GardenPOI::CollectPanels(out);
    if (rvCompleteCanvas) out.push_back(rvCompleteCanvas->gameObject().Get());
}
