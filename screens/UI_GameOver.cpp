/*
 * Runs the popup at the end of a level, from its delayed reveal to the hand-over to the next level
 * or a retry. OnEnable resets the state and starts EnableUI, which fills in the Brewling, waits,
 * and only then opens the popup. Two flags steer the buttons: handOverStarted blocks the doubling
 * once either path has begun, while nextStarted lets ClickedNextLevel run once per showing. A
 * watched video pays out, raises reward and then goes through ClickedNextLevel itself, so both
 * paths end in the same count-up, fade and close.
 */
#include "screens/UI_GameOver.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Network.h"
#include "engine/platform/Publisher.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/BackgroundController.h"
#include "framework/EditorActions.h"
#include "framework/GameManager.h"
#include "framework/GameSettings.h"
#include "framework/GameState.h"
#include "framework/PlayerData.h"
#include "framework/RoutineHelper.h"
#include "level/IngredientBase.h"
#include "level/Level.h"
#include "level/LevelAssets.h"
#include "screens/CanvasController.h"
#include "screens/UI_FadeToBlack.h"
#include "screens/UI_ManacrystalCollected.h"
#include "screens/UI_Tutorial.h"

BREW_REGISTER_COMPONENT(UI_GameOver)

void UI_GameOver::VisitFields(engine::FieldVisitor& v) {
    // The reward, the two flags and the icon list are left out because they are set afresh while
    // the popup runs.
    UI_Popup::VisitFields(v);
    v("bg", bg);
    v("winPivot", winPivot);
    v("losePivot", losePivot);
    v("emojiSpeechBubble", emojiSpeechBubble);
    v("brewlingName", brewlingName);
    v("brewlingTribe", brewlingTribe);
    v("nextButton", nextButton);
    v("crystals2XRVButton", crystals2XRVButton);
    v("gemPfx", gemPfx);
    v("heartPfx", heartPfx);
    v("manaCrystals", manaCrystals);
    v("ingredientIconTemplate", ingredientIconTemplate);
}

void UI_GameOver::Awake() {
    UI_Popup::Awake();
    RegisterMessage("ClickedNextLevel", std::function<void()>([this] { ClickedNextLevel(); }));
    RegisterMessage("ClickedDoubleCrystals", std::function<void()>([this] { ClickedDoubleCrystals(); }));
    RegisterMessage("ClickedRetry", std::function<void()>([this] { ClickedRetry(); }));
}

// Both conditions can change while the popup is open, so the answer is asked for anew at each
// refresh and not stored.
static bool RewardedVideoOffered() {
    return engine::Publisher::Get().IsRewardedVideoReady() && engine::Network::internetReachable();
}

// The base class's OnEnable is not called here: EnableUI calls it after the wait, so the opening
// does not start early.
void UI_GameOver::OnEnable() {
    // The brewed Brewling stands in the scene behind the popup: the opaque backdrop steps aside for it.
    BackgroundController::SetSceneShown(GetInstanceID(), true);
    StartRoutine(EnableUI());
    // The same popup can be enabled again for a later level, so what the last hand-over left in
    // the flags and buttons is undone here.
    handOverStarted = false;
    nextStarted = false;
    if (emojiSpeechBubble) emojiSpeechBubble->gameObject()->SetActive(false);
    if (nextButton) nextButton->SetInteractable(true);
    if (gemPfx) gemPfx->gameObject()->SetActive(false);
    // Has to be set before the text below, which shows the balance without the reward: a stored
    // 130 reads as 120, leaving ten to count up.
    reward = 10;
    if (manaCrystals)
        if (auto text = manaCrystals->GetComponent<engine::Text>())
            text->SetText("<sprite=0>" + std::to_string(PlayerData::ManaCrystals() - reward));
    if (crystals2XRVButton) {
        // The funnel decides whether the button is there at all; RefreshDoubleButton decides only
        // whether it can be pressed.
        crystals2XRVButton->gameObject()->SetActive(LevelAssets::CurrentFunnel().doubleCrystalsOnGameOverRV);
        RefreshDoubleButton();
    }
}

void UI_GameOver::OnDisable() {
    UI_Popup::OnDisable();
    BackgroundController::SetSceneShown(GetInstanceID(), false);
}

void UI_GameOver::RefreshDoubleButton() {
    // Once next or a doubling began, a press would pay again and start a second hand-over.
    if (crystals2XRVButton) crystals2XRVButton->SetInteractable(!handOverStarted && RewardedVideoOffered());
}

engine::Routine UI_GameOver::EnableUI() {
    // With no current level the id is -1, and the lookup result is tested before each use.
    const int id = Level::current ? Level::current->savedBrewlingId : -1;
    // A level that brewed nothing names no Brewling: the popup shows none rather than an older one.
    const auto saved = PlayerData::GetSavedBrewling(id);
    if (brewlingName) brewlingName->SetText(saved ? saved->firstName : std::string());
    if (brewlingTribe) brewlingTribe->SetText(saved ? saved->name : std::string());
    ShowIngredientIcons(saved ? saved->ingredients : std::vector<std::string>{});
    // All three stay hidden through the wait; after it, exactly one of the two pivots is switched
    // on.
    if (bg) bg->SetActive(false);
    if (winPivot) winPivot->SetActive(false);
    if (losePivot) losePivot->SetActive(false);

    const auto& tuning = GameSettings::InGame();
    co_await engine::WaitForSeconds{GameState::didWinLevel ? tuning.delayBeforeWinUI : tuning.delayBeforeUI};

    UI_Popup::OnEnable();
    if (bg) bg->SetActive(true);
    if (winPivot) winPivot->SetActive(GameState::didWinLevel);
    if (losePivot) losePivot->SetActive(!GameState::didWinLevel);
    // The delayed call holds its own reference to the effect and not the popup, so it can run
    // after the popup is gone.
    engine::Ref<engine::ParticleSystem> hearts = heartPfx;
    RoutineHelper::DelayedCall(1.0f, [hearts] {
        if (hearts) hearts->Play();
    });
}

