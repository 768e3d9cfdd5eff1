#pragma once
// The chest reward popup: the chest opens and the won ingredients appear as 3D
// copies over their pivots with the rarity badge. Rewards won while it is on
// show wait in a queue; each close opens the next one, and what the player
// asked for on closing (the rating prompt, the way to the main screen) runs
// once the last one has been closed.
#include <functional>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/fx/ParticleSystem.h"
#include "level/Cauldron.h"
#include "level/IngredientId.h"
#include "screens/UI_ElementBase.h"

class UI_ChestReward : public UI_Popup {
public:
    struct QueuedReward {
        std::vector<IngredientId> prizeIngredients;
        engine::Ref<Cauldron> cauldronPrize;
        int crystalPrize = 0;
    };

    engine::Ref<engine::Animator> chestAnimator;
    std::vector<engine::Ref<engine::Transform>> rewardPivots;
    engine::Ref<engine::GameObject> openButton, collectButton, mainMenuButton;
    int mask = 0;
    std::vector<IngredientId> unlockPrize;
    engine::Ref<Cauldron> prizeCauldron;
    int prizeCrystals = 0;
    std::vector<QueuedReward> queuedRewards;
    engine::Ref<engine::ParticleSystem> openChestFX;
    engine::Ref<engine::ParticleSystem> chestGlow;
    engine::Ref<engine::GameObject> rarity;
    bool showRateUs = false;

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;

    // The popup of the screen layer, or none.
    static engine::Ref<UI_ChestReward> Find();
    // Whether the popup is on show.
    static bool IsOpen();
    // Queues a reward on the screen layer's popup; nothing without one.
    static void Queue(const std::vector<IngredientId>& prizeIngredients, engine::Ref<Cauldron> cauldronPrize,
                      int crystalPrize);

    void QueueReward(const std::vector<IngredientId>& prizeIngredients, engine::Ref<Cauldron> cauldronPrize,
                     int crystalPrize);
    void OpenQueuedReward();
    void SetUnlockPrize(const std::vector<IngredientId>& prize, int crystalPrize, engine::Ref<Cauldron> cauldronPrize);
    void ClickOpenChest();
    void ClickedCollect();
    void MainMenu();

    using UI_Popup::Close;
    void Close(std::function<void()> onComplete) override;

private:
    // What the closes asked for, run after the last queued reward is closed.
    std::vector<std::function<void()>> followUps;
    engine::RoutineHandle revealRoutine;
    void RevealPrizes();
    // The close that shows the interstitial first when the funnel asks for it.
    void CloseAfterInterstitial(std::function<void()> onComplete);
    static void MainMenuStep();
};
