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

class Liquid;

struct LevelStepSeams {
    // Level.liquid.
    inline static std::function<engine::Ref<Liquid>()> liquid;
    // Level.isComplete.
    inline static std::function<bool()> isComplete;
    // Level.wandAnimation moving the wand's body to a keyed pose, no callback.
    inline static std::function<void(WandAnimation::IngredientPosition)> moveWand;
    // Level.groupedIngredients.ingredients.
    inline static std::function<std::vector<engine::Ref<IngredientBase>>()> trayIngredients;

    static engine::Ref<Liquid> CurrentLiquid() { return liquid ? liquid() : engine::Ref<Liquid>{}; }
    static bool IsComplete() { return isComplete && isComplete(); }
    static void MoveWand(WandAnimation::IngredientPosition position) {
        if (moveWand) moveWand(position);
    }
    static std::vector<engine::Ref<IngredientBase>> TrayIngredients() {
        return trayIngredients ? trayIngredients() : std::vector<engine::Ref<IngredientBase>>{};
    }
    static void Clear() {
        liquid = nullptr;
        isComplete = nullptr;
        moveWand = nullptr;
        trayIngredients = nullptr;
    }
};
