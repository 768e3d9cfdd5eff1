// Back in the middle of a level and Play again, as a player does it, at every
// step of a level: the tray waiting, a minigame under way, the stir, the
// tray again after "Add more" and the wand. While the main panel shows, the level stands
// still and nothing of it answers the finger; Play carries on at the same step,
// and the brew counts each ingredient once.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "framework/PlayerData.h"
#include "level/GroupedIngredients.h"
#include "level/Level.h"
#include "level/UI_Ingame.h"
#include "minigames/CuttingIngredient.h"
#include "minigames/MeltIngredient.h"
#include "minigames/MoveSpoon.h"
#include "minigames/WaveWand.h"
#include "tests/level/LevelRun.h"
#include "tests/minigames/MinigameDrivers.h"

namespace {

using level_run::LevelRun;

// What a player sees of the step the level stands at.
struct Step {
    bool trayLive = false;
    std::string inPlay;
    bool stirring = false, waving = false, asking = false;
    size_t added = 0;

    static Step Now() {
        Step s;
        auto level = Level::current;
        if (!level) return s;
        s.trayLive = level->groupedIngredients && level->groupedIngredients->enabled();
        if (auto g = GroupedIngredients::grabbedIngredient) s.inPlay = g->gameObject()->name();
        s.stirring = level->wand && level->wand->enabled();
        auto wave = level->wand ? level->wand->gameObject()->GetComponent<WaveWand>() : engine::Ref<WaveWand>();
        s.waving = wave && wave->enabled();
        auto popup = LevelRun::Popup("AddMoreIngredients");
        s.asking = popup && popup->activeSelf();
        s.added = level->addedIngredients.size();
        return s;
    }
    bool operator==(const Step&) const = default;
};

// The in-level progress bar as it shows once it has settled, in hundredths of its length; -1 while
// hidden.
int BarShown() {
    auto ui = CanvasController::GetPanel<UI_Ingame>();
    if (!ui || !ui->ingredientProgressPivot || !ui->ingredientProgressPivot->activeInHierarchy()) return -1;
    return static_cast<int>(std::lround(ui->ingredientProgress->fillAmount() * 100));
}

std::string Describe(const Step& s) {
    return std::string("tray ") + (s.trayLive ? "live" : "off") + ", in play \"" + s.inPlay + "\"" +
           (s.stirring ? ", stirring" : "") + (s.waving ? ", waving" : "") + (s.asking ? ", asking" : "") +
           ", added " + std::to_string(s.added);
}

bool OverAButton(const engine::Vector2& at) {
    for (const auto& b : engine::World::Get().FindObjectsOfType<engine::Button>(false)) {
        if (!b || !b->gameObject()->activeInHierarchy()) continue;
        const engine::Rect r = LevelRun::ScreenRectOf(b->gameObject());
        if (at.x >= r.x && at.x <= r.x + r.width && at.y >= r.y && at.y <= r.y + r.height) return true;
    }
    return false;
}

// Back, a finger on the level while the main panel shows, then Play.
void PauseAndResume(LevelRun& run, const char* when) {
    SCOPED_TRACE(when);
    auto& world = run.world;
    run.LiftFinger();
    ASSERT_TRUE(world.StepUntil([] { return CanvasController::AnimationCount() == 0; }, 120));
    world.Step(30); // the bar eases to where the step stands
    const Step before = Step::Now();
    const int barBefore = BarShown();
    auto ingame = LevelRun::Panel("Ingame");
    auto main = LevelRun::Panel("Main");
    ASSERT_TRUE(ingame && main);
    run.TapUi(ingame->transform()->Find("Back")->gameObject());
    ASSERT_TRUE(world.StepUntil([&] { return main->activeInHierarchy() && CanvasController::AnimationCount() == 0; },
                                120))
        << "the main panel opens in real time over the paused level; screens animating: "
        << CanvasController::AnimationCount() << ", main " << main->activeInHierarchy();
    EXPECT_FALSE(ingame->activeInHierarchy());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f) << "the level's time is held";

