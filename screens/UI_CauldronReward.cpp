/*
 * Grants the next cauldron as soon as the popup is enabled and shows its model. Enabling raises
 * the saved level, marks the selected level as paid and then spawns the model for the level just
 * saved, so the order matters. Collecting only tells the current level to set its cauldron and
 * closes the popup.
 */
#include "screens/UI_CauldronReward.h"

#include <functional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/EditorActions.h"
#include "framework/Extensions.h"
#include "framework/PlayerData.h"
#include "framework/SaveCommit.h"
#include "level/Cauldron.h"
#include "level/Level.h"
#include "level/MeshAssets.h"

BREW_REGISTER_COMPONENT(UI_CauldronReward)

void UI_CauldronReward::VisitFields(engine::FieldVisitor& v) {
    UI_Popup::VisitFields(v);
    v("cauldronPivot", cauldronPivot);
}

void UI_CauldronReward::Awake() {
    UI_Popup::Awake();
    RegisterMessage("ClickedCollect", std::function<void()>([this] { ClickedCollect(); }));
}

// UI_Popup::OnEnable is not called, and that is what leaves out the open clip, its raised
// animation count and the sound.
void UI_CauldronReward::OnEnable() {
    // The setter stops at the last cauldron, which is then shown again; the
    // level is marked as paid in the same commit.
    const SaveCommit commit;
    PlayerData::SetCauldronLevel(PlayerData::CauldronLevel() + 1);
    PlayerData::UnlockCauldronLevel(PlayerData::SelectedLevelIdx());
    SpawnCauldron();
}

void UI_CauldronReward::SpawnCauldron() {
    if (!cauldronPivot) return;
    // Clears models from an earlier opening, or they would pile up under the pivot. The check
    // inside matters when one destroyed object held another Cauldron of the list.
    for (const auto& old : cauldronPivot->GetComponentsInChildren<Cauldron>(true))
        if (old) EditorActions::DestroyImmidiate(old->gameObject());
    auto* meshes = MeshAssets::Instance();
    const int idx = PlayerData::CauldronLevel();
    // With 4 templates, levels 0 to 3 pick one; any other level, or no MeshAssets, gives null.
    engine::GameObject* original =
        meshes && idx >= 0 && idx < static_cast<int>(meshes->cauldrons.size()) ? meshes->cauldrons[idx].Get() : nullptr;
    if (!original) {
        engine::Log::Error("UI_CauldronReward: no cauldron template for level " + std::to_string(idx));
        return;
    }
    auto copy = engine::Instantiate(*original, cauldronPivot);
    if (!copy) return;
    // Layer 5: the canvas's own, so the screen draws the model and the scene's cameras leave it out.
    copy->SetLayer(5);
    TransformExtensions::ActionOnChildren(
        *copy->transform(), [](engine::Transform& t) { t.gameObject()->SetLayer(5); }, true);
}

void UI_CauldronReward::ClickedCollect() {
    if (Level::current) Level::current->SetCauldron();
    Close(nullptr);
}
