// Whole levels played from the main panel's Play to the win, in the shipped
// game scene, with every minigame kind among the ingredients taken: the tray
// hands each one over on a tap and the finger plays it as a player would.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/PlayerData.h"
#include "level/GroupedIngredients.h"
#include "level/Level.h"
#include "minigames/Liquid.h"
#include "tests/level/LevelRun.h"
#include "tests/minigames/MinigameDrivers.h"

namespace {

using level_run::LevelRun;

// Plays the named ingredients in turn, whatever the run would have taken first.
void FollowPlan(LevelRun& run, std::vector<std::string> names) {
    auto plan = std::make_shared<std::deque<std::string>>(names.begin(), names.end());
    const std::map<std::string, LevelRun::Driver> own = run.drivers;
    for (const auto& [kind, driver] : own)
        run.drivers[kind] = [own, plan](LevelRun& r, IngredientBase& picked) {
            IngredientBase* target = &picked;
            if (!plan->empty()) {
                auto level = Level::current;
                if (level && level->groupedIngredients)
                    for (const auto& i : level->groupedIngredients->ingredients)
                        if (i && i->gameObject()->name() == plan->front()) target = i.Get();
                plan->pop_front();
            }
            const auto driver = own.find(GroupedIngredients::KindOf(*target));
            ASSERT_NE(driver, own.end()) << GroupedIngredients::KindOf(*target);
            driver->second(r, *target);
        };
}

struct Case {
    const char* what;
    int levelIdx;
    const char* level;
    std::vector<std::string> ingredients;
    std::deque<bool> answers;
    // The liquid's volume after the win, less the volume it started with.
    float added;
    // Chest loot the player has already won, so the tray offers it.
    std::vector<std::string> won = {};
};

TEST(MinigamesInALevel, EachKindIsPlayedByTheFingerFromPlayToTheWin) {
    const std::vector<Case> cases = {
        {"a cut body and a melted feature", 0, "Level_01", {"MoonMushroom", "BatWing"}, {}, 0},
        {"a grated body and a grated feature", 0, "Level_01", {"DragonScale", "RamHorn"}, {}, 0,
         {"DragonScale", "RamHorn"}},
        {"a poured and a scooped colour", 1, "Level_02", {"FrogEgg", "SapphireSyrup", "EmeraldMoss"}, {true}, 0.25f},
        {"a crushed colour, then no more", 1, "Level_02", {"FrogEgg", "RubyDust"}, {false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TestWorld world;
        LevelRun run(world);
        PlayerData::SetSelectedLevelIdx(c.levelIdx);
        minigame_drivers::AddAll(run);
        FollowPlan(run, c.ingredients);
        run.answers = c.answers;
        ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
        for (const auto& name : c.won) PlayerData::UnlockIngredient(name, false, -1);
        auto level = Level::current;
        ASSERT_TRUE(level && level->liquid);
        const float volume = level->liquid->wantedVolume;
        run.TapPlay();
        ASSERT_TRUE(run.PlayToWin()) << run.Where();

        level = Level::current;
        ASSERT_TRUE(level);
        EXPECT_EQ(level->gameObject()->name().rfind(c.level, 0), 0u) << level->gameObject()->name();
        EXPECT_EQ(level->addedIngredients, c.ingredients);
        ASSERT_TRUE(level->liquid);
        EXPECT_NEAR(level->liquid->wantedVolume - volume, c.added, 1e-4f);
    }
}

} // namespace