    // The finger on the liquid, the wand and every ingredient, pressed, dragged and let go: nothing of the
    // level stirs.
    auto level = Level::current;
    ASSERT_TRUE(level);
    std::vector<std::pair<engine::Ref<engine::Transform>, engine::Vector3>> was;
    for (const auto& t : level->GetComponentsInChildren<engine::Transform>(true)) was.push_back({t, t->position()});
    std::vector<engine::Vector2> spots = {LevelRun::LiquidOnScreen()};
    if (level->wand) spots.push_back(LevelRun::ScreenOf(level->wand->transform()->position()));
    if (auto tray = level->groupedIngredients)
        for (const auto& i : tray->ingredients)
            if (i) spots.push_back(LevelRun::PressPointOn(*i));
    int pressed = 0;
    for (const auto& at : spots) {
        if (OverAButton(at)) continue;
        ++pressed;
        engine::Input::QueueMouseButton(0, true, at);
        world.Step();
        engine::Input::QueueMouseButton(0, false, at);
        world.Step();
        engine::Input::QueueMouseButton(0, true, at);
        world.Step();
        for (int k = 1; k <= 12; ++k) {
            engine::Input::QueueMouseMove(at + engine::Vector2(k * 6.0f, k * 9.0f));
            world.Step();
        }
        engine::Input::QueueMouseButton(0, false, at + engine::Vector2(72, 108));
        world.Step();
    }
    EXPECT_GT(pressed, 0) << "some of the level shows beside the main panel's buttons";
    float moved = 0;
    std::string most;
    for (auto& [t, p] : was)
        if (t && glm::length(t->position() - p) > moved) {
            moved = glm::length(t->position() - p);
            most = t->gameObject()->name();
        }
    EXPECT_LT(moved, 0.01f) << "the paused level moved: " << most;
    EXPECT_EQ(Step::Now().inPlay, before.inPlay) << "the finger changed the paused level's step";
    EXPECT_EQ(Step::Now().added, before.added);
    EXPECT_TRUE(main->activeInHierarchy()) << "no press on the level left the main panel";

    run.TapPlay();
    ASSERT_TRUE(world.StepUntil([&] { return ingame->activeInHierarchy() && CanvasController::AnimationCount() == 0; },
                                120));
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    const Step after = Step::Now();
    EXPECT_EQ(after, before) << "before: " << Describe(before) << "\nafter: " << Describe(after);
    // A minigame under way may go on by itself (a melt keeps melting), so the bar may have grown a little.
    world.Step(30);
    const int barAfter = BarShown();
    EXPECT_EQ(barAfter < 0, barBefore < 0) << "the progress bar was " << barBefore << "%, now " << barAfter << "%";
    EXPECT_GE(barAfter, barBefore - 1) << "the progress bar emptied by the pause";
}

// The wand as a player sees it: shown, drawn and inside the screen.
bool WandOnScreen() {
    auto level = Level::current;
    if (!level || !level->wand || !level->wand->gameObject()->activeInHierarchy()) return false;
    bool drawn = false;
    for (const auto& r : level->wand->GetComponentsInChildren<engine::MeshRenderer>(false))
        drawn = drawn || (r && r->enabled());
    const engine::Vector2 at = LevelRun::ScreenOf(level->wand->transform()->position());
    return drawn && at.x > 0 && at.x < engine::Screen::width() && at.y > 0 && at.y < engine::Screen::height();
}

