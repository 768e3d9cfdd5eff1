#pragma once
// What the stirring, tapping and drop-in steps read of the level in play. Each
// answers from Level::current; a test may set the matching function to stand
// in for a level it does not build.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "level/Cauldron.h"
#include "level/GroupedIngredients.h"
#include "level/IngredientBase.h"
#include "level/Level.h"
#include "level/MagicManual.h"
#include "level/WandAnimation.h"
#include "minigames/Liquid.h"
#include "minigames/MinigameSupport.h"
#include "minigames/MoveSpoon.h"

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

    static engine::Ref<Liquid> CurrentLiquid() {
        if (liquid) return liquid();
        return Level::current ? Level::current->liquid : engine::Ref<Liquid>{};
    }
    static bool IsComplete() {
        if (isComplete) return isComplete();
        return Level::current && Level::current->isComplete();
    }
    static void MoveWand(WandAnimation::IngredientPosition position) {
        if (moveWand) return moveWand(position);
        auto level = Level::current;
        if (level && level->wandAnimation && level->wand) level->wandAnimation->Move(level->wand->rb, position, {});
    }
    static std::vector<engine::Ref<IngredientBase>> TrayIngredients() {
        if (trayIngredients) return trayIngredients();
        auto level = Level::current;
        if (level && level->groupedIngredients) return level->groupedIngredients->ingredients;
        return {};
    }
    // Level.cauldron, or the pouring and scooping minigames' stand-in.
    static engine::Ref<Cauldron> CurrentCauldron() {
        if (MinigameSupport::cauldron) return MinigameSupport::cauldron();
        return Level::current ? Level::current->cauldron : engine::Ref<Cauldron>{};
    }
    static engine::Ref<MagicManual> CurrentMagicManual() {
        if (magicManual) return magicManual();
        return Level::current ? Level::current->magicManual : engine::Ref<MagicManual>{};
    }
    static engine::Ref<engine::Transform> WandPose(WandAnimation::IngredientPosition position) {
        if (wandPose) return wandPose(position);
        auto level = Level::current;
        if (!level || !level->wandAnimation) return {};
        for (const auto& m : level->wandAnimation->ingredientMoves)
            if (m.ingredientPosition == position) return m.transform;
        return {};
    }
    static void SetWandBubbles(int strike, engine::Ref<engine::ParticleSystem> bubbles) {
        if (setWandBubbles) return setWandBubbles(strike, std::move(bubbles));
        if (!Level::current) return;
        (strike == 0 ? Level::current->wandBubblesFirstTap : Level::current->wandBubblesSecondTap) = std::move(bubbles);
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
