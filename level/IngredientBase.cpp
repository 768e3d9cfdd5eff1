/*
 * Carries the shared steps of an ingredient's turn in play. GrabIngredient stores the caller's two
 * callbacks and clears the badges, the add-more popup and the tutorial hint; ReleasedIngredient or
 * EndedIngredient later runs the matching callback. A grab therefore has to come first, since
 * those two fire whatever was stored last. The Move overloads pass the motion to the current
 * level's animator, and when they cannot move anything they run the callback at once so that a
 * waiting chain goes on.
 */
#include "level/IngredientBase.h"

#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "framework/GameManager.h"
#include "framework/HapticFeedback.h"
#include "framework/PlayerData.h"
#include "level/Level.h"
#include "level/LevelAssets.h"
#include "level/UI_AddMoreIngredients.h"
#include "level/UI_Ingame.h"
#include "minigames/SetPSColors.h"
#include "screens/CanvasController.h"
#include "screens/UI_Tutorial.h"

void IngredientBase::VisitFields(engine::FieldVisitor& v) {
    v("rewardPositoin", rewardPositoin);
    v("rewardRotation", rewardRotation);
    v("isUnlockable", isUnlockable);
    v("isPurchasable", isPurchasable);
    v("isUnlockWithRV", isUnlockWithRV);
    v("crystalPurchasePrice", crystalPurchasePrice);
    v("icon", icon);
    v("prizeContribution", prizeContribution);
    v("ingredientTextureId", ingredientTextureId);
    v("bubbleEffect", bubbleEffect);
}

void IngredientBase::Awake() {
    cam = engine::Camera::main();
    rb = GetComponent<engine::Rigidbody>();
    // The body is moved in physics steps; interpolation smooths what is drawn between them.
    if (rb) rb->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
    setPsColors = GetComponent<SetPSColors>();
    ingame = CanvasController::GetPanel<UI_Ingame>();
}

bool IngredientBase::SayRigProblemOnce(const std::string& ingredientName, const std::string& line) {
    static std::set<std::string> said;
    // A new world (a restart, the next test) names its broken rigs afresh.
    static const bool hooked = (engine::World::Get().onReset.AddListener([] { said.clear(); }), true);
    (void)hooked;
    // The name alone is the key: a different line about the same ingredient is dropped as well.
    if (!said.insert(ingredientName).second) return false;
    engine::Log::Error(line);
    return true;
}

bool IngredientBase::IsUnlockableAnyType() const {
    return isUnlockable || isPurchasable || (isUnlockWithRV && LevelAssets::CurrentFunnel().unlockIngredientsWithRV);
}

void IngredientBase::SetColors(int splatmapChannel) {
    // An ingredient without the recolouring component keeps its template's colours.
    if (setPsColors) setPsColors->SetPS(splatmapChannel, ingredientTextureId.name);
}

void IngredientBase::GrabIngredient(std::function<void()> release, std::function<void()> complete) {
    HapticFeedback::Selection();
    // Taking an ingredient answers the add-more question: neither of its buttons runs.
    if (auto popup = CanvasController::GetPopup<UI_AddMoreIngredients>();
            popup && popup->gameObject()->activeSelf())
        CanvasController::ClosePopup(CanvasController::Popups::AddMoreIngredients);
    // Looked up again at each grab, because the main camera may have changed since Awake.
    cam = engine::Camera::main();
    onRelease = std::move(release);
    onComplete = std::move(complete);
    if (rarityCanvas) rarityCanvas->gameObject()->SetActive(false);
    if (newIngredientCanvas) newIngredientCanvas->gameObject()->SetActive(false);
    if (auto tutorials = CanvasController::GetOverlay<UI_Tutorial>()) tutorials->HideTutorials();
}

void IngredientBase::ReleasedIngredient() {
    if (newIngredientCanvas) newIngredientCanvas->gameObject()->SetActive(true);
    if (rarityCanvas) rarityCanvas->gameObject()->SetActive(true);
    if (onRelease) onRelease();
}

void IngredientBase::EndedIngredient() {
    const std::string& name = gameObject()->name();
    // Groups are reported counting from 1: index 0 goes out as group 1, and so does an ingredient
    // that ends with no current level.
    const int group = (Level::current ? Level::current->currentIngredientGroupIdx : 0) + 1;
    GameManager::Instance()->IngredientAdded(name, group);
    GameManager::Instance()->IngredientRepeated(name, group);
    PlayerData::RemoveNewIngredient(name);
    // Set before the callback, so that code run by onComplete already sees the ingredient as done.
    isDone = true;
    if (onComplete) onComplete();
}

void IngredientBase::MovePosition(const engine::Vector3& position) {
    if (rb) rb->MovePosition(position);
}

void IngredientBase::Move(IngredientPosition position, std::function<void()> complete) {
    if (!Level::current || !Level::current->ingredientAnimation) {
        // Nothing to move along: the caller's next step still comes, or its minigame would wait forever.
        engine::Log::Warning("IngredientBase: no level to move \"" + gameObject()->name() + "\" in");
        if (complete) complete();
        return;
    }
    Level::current->ingredientAnimation->Move(*this, position, std::move(complete));
}

void IngredientBase::Move(IngredientPosition position, const engine::Vector3& overridePosition,
                          std::function<void()> complete) {
    if (!Level::current || !Level::current->ingredientAnimation) {
        engine::Log::Warning("IngredientBase: no level to move \"" + gameObject()->name() + "\" in");
        if (complete) complete();
        return;
    }
    // Awake may not have run or may have found no body, so look once more before giving up on the
    // move.
    if (!rb) rb = GetComponent<engine::Rigidbody>();
    if (!rb) {
        engine::Log::Warning("IngredientBase: \"" + gameObject()->name() + "\" has no body to move");
        if (complete) complete();
        return;
    }
    Level::current->ingredientAnimation->Move(rb, position, overridePosition, std::move(complete));
}

void IngredientBase::UpdateProgressUI(float progress) {
    // The panel may not have existed at Awake; the lookup is repeated until it is found.
    if (!ingame) ingame = CanvasController::GetPanel<UI_Ingame>();
    if (ingame) ingame->wantedFill = progress;
}

void IngredientBase::UnlockWithRV(std::function<void(bool)> complete) {
    if (!LevelAssets::CurrentFunnel().unlockIngredientsWithRV) return;
    GameManager::ShowRV("UnlockIngredient_RV", [complete = std::move(complete)](bool success) {
        if (complete) complete(success);
    });
}
