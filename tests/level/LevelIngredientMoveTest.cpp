// An ingredient's keyed move when there is nothing to move it along: the
// caller's next step still comes, once, and the log says why nothing moved.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "level/IngredientAnimation.h"
#include "level/Level.h"
#include "level/LevelTypes.h"
#include "tests/support/Catalogues.h"
#include "tests/support/LevelInPlay.h"
#include "tests/support/TestWorld.h"

namespace {

using Key = IngredientAnimation::IngredientPosition;

// Each row gets its own world, makes one move and then checks both the callback count and the
// logged reason, so a row cannot pass by stopping for another row's reason.
TEST(LevelIngredientMove, WithoutALevelOrABodyTheMoveStillCallsBack) {
    struct Row {
        const char* name;
        // withOverride picks the Move overload that also takes a point; the level row uses only
        // that one.
        bool level, withOverride;
        const char* logged;
    };
    for (const Row row : {Row{"no level", false, false, "no level to move"},
                          Row{"no level, to a point", false, true, "no level to move"},
                          Row{"a level but no body", true, true, "has no body to move"}}) {
        SCOPED_TRACE(row.name);
        testing_support::TestWorld world;
        RegisterLevelTypes();
        // Level::current is static and may still hold a level from an earlier test, which would
        // spoil the rows that need none.
        Level::current = {};
        // Declared after world, so a level made for the row is destroyed before the world it lives
        // in.
        std::optional<testing_support::LevelInPlay> inPlay;
        if (row.level) {
            inPlay.emplace();
            (*inPlay)->ingredientAnimation =
                engine::GameObject::Create("Moves")->AddComponent<IngredientAnimation>();
        }
        auto ingredient = engine::GameObject::Create("Egg")->AddComponent<testing_support::StandInIngredient>();
        int calls = 0;
        if (row.withOverride)
            ingredient->Move(Key::TablePosition, engine::Vector3(1, 2, 3), [&] { ++calls; });
        else
            ingredient->Move(Key::TablePosition, [&] { ++calls; });
        // Two steps leave room for a callback that comes a frame late, and for a second one that
        // would make the count 2.
        world.Step(2);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(world.log.Contains(row.logged)) << world.log.Dump();
    }
}

} // namespace
