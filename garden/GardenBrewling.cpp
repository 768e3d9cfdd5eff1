/*
 * Takes one garden worker through looking for work, walking to it, doing it and resting in a
 * building. Its state lives in the grid's record, which brewlingData() looks up by id, with
 * ownData standing in when there is none. While the worker is idle, Update starts a look that
 * tries a building, then a site, then a free cell. The walk is a coroutine kept in goToPOIRoutine,
 * and its completion callback starts the work or the rest; finished work sets the worker idle
 * again, which leads to the next look. Walk routines move the same body, so a running one is
 * stopped before another starts.
 */
#include "garden/GardenBrewling.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/ObjectPool.h"
#include "framework/PlayerData.h"
#include "garden/GardenController.h"
#include "garden/GardenGridPathFinding.h"
#include "garden/GardenPOI.h"
#include "garden/GardenPool.h"
#include "garden/MultiCellPOI.h"
#include "garden/StaminaBar.h"
#include "garden/sites/GardenBuilding.h"
#include "level/LevelAssets.h"
#include "level/LevelFunnel.h"
#include "level/MeshAssets.h"
#include "level/PrizeBody.h"

BREW_REGISTER_COMPONENT(GardenBrewling)

using engine::Ref;
using engine::Vector3;
using CellType = GardenGrid::CellType;
using Contribution = IngredientPrizeContribution::ContributionType;

namespace {
float CellLength(engine::Vector2Int d) { return std::sqrt(static_cast<float>(d.x * d.x + d.y * d.y)); }

// The heading along a direction on the ground; none for a direction without a horizontal part.
bool HeadingAlong(Vector3 direction, engine::Quaternion& heading) {
    direction.y = 0.0f;
    // Normalizing a vector this short would give NaN or noise. On false the heading keeps its old
    // value, and callers that ignore the result rely on that to keep the present facing.
    if (glm::length(direction) < 1e-5f) return false;
    heading = engine::LookRotation(glm::normalize(direction));
    return true;
}
} // namespace

Ref<GardenBrewling> GardenBrewling::Create(GardenController& controller, const GardenGrid::BrewlingData& record) {
    Ref<engine::GameObject> go;
    if (auto* assets = LevelAssets::Instance(); assets && assets->gardenBrewling)
        go = engine::Instantiate(assets->gardenBrewling, controller.transform());
    if (!go) {
        go = engine::GameObject::Create("Brewling " + std::to_string(record.brewlingId));
        go->transform()->SetParent(controller.transform(), false);
    }
    auto b = go->GetComponent<GardenBrewling>();
    if (!b) b = go->AddComponent<GardenBrewling>();
    // Loading comes after the parenting above, so that controller() can find the garden by
    // searching the parents.
    b->LoadData(record);
    return b;
}

void GardenBrewling::VisitFields(engine::FieldVisitor& v) {
    v("zeroY", zeroY);
    v("staminaBarCanvas", staminaBarCanvas);
    v("staminaBar", staminaBar);
    v("speedUpFX", speedUpFX);
    v("allAnimTriggers", allAnimTriggers);
}

void GardenBrewling::Awake() {
    rb = GetComponent<engine::Rigidbody>();
}

Ref<GardenController> GardenBrewling::controller() {
    // The first controller found is kept, so the search is not repeated. The result can still be
    // empty, and callers have to test it.
    if (!_controller) _controller = GetComponentInParent<GardenController>();
    // A worker resting under a building slot still belongs to the world on show.
    if (!_controller) _controller = GardenController::Current();
    return _controller;
}

GardenGrid::BrewlingData& GardenBrewling::brewlingData() {
    // Asked many times a frame by every worker and every look: no reference
    // is copied, and the record is tried first where it lay last time.
    if (!_controller) controller();
    if (GardenController* c = _controller.Get())
        if (auto* record = c->grid.GetBrewlingData(ownData.brewlingId, recordHint)) return *record;
    // Without a controller or a matching record the worker runs on its own copy. That copy also
    // supplies the id for the lookup, so it must be set before anything asks for the record.
    return ownData;
}

// Replaces only the fallback copy, and with it the id being looked up; the grid's record stays as
// it is.
void GardenBrewling::SetBrewlingData(const GardenGrid::BrewlingData& record) { ownData = record; }

