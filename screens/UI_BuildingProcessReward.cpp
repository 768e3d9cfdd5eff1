/*
 * Shows the ingredient that a building's claim has already unlocked, as a motionless copy of its
 * template. Show stores the ingredient's name on the scene's popup and then opens it; enabling
 * looks the template up by that name, copies it under the pivot, stills it and lights its rarity
 * badge. Disabling destroys the copy, so each opening builds a fresh one.
 */
#include "screens/UI_BuildingProcessReward.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/math/Quat.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "level/IngredientBase.h"
#include "level/LevelAssets.h"
#include "screens/CanvasController.h"

BREW_REGISTER_COMPONENT(UI_BuildingProcessReward)

void UI_BuildingProcessReward::VisitFields(engine::FieldVisitor& v) {
    UI_Popup::VisitFields(v);
    v("ingredientPivot", ingredientPivot);
    v("rarity", rarity);
    v("unlockedIngredient", unlockedIngredient);
}

void UI_BuildingProcessReward::Show(const std::string& ingrName) {
    auto popup = CanvasController::GetPopup<UI_BuildingProcessReward>();
    if (!popup) {
        engine::Log::Error("UI_BuildingProcessReward.Show: no building reward popup in the scene");
        return;
    }
    // Stored before Open, because OnEnable reads the name to choose the template.
    popup->unlockedIngredient = ingrName;
    CanvasController::Open(CanvasController::Popups::BuildingProcessReward);
}

void UI_BuildingProcessReward::Awake() {
    UI_Popup::Awake();
    RegisterMessage("Claim", std::function<void()>([this] { Claim(); }));
}

void UI_BuildingProcessReward::OnEnable() {
    UI_Popup::OnEnable();
    engine::GameObject* tmpl = LevelAssets::GetIngredient(unlockedIngredient);
    // The field refers to the template's own component, not the copy's, so writing through it
    // would change later copies too.
    ingredient = tmpl ? tmpl->GetComponent<IngredientBase>() : engine::Ref<IngredientBase>{};
    if (!ingredient) {
        // The claim has unlocked it already; there is only nothing to show.
        engine::Log::Error("UI_BuildingProcessReward: no ingredient \"" + unlockedIngredient + "\" to show");
        Close();
        return;
    }
    if (copyObject) engine::DestroyImmediate(copyObject);
    auto copy = engine::Instantiate(*tmpl, ingredientPivot);
    if (!copy) return;
    copyObject = copy;
    currenRewardIngredient = copy->GetComponent<IngredientBase>();
    // A picture, not a body: nothing of it may fall or be pushed, and all of
    // it draws with the canvas.
    const int uiLayer = engine::LayerMask::NameToLayer("UI");
    // A negative result from NameToLayer means there is no such layer, and the copy then keeps the
    // layers it came with.
    for (auto& t : copy->GetComponentsInChildren<engine::Transform>(true))
        if (uiLayer >= 0) t->gameObject()->SetLayer(uiLayer);
    for (auto& rb : copy->GetComponentsInChildren<engine::Rigidbody>(true)) rb->SetIsKinematic(true);
    // Its minigame is not played here: the copy's own behaviours stay off.
    for (auto& b : copy->GetComponentsInChildren<IngredientBase>(true)) b->SetEnabled(false);
    if (rarity) {
        rarity->SetActive(true);
        auto group = rarity->transform();
        for (int i = 0; i < group->childCount(); ++i) group->GetChild(i)->gameObject()->SetActive(false);
        // The rarity value is the child index: 2 lights the third badge, while a value outside the
        // children leaves all of them dark.
        const int badge = static_cast<int>(ingredient->prizeContribution.rarity);
        if (badge >= 0 && badge < group->childCount()) group->GetChild(badge)->gameObject()->SetActive(true);
    }
    copy->transform()->SetLocalPosition(ingredient->rewardPositoin);
    copy->transform()->SetLocalRotation(engine::Euler(ingredient->rewardRotation.x, ingredient->rewardRotation.y,
                                                      ingredient->rewardRotation.z));
    // Comes last, so a copy of an inactive template appears with its bodies kinematic, its
    // behaviours off and its pose set.
    copy->SetActive(true);
}

void UI_BuildingProcessReward::OnDisable() {
    UI_Popup::OnDisable();
    if (copyObject) engine::DestroyImmediate(copyObject);
    copyObject = {};
    currenRewardIngredient = {};
}
