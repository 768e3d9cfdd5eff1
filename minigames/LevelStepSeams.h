#pragma once
// Stand-ins for the parts of the level's step machine that the stirring step
// calls on and that the level does not hold yet. Each one is a single call to
// switch to the level's own field once it is there; while a stand-in is empty
// the step acts as if the level had nothing there.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "level/IngredientBase.h"
#include "level/WandAnimation.h"
#include "minigames/MinigameSupport.h"

class Cauldron;
class Liquid;
class MagicManual;
namespace engine {
class ParticleSystem;
}

struct LevelStepSeams {
    // Level.liquid.
    inline static std::function<engine::Ref<Liquid>()> liquid;
    // Level.isComplete.
    inline static std::function<bool()> isComplete;
    // Level.wandAnimation moving the wand's body to a keyed pose, no callback.
    inline static std::function<void(WandAnimation::IngredientPosition)> moveWand;
    // Level.groupedIngredients.ingredients.
    inline static std::function<std::vector<engine::Ref<IngredientBase>>()> trayIngredients;
    // Level.magicManual.
    inline static std::function<engine::Ref<MagicManual>()> magicManual;
    // The target of Level.wandAnimation's move for a key.
    inline static std::function<engine::Ref<engine::Transform>(WandAnimation::IngredientPosition)> wandPose;
    // Level.wandBubblesFirstTap (strike 0) and wandBubblesSecondTap (strike 1).
    inline static std::function<void(int strike, engine::Ref<engine::ParticleSystem>)> setWandBubbles;

    static engine::Ref<Liquid> CurrentLiquid() { return liquid ? liquid() : engine::Ref<Liquid>{}; }
    static bool IsComplete() { return isComplete && isComplete(); }
    static void MoveWand(WandAnimation::IngredientPosition position) {
        if (moveWand) moveWand(position);
    }
    static std::vector<engine::Ref<IngredientBase>> TrayIngredients() {
        return trayIngredients ? trayIngredients() : std::vector<engine::Ref<IngredientBase>>{};
    }
    // Level.cauldron, through the pouring and scooping minigames' stand-in.
    static engine::Ref<Cauldron> CurrentCauldron() {
        return MinigameSupport::cauldron ? MinigameSupport::cauldron() : engine::Ref<Cauldron>{};
    }
    static engine::Ref<MagicManual> CurrentMagicManual() {
        return magicManual ? magicManual() : engine::Ref<MagicManual>{};
    }
    static engine::Ref<engine::Transform> WandPose(WandAnimation::IngredientPosition position) {
        return wandPose ? wandPose(position) : engine::Ref<engine::Transform>{};
    }
    static void SetWandBubbles(int strike, engine::Ref<engine::ParticleSystem> bubbles) {
        if (setWandBubbles) setWandBubbles(strike, std::move(bubbles));
    }
    static void Clear() {
        liquid = nullptr;
        isComplete = nullptr;
        moveWand = nullptr;
        trayIngredients = nullptr;
        magicManual = nullptr;
        wandPose = nullptr;
        setWandBubbles = nullptr;
    }
};
