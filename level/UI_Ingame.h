#pragma once
// The in-level panel: the instruction line, the row of level-step dots and the
// two progress bars the minigames fill (a plain bar and a cauldron-style bar).
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "level/Level.h"
#include "screens/UI_ElementBase.h"

class IngredientBase;
class UI_Tutorial;

class UI_Ingame : public UI_Panel {
public:
    engine::Ref<engine::Image> lockTemplate;
    std::vector<engine::Ref<engine::Image>> locks;
    engine::Ref<engine::Camera> cam;
    // Page buttons of an older layout: hidden and never shown.
    engine::Ref<engine::GameObject> nextPageBtn, prevPageBtn;
    // The instruction line; its parent is the instruction box.
    engine::Ref<engine::Text> instuctions;
    std::vector<engine::Ref<engine::GameObject>> progressDots;
    engine::Ref<engine::GameObject> ingredientProgressPivot;
    engine::Ref<engine::Image> ingredientProgress;
    engine::Ref<engine::GameObject> ingredientProgressCauldronPrivot;
    engine::Ref<engine::Image> ingredientProgressCauldron;
    // Where both bars are heading, 0 to 1.
    float wantedFill = 0;

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void ToggleInstructions(bool state);
    void SetInstructionText(const std::string& instructionText);
    // The dots show how many groups are behind the player.
    void SetLevelStep(Level::LevelStep levelStep);
    void ShowIngredientProgressBar();
    void ShowIngredientProgressBarCauldron();
    void HideIngredientProgressBar();
    void HideIngredientProgressBarCauldron();
    void UpdateIngredientProgressBar(float progress);
    void AddLock(IngredientBase& ingredient);
    // The point of rt's plane under the world position, or the screen point when the plane is missed.
    engine::Vector3 WorldToLocalRect(const engine::Vector3& wp, const engine::RectTransform& rt) const;
    void RemoveLocks();
    // Back: the level pauses where it stands and the main panel shows; its Play resumes the level.
    void ClickedBack();

private:
    // The hints overlay as it was when the panel opened: the level's hints leave with the panel.
    engine::Ref<UI_Tutorial> hints;
    // The level Back paused, so that its Play finds the bar as it was.
    engine::Ref<Level> pausedLevel;
};
