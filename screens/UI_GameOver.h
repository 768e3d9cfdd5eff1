#pragma once
// The popup that closes a brewing level: after a tuned wait it slides in with
// the new Brewling's names, its ingredient icons and the crystal balance
// before the level's reward; next flies the crystals in, fades to black and
// hands over to the garden. A rewarded video can double the reward first.
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Routine.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/UI_ElementBase.h"

class UI_GameOver : public UI_Popup {
public:
    engine::Ref<engine::GameObject> bg;
    engine::Ref<engine::GameObject> winPivot;
    engine::Ref<engine::GameObject> losePivot;
    engine::Ref<engine::Animator> emojiSpeechBubble;
    engine::Ref<engine::Text> brewlingName;
    engine::Ref<engine::Text> brewlingTribe;
    engine::Ref<engine::Button> nextButton;
    engine::Ref<engine::Button> crystals2XRVButton;
    engine::Ref<engine::ParticleSystem> gemPfx;
    engine::Ref<engine::ParticleSystem> heartPfx;
    // The crystal counter: a text and its counting component.
    engine::Ref<engine::GameObject> manaCrystals;
    engine::Ref<engine::Image> ingredientIconTemplate;
    // What the count-up shows as earned: 10, or 20 after a doubling.
    int reward = 10;
    std::vector<engine::Ref<engine::Image>> ingredientIcons;

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    // Prepares the popup and starts the reveal; the open animation waits for it.
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    engine::Routine EnableUI();
    void ClickedNextLevel();
    void ClickedDoubleCrystals();
    void ClickedRetry();

    // Next was pressed or a doubling asked for: neither button takes another press.
    bool handingOver() const { return handOverStarted; }

private:
    bool handOverStarted = false;
    bool nextStarted = false;
    void RefreshDoubleButton();
    void ShowIngredientIcons(const std::vector<std::string>& ingredients);
};
