#pragma once
// The root component of one brewing level and the owner of its order of play.
// Play is a chain of callbacks: tray in, an ingredient taken, its minigame, the
// wand stirs it in, the add-more question, group end and interstitial, the next
// group; after the last group the wand step, smoke, a second interstitial and
// the win step, which brews the Brewling and hands over to the game flow.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serial/Field.h"
#include "framework/Singletons.h"
#include "level/IngredientGroupId.h"
#include "level/IngredientTextureId.h"
#include "level/LevelAssets.h"
#include "level/WandAnimation.h"
#include "screens/UI_Tutorial.h"

class BubbleObject;
class Cauldron;
class GroupedIngredients;
class IngredientAnimation;
class IngredientBase;
class Liquid;
class MagicManual;
class MoveSpoon;
class PrizeBody;
class RockManual;
class WandAnimation;

class Level;

// The level in play: the one stored, or else (none stored, or it was destroyed) the first Level of the
// loaded scene, which is then stored. Reads like a checked reference to it.
class CurrentLevel {
public:
    CurrentLevel() = default;
    CurrentLevel(const CurrentLevel&) = default;
    CurrentLevel& operator=(const CurrentLevel&) = default;
    CurrentLevel& operator=(engine::Ref<Level> level);
    CurrentLevel& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    void Reset();
    Level* Get() const;
    engine::Ref<Level> Ref() const;
    Level* operator->() const { return Get(); }
    Level& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator engine::Ref<Level>() const { return Ref(); }

private:
    static constexpr std::uint64_t kNever = ~std::uint64_t(0);
    mutable engine::Ref<Level> stored;
    // The frame in which the scene was last searched in vain: one search a frame at most, until a level
    // is stored or cleared by hand.
    mutable std::uint64_t searchedInVain = kNever;
};

class Level : public CustomSaveLoadBehaviour {
public:
    // One ingredient group of the level, in play order.
    struct IngredientGroupData {
        IngredientGroupId id;
        // The most ingredients the player adds from this group.
        int ingredientsToAddCount = 2;

        // The catalogue group's ingredient templates, in list order (missing ones left out).
        std::vector<engine::GameObject*> ingredients() const;
        std::vector<engine::GameObject*> GetIngredientsOnPage(int pageIdx) const;

        void VisitFields(engine::FieldVisitor& v) {
            v("id", id);
            v("ingredientsToAddCount", ingredientsToAddCount);
        }
    };

    // Where a level stands in its order of play.
    enum class LevelSteps { Ingredient = 0, Stir = 1, Prize = 2, TapWand = 3 };
    // What the in-level screen is told at each step.
    struct LevelStep {
        int groupIdx = 0;
        LevelSteps levelStep = LevelSteps::Ingredient;
    };

    // This level fuses three saved Brewlings.
    bool isBrewlingMergeLevel = false;
    // Marked as a level that unlocks a cauldron.
    bool tempUnlockCauldron = false;
    engine::Ref<engine::Animator> prizeAnim;
    engine::Ref<PrizeBody> prize;
    engine::Ref<engine::ParticleSystem> prizeSmoke;
    // The liquid's starting look.
    IngredientTextureId baseTextureId;
    std::vector<IngredientGroupData> ingredientGroups;
    // Parent of the cauldron and of the two render-texture cameras "CamRT" and "CamRTFluid".
    engine::Ref<engine::Transform> cauldronPivot;
    engine::Ref<MoveSpoon> wand;
    engine::Ref<engine::Transform> pourArea;
    engine::Ref<Liquid> liquid;
    engine::Ref<IngredientAnimation> ingredientAnimation;
    engine::Ref<WandAnimation> wandAnimation;
    engine::Ref<Cauldron> cauldron;
    engine::Ref<MagicManual> magicManual;
    engine::Ref<RockManual> rockManual;
    engine::Ref<engine::Animator> endScreenRays;
    int currentIngredientGroupIdx = 0;
    // Ingredients stirred in during the current group.
    int currentIngredientIdx = 0;
    engine::Ref<GroupedIngredients> groupedIngredients;
    int ingredientGroupPageIdx = 0;
    engine::Ref<BubbleObject> currentBubbleObjectColor;
    engine::Ref<BubbleObject> currentBubbleObjectFeature;
    engine::Ref<engine::ParticleSystem> wandBubblesFirstTap, wandBubblesSecondTap;
    int savedBrewlingId = 0;
    int manaCrystalsEarned = 10;
    engine::Ref<engine::ParticleSystem> trailSmoke;
    // Object names of the ingredients stirred in, in order.
    std::vector<std::string> addedIngredients;
    // Merge level: the saved Brewlings stirred in, in order.
    std::vector<int> addedBrewlingIds;