TEST(LevelPause, BackThenPlayCarriesOnAtEveryStepAndCountsEachIngredientOnce) {
    testing_support::TestWorld world;
    LevelRun run(world);
    PlayerData::SetSelectedLevelIdx(1); // a body, then two colours: the add-more question comes
    minigame_drivers::AddAll(run);
    run.answers = {true};
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();

    // A cut body, so that Back lands mid-minigame on the one that stalled before; then two colours.
    minigame_drivers::FollowPlan(run, {"MoonMushroom", "SapphireSyrup", "EmeraldMoss"});
    // Throughout: the tray is never live while an ingredient is in play.
    std::string broken;
    run.everyFrame = [&] {
        auto level = Level::current;
        if (broken.empty() && level && level->groupedIngredients && level->groupedIngredients->enabled() &&
            GroupedIngredients::grabbedIngredient)
            broken = "the tray went live while " + GroupedIngredients::grabbedIngredient->gameObject()->name() +
                     " was in play";
    };

    run.TapPlay();
    auto trayUp = [] {
        auto level = Level::current;
        return level && level->groupedIngredients && level->groupedIngredients->enabled() &&
               level->groupedIngredients->hasBeenStarted;
    };
    ASSERT_TRUE(run.PlayUntil(trayUp)) << run.Where();
    PauseAndResume(run, "the tray waits on the table");

    auto cutting = [] {
        auto g = GroupedIngredients::grabbedIngredient;
        auto knife = g ? g->GetComponent<CuttingIngredient>() : engine::Ref<CuttingIngredient>();
        return knife && knife->cuttingState == CuttingIngredient::CuttingState::Cutting && knife->cutCount > 0;
    };
    ASSERT_TRUE(run.PlayUntil(cutting)) << run.Where();
    PauseAndResume(run, "mid-cut");

    auto stirring = [] { return Level::current && Level::current->wand && Level::current->wand->enabled(); };
    ASSERT_TRUE(run.PlayUntil(stirring)) << run.Where();
    run.PlayUntil([] { return false; }, 20);
    PauseAndResume(run, "stirring");

    auto asking = [] {
        auto popup = LevelRun::Popup("AddMoreIngredients");
        return popup && popup->activeSelf() && CanvasController::AnimationCount() == 0;
    };
    ASSERT_TRUE(run.PlayUntil(asking)) << run.Where();
    {
        // The question covers the level's screen: Back waits until it is answered.
        auto ingame = LevelRun::Panel("Ingame");
        run.TapUi(ingame->transform()->Find("Back")->gameObject());
        world.Step(30);
        EXPECT_TRUE(ingame->activeInHierarchy());
        EXPECT_TRUE(LevelRun::Popup("AddMoreIngredients")->activeSelf());
        EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    }
    // Answered "Add more": the tray waits again for the second colour.
    ASSERT_TRUE(run.PlayUntil([&] { return !asking() && trayUp() && CanvasController::AnimationCount() == 0; }))
        << run.Where();
    PauseAndResume(run, "the tray after Add more");

    auto waving = [] {
        auto level = Level::current;
        auto wave = level && level->wand ? level->wand->gameObject()->GetComponent<WaveWand>() : engine::Ref<WaveWand>();
        return wave && wave->enabled();
    };
    ASSERT_TRUE(run.PlayUntil(waving)) << run.Where();
    run.PlayUntil([] { return false; }, 20);
    PauseAndResume(run, "the wand");

    ASSERT_TRUE(run.PlayToWin()) << run.Where();
    EXPECT_EQ(broken, "");
    auto level = Level::current;
    ASSERT_TRUE(level);
    const std::vector<std::string> brewed = {"MoonMushroom", "SapphireSyrup", "EmeraldMoss"};
    EXPECT_EQ(level->addedIngredients, brewed);
    auto saved = PlayerData::GetSavedBrewling(level->savedBrewlingId);
    ASSERT_TRUE(saved);
    using Type = IngredientPrizeContribution::ContributionType;
    std::vector<Type> types;
    for (const auto& c : saved->contributions) types.push_back(c.contributionType);
    EXPECT_EQ(types, (std::vector<Type>{Type::Body, Type::Color, Type::Color}));
    EXPECT_EQ(run.seen.interstitials, 3);
    int missions = 0;
    for (const auto& line : engine::Publisher::Get().recentEventLines())
        missions += line.find("\"missionStarted\"") != std::string::npos;
    EXPECT_EQ(missions, 1) << "Play on a paused level resumes the mission it started";
}

