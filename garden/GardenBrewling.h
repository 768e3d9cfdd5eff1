#pragma once
// One Brewling placed in a garden world: its saved record, its state machine,
// its walks along grid paths, its work at sites and rest in buildings, and the
// body the player sees, picks up and drops.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/math/MathTypes.h"
#include "garden/BrewlingState.h"
#include "garden/GardenGrid.h"
#include "garden/sites/BuildingMesh.h"
#include "level/IngredientPrizeContribution.h"

namespace engine {
class Canvas;
class Rigidbody;
} // namespace engine
class GardenBuilding;
class GardenController;
class GardenPOI;
class PooledPS;
class PrizeBody;
class StaminaBar;

class GardenBrewling : public engine::Behaviour {
public:
    using BrewlingState = ::BrewlingState;
    using Rarity = BrewlingRarity;
    using Cell = engine::Vector2Int;
    using Callback = std::function<void()>;

    float zeroY = 0.5f;
    engine::Ref<engine::Canvas> staminaBarCanvas;
    engine::Ref<StaminaBar> staminaBar;
    engine::Ref<engine::GameObject> speedUpFX;
    engine::Ref<PooledPS> clearingShrubFX;
    engine::Ref<engine::Rigidbody> rb;
    engine::RoutineHandle goToPOIRoutine;
    engine::Ref<PrizeBody> prizeBody;
    engine::Vector3 prizeBodyScale{1.0f, 1.0f, 1.0f};
    float prizeBodyScaleProgress = 0.0f;
    engine::Quaternion wantedRotation{0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<std::string> allAnimTriggers{"Fishing",         "SkippingWalk",    "SleepInHammock", "Construction_01",
                                             "Construction_02", "Working",         "Idle"};

    // A copy of the level catalogue's worker template under the controller,
    // loaded with the record (a bare worker when the catalogue has none).
    static engine::Ref<GardenBrewling> Create(GardenController& controller, const GardenGrid::BrewlingData& record);

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;

    // The record is the grid's own entry with this Brewling's id, looked up on
    // each use so a grown list never leaves it pointing at freed memory; a
    // worker whose id is not in the grid works on its own copy.
    GardenGrid::BrewlingData& brewlingData();
    void SetBrewlingData(const GardenGrid::BrewlingData& record);
    int brewlingId() const { return ownData.brewlingId; }
    engine::Ref<GardenController> controller();

    // While walking to or working at a site: the site at poiPosition; otherwise none.
    engine::Ref<GardenPOI> currentPOI();
    // Whether it walks to or works at that cell: what makes it a site's occupant.
    bool WalksToOrWorksAt(Cell cell);

    // Binds the record, places the body and builds its look, restores the state.
    void LoadData(const GardenGrid::BrewlingData& record);
    void SaveData();
    void SetIdle();
    void SetBusy();
    void ActivateIdleBrewling();
    bool GoToBuilding(const engine::Ref<GardenPOI>& building);
    bool GoToPOI(const engine::Ref<GardenPOI>& site);
    bool GoToGridPosition(Cell target, const Callback& onInit, Callback onComplete);
    void GoAlongPath(std::vector<Cell> path, Cell target, Callback onComplete);
    bool GoNoNearestEmptyCell(Callback onReachedCell);
    void ExecutePOI();
    // Puts the body back where it was saved and resumes the site's work (after loading).
    void ResumeExecutePOI();
    void EnterBuilding(const BuildingMesh::BrewlingSlot& slot);
    void LeaveBuilding();
    void AddShrubPFX();
    // Ends the clearing effect, if one is running; with true over its particles' lifetime.
    void RemoveShrubPfx(bool playUntilNoParticles);
    void CompletedPOI();
    void CancelExecutePOI();
    // A straight-line approach to a site, in place of a path walk.
    void GoToPOI3(const engine::Ref<GardenPOI>& site);

    // ---- the body ----
    void SetAnimation(const std::string& triggerToSet);
    void Emerge();
    void DragTo(engine::Vector3 pos);
    void DropBrewling();
    void DrainStamina();
    void RegenStamina();

    // The body's pose: the rigid body's when there is one.
    engine::Vector3 BodyPosition() const;
    engine::Quaternion BodyRotation() const;

    // Cells a walk moves a Brewling per second: 1, or the funnel's walk factor during the boost.
    static float WalkSpeed();
    // A saved rotation that is not a unit quaternion reads as no rotation.
    static engine::Quaternion UsableRotation(engine::Quaternion q);

private:
    GardenGrid::BrewlingData ownData;
    engine::Ref<GardenController> _controller;
    // Where the record lay in the grid's list when last found.
    std::size_t recordHint = static_cast<std::size_t>(-1);
    // The move to a free cell is running (it occupies no site).
    bool movingToFreeCell = false;
    // Due to look for work and waiting for a frame with a turn left.
    bool lookWaiting = false;

    void BuildBody(int tier);
    void ShowMallet(bool shown);
    // The clearing effect and the work animation, at the start of work or its resumption.
    void BeginWorkAt(GardenPOI& site);
    void MoveBody(engine::Vector3 pos);
    void TurnBody(engine::Quaternion rot);
    void StopWalk();
    engine::Ref<GardenBuilding> BuildingAt(Cell cell);
    float MaxStamina();
    engine::Routine WalkRoutine(std::vector<Cell> path, Cell target, Callback onComplete);
    engine::Routine FreeCellRoutine(engine::Vector3 from, engine::Vector3 to, float duration, Cell cell,
                                    Callback onReachedCell);
    engine::Routine StraightRoutine(engine::Ref<GardenPOI> site);
};