    // The level in play (see CurrentLevel).
    inline static CurrentLevel current;

    const IngredientGroupData* currentIngredientGroup() const;
    int ingredientGroupTotalPages() const;
    bool canNextPage() const { return ingredientGroupPageIdx < ingredientGroupTotalPages() - 1; }
    bool canPrevPage() const { return ingredientGroupPageIdx > 0; }
    // The last group's count has been reached.
    bool isComplete() const;

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The target of the wand animator's move for a key; none without one.
    engine::Ref<engine::Transform> WandTarget(WandAnimation::IngredientPosition key) const;
    // Moves a wand body through the wand animator to a keyed pose, with no callback.
    void MoveWand(const engine::Ref<engine::Rigidbody>& body, WandAnimation::IngredientPosition key) const;

    // Every move key the chain waits on, for both animators; false (with a log
    // line naming each missing key) when the level could not be played through.
    bool HasEveryMoveKey() const;

    // Starts play; on a level already started it resumes, so play never begins twice.
    void StartLevel();
    // Back on the in-level panel: the level stands still where it is (time held, nothing of it
    // taking the pointer, its hint put away) until Resume.
    void Pause();
    void Resume();
    bool isPaused() const { return pauseHold != 0; }
    // The instruction that names the group in play ("Add Essence", "Add colour", "Add feature").
    std::string GroupInstruction() const;
    void EndedIngredient(IngredientBase& ingredientBase);
    void GoToNextPageAndIngredientGroup(bool isBodyIngredient, bool isColorIngredient, bool isFeatureIngredient,
                                        IngredientBase* ingredientBase);
    void EndedIngredientGroup();
    // Brews and saves the Brewling and pays the crystals.
    void CreatePrize();
    void SetLevelStep(LevelSteps levelStep);
    void CreateIngredientGroup(int pageIdx);
    void MoveInIngredientGroup(std::function<void()> p);
    void MoveOutIngredientGroup(std::function<void()> p);
    void SetCauldron();
    void SetCameraSettings(const std::string& cameraName);
    void ToggleRTCameras(bool toggle);
    void UpdatePreview() {}
    void DoCleanupForSaving() {}
    void CleanupForSaving() {}
    void Load() {}

private:
    // The ingredient being stirred in, for the steps after the stir.
    struct PendingStir {
        bool isBody = false, isColor = false, isFeature = false;
        engine::Ref<IngredientBase> ingredient;
    };
    PendingStir pendingStir;
    // Every move key the chain waits on is there (checked when the level loads).
    bool playable = false;
    bool started = false;
    // The time hold of a pause, and what the pause switched off or put away.
    int pauseHold = 0;
    std::vector<engine::Ref<engine::Behaviour>> pausedInput;
    std::optional<UI_Tutorial::TutorialID> pausedHint;

    // The group's tray slides to the table and goes live.
    void TrayIn();
    void StirStep();
    void AfterStirStep(bool isBody, bool isColor, bool isFeature, engine::Ref<IngredientBase> ingredient);
    void GroupOutStep();
    void NextGroupStep();
    void WandStep();
    void PrizeStep();
    void WinStep();
    engine::Ref<engine::Transform> RTCamera(const std::string& name) const;
    engine::GameObject* LiquidObject() const;
    engine::GameObject* WandObject() const;
    engine::Ref<engine::Rigidbody> WandBody() const;
    void LiquidBaseColor(const ColorStyles::IngredientTextures& look);
    void LiquidFitCauldron(float waterMin, float waterMax);
    void LiquidMixBase();
    engine::Color LiquidColor() const;
    void WandStir(std::function<void()> done);
    void WandWave(std::function<void()> done);
};
