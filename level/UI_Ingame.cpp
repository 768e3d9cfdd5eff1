/*
 * Runs the in-level panel around one target fill, which callers set and Update eases both bars
 * towards. Opening and closing the panel also shows and hides the background scene, and closing
 * hides the hints overlay that was found on opening. Back pauses the level and remembers it, so
 * the next OnEnable can tell a resumed level from another one and keep or clear the target. Locks
 * are copies of a hidden template, placed over ingredients and destroyed together.
 */
#include "level/UI_Ingame.h"

#include "framework/BackgroundController.h"

#include "engine/math/Mathf.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/RectTransformUtility.h"
#include "level/IngredientBase.h"
#include "screens/CanvasController.h"
#include "screens/UI_Tutorial.h"

BREW_REGISTER_COMPONENT(UI_Ingame)

namespace {
void Show(const engine::Ref<engine::GameObject>& go, bool state) {
    if (go) go->SetActive(state);
}

void ShowBar(const engine::Ref<engine::GameObject>& pivot, const engine::Ref<engine::Image>& fill, bool state) {
    Show(pivot, state);
    // A bar is emptied as it appears, so it fills from zero and not from where it was left; hiding
    // leaves the fill alone.
    if (state && fill) fill->SetFillAmount(0);
}

void Ease(const engine::Ref<engine::Image>& fill, float wanted) {
    // Each call covers a fifth of the remaining gap: from 0 towards 1 the fill goes 0.2, 0.36,
    // 0.488.
    if (fill) fill->SetFillAmount(engine::Lerp(fill->fillAmount(), wanted, 0.2f));
}
} // namespace

void UI_Ingame::VisitFields(engine::FieldVisitor& v) {
    UI_Panel::VisitFields(v);
    v("lockTemplate", lockTemplate);
    v("nextPageBtn", nextPageBtn);
    v("prevPageBtn", prevPageBtn);
    v("instuctions", instuctions);
    v("progressDots", progressDots);
    v("ingredientProgressPivot", ingredientProgressPivot);
    v("ingredientProgress", ingredientProgress);
    v("ingredientProgressCauldronPrivot", ingredientProgressCauldronPrivot);
    v("ingredientProgressCauldron", ingredientProgressCauldron);
}

void UI_Ingame::Awake() {
    UI_Panel::Awake();
    RegisterMessage("ClickedBack", std::function<void()>([this] { ClickedBack(); }));
    HideIngredientProgressBar();
    HideIngredientProgressBarCauldron();
    if (lockTemplate) lockTemplate->gameObject()->SetActive(false);
    cam = engine::Camera::main();
    Show(nextPageBtn, false);
    Show(prevPageBtn, false);
    ToggleInstructions(false);
}

void UI_Ingame::OnDisable() {
    UI_Panel::OnDisable();
    BackgroundController::SetSceneShown(GetInstanceID(), false);
    // A hint of the level (drag an ingredient, stir, hold the wand) means nothing once its screen has gone,
    // by Back or to the brew.
    if (hints) hints->HideTutorials();
}

void UI_Ingame::OnEnable() {
    UI_Panel::OnEnable();
    // Looked up without the screen controller, which would make itself where there is none.
    hints = UI_Tutorial::Find();
    BackgroundController::SetSceneShown(GetInstanceID(), true);
    // A level resumed after Back shows its bar where the step under way had it: a stir writes its
    // progress only when the finger moves. Any other open starts from empty.
    if (!Level::current || Level::current != pausedLevel) wantedFill = 0;
    // The remembered level counts for one opening only; keeping the fill again takes another Back.
    pausedLevel.Reset();
}

void UI_Ingame::Update() {
    // Hidden bars ease too, so a bar shown later starts where the minigame is.
    Ease(ingredientProgress, wantedFill);
    Ease(ingredientProgressCauldron, wantedFill);
}

void UI_Ingame::ToggleInstructions(bool state) {
    if (!instuctions) return;
    // The box is the text's parent, so the parent is switched and the line goes with it.
    if (auto parent = instuctions->transform()->parent()) parent->gameObject()->SetActive(state);
}

void UI_Ingame::SetInstructionText(const std::string& instructionText) {
    if (instuctions) instuctions->SetText(instructionText);
}

void UI_Ingame::SetLevelStep(Level::LevelStep levelStep) {
    switch (levelStep.levelStep) {
    case Level::LevelSteps::Ingredient: {
        const int g = levelStep.groupIdx;
        // With groupIdx 2, dots 0 and 1 show and the rest hide. The cast keeps the comparison
        // signed, so a negative index hides them all.
        for (size_t i = 0; i < progressDots.size(); ++i) Show(progressDots[i], static_cast<int>(i) < g);
        break;
    }
    case Level::LevelSteps::TapWand:
        for (auto& dot : progressDots) Show(dot, true);
        break;
    // These steps leave the dots as the step before set them.
    case Level::LevelSteps::Stir:
    case Level::LevelSteps::Prize:
        break;
    }
}

void UI_Ingame::ShowIngredientProgressBar() {
    ShowBar(ingredientProgressPivot, ingredientProgress, true);
    // The target is shared, so showing one bar also sends the other back towards zero.
    wantedFill = 0;
}

void UI_Ingame::ShowIngredientProgressBarCauldron() {
    ShowBar(ingredientProgressCauldronPrivot, ingredientProgressCauldron, true);
    wantedFill = 0;
}

void UI_Ingame::HideIngredientProgressBar() {
    Show(ingredientProgressPivot, false);
}

void UI_Ingame::HideIngredientProgressBarCauldron() {
    Show(ingredientProgressCauldronPrivot, false);
}

void UI_Ingame::UpdateIngredientProgressBar(float progress) {
    wantedFill = progress;
}

void UI_Ingame::AddLock(IngredientBase& ingredient) {
    if (!lockTemplate) return;
    auto templateObject = lockTemplate->gameObject();
    // The template is active only while it is copied, so the copy comes from an active object and
    // the template itself stays hidden.
    templateObject->SetActive(true);
    auto copy = engine::Instantiate(*templateObject, templateObject->transform()->parent());
    templateObject->SetActive(false);
    if (!copy) return;
    locks.push_back(copy->GetComponent<engine::Image>());
    if (auto* rt = engine::RectTransform::Of(copy->transform().Get()))
        rt->SetLocalPosition(WorldToLocalRect(ingredient.transform()->position(), *rt));
}

engine::Vector3 UI_Ingame::WorldToLocalRect(const engine::Vector3& wp, const engine::RectTransform& rt) const {
    // Goes through screen space and back with the same camera, the one found in Awake, so the lock
    // lands where the ingredient appears on screen.
    const engine::Vector2 s = engine::RectTransformUtility::WorldToScreenPoint(cam.Get(), wp);
    engine::Vector2 p;
    if (engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(&rt, s, cam.Get(), p)) return {p.x, p.y, 0};
    return {s.x, s.y, 0};
}

void UI_Ingame::ClickedBack() {
    if (Level::current) Level::current->Pause();
    // Set before the panel closes, because the next OnEnable compares it with the current level.
    pausedLevel = Level::current;
    Close([] { CanvasController::Open(CanvasController::Panels::Main); });
}

void UI_Ingame::RemoveLocks() {
    // An entry is null when the copied object had no image, hence the check.
    for (auto& lock : locks)
        if (lock) engine::Destroy(lock->gameObject());
    locks.clear();
}