Ref<GardenPOI> GardenBrewling::currentPOI() {
    auto& d = brewlingData();
    // poiPosition counts only in these two states. An empty result in one of them means the site
    // is gone, which Update uses to send the worker back to idle.
    if (d.brewlingState != BrewlingState::WalkingToPOI && d.brewlingState != BrewlingState::ExecutingPOI) return {};
    auto c = controller();
    return c ? c->GetGardenPOI(d.poiPosition) : Ref<GardenPOI>{};
}

bool GardenBrewling::WalksToOrWorksAt(Cell cell) {
    const auto& d = brewlingData();
    return (d.brewlingState == BrewlingState::WalkingToPOI || d.brewlingState == BrewlingState::ExecutingPOI) &&
           d.poiPosition == cell;
}

float GardenBrewling::MaxStamina() {
    auto c = controller();
    return c ? c->brewlingMaxStamina : 100.0f;
}

float GardenBrewling::WalkSpeed() {
    // The speed is in cells per second, because WalkRoutine adds it to a distance measured in
    // cells: at 1, a straight step takes one second and a diagonal about 1.41.
    return GardenController::increasedWorkSpeed() ? LevelAssets::CurrentFunnel().increaseWorkerWalkSpeedMultiplier
                                                  : 1.0f;
}

engine::Quaternion GardenBrewling::UsableRotation(engine::Quaternion q) {
    // This is the squared length, 1 for a proper rotation. An all-zero quaternion gives 0 and is
    // replaced by the identity (w comes first in the constructor), while 1.0008 is near enough and
    // is only normalized.
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!std::isfinite(n) || std::abs(n - 1.0f) > 1e-3f) return engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::normalize(q);
}

// ---------------------------------------------------------------- body pose

Vector3 GardenBrewling::BodyPosition() const { return rb ? rb->position() : transform()->position(); }
engine::Quaternion GardenBrewling::BodyRotation() const { return rb ? rb->rotation() : transform()->rotation(); }

// Used for gradual movement. Code that puts the worker somewhere at once sets the transform and
// the rigidbody's position together, so that the two agree.
void GardenBrewling::MoveBody(Vector3 pos) {
    if (rb)
        rb->MovePosition(pos);
    else
        transform()->SetPosition(pos);
}

void GardenBrewling::TurnBody(engine::Quaternion rot) {
    if (rb)
        rb->MoveRotation(rot);
    else
        transform()->SetRotation(rot);
}

void GardenBrewling::DragTo(Vector3 pos) { MoveBody(pos); }

// ---------------------------------------------------------------- loading and saving

