#pragma once
// What a minigame test needs of a level around its ingredient: a level in play
// whose keyed exit move takes 0.5 s, an in-level panel whose bar fill can be
// read, and a copy of a shipped ingredient template on the table.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Resources.h"
#include "framework/GameManager.h"
#include "tests/support/QuietStartUpLevel.h"
#include "level/IngredientAnimation.h"
#include "level/IngredientBase.h"
#include "level/Level.h"
#include "level/UI_Ingame.h"
#include "minigames/Liquid.h"

namespace minigame_rig {

struct IngredientStage {
    engine::Ref<Level> level;
    engine::Ref<IngredientAnimation> moves;
    engine::Ref<UI_Ingame> ingame;

    IngredientStage() {
        // A cauldron scene made first keeps its liquid in the stage's level.
        auto liquid = Level::current ? Level::current->liquid : engine::Ref<Liquid>();
        // The manager's start-up loads a level of its own, which becomes the current
        // level; it comes first so the stage's level is the one in play.
        testing_support::StartGameManagerWithItsLevelOff();
        // The level object stays switched off: only its fields are read.
        auto levelObject = engine::GameObject::Create("Level");
        levelObject->SetActive(false);
        level = levelObject->AddComponent<Level>();
        level->liquid = liquid;
        auto animObject = engine::GameObject::Create("IngredientAnimation");
        moves = animObject->AddComponent<IngredientAnimation>();
        auto exitTarget = engine::GameObject::Create("ExitTarget");
        IngredientAnimation::ObjectMove exit;
        exit.ingredientPosition = IngredientAnimation::IngredientPosition::ExitPosition;
        exit.transform = exitTarget->transform();
        exit.moveDuration = 0.5f;
        moves->ingredientMoves.push_back(exit);
        level->ingredientAnimation = moves;
        Level::current = level;
        auto panel = engine::GameObject::Create("UI_Ingame");
        panel->SetActive(false);
        ingame = panel->AddComponent<UI_Ingame>();
    }
    ~IngredientStage() { Level::current = {}; }

    // A copy of Resources/Ingredients/<name>, standing at position.
    template <typename T> engine::Ref<T> Place(const std::string& name, const engine::Vector3& position) {
        auto original = engine::Resources::LoadTemplate("Ingredients/" + name);
        if (!original) return {};
        auto copy = engine::Instantiate(*original, position, engine::Quaternion(1, 0, 0, 0));
        copy->SetName(name);
        copy->SetActive(true);
        auto ingredient = copy->GetComponent<T>();
        if (ingredient) ingredient->ingame = ingame;
        return ingredient;
    }
};

} // namespace minigame_rig