// Rebuilds the icon row from scratch: the old copies are destroyed, then one copy of the template
// is made for each name found in the catalogue. A name listed twice gets two icons.
void UI_GameOver::ShowIngredientIcons(const std::vector<std::string>& ingredients) {
    if (!ingredientIconTemplate) return;
    auto templ = ingredientIconTemplate->gameObject();
    // The template stays inactive as a pattern, so each copy is switched on separately once its
    // sprite is set.
    templ->SetActive(false);
    for (const auto& icon : ingredientIcons)
        if (icon) EditorActions::DestroyImmidiate(icon->gameObject());
    ingredientIcons.clear();
    std::vector<std::string> missing;
    for (const auto& name : ingredients) {
        engine::GameObject* go = LevelAssets::GetIngredient(name);
        auto ingredient = go ? go->GetComponent<IngredientBase>() : engine::Ref<IngredientBase>();
        if (!ingredient) {
            missing.push_back(name);
            continue;
        }
        auto icon = engine::Instantiate(ingredientIconTemplate, templ->transform()->parent());
        if (!icon) continue;
        icon->gameObject()->SetName(name);
        icon->sprite = ingredient->icon;
        icon->gameObject()->SetActive(true);
        ingredientIcons.push_back(icon);
    }
    // Missing names are gathered into a single log entry, each in quotes and parted by commas, and
    // the other icons still appear.
    if (!missing.empty()) {
        std::string names;
        for (const auto& n : missing)
            names += (names.empty() ? "\"" : ", \"") + n + "\"";
        engine::Log::Error("UI_GameOver: no ingredient " + names + " in the catalogue; its icon is left out");
    }
}

void UI_GameOver::Update() {
    if (engine::Input::GetMouseButtonDown(0))
        if (auto tutorial = CanvasController::GetOverlay<UI_Tutorial>()) tutorial->HideTutorials();
    // Polled each frame because a video may become ready, or the connection drop, without any
    // event reaching this popup.
    RefreshDoubleButton();
}

void UI_GameOver::ClickedNextLevel() {
    // Tests nextStarted and not handOverStarted, since a finished doubling arrives here with
    // handOverStarted already true.
    if (nextStarted) return;
    nextStarted = true;
    handOverStarted = true;
    if (crystals2XRVButton) crystals2XRVButton->SetInteractable(false);
    if (nextButton) nextButton->SetInteractable(false);
    if (manaCrystals) {
        if (auto counter = manaCrystals->GetComponent<UI_ManacrystalCollected>()) counter->totalCrystals = reward;
        // Enabled afresh, so the counter counts the reward as it stands now.
        manaCrystals->SetActive(false);
        manaCrystals->SetActive(true);
    }
    if (gemPfx) {
        gemPfx->gameObject()->SetActive(true);
        // Play is skipped if switching the object on has already started the effect.
        if (!gemPfx->isPlaying()) gemPfx->Play();
    }
    // The popup may be destroyed during the two seconds or the fade, so the callbacks hold a
    // checked reference in place of this. The interstitial is requested even if the popup is gone,
    // but NextLevel runs only through its Close.
    engine::Ref<UI_GameOver> self(this);
    RoutineHelper::DelayedCall(2.0f, [self] {
        UI_FadeToBlack::Fade(
            [self] {
                if (self)
                    self->Close([] {
                        if (auto gm = GameManager::Instance()) gm->NextLevel();
                    });
                GameManager::ShowInterstitial("EndOfLevel_Interstitial", [] {});
            },
            [] {});
    });
}

void UI_GameOver::ClickedDoubleCrystals() {
    if (handOverStarted) return;
    // Set before the video is requested, so no second press gets in while the answer is pending.
    handOverStarted = true;
    if (crystals2XRVButton) crystals2XRVButton->SetInteractable(false);
    if (nextButton) nextButton->SetInteractable(false);
    engine::Ref<UI_GameOver> self(this);
    GameManager::ShowRV("2XCrystals_RV", [self](bool watched) {
        if (!self) return;
        if (!watched) {
            // Nothing paid: the player can still go on, or try the video again.
            self->handOverStarted = false;
            if (self->nextButton) self->nextButton->SetInteractable(true);
            // Comes after the flag is cleared, because the refresh reads it and would otherwise
            // keep the button off.
            self->RefreshDoubleButton();
            return;
        }
        // The payment is what the level earned, or 10 without a level. With 10 earned, a stored
        // 130 becomes 140, and the 20 shown as reward spans the way from the displayed 120.
        const int earned = Level::current ? Level::current->manaCrystalsEarned : 10;
        PlayerData::AddManaCrystals(earned);
        self->reward = 20;
        if (self->nextButton) self->nextButton->SetInteractable(true);
        self->ClickedNextLevel();
    });
}

void UI_GameOver::ClickedRetry() {
    // The won level has already moved the selection on; never below the first level.
    PlayerData::SetSelectedLevelIdx(std::max(0, PlayerData::SelectedLevelIdx() - 1));
    // The selection is stored before closing, so it is in place when RetryLevel runs. A selected
    // index of 5 becomes 4, and 0 stays 0.
    Close([] {
        if (auto gm = GameManager::Instance()) gm->RetryLevel();
    });
}