void GardenBrewling::LoadData(const GardenGrid::BrewlingData& record) {
    auto c = controller();
    const auto saved = PlayerData::GetSavedBrewling(record.brewlingId);
    // This sets the id that brewlingData() searches by, so it has to come before BuildBody and the
    // state checks below.
    SetBrewlingData(record);
    if (c) {
        // The root stands zeroY above the ground, and BuildBody lowers the model by the same
        // amount, so the model itself sits at grid height.
        const Vector3 at = c->grid.GridPosToWorld(record.position) + Vector3(0.0f, zeroY, 0.0f);
        transform()->SetPosition(at);
        if (rb) rb->SetPosition(at);
    }
    if (saved)
        BuildBody(saved->tier);
    else
        engine::Log::Warning("GardenBrewling: no saved Brewling with id " + std::to_string(record.brewlingId) +
                             "; it works without a body");

    auto& d = brewlingData();
    if (d.brewlingState == BrewlingState::InBuilding && c) {
        // Rest is credited for the time the garden was closed; a clock put
        // back credits nothing and never takes stamina away.
        const double away = (engine::DateTime::Now() - c->grid.lastUpdateTime()).TotalSeconds();
        const float credit = c->brewlingRegenMultiplier * static_cast<float>(std::max(0.0, away));
        // Stamina below zero counts as zero before the credit is added. With a multiplier of 0.5
        // and 60 seconds away the credit is 30, so -5 becomes 30 and 80 stops at a maximum of 100.
        d.stamina = std::clamp(std::max(d.stamina, 0.0f) + credit, 0.0f, c->brewlingMaxStamina);
        if (auto building = BuildingAt(d.buildingPosition))
            if (auto slot = building->GetSlotPivot(d.brewlingId)) {
                // Parenting without keeping the world pose and then zeroing the local one puts the
                // worker exactly on the slot's pivot.
                transform()->SetParent(slot->transform, false);
                transform()->SetLocalPositionAndRotation(Vector3(0.0f), engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
            }
    } else if (d.brewlingState == BrewlingState::ExecutingPOI) {
        // Only the look of building work is restored here; the site's work is taken up by
        // ResumeExecutePOI.
        if (auto site = currentPOI(); site && GardenController::IsPOICellType(site.Get(), CellType::Building)) {
            SetAnimation("Construction_01");
            ShowMallet(true);
        }
    }
}

void GardenBrewling::BuildBody(int tier) {
    const auto saved = PlayerData::GetSavedBrewling(brewlingData().brewlingId);
    if (!saved) return;
    const IngredientPrizeContribution* body = nullptr;
    std::vector<IngredientPrizeContribution> colors, features;
    for (const auto& ipc : saved->contributions) {
        // The first body contribution wins and later ones are ignored, while colors and features
        // are all collected. Without a body the worker has no model, which the animation and scale
        // code allows for.
        if (ipc.contributionType == Contribution::Body && !body) body = &ipc;
        if (ipc.contributionType == Contribution::Color) colors.push_back(ipc);
        if (ipc.contributionType == Contribution::Feature) features.push_back(ipc);
    }
    if (!body) return;
    // Tier 0 uses the plain name, and higher tiers add a suffix one above their number, so tier 1
    // asks for "_Level2".
    const std::string name = body->bodyId.name + (tier > 0 ? "_Level" + std::to_string(tier + 1) : std::string());
    PrizeBody* tmpl = MeshAssets::GetPrizeBody(name);
    if (!tmpl) {
        engine::Log::Warning("GardenBrewling: no body template \"" + name + "\"");
        return;
    }
    auto go = engine::Instantiate(*tmpl->gameObject(), transform());
    prizeBody = go ? go->GetComponent<PrizeBody>() : Ref<PrizeBody>{};
    if (!prizeBody) return;
    prizeBody->Dress(colors, features);
    auto t = prizeBody->transform();
    t->SetLocalScale(Vector3(0.2f));
    t->SetLocalPosition(Vector3(0.0f, -zeroY, 0.0f));
    t->SetLocalRotation(engine::Euler(0.0f, 180.0f, 0.0f));
    SetAnimation("SkippingWalk");
    // Taken after the scale is set to 0.2, since FixedUpdate uses it as the base size for the
    // speed boost.
    prizeBodyScale = t->localScale();
}

void GardenBrewling::SaveData() {
    auto& record = brewlingData();
    // The fallback is refreshed first, so the worker still has its latest state if the grid later
    // stops finding its record.
    ownData = record;
    if (auto c = controller()) c->grid.SetBrewlingData(record);
}

// ---------------------------------------------------------------- animation

void GardenBrewling::SetAnimation(const std::string& triggerToSet) {
    if (!prizeBody || !prizeBody->anim) return;
    // A trigger that was set but not yet consumed could otherwise fire after the new one. Only
    // names listed in allAnimTriggers are cleared.
    for (const auto& t : allAnimTriggers) prizeBody->anim->ResetTrigger(t);
    prizeBody->anim->SetTrigger(triggerToSet);
}

void GardenBrewling::Emerge() {
    // Plays the state directly from its beginning instead of setting a trigger, so it does not
    // wait for a transition.
    if (prizeBody && prizeBody->anim) prizeBody->anim->Play("EmergeFromCauldron", 0, 0.0f);
}

void GardenBrewling::ShowMallet(bool shown) {
    if (prizeBody && prizeBody->mallet) prizeBody->mallet->SetActive(shown);
}

// ---------------------------------------------------------------- states

void GardenBrewling::SetIdle() {
    // This does not stop a running walk; a caller that interrupts one must call StopWalk itself.
    SetAnimation("Idle");
    ShowMallet(false);
    brewlingData().SetIdle();
    lookWaiting = false;
}

void GardenBrewling::StopWalk() {
    if (goToPOIRoutine.valid()) StopRoutine(goToPOIRoutine);
    goToPOIRoutine = {};
    // GoNoNearestEmptyCell refuses while this is set, so a walk cut short must clear it or the
    // worker could not head for a free cell again.
    movingToFreeCell = false;
}

void GardenBrewling::SetBusy() {
    SetAnimation("Idle");
    auto& d = brewlingData();
    // The site is told before the state changes, because currentPOI() finds it only while the
    // record still says the worker is walking to it or working there.
    if (d.brewlingState == BrewlingState::ExecutingPOI)
        if (auto site = currentPOI()) site->CancelExecute();
    StopWalk();
    if (d.brewlingState == BrewlingState::WalkingToBuilding || d.brewlingState == BrewlingState::InBuilding)
        LeaveBuilding();
    // Busy is written last, after the steps that depend on the old state. Update does nothing for
    // a busy worker, so it stays that way until some other call changes its state.
    brewlingData().brewlingState = BrewlingState::Busy;
}

void GardenBrewling::ActivateIdleBrewling() {
    auto c = controller();
    if (!c) return;
    // Until every site stands, the look waits for the world to be whole.
    if (!c->WorldWhole()) {
        // Makes Update try again on the next frame instead of waiting for the next second to pass.
        lookWaiting = true;
        return;
    }
    // Nothing this look asks changes what can be walked on: the map is made once for it.
    GardenGridPathFinding::HeldMap held;
    const Cell at = brewlingData().position;
    // A building goes before any other site. The look ends here even if the walk is refused, and
    // the worker tries again on a later look.
    if (auto building = c->GetAvailableBuilding(at)) {
        GoToBuilding(building);
        return;
    }
    if (auto site = c->GetAvailablePOI(at)) {
        GoToPOI(site);
        return;
    }
    Ref<GardenBrewling> self(this);
    // On reaching the free cell the worker looks again at once, without waiting for its next tick.
    GoNoNearestEmptyCell([self] {
        if (!self) return;
        self->SetIdle();
        self->ActivateIdleBrewling();
    });
}

Ref<GardenBuilding> GardenBrewling::BuildingAt(Cell cell) {
    auto c = controller();
    auto site = c ? c->GetGardenPOI(cell) : Ref<GardenPOI>{};
    auto* building = site ? dynamic_cast<GardenBuilding*>(site.Get()) : nullptr;
    return building ? Ref<GardenBuilding>(building) : Ref<GardenBuilding>{};
}

bool GardenBrewling::GoToBuilding(const Ref<GardenPOI>& building) {
    auto* target = building ? dynamic_cast<GardenBuilding*>(building.Get()) : nullptr;
    if (!target || brewlingData().brewlingState == BrewlingState::WalkingToBuilding) return false;
    // Checked before the path is searched, so a full building costs no search.
    if (!target->HasEmptyBrewlingSlot()) return false;
    Ref<GardenBrewling> self(this);
    const Ref<GardenBuilding> site(target);
    const Cell cell = site->baseData().gridPosition;
    return GoToGridPosition(
        cell,
        [self, site, cell] {
            // The slot is reserved only once a path is known to exist, so a refused walk never
            // holds a place.
            if (site) site->ReserveSlot(*self);
            auto& d = self->brewlingData();
            d.buildingPosition = cell;
            d.brewlingState = BrewlingState::WalkingToBuilding;
        },
        [self, site] {
            if (!self || !site) return;
            // The building has the last word on arrival: without a slot from it the worker does
            // not enter.
            if (auto slot = site->BrewlingEnterBuilding(*self))
                self->EnterBuilding(*slot);
            else
                self->SetIdle(); // no slot held for it: it looks for other work
        });
}

bool GardenBrewling::GoToPOI(const Ref<GardenPOI>& site) {
    if (!site || brewlingData().brewlingState == BrewlingState::WalkingToPOI) return false;
    if (!site->baseData().isReadyToExecute) return false;
    Ref<GardenBrewling> self(this);
    const Cell cell = site->baseData().gridPosition;
    return GoToGridPosition(
        cell,
        [self, cell] {
            // Both fields must be set during the walk, since ExecutePOI finds its site through
            // them on arrival.
            auto& d = self->brewlingData();
            d.poiPosition = cell;
            d.brewlingState = BrewlingState::WalkingToPOI;
        },
        [self] {
            if (self) self->ExecutePOI();
        });
}

bool GardenBrewling::GoToGridPosition(Cell target, const Callback& onInit, Callback onComplete) {
    std::vector<Cell> path;
    if (!GardenGridPathFinding::GetPath(brewlingData().position, target, path, true)) return false;
    // A path of fewer than two cells has no step to walk. False means that nothing was changed:
    // neither callback ran, and the state and any walk under way are as before.
    if (path.size() < 2) return false;
    SetAnimation("SkippingWalk");
    brewlingData().moveToPosition = target;
    if (onInit) onInit();
    GoAlongPath(std::move(path), target, std::move(onComplete));
    return true;
}

void GardenBrewling::GoAlongPath(std::vector<Cell> path, Cell target, Callback onComplete) {
    if (path.size() < 2) {
        SetIdle();
        return;
    }
    SetAnimation("SkippingWalk");
    StopWalk();
    goToPOIRoutine = StartRoutine(WalkRoutine(std::move(path), target, std::move(onComplete)));
}

engine::Routine GardenBrewling::WalkRoutine(std::vector<Cell> path, Cell target, Callback onComplete) {
    // The first leg starts from where the body really is, not from its cell's center, so a worker
    // sent off between two cells does not jump.
    const Vector3 start = BodyPosition();
    const Vector3 up(0.0f, zeroY, 0.0f);
    std::size_t p = 0;
    // p is the path index at which the current leg starts, and d is the distance covered along
    // that leg, in cells.
    float d = 0.0f;
    for (;;) {
        co_await engine::WaitForFixedUpdate{};
        auto c = controller();
        if (!c) co_return;
        float m = CellLength(path[p + 1] - path[p]);
        d += WalkSpeed() * engine::Time::fixedDeltaTime();
        const bool lastSegment = p + 2 == path.size();
        // The last leg ends 0.75 cells early, so the worker stops beside its target: a straight
        // last step ends once d passes 0.25, a diagonal one at about 0.66.
        if (d > m || (lastSegment && d > m - 0.75f)) {
            ++p;
            // The overshoot carries into the next leg, so speed stays even at corners: 1.02 along
            // a leg of length 1 leaves 0.02 on the next.
            d -= m;
            if (p == path.size() - 1) {
                // The handle is cleared before the callback, which may start a new walk; StopWalk
                // would otherwise try to stop the very routine that is running it.
                goToPOIRoutine = {};
                if (onComplete) onComplete();
                co_return;
            }
            m = CellLength(path[p + 1] - path[p]);
            // Arrival has already returned above, so the record ends on the cell before the
            // target. On a path A, B, C it moves from A to B and stays there while the worker is
            // at C.
            if (path[p] != target) brewlingData().position = path[p];
        }
        const Vector3 from = p == 0 ? start : c->grid.GridPosToWorld(path[p]) + up;
        const Vector3 to = c->grid.GridPosToWorld(path[p + 1]) + up;
        MoveBody(engine::Lerp(from, to, engine::Clamp01(d / m)));
        // Only the wish is set here; FixedUpdate turns the body toward it.
        HeadingAlong(to - from, wantedRotation);
    }
}

bool GardenBrewling::GoNoNearestEmptyCell(Callback onReachedCell) {
    auto& d = brewlingData();
    // A refusal returns false and the callback never runs.
    if (d.brewlingState == BrewlingState::WalkingToPOI || movingToFreeCell) return false;
    auto c = controller();
    if (!c) return false;
    const Vector3 s = BodyPosition();
    const Cell under = c->grid.WorldToGrid(s);
    const Cell e = c->GetClosestEmpty(under);
    // Already on the closest free cell: nothing to walk, and the worker asks
    // again at its next tick rather than on every frame.
    if (e == under) return false;
    SetAnimation("SkippingWalk");
    const Vector3 end = c->grid.GridPosToWorld(e);
    HeadingAlong(end - s, wantedRotation);
    // The worker stays idle on its way: it holds no site, and work that turns
    // up meanwhile takes it over.
    StopWalk();
    // Set after StopWalk, which would clear it again.
    movingToFreeCell = true;
    // The time in seconds for one cell per second, whatever the speed boost: a distance of 3 with
    // cells of 1.5 takes 2 seconds. The lower bound avoids dividing by a zero cell size.
    const float duration = glm::length(end - s) / std::max(c->grid.cellSize, 1e-4f);
    goToPOIRoutine = StartRoutine(FreeCellRoutine(s, end, duration, e, std::move(onReachedCell)));
    return true;
}

engine::Routine GardenBrewling::FreeCellRoutine(Vector3 from, Vector3 to, float duration, Cell cell,
                                                Callback onReachedCell) {
    float elapsed = 0.0f;
    MoveBody(from);
    while (elapsed < duration) {
        co_await engine::WaitForEndOfFrame{};
        elapsed += engine::Time::deltaTime();
        MoveBody(engine::LerpUnclamped(from, to, duration > 0.0f ? std::min(elapsed / duration, 1.0f) : 1.0f));
    }
    goToPOIRoutine = {};
    movingToFreeCell = false;
    // The record keeps its old cell until arrival, so work that takes over on the way plans its
    // path from there, though the body starts from where it is.
    brewlingData().position = cell;
    if (onReachedCell) onReachedCell();
}

void GardenBrewling::BeginWorkAt(GardenPOI& site) {
    // This looks up the site through currentPOI(), so the record must already point at it in a
    // walking or working state.
    AddShrubPFX();
    if (GardenController::IsPOICellType(&site, CellType::Building)) {
        SetAnimation("Construction_01");
        ShowMallet(true);
    } else {
        if (clearingShrubFX) clearingShrubFX->StartEmission();
        SetAnimation("Working");
    }
}

void GardenBrewling::ExecutePOI() {
    auto site = currentPOI();
    if (!site) {
        SetIdle();
        return;
    }
    BeginWorkAt(*site);
    // Set before the site starts, so that if the work finishes at once, the idle state set by its
    // callback is not overwritten.
    brewlingData().brewlingState = BrewlingState::ExecutingPOI;
    Ref<GardenBrewling> self(this);
    // The site may finish long afterwards, so the callback checks that the worker still exists.
    site->Execute(this, nullptr, [self] {
        if (self) self->CompletedPOI();
    });
}

void GardenBrewling::ResumeExecutePOI() {
    auto site = currentPOI();
    if (!site) {
        SetIdle();
        return;
    }
    BeginWorkAt(*site);
    auto& d = brewlingData();
    // The pose is the one FixedUpdate last stored. The rotation is checked first because a record
    // may hold one that is no valid rotation.
    const engine::Quaternion rot = UsableRotation(d.worldRotation);
    transform()->SetPositionAndRotation(d.worldPosition, rot);
    if (rb) {
        rb->SetPosition(d.worldPosition);
        rb->SetRotation(rot);
    }
    d.brewlingState = BrewlingState::ExecutingPOI;
    Ref<GardenBrewling> self(this);
    site->ResumeExecute(this, nullptr, [self] {
        if (self) self->CompletedPOI();
    });
}

void GardenBrewling::CompletedPOI() {
    RemoveShrubPfx(true);
    SetIdle();
}

// Ends only the effect. The state is left to the caller, as in SetBusy.
void GardenBrewling::CancelExecutePOI() { RemoveShrubPfx(true); }

void GardenBrewling::EnterBuilding(const BuildingMesh::BrewlingSlot& slot) {
    SetAnimation(BuildingMesh::TriggerName(slot.animationName));
    brewlingData().brewlingState = BrewlingState::InBuilding;
    // Without a pivot the worker counts as inside but stays where it stands.
    if (slot.transform) {
        transform()->SetParent(slot.transform, false);
        transform()->SetLocalPositionAndRotation(Vector3(0.0f), engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    }
}

void GardenBrewling::LeaveBuilding() {
    // Also called for a worker still on its way, so it ends the walk and gives up the reserved
    // slot as well. The state is left for the caller to set.
    StopWalk();
    auto c = controller();
    if (auto building = BuildingAt(brewlingData().buildingPosition)) building->ClearBrewlingSlot(*this);
    // The world pose is kept here, unlike on entering, so the worker does not jump when it goes
    // back under the garden.
    if (c && transform()->parent().Get() != c->transform().Get()) transform()->SetParent(c->transform(), true);
}

// ---------------------------------------------------------------- clearing effect

void GardenBrewling::AddShrubPFX() {
    auto site = currentPOI();
    // A cell that is part of a larger site is judged by its owner's type.
    if (auto* multi = dynamic_cast<MultiCellPOI*>(site.Get()))
        if (auto owner = multi->owner()) site = owner;
    if (!site || clearingShrubFX) return;
    const auto type = site->baseData().cellType;
    if (type != CellType::Shrub && type != CellType::HiddenBuilding) return;
    auto c = controller();
    clearingShrubFX = GardenPool::GetClearShrubPfx();
    if (!clearingShrubFX || !c) return;
    // The effect goes on the cell being worked, not on the owner's, and faces the worker. If the
    // two coincide, it keeps its own rotation.
    const Vector3 at = c->grid.GridPosToWorld(brewlingData().poiPosition);
    engine::Quaternion facing = clearingShrubFX->transform()->rotation();
    HeadingAlong(BodyPosition() - at, facing);
    clearingShrubFX->transform()->SetPositionAndRotation(at, facing);
}

void GardenBrewling::RemoveShrubPfx(bool playUntilNoParticles) {
    if (!clearingShrubFX) return;
    auto effect = clearingShrubFX;
    // Let go at once, so a new job can take another effect while this one fades for two seconds;
    // the lambda keeps its own reference for the return.
    clearingShrubFX = {};
    if (!playUntilNoParticles) {
        GardenPool::ReturnClearShrubPfx(effect);
        return;
    }
    effect->StopEmission();
    auto back = [effect] { GardenPool::ReturnClearShrubPfx(effect); };
    if (auto c = controller())
        c->GardenDelayedCall(2.0f, back);
    else
        back();
}

// ---------------------------------------------------------------- straight approach

void GardenBrewling::GoToPOI3(const Ref<GardenPOI>& site) {
    // Unlike GoToPOI, this neither searches for a path nor asks whether the site is ready; the
    // worker goes straight toward it.
    auto& d = brewlingData();
    if (!site || d.brewlingState == BrewlingState::WalkingToPOI) return;
    SetAnimation("SkippingWalk");
    d.moveToPosition = d.poiPosition = site->baseData().gridPosition;
    d.brewlingState = BrewlingState::WalkingToPOI;
    StopWalk();
    goToPOIRoutine = StartRoutine(StraightRoutine(site));
}

engine::Routine GardenBrewling::StraightRoutine(Ref<GardenPOI> site) {
    Vector3 start = BodyPosition();
    const engine::Quaternion startRotation = BodyRotation();
    Vector3 target = site->transform()->position();
    // Giving both ends the same height makes the distance purely horizontal.
    target.y = start.y = zeroY + (controller() ? controller()->grid.worldOffset.y : 0.0f);
    Vector3 toSite = target - start;
    const float distance = glm::length(toSite);
    // The worker stops one unit short of the site, or stays put if it is already that near. From 5
    // units away it moves 4, which takes 1 second at 0.25 seconds per unit.
    const Vector3 end = distance > 1.0f ? target - toSite / distance : start;
    const float duration = 0.25f * glm::length(end - start);
    engine::Quaternion heading = startRotation;
    HeadingAlong(toSite, heading);
    const int id = brewlingData().brewlingId;
    float elapsed = 0.0f;
    while (elapsed < duration) {
        co_await engine::WaitForFixedUpdate{};
        // The site must hold this worker as its occupant at every step, from the first on; if it
        // is freed or given to another, the worker turns idle.
        if (!site || !site->occupant() || site->occupant()->brewlingId() != id) {
            goToPOIRoutine = {};
            SetIdle();
            co_return;
        }
        elapsed += engine::Time::fixedDeltaTime();
        const float f = std::min(elapsed / duration, 1.0f);
        MoveBody(engine::Lerp(start, end, f));
        TurnBody(engine::QuatSlerp(startRotation, heading, f));
        if (auto c = controller()) brewlingData().position = c->grid.WorldToGrid(engine::Lerp(start, end, f));
    }
    goToPOIRoutine = {};
    ExecutePOI();
}

// ---------------------------------------------------------------- dragging and stamina

void GardenBrewling::DropBrewling() {
    auto c = controller();
    if (!c) {
        SetIdle();
        return;
    }
    auto& grid = c->grid;
    // Where the body is once put back on the grid: let go beyond an edge, it
    // stands on the nearest cell inside.
    Vector3 body = BodyPosition();
    Cell cell = grid.WorldToGrid(body);
    if (!grid.IsInsideGrid(cell)) {
        // With a width of 10, an x of 12 becomes 9 and -1 becomes 0. The inner max keeps the upper
        // bound from falling below the lower one, which std::clamp does not allow.
        cell = {std::clamp(cell.x, 0, std::max(grid.width - 1, 0)), std::clamp(cell.y, 0, std::max(grid.height - 1, 0))};
        body = grid.GridPosToWorld(cell) + Vector3(0.0f, zeroY, 0.0f);
        transform()->SetPosition(body);
        if (rb) rb->SetPosition(body);
    }
    brewlingData().position = cell;
    SetIdle();
    auto site = c->GetGardenPOI(cell);
    if (site && !site->isWalkable()) {
        // A worker let go on a site that cannot be walked on is first put on the closest free
        // cell, and then walks to the site from there.
        const Cell e = c->GetClosestEmpty(grid.WorldToGrid(body));
        const Vector3 at = grid.GridPosToWorld(e);
        transform()->SetPosition(at);
        if (rb) rb->SetPosition(at);
        auto& d = brewlingData();
        d.position = d.poiPosition = d.moveToPosition = e;
        SetIdle();
        // Someone else already works there, so the worker stays idle until its next look.
        if (site->isOccupied()) return;
        if (!GoToPOI(site)) {
            SetIdle();
            ActivateIdleBrewling();
        }
        return;
    }
    // On walkable ground it takes a free site if one is offered; otherwise it remains idle where
    // it was dropped.
    if (auto free = c->GetAvailablePOINoPrio(cell, grid.WorldToGridFloat(BodyPosition()))) GoToPOI(free);
}

void GardenBrewling::DrainStamina() {
    // Only the bar changes here; the stamina itself is not lowered.
    if (staminaBar) staminaBar->SetProgress(brewlingData().stamina / MaxStamina(), false);
}

void GardenBrewling::RegenStamina() {
    auto& d = brewlingData();
    const float max = MaxStamina();
    if (d.brewlingState == BrewlingState::Sleeping && d.stamina <= 0.75f * max) {
        if (staminaBar) staminaBar->SetProgress(d.stamina / max, true);
        return;
    }
    // Nothing is added here. With a maximum of 100, a worker at exactly 100 still rests, and one
    // at 100.2 is set to 100 and leaves.
    if (d.brewlingState == BrewlingState::InBuilding && d.stamina <= max) {
        if (staminaBar) staminaBar->SetProgress(d.stamina / max, true);
        return;
    }
    d.stamina = max;
    // Tested before SetIdle, which would replace the state this depends on.
    if (d.brewlingState == BrewlingState::InBuilding) LeaveBuilding();
    SetIdle();
    ActivateIdleBrewling();
    if (staminaBar) staminaBar->SetProgress(1.0f, true);
}

// ---------------------------------------------------------------- hooks

void GardenBrewling::OnDisable() {
    if (clearingShrubFX) {
        // The effect goes back at once, without the fade that RemoveShrubPfx can give it.
        GardenPool::ReturnClearShrubPfx(clearingShrubFX);
        clearingShrubFX = {};
    }
    if (goToPOIRoutine.valid()) StopRoutine(goToPOIRoutine);
    movingToFreeCell = false;
}

void GardenBrewling::Update() {
    auto& d = brewlingData();
    switch (d.brewlingState) {
    case BrewlingState::Idle: {
        const float now = engine::Time::time();
        // A look is due after one second. If the last was stamped 10.0, one at 11.05 is stamped
        // 11.0, so small delays do not add up, while one at 11.5 is stamped 11.5.
        if (now - d.lastIdleTime > 1.0f || lookWaiting) {
            if (auto c = controller(); c && !c->TakeLookTurn()) {
                lookWaiting = true;
                break;
            }
            // One that waited for its turn keeps the second it got it at, so
            // the looks stay spread rather than falling due together again.
            if (lookWaiting || now - d.lastIdleTime > 1.2f)
                d.lastIdleTime = now;
            else
                d.lastIdleTime += 1.0f;
            // Cleared before the look, because the look sets it again when the world is not yet
            // whole.
            lookWaiting = false;
            ActivateIdleBrewling();
        }
        break;
    }
    case BrewlingState::WalkingToPOI:
    case BrewlingState::ExecutingPOI:
        if (!currentPOI()) {
            StopWalk();
            SetIdle();
        }
        break;
    default: break;
    }
}

void GardenBrewling::FixedUpdate() {
    auto& d = brewlingData();
    if (d.brewlingState == BrewlingState::WalkingToPOI || d.brewlingState == BrewlingState::ExecutingPOI ||
        d.brewlingState == BrewlingState::WalkingToBuilding) {
        // Each physics step halves the remaining angle: 90 degrees becomes 45, then 22.5.
        TurnBody(engine::QuatSlerp(BodyRotation(), wantedRotation, 0.5f));
        d.worldPosition = BodyPosition();
        d.worldRotation = BodyRotation();
    }
    const bool boosted = GardenController::increasedWorkSpeed();
    if (speedUpFX && speedUpFX->activeSelf() != boosted) speedUpFX->SetActive(boosted);
    const float step = engine::Time::fixedDeltaTime();
    // Growing and shrinking each take one second. The model goes from 0.2 to 0.3 and back, and
    // since the scale is worked out from the stored base each time, it cannot drift.
    prizeBodyScaleProgress = engine::Clamp01(prizeBodyScaleProgress + (boosted ? step : -step));
    if (prizeBody)
        prizeBody->transform()->SetLocalScale(engine::Lerp(prizeBodyScale, prizeBodyScale * 1.5f, prizeBodyScaleProgress));
}
