/*
 * Answers what the minigames ask of the level in play and passes their requests on to the camera,
 * the tutorial overlay and the lists kept by MoveSpoon. It holds no state: calls that need the
 * level look up Level::current afresh, and a missing level gives a fallback value. The group
 * slides run their callback even then, so a sequence chained on them still goes on.
 */
#include "minigames/MinigameStage.h"

#include "engine/core/Log.h"
#include "framework/GameManager.h"
#include "level/Cauldron.h"
#include "level/IngredientAnimation.h"
#include "level/IngredientBase.h"
#include "level/Level.h"
#include "minigames/Liquid.h"
#include "minigames/MinigameSupport.h"
#include "minigames/MoveSpoon.h"
#include "screens/CanvasController.h"

using engine::Vector3;

void MinigameStage::ReportMiniLevelStarted() { MinigameSupport::ReportMiniLevelStart(); }

namespace {
// The result points into the level's own ingredientMoves, so use it at once and don't keep it
// across frames or changes to that list.
const IngredientAnimation::ObjectMove* TableMove() {
    Level* level = Level::current.Get();
    if (!level || !level->ingredientAnimation) return nullptr;
    for (const auto& m : level->ingredientAnimation->ingredientMoves)
        if (m.ingredientPosition == IngredientAnimation::IngredientPosition::TablePosition) return &m;
    return nullptr;
}
} // namespace

// An entry without a target transform counts as no table here, while TableMoveDuration still
// returns that entry's duration.
bool MinigameStage::TablePosition(Vector3& position) {
    const auto* move = TableMove();
    position = move && move->transform ? move->transform->position() : Vector3(0.0f);
    return move && move->transform;
}

float MinigameStage::TableMoveDuration() {
    const auto* move = TableMove();
    return move ? move->moveDuration : 0.0f;
}

Vector3 MinigameStage::CauldronPivot() {
    return MinigameSupport::CauldronCentre();
}

float MinigameStage::IngredientOverCauldronY() {
    Level* level = Level::current.Get();
    auto cauldron = level ? level->GetComponentInChildren<Cauldron>(true) : engine::Ref<Cauldron>();
    // With no cauldron in the level, a temporary default-built Cauldron supplies the class's own
    // default height.
    return cauldron ? cauldron->ingredientOverCauldronY : Cauldron().ingredientOverCauldronY;
}

Vector3 MinigameStage::LiquidPosition() {
    auto level = Level::current;
    return level && level->liquid ? level->liquid->transform()->position() : CauldronPivot();
}

bool MinigameStage::IsBrewlingMergeLevel() {
    return Level::current && Level::current->isBrewlingMergeLevel;
}

engine::Ref<engine::Transform> MinigameStage::LevelTransform() {
    return Level::current ? Level::current->transform() : engine::Ref<engine::Transform>();
}

// Without a level, done runs at once, before this call returns, so callers must have their state
// ready first.
void MinigameStage::MoveOutIngredientGroup(std::function<void()> done) {
    if (Level::current) return Level::current->MoveOutIngredientGroup(std::move(done));
    if (done) done();
}

void MinigameStage::MoveInIngredientGroup(std::function<void()> done) {
    if (Level::current) return Level::current->MoveInIngredientGroup(std::move(done));
    if (done) done();
}

void MinigameStage::AddObjectInCauldron(const engine::Ref<engine::GameObject>& go) {
    MoveSpoon::objectsInCauldron.push_back(go);
}

void MinigameStage::AddToDelete(const engine::Ref<engine::GameObject>& go) {
    MoveSpoon::toDelete.push_back(go);
}

void MinigameStage::Shot(CameraPositions::CameraPosition position, float duration) {
    CameraPositions::LerpPosition(position, duration);
}

void MinigameStage::ShowTutorial(UI_Tutorial::TutorialID id) {
    if (auto tutorials = CanvasController::GetOverlay<UI_Tutorial>()) tutorials->ShowTutorial(id);
}

void MinigameStage::HideTutorials() { MinigameSupport::HideTutorials(); }

void MinigameStage::HintUnlessPressing(UI_Tutorial::TutorialID id, bool pressing) {
    if (pressing)
        HideTutorials();
    else
        ShowTutorial(id);
}

void MinigameStage::RefuseGrab(IngredientBase& ingredient, std::function<void()> onRelease,
                               std::function<void()> onComplete) {
    // The qualified name picks the base class's version. A plain virtual call would land in the
    // minigame's override, which calls RefuseGrab again for an unwired rig and would recurse
    // without end.
    ingredient.IngredientBase::GrabIngredient(std::move(onRelease), std::move(onComplete));
    ingredient.ReleasedIngredient();
}

// With only pestle and lidCollider unwired the result reads "missing its scene wiring (pestle,
// lidCollider); it stays on the tray".
std::string MinigameStage::Missing(std::initializer_list<Part> parts) {
    std::string missing;
    for (const Part& p : parts)
        if (!p.wired) missing += (missing.empty() ? "" : ", ") + std::string(p.name);
    return missing.empty() ? missing : "missing its scene wiring (" + missing + "); it stays on the tray";
}
