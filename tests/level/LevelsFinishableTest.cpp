// Every level the shipped funnels hold, played to the win by a new player who
// has won nothing yet, answering the add-more question "Add more" every time
// and, in a second run, "Done" every time: by pointer input alone, in the
// shipped game scene. No moment of either run may leave the tray live with
// nothing on it the player could take.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/Publisher.h"
#include "framework/PlayerData.h"
#include "level/GroupedIngredients.h"
#include "level/Level.h"
#include "level/LevelAssets.h"
#include "level/MainProgressDotElement.h"
#include "level/UI_Ingame.h"
#include "minigames/BrewlingIngredient.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Text.h"
#include "level/PrizeBody.h"
#include "tests/level/LevelRun.h"
#include "minigames/CuttingIngredient.h"
#include "minigames/MortarIngredient.h"
#include "minigames/PourIngredient.h"
#include "minigames/PourPs.h"
#include "tests/minigames/MinigameDrivers.h"

namespace {

using level_run::LevelRun;

// The shipped levels by name, each with its place in the funnel the game plays.
struct ShippedLevel {
    std::string name;
    int idx;
};

std::vector<ShippedLevel> ShippedLevels() {
    testing_support::TestWorld world;
    LevelRun run(world);
    std::vector<ShippedLevel> out;
    if (!run.BootToMain()) return out;
    auto* assets = LevelAssets::Instance();
    const auto& played = LevelAssets::CurrentFunnel();
    std::set<std::string> seen;
    for (const auto& entry : assets->funnelDataList) {
        if (!entry.funnel) continue;
        for (const auto& level : entry.funnel->levels) {
            const std::string name = level.obj.name();
            if (!seen.insert(name).second) continue;
            int idx = -1;
            for (size_t i = 0; i < played.levels.size(); ++i)
                if (played.levels[i].obj.name() == name) idx = static_cast<int>(i);
            // A funnel's own level outside the one played would need that funnel selected to reach it.
            EXPECT_GE(idx, 0) << name << " of funnel " << entry.funnelName << " is not in the funnel the game plays";
            if (idx >= 0) out.push_back({name, idx});
        }
    }
    return out;
}

// What a player could take from a tray, seen from the save data and the ingredient as the player sees it.
bool SomethingToTake(const GroupedIngredients& tray) {
    for (const auto& i : tray.ingredients) {
        if (!i || i->IsDone() || !i->gameObject()->activeInHierarchy()) continue;
        const bool free = !i->IsUnlockableAnyType() || PlayerData::IsIngredientUnlocked(i->gameObject()->name());
        const bool affordable = i->isPurchasable && PlayerData::ManaCrystals() >= i->crystalPurchasePrice;
        const bool byVideo = i->isUnlockWithRV && LevelAssets::CurrentFunnel().unlockIngredientsWithRV &&
                             engine::Publisher::Get().IsRewardedVideoReady();
        if (free || affordable || byVideo) return true;
    }
    return false;
}

// Sets `stuck` to what the player met the first time a tray was live with nothing on it to take.
void WatchForATrayWithNothingToTake(LevelRun& run, std::string& stuck) {
    run.everyFrame = [&stuck] {
        auto level = Level::current;
        auto tray = level ? level->groupedIngredients : engine::Ref<GroupedIngredients>();
        if (stuck.empty() && tray && tray->enabled() && tray->hasBeenStarted &&
            !GroupedIngredients::grabbedIngredient && !SomethingToTake(*tray))
            stuck = "the tray of group " + std::to_string(level->currentIngredientGroupIdx) +
                    " is live with nothing to take";
    };
}

// Each shipped level, with each answer, is a test of its own so that they run side by side; the
// count is held to the funnels below, so a level added there is played here too.
constexpr int kShippedLevelCount = 11;

TEST(LevelsFinishable, TheTablePlaysEveryShippedLevel) {
    EXPECT_EQ(ShippedLevels().size(), static_cast<size_t>(kShippedLevelCount));
}

class EveryShippedLevel : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(EveryShippedLevel, IsWonWithFreeIngredientsWhateverTheAnswer) {
    const auto levels = ShippedLevels();
    const auto [which, addMore] = GetParam();
    ASSERT_LT(static_cast<size_t>(which), levels.size());
    const ShippedLevel& shipped = levels[static_cast<size_t>(which)];
    SCOPED_TRACE(shipped.name + (addMore ? ", Add more every time" : ", Done every time"));
    testing_support::TestWorld world;
    LevelRun run(world);
    PlayerData::SetSelectedLevelIdx(shipped.idx);
    minigame_drivers::AddAll(run);
    run.answers = std::deque<bool>(12, addMore);
    std::string stuck;
    WatchForATrayWithNothingToTake(run, stuck);
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    ASSERT_TRUE(PlayerData::UnlockedIngredients().empty()) << "a player who has won nothing";
    // A level that brings a new cauldron shows it over the main panel first: the player collects it.
    if (auto reward = LevelRun::Popup("CauldronReward"); reward && reward->activeSelf()) {
        run.TapUi(reward->transform()->Find("Card/Collect")->gameObject());
        ASSERT_TRUE(world.StepUntil(
            [&] { return !reward->activeSelf() && CanvasController::AnimationCount() == 0; }, 300));
    }
    run.TapPlay();
    ASSERT_TRUE(run.PlayToWin()) << run.Where();
    EXPECT_EQ(stuck, "");
    auto level = Level::current;
    ASSERT_TRUE(level);
    EXPECT_EQ(level->gameObject()->name().rfind(shipped.name, 0), 0u) << level->gameObject()->name();
    // Done every time takes one ingredient a group; Add more takes all each group asks for.
    size_t wanted = 0;
    for (const auto& g : level->ingredientGroups) wanted += addMore ? g.ingredientsToAddCount : 1;
    EXPECT_EQ(level->addedIngredients.size(), wanted);
}

INSTANTIATE_TEST_SUITE_P(LevelsFinishable, EveryShippedLevel,
                         ::testing::Combine(::testing::Range(0, kShippedLevelCount), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                             return "Shipped" + std::to_string(std::get<0>(info.param) + 1) +
                                    (std::get<1>(info.param) ? "_AddMore" : "_Done");
                         });

// A group that asks for more than the player can take: after the last free ingredient the question
// is not put, and the group ends as "Done" would end it.
TEST(LevelsFinishable, TheQuestionIsNotPutOnceNothingOnTheTrayCanBeTaken) {
    testing_support::TestWorld world;
    LevelRun run(world);
    minigame_drivers::AddAll(run);
    run.answers = std::deque<bool>(12, true);
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    auto level = Level::current;
    ASSERT_TRUE(level && level->ingredientGroups.size() == 2);
    // The first level's features: two are free (a drop-in and a melt), the rest are chest loot.
    level->ingredientGroups[1].ingredientsToAddCount = 5;
    run.TapPlay();
    ASSERT_TRUE(run.PlayToWin()) << run.Where();
    EXPECT_EQ(run.seen.questions, 1) << "asked after the first feature only";
    EXPECT_EQ(Level::current->addedIngredients.size(), 3u);
}

// Content the shipped funnels do not hold yet, set up here: the first level's feature group asks for
// all six features, of which four are chest loot offered for crystals or by video, each answer to the
// add-more question "Add more". The player takes what is free and unlocks what the badges offer them.
TEST(LevelsFinishable, LockedIngredientsOfferedForCrystalsOrByVideoAreTakenOrPassedOver) {
    const std::vector<std::string> loot = {"RamHorn", "Butterfly", "MushroomCap", "Lizard"};
    struct Case {
        const char* what;
        bool purchasable, video, videoSwitch, videoCanPlay;
        int crystals;
        size_t featuresTaken; // of six: two free, four locked
    };
    const std::vector<Case> cases = {
        {"for crystals, enough for all", true, false, false, true, 100, 6},
        {"for crystals, too few for any", true, false, false, true, 5, 2},
        {"by video, a video can play", false, true, true, true, 0, 6},
        {"by video, no video can play", false, true, true, false, 0, 2},
        {"by video, with video unlocks switched off", false, true, false, true, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TestWorld world;
        LevelRun run(world);
        minigame_drivers::AddAll(run);
        run.unlockWhatIsOffered = true;
        run.answers = std::deque<bool>(12, true);
        ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
        auto settings = engine::Publisher::Get().settings();
        const auto shippedSettings = settings;
        settings.rewardedVideosAvailable = c.videoCanPlay;
        engine::Publisher::Get().Configure(settings);
        auto& funnel = const_cast<LevelFunnel&>(LevelAssets::CurrentFunnel());
        const bool shippedSwitch = funnel.unlockIngredientsWithRV;
        funnel.unlockIngredientsWithRV = c.videoSwitch;
        std::vector<IngredientBase*> offered;
        for (const auto& name : loot) {
            auto* t = LevelAssets::GetIngredient(name);
            ASSERT_TRUE(t);
            auto* i = t->GetComponent<IngredientBase>().Get();
            ASSERT_TRUE(i->isUnlockable) << name << " is chest loot";
            i->isPurchasable = c.purchasable;
            i->crystalPurchasePrice = 20;
            i->isUnlockWithRV = c.video;
            offered.push_back(i);
        }
        PlayerData::SetManaCrystals(c.crystals);
        auto level = Level::current;
        ASSERT_TRUE(level && level->ingredientGroups.size() == 2);
        level->ingredientGroups[1].ingredientsToAddCount = 6;
        std::string stuck;
        WatchForATrayWithNothingToTake(run, stuck);
        run.TapPlay();
        const bool won = run.PlayToWin(60 * 300);
        for (auto* i : offered) i->isPurchasable = i->isUnlockWithRV = false;
        funnel.unlockIngredientsWithRV = shippedSwitch;
        engine::Publisher::Get().Configure(shippedSettings);
        ASSERT_TRUE(won) << run.Where();
        EXPECT_EQ(stuck, "");
        EXPECT_EQ(Level::current->addedIngredients.size(), 1 + c.featuresTaken);
        // Each one bought is paid for once; the win pays 10.
        if (c.purchasable) {
            EXPECT_EQ(PlayerData::ManaCrystals(), c.crystals - static_cast<int>(c.featuresTaken - 2) * 20 + 10);
        }
    }
}

// The merge level: three saved Brewlings of one tier stirred in, one a group.
TEST(LevelsFinishable, TheMergeLevelIsWonWithThreeSavedBrewlings) {
    testing_support::TestWorld world;
    LevelRun run(world);
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    ASSERT_TRUE(LevelRun::SaveBrewlingsOf("FrogEgg", 3));
    std::string stuck;
    WatchForATrayWithNothingToTake(run, stuck);
    ASSERT_TRUE(LevelRun::StartMergeLevel());
    ASSERT_TRUE(run.PlayToWin()) << run.Where();
    EXPECT_EQ(stuck, "");
    EXPECT_EQ(Level::current->addedBrewlingIds.size(), 3u);
}

} // namespace

namespace {

// A rig that cannot play, whatever its minigame: named in the log, refused, left on the tray, and the
// level goes on with the other ingredients.
TEST(LevelsFinishable, ABrokenRigStaysOnTheTrayAndTheLevelGoesOn) {
    struct Case {
        const char* what;
        int levelIdx;
        std::vector<std::string> broken;
        std::function<void(IngredientBase&)> breakIt;
    };
    const std::vector<Case> cases = {
        {"a knife lost from the cutting board", 0, {"MoonMushroom"},
         [](IngredientBase& i) { dynamic_cast<CuttingIngredient&>(i).knife = {}; }},
        {"a pestle lost from the mortar and a stream from the bottle", 1, {"RubyDust", "SapphireSyrup"},
         [](IngredientBase& i) {
             if (auto* mortar = dynamic_cast<MortarIngredient*>(&i)) mortar->pestle = {};
             if (dynamic_cast<PourIngredient*>(&i))
                 if (auto ps = i.GetComponentInChildren<PourPs>(true)) engine::DestroyImmediate(ps.Get());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TestWorld world;
        LevelRun run(world);
        PlayerData::SetSelectedLevelIdx(c.levelIdx);
        minigame_drivers::AddAll(run);
        run.answers = std::deque<bool>(12, false);
        ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
        run.TapPlay();
        // Broken as each tray is made, before the player reaches it.
        std::set<const IngredientBase*> done;
        run.everyFrame = [&] {
            auto level = Level::current;
            if (!level || !level->groupedIngredients) return;
            for (const auto& i : level->groupedIngredients->ingredients)
                if (i && !done.count(i.Get()) &&
                    std::find(c.broken.begin(), c.broken.end(), i->gameObject()->name()) != c.broken.end()) {
                    c.breakIt(*i);
                    done.insert(i.Get());
                }
        };
        ASSERT_TRUE(run.PlayToWin()) << run.Where();
        for (const auto& name : c.broken) {
            EXPECT_NE(std::find(run.seen.taken.begin(), run.seen.taken.end(), name), run.seen.taken.end())
                << name << " was tried";
            const auto& added = Level::current->addedIngredients;
            EXPECT_EQ(std::find(added.begin(), added.end(), name), added.end()) << name << " went in unplayed";
            EXPECT_EQ(world.log.CountContaining("\"" + name + "\" cannot be played"), 1) << world.log.Dump();
        }
    }
}

} // namespace

namespace {

// The merge level as a player meets it: the mission bar names the merge instead of the level order, the
// hint names Brewlings, and the tray shows each saved Brewling standing, large enough to tell apart,
// over its own first name.
TEST(LevelsFinishable, TheMergeLevelReadsAsTheMergeAndItsBrewlingsCanBeToldApart) {
    testing_support::TestWorld world;
    LevelRun run(world);
    PlayerData::SetSelectedLevelIdx(3);
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    ASSERT_TRUE(LevelRun::SaveBrewlingsOf("FrogEgg", 1));
    ASSERT_TRUE(LevelRun::SaveBrewlingsOf("MoonMushroom", 2));
    ASSERT_TRUE(LevelRun::StartMergeLevel());
    auto level = Level::current;
    ASSERT_TRUE(level && level->isBrewlingMergeLevel);
    ASSERT_TRUE(world.StepUntil(
        [&] { return level->groupedIngredients && level->groupedIngredients->enabled() && CanvasController::AnimationCount() == 0; },
        300));
    world.Step(30); // the tray comes to rest

    auto ingame = LevelRun::Panel("Ingame");
    ASSERT_TRUE(ingame && ingame->activeInHierarchy());
    auto dots = ingame->transform()->Find("LevelDots");
    ASSERT_TRUE(dots);
    auto title = dots->Find("MergeTitle");
    ASSERT_TRUE(title) << "the mission bar's merge heading";
    EXPECT_TRUE(title->gameObject()->activeInHierarchy());
    for (int i = 0; i < dots->childCount(); ++i) {
        auto child = dots->GetChild(i)->gameObject();
        if (child->GetComponent<MainProgressDotElement>()) {
            EXPECT_FALSE(child->activeInHierarchy()) << "a level number of the main road shows";
        }
    }
    auto instruction = ingame->GetComponent<UI_Ingame>()->instuctions;
    ASSERT_TRUE(instruction);
    EXPECT_EQ(instruction->text(), "Add Brewling");
    auto hint = LevelRun::Hint(UI_Tutorial::TutorialID::dropInBrewling);
    ASSERT_TRUE(hint) << "the merge's own hint";
    EXPECT_TRUE(hint->activeInHierarchy());
    EXPECT_FALSE(LevelRun::Hint(UI_Tutorial::TutorialID::dropInIngredient)->activeInHierarchy());
    auto hintText = hint->GetComponentInChildren<engine::Text>();
    ASSERT_TRUE(hintText);
    EXPECT_NE(hintText->text().find("Brewling"), std::string::npos) << hintText->text();
    const engine::Rect hintRect = LevelRun::ScreenRectOf(hint);

    const float h = static_cast<float>(engine::Screen::height());
    std::set<std::string> names;
    auto tray = level->groupedIngredients;
    ASSERT_EQ(tray->ingredients.size(), 3u);
    for (const auto& i : tray->ingredients) {
        ASSERT_TRUE(i);
        auto* brewling = dynamic_cast<BrewlingIngredient*>(i.Get());
        ASSERT_TRUE(brewling && brewling->prizeBody);
        // Its screen height: the figure's renderers seen by the tray's camera.
        float top = -1e9f, bottom = 1e9f;
        for (const auto& r : brewling->prizeBody->GetComponentsInChildren<engine::Renderer>()) {
            const engine::Bounds b = r->bounds();
            for (int c = 0; c < 8; ++c) {
                const engine::Vector3 p(c & 1 ? b.max().x : b.min().x, c & 2 ? b.max().y : b.min().y,
                                        c & 4 ? b.max().z : b.min().z);
                const float y = LevelRun::ScreenOf(p).y;
                top = std::max(top, y);
                bottom = std::min(bottom, y);
            }
        }
        EXPECT_GT(top - bottom, 0.07f * h) << "a figure a player can make out";
        EXPECT_GT(bottom, hintRect.yMax()) << "the hint covers the tray";
        auto badge = i->rarityCanvas;
        ASSERT_TRUE(badge);
        std::string shown;
        for (const auto& t : badge->GetComponentsInChildren<engine::Text>())
            if (t->gameObject()->activeInHierarchy()) shown += t->text();
        const auto saved = PlayerData::GetSavedBrewling(i->brewlingIdx);
        ASSERT_TRUE(saved);
        EXPECT_EQ(shown, saved->firstName) << "the badge names the Brewling, not a rarity";
        names.insert(shown);
    }
    EXPECT_EQ(names.size(), 3u) << "each Brewling by a name of its own";
}

} // namespace
