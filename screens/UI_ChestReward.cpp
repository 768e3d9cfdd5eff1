/*
 * Presents won chest prizes one reward at a time. QueueReward stores a reward and opens it at once
 * if the popup is hidden; OpenQueuedReward takes the oldest, sets its prizes, opens the popup and
 * starts the chest, and a delayed call then places the copies and brings the buttons back. Collect
 * and main menu both end in Close, whose completion either opens the next waiting reward or runs
 * the actions gathered from the closes so far. The queue and that list of actions tie the steps
 * together.
 */
#include "screens/UI_ChestReward.h"

#include "engine/math/Quat.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/GameManager.h"
#include "framework/RoutineHelper.h"
#include "garden/GardenController.h"
#include "level/IngredientBase.h"
#include "level/Level.h"
#include "level/LevelAssets.h"
#include "level/LevelFunnel.h"
#include "screens/CameraPositions.h"
#include "screens/CanvasController.h"
#include "screens/UI_Garden.h"
#include "screens/UI_Tutorial.h"

BREW_REGISTER_COMPONENT(UI_ChestReward)

using engine::Ref;

namespace {
constexpr int kCanvasLayer = 5;
// Time the opening clip gets before the prizes appear.
constexpr float kRevealDelay = 0.65f;

void Show(const Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
} // namespace

void UI_ChestReward::VisitFields(engine::FieldVisitor& v) {
    UI_Popup::VisitFields(v);
    v("chestAnimator", chestAnimator);
    v("rewardPivots", rewardPivots);
    v("openButton", openButton);
    v("collectButton", collectButton);
    v("mainMenuButton", mainMenuButton);
    v("mask", mask);
    v("openChestFX", openChestFX);
    v("chestGlow", chestGlow);
    v("rarity", rarity);
}

void UI_ChestReward::Awake() {
    UI_Popup::Awake();
    RegisterMessage("ClickOpenChest", std::function<void()>([this] { ClickOpenChest(); }));
    RegisterMessage("ClickedCollect", std::function<void()>([this] { ClickedCollect(); }));
    RegisterMessage("MainMenu", std::function<void()>([this] { MainMenu(); }));
}

Ref<UI_ChestReward> UI_ChestReward::Find() {
    // GetPopup is reached only when a CanvasController exists; otherwise callers get an empty Ref.
    auto screens = CanvasController::Instance();
    return screens ? CanvasController::GetPopup<UI_ChestReward>() : Ref<UI_ChestReward>{};
}

bool UI_ChestReward::IsOpen() {
    auto popup = Find();
    return popup && popup->gameObject()->activeInHierarchy();
}

void UI_ChestReward::Queue(const std::vector<IngredientId>& prizeIngredients, Ref<Cauldron> cauldronPrize,
                           int crystalPrize) {
    if (auto popup = Find()) popup->QueueReward(prizeIngredients, std::move(cauldronPrize), crystalPrize);
}

void UI_ChestReward::QueueReward(const std::vector<IngredientId>& prizeIngredients, Ref<Cauldron> cauldronPrize,
                                 int crystalPrize) {
    if (prizeIngredients.empty()) return;
    showRateUs = false;
    if (engine::GameObject* tmpl = prizeIngredients.front().Ingredient())
        if (auto ingredient = tmpl->GetComponent<IngredientBase>()) {
            const auto theme = ingredient->prizeContribution.featureId.theme;
            showRateUs = theme == PrizeFeatureTheme::BlackSpikes || theme == PrizeFeatureTheme::RamHorns;
        }
    queuedRewards.push_back({prizeIngredients, std::move(cauldronPrize), crystalPrize});
    // With three rewards queued in a row, the first opens here and the other two wait for Close to
    // fetch them.
    if (!gameObject()->activeInHierarchy()) OpenQueuedReward();
}

void UI_ChestReward::OpenQueuedReward() {
    if (queuedRewards.empty()) return;
    Show(rarity, false);
    // Taken off the queue before the popup opens, so that Close later finds only the rewards still
    // waiting.
    QueuedReward next = std::move(queuedRewards.front());
    queuedRewards.erase(queuedRewards.begin());
    SetUnlockPrize(next.prizeIngredients, next.crystalPrize, next.cauldronPrize);
    CanvasController::Open(CanvasController::Popups::ChestReward);
    Show(collectButton, false);
    Show(mainMenuButton, false);
    Show(openButton, false);
    // The chest opens by itself here, without waiting for the open button, which stays hidden.
    ClickOpenChest();
}

void UI_ChestReward::SetUnlockPrize(const std::vector<IngredientId>& prize, int crystalPrize,
                                    Ref<Cauldron> cauldronPrize) {
    unlockPrize = prize;
    prizeCauldron = std::move(cauldronPrize);
    prizeCrystals = crystalPrize;
    // A reveal puts at most one copy under each pivot, so child 0 is what the previous reward left
    // behind.
    for (auto& pivot : rewardPivots)
        if (pivot && pivot->childCount() > 0)
            if (auto old = pivot->GetChild(0)) engine::Destroy(old->gameObject());
}

void UI_ChestReward::ClickOpenChest() {
    // Start time 0 rewinds the clip, so the next chest in a row opens from the beginning again.
    if (chestAnimator) chestAnimator->Play("Opening Chest", 0, 0.0f);
    Show(openButton, false);
    if (chestGlow) chestGlow->Stop(true);
    // Drops a reveal still pending from an earlier call; two reveals would put two copies on the
    // same pivot.
    RoutineHelper::StopRoutine(revealRoutine);
    Ref<UI_ChestReward> self(this);
    revealRoutine = RoutineHelper::DelayedCall(kRevealDelay, [self] {
        if (self) self->RevealPrizes();
    });
}

void UI_ChestReward::RevealPrizes() {
    for (std::size_t i = 0; i < unlockPrize.size(); ++i) {
        engine::GameObject* tmpl = unlockPrize[i].Ingredient();
        // Prize i belongs to pivot i: with three prizes and two pivots the third gets no copy.
        if (!tmpl || i >= rewardPivots.size() || !rewardPivots[i]) continue;
        auto copy = engine::Instantiate(*tmpl, rewardPivots[i]);
        if (!copy) continue;
        copy->SetActive(true);
        // The prizes share one set of badges, so each pass clears it and the last prize shown
        // decides which badge stays lit.
        if (rarity) {
            rarity->SetActive(true);
            for (int b = 0; b < rarity->transform()->childCount(); ++b)
                if (auto badge = rarity->transform()->GetChild(b)) badge->gameObject()->SetActive(false);
        }
        auto ingredient = copy->GetComponent<IngredientBase>();
        auto t = copy->transform();
        t->SetLocalPosition({0.0f, 0.0f, 0.0f});
        if (ingredient) {
            t->SetLocalRotation(engine::Euler(ingredient->rewardRotation));
            t->SetLocalPosition(ingredient->rewardPositoin);
        }
        Show(collectButton, true);
        Show(mainMenuButton, true);
        if (openChestFX) openChestFX->Play(true);
        copy->SetLayer(kCanvasLayer);
        if (ingredient && rarity) {
            const int badge = static_cast<int>(ingredient->prizeContribution.rarity);
            if (badge >= 0 && badge < rarity->transform()->childCount())
                if (auto b = rarity->transform()->GetChild(badge)) b->gameObject()->SetActive(true);
        }
        // A prize on show in a popup must not fall out of it.
        if (auto body = copy->GetComponent<engine::Rigidbody>()) body->SetIsKinematic(true);
        // The layer is set object by object, so this walk carries it two levels below the root.
        for (int c = 0; c < t->childCount(); ++c) {
            auto child = t->GetChild(c);
            if (!child) continue;
            child->gameObject()->SetLayer(kCanvasLayer);
            for (int g = 0; g < child->childCount(); ++g) {
                auto grand = child->GetChild(g);
                if (!grand) continue;
                grand->gameObject()->SetLayer(kCanvasLayer);
                if (auto body = grand->GetComponent<engine::Rigidbody>()) body->SetIsKinematic(true);
            }
        }
    }
}

void UI_ChestReward::Close(std::function<void()> onComplete) {
    // Kept in a list, as the base holds only one completion action: main menu chosen on the first
    // of two rewards still runs after the second is closed.
    if (onComplete) followUps.push_back(std::move(onComplete));
    Ref<UI_ChestReward> self(this);
    UI_Popup::Close([self] {
        if (!self) return;
        if (!self->queuedRewards.empty()) {
            self->OpenQueuedReward();
            return;
        }
        // Moved out first, so an action that closes or queues again works on a fresh list.
        auto pending = std::move(self->followUps);
        self->followUps.clear();
        for (auto& action : pending) action();
    });
}

void UI_ChestReward::CloseAfterInterstitial(std::function<void()> onComplete) {
    if (!LevelAssets::CurrentFunnel().collectChestInterstitial) {
        Close(std::move(onComplete));
        return;
    }
    Ref<UI_ChestReward> self(this);
    // The popup stays open until the interstitial reports back, and it may be gone by then, hence
    // the check inside.
    GameManager::ShowInterstitial("Collected_Chest", [self, onComplete = std::move(onComplete)]() mutable {
        if (self) self->Close(std::move(onComplete));
    });
}

void UI_ChestReward::ClickedCollect() {
    // The rating prompt takes the place of the interstitial on this path.
    if (showRateUs) {
        Close([] { GameManager::ShowRateUs(); });
        return;
    }
    CloseAfterInterstitial(nullptr);
}

void UI_ChestReward::MainMenuStep() {
    if (auto tutorial = CanvasController::GetOverlay<UI_Tutorial>()) tutorial->HideTutorials();
    CanvasController::ClosePanel(CanvasController::Panels::Garden);
    // Left as its Back leaves it: a garden only switched off would keep the
    // finger's state (a carried Brewling, a press on a site) into its next visit.
    UI_Garden::ShowMainPanel();
}

void UI_ChestReward::MainMenu() {
    if (showRateUs) {
        // The step to the main panel runs first, so the prompt is asked for after the garden panel
        // has been told to close.
        Close([] {
            MainMenuStep();
            GameManager::ShowRateUs();
        });
        return;
    }
    CloseAfterInterstitial([] { MainMenuStep(); });
}
