#pragma once
// The root component of one brewing level. So far it holds what the level's
// template says about it; the order of play comes with the step machine.
#include <vector>

#include "engine/serial/Field.h"
#include "framework/Singletons.h"
#include "level/IngredientGroupId.h"
#include "level/IngredientTextureId.h"

class IngredientAnimation;
class WandAnimation;

class Level : public CustomSaveLoadBehaviour {
public:
    // One ingredient group of the level, in play order.
    struct IngredientGroupData {
        IngredientGroupId id;
        // The most ingredients the player adds from this group.
        int ingredientsToAddCount = 2;

        void VisitFields(engine::FieldVisitor& v) {
            v("id", id);
            v("ingredientsToAddCount", ingredientsToAddCount);
        }
    };

    // This level fuses three saved Brewlings.
    bool isBrewlingMergeLevel = false;
    // Marked as a level that unlocks a cauldron.
    bool tempUnlockCauldron = false;
    // The liquid's starting look.
    IngredientTextureId baseTextureId;
    std::vector<IngredientGroupData> ingredientGroups;

    // Where a level stands in its order of play.
    enum class LevelStep { Ingredient = 0, Stir = 1, TapWand = 2, Prize = 3 };

    // The level in play; empty between levels.
    inline static engine::Ref<Level> current;
    // The group being played, counted from 0.
    int currentIngredientGroupIdx = 0;
    // The keyed moves of the tray and its ingredients.
    engine::Ref<IngredientAnimation> ingredientAnimation;

    void VisitFields(engine::FieldVisitor& v);
};
