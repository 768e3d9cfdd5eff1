/*
 * Looks up the current group, cauldron and pointer for the minigames, and checks a rig once before
 * play. The lookups go through Level::current or the main camera on each call, and a missing
 * object gives a default, false or no action.
 */
#include "minigames/MinigameSupport.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "framework/GameManager.h"
#include "framework/RayCastUtil.h"
#include "level/Cauldron.h"
#include "level/Level.h"
#include "screens/CanvasController.h"
#include "screens/UI_Tutorial.h"

void MinigameSupport::ReportMiniLevelStart() {
    if (GameManager::miniLevelEventsForGroups) return;
    auto gm = GameManager::Instance();
    if (!gm) return;
    std::string group;
    if (Level::current) {
        const int i = Level::current->currentIngredientGroupIdx;
        // An index outside the group list leaves the name empty, and the start is still reported.
        if (i >= 0 && i < static_cast<int>(Level::current->ingredientGroups.size()))
            group = Level::current->ingredientGroups[i].id.name;
    }
    gm->MiniLevelStarted(group);
}

bool MinigameSupport::PointerOnGround(engine::Camera* cam, engine::Vector3& hit) {
    if (!cam) cam = engine::Camera::main().Get();
    if (!cam) return false;
    return RayCastUtil::YPlaneRaycast(cam->ScreenPointToRay(engine::Input::mousePosition()), hit);
}

float MinigameSupport::DropHeight() {
    if (auto level = Level::current; level && level->cauldron) return level->cauldron->ingredientOverCauldronY;
    return 9; // the cauldron's own default
}

engine::Vector3 MinigameSupport::CauldronCentre() {
    auto level = Level::current;
    return level && level->cauldronPivot ? level->cauldronPivot->position() : engine::Vector3(0.0f);
}

void MinigameSupport::HideTutorials() {
    if (auto tutorials = CanvasController::GetOverlay<UI_Tutorial>()) tutorials->HideTutorials();
}

// The problem function runs on the first call only; later calls return the stored answer, even if
// the rig has changed since. That also limits the error to one log line per RigCheck.
bool RigCheck::Playable(const engine::GameObject& root, Problem problem, const char* kind, const char* consequence) {
    if (checked) return ok;
    checked = true;
    const std::string what = problem(root);
    ok = what.empty();
    if (!ok) engine::Log::Error(std::string(kind) + " \"" + root.name() + "\": " + what + "; " + consequence);
    return ok;
}