// The third level paused while its bat wing melts over the burner: Play carries the melt on with its
// bar where it stood, and the stir that follows has its wand on the screen.
TEST(LevelPause, BackThenPlayWhileMeltingKeepsTheBarAndTheNextStirHasItsWand) {
    testing_support::TestWorld world;
    LevelRun run(world);
    PlayerData::SetSelectedLevelIdx(2); // a body, a colour, then the bat wing to melt
    minigame_drivers::AddAll(run);
    minigame_drivers::FollowPlan(run, {"FrogEgg", "RubyDust", "BatWing"});
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    run.TapPlay();

    auto melting = [] {
        auto g = GroupedIngredients::grabbedIngredient;
        auto pot = g ? g->GetComponent<MeltIngredient>() : engine::Ref<MeltIngredient>();
        return pot && pot->meltState == MeltIngredient::MeltState::Melt && pot->progress > 0.3f && pot->progress < 0.9f;
    };
    ASSERT_TRUE(run.PlayUntil(melting)) << run.Where();
    PauseAndResume(run, "melting");

    auto stirringTheWing = [] {
        auto level = Level::current;
        return level && level->wand && level->wand->enabled() && level->addedIngredients.size() == 3;
    };
    ASSERT_TRUE(run.PlayUntil(stirringTheWing)) << run.Where();
    EXPECT_TRUE(WandOnScreen()) << "the stir after the melt has no wand in view";
    ASSERT_TRUE(run.PlayToWin()) << run.Where();
}

// Garden pressed on the main panel over a paused level. The garden runs on the
// game's time, which the paused level holds at naught: the level is given up,
// so the garden opens on a running clock and no paused level waits behind it.
TEST(LevelPause, GardenOverAPausedLevelGivesTheLevelUpAndTheGardenRunsOnTime) {
    testing_support::TestWorld world;
    LevelRun run(world);
    PlayerData::SetSelectedLevelIdx(1);
    minigame_drivers::AddAll(run);
    minigame_drivers::FollowPlan(run, {"MoonMushroom", "SapphireSyrup", "EmeraldMoss"});
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    run.TapPlay();
    auto cutting = [] {
        auto g = GroupedIngredients::grabbedIngredient;
        auto knife = g ? g->GetComponent<CuttingIngredient>() : engine::Ref<CuttingIngredient>();
        return knife && knife->cuttingState == CuttingIngredient::CuttingState::Cutting && knife->cutCount > 0;
    };
    ASSERT_TRUE(run.PlayUntil(cutting)) << run.Where();
    run.LiftFinger();
    ASSERT_TRUE(world.StepUntil([] { return CanvasController::AnimationCount() == 0; }, 120));

    auto ingame = LevelRun::Panel("Ingame");
    auto main = LevelRun::Panel("Main");
    auto garden = LevelRun::Panel("Garden");
    ASSERT_TRUE(ingame && main && garden);
    run.TapUi(ingame->transform()->Find("Back")->gameObject());
    ASSERT_TRUE(world.StepUntil([&] { return main->activeInHierarchy() && CanvasController::AnimationCount() == 0; },
                                120));
    ASSERT_TRUE(Level::current && Level::current->isPaused());
    ASSERT_EQ(engine::Time::timeScale(), 0.0f);

    engine::Ref<engine::GameObject> gardenButton;
    for (const auto& b : main->GetComponentsInChildren<engine::Button>(false))
        if (b && b->gameObject()->name() == "Garden") gardenButton = b->gameObject();
    ASSERT_TRUE(gardenButton) << "the main panel's Garden button";
    run.TapUi(gardenButton);
    ASSERT_TRUE(world.StepUntil(
        [&] { return garden->activeInHierarchy() && !main->activeInHierarchy() && CanvasController::AnimationCount() == 0; },
        300))
        << world.log.Dump();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "the garden opened on the paused level's held clock";
    EXPECT_FALSE(Level::current && Level::current->isPaused()) << "a paused level still waits behind the garden";
    EXPECT_FALSE(GroupedIngredients::grabbedIngredient) << "the cut was given up";
}

} // namespace
