// A drop-in carried from the tray and let go, in the shipped game scene through
// the pointer, as the tray shot frames the pot: wherever the finger lets go
// over the pot's open mouth the ingredient falls into the brew; let go clearly
// beside the pot it goes back to its slot. The first level's frog spawn and the
// merge level's Brewlings alike. And on the merge tray a press anywhere on a
// Brewling's figure lifts it, not only on the cushion at its feet.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "level/Cauldron.h"
#include "level/GroupedIngredients.h"
#include "level/Level.h"
#include "level/PrizeBody.h"
#include "minigames/BrewlingIngredient.h"
#include "minigames/DropIngredient.h"
#include "minigames/MoveSpoon.h"
#include "engine/render/Renderer.h"
#include "tests/level/LevelRun.h"

namespace {

using level_run::LevelRun;
using engine::Vector2;
using engine::Vector3;

enum class Shot { FirstLevel, Merge };

const char* Name(Shot shot) { return shot == Shot::FirstLevel ? "first level" : "merge level"; }

// The level of that shot with its tray at rest on the table.
bool OpenTray(LevelRun& run, Shot shot) {
    if (!run.BootToMain()) return false;
    if (shot == Shot::Merge) {
        if (!LevelRun::SaveBrewlingsOf("FrogEgg", 3) || !LevelRun::StartMergeLevel()) return false;
    } else {
        run.TapPlay();
    }
    auto waits = [] {
        auto level = Level::current;
        return level && level->groupedIngredients && level->groupedIngredients->enabled() &&
               level->groupedIngredients->hasBeenStarted && CanvasController::AnimationCount() == 0;
    };
    if (!run.world.StepUntil(waits, 600)) return false;
    run.world.Step(30); // the tray and the camera have settled
    return true;
}

engine::Ref<DropIngredient> FirstDropIn() {
    for (const auto& i : Level::current->groupedIngredients->ingredients)
        if (auto drop = engine::Ref<DropIngredient>(dynamic_cast<DropIngredient*>(i.Get())); drop && !i->IsDone())
            return drop;
    return {};
}

// Pressed on the tray, lifted, carried to `to` on the screen, held there a moment and let go.
void CarryAndLetGo(LevelRun& run, DropIngredient& ingredient, Vector2 to) {
    const Vector2 start = LevelRun::PressPointOn(ingredient);
    auto on = [start] { return start; };
    auto lifted = [start] { return start + Vector2(0, 0.08f * engine::Screen::height()); };
    auto there = [to] { return to; };
    run.Press(on, 2);
    run.Travel(on, lifted, 6);
    run.Travel(lifted, there, 20);
    run.Press(there, 10);
    run.Release(there);
    run.PlayUntil([&run] { return !run.Busy(); }, 120);
}

// A point of the mouth's plane, `r` rim radii out from its axis at angle `a` (0 the right, a quarter
// turn the far side), on the screen.
Vector2 OnMouthPlane(float r, float a) {
    const auto& cauldron = *Level::current->cauldron;
    const Vector3 p = cauldron.transform()->TransformPoint(
        Vector3(r * cauldron.mouthRadius * std::cos(a), cauldron.mouthHeight, r * cauldron.mouthRadius * std::sin(a)));
    return LevelRun::ScreenOf(p);
}
// A point beside the pot: `side` rim radii out along x from its axis, at height `y` over its foot.
Vector2 BesideThePot(float side, float y) {
    const auto& cauldron = *Level::current->cauldron;
    return LevelRun::ScreenOf(cauldron.transform()->TransformPoint(Vector3(side * cauldron.mouthRadius, y, 0)));
}

// Releases over the mouth: its middle and round its rim, a little inside it, the front of the mouth
// (nearest the tray) included; rim radii out from its axis at an angle (0 the right, a quarter turn the
// far side).
struct MouthPoint {
    const char* where;
    float r, degrees;
};
constexpr MouthPoint kOverTheMouth[] = {
    {"the middle", 0, 0},        {"the right", 0.8f, 0},      {"the far right", 0.8f, 45},
    {"the far side", 0.8f, 90},  {"the far left", 0.8f, 135}, {"the left", 0.8f, 180},
    {"the near left", 0.8f, 225}, {"the front", 0.8f, 270},   {"the near right", 0.8f, 315},
    {"half way to the front", 0.5f, 270},
};

// Releases clearly beside it: left and right of the rim and of the belly, and high above the far rim.
std::vector<std::pair<std::string, Vector2>> BesideIt() {
    const auto& cauldron = *Level::current->cauldron;
    return {{"left of the rim", BesideThePot(-1.6f, cauldron.mouthHeight)},
            {"right of the rim", BesideThePot(1.6f, cauldron.mouthHeight)},
            {"left of the belly", BesideThePot(-1.6f, 3)},
            {"right of the belly", BesideThePot(1.6f, 3)},
            {"high above the far rim", OnMouthPlane(0, 0) + Vector2(0, 0.28f * engine::Screen::height())}};
}

bool InTheBrew(const DropIngredient& ingredient) {
    for (const auto& o : MoveSpoon::objectsInCauldron)
        if (o.Get() == ingredient.gameObject().Get()) return true;
    return false;
}

TEST(DropOverTheMouth, EveryReleaseOverThePotsMouthDropsTheIngredientIn) {
    for (const Shot shot : {Shot::FirstLevel, Shot::Merge}) {
        // One drop a level: each release starts from a fresh tray.
        for (const MouthPoint& point : kOverTheMouth) {
            testing_support::TestWorld world;
            LevelRun run(world);
            ASSERT_TRUE(OpenTray(run, shot)) << Name(shot) << "\n" << world.log.Dump();
            const Vector2 at = OnMouthPlane(point.r, point.degrees * 3.14159265f / 180);
            SCOPED_TRACE(std::string(Name(shot)) + ", let go over " + point.where + " of the mouth (screen " +
                         std::to_string(at.x) + ", " + std::to_string(at.y) + ")");
            auto ingredient = FirstDropIn();
            ASSERT_TRUE(ingredient);
            CarryAndLetGo(run, *ingredient, at);
            EXPECT_TRUE(InTheBrew(*ingredient)) << run.Where();
            // And it lands in the brew, whatever the point of its fall before the pot.
            world.Step(150);
            ASSERT_TRUE(ingredient && Level::current->liquid);
            const Vector3 p = ingredient->transform()->position();
            const Vector3 c = Level::current->liquid->transform()->position();
            EXPECT_LT(std::hypot(p.x - c.x, p.z - c.z), Level::current->cauldron->mouthRadius * 0.8f)
                << "it lies at " << p.x << ", " << p.y << ", " << p.z;
            EXPECT_LT(p.y, Level::current->cauldron->transform()->position().y + Level::current->cauldron->mouthHeight);
        }
    }
}

TEST(DropOverTheMouth, AReleaseClearlyBesideThePotSendsTheIngredientBack) {
    for (const Shot shot : {Shot::FirstLevel, Shot::Merge}) {
        testing_support::TestWorld world;
        LevelRun run(world);
        ASSERT_TRUE(OpenTray(run, shot)) << Name(shot) << "\n" << world.log.Dump();
        auto ingredient = FirstDropIn();
        ASSERT_TRUE(ingredient);
        auto slot = ingredient->transform()->parent();
        for (const auto& [where, at] : BesideIt()) {
            SCOPED_TRACE(std::string(Name(shot)) + ", let go " + where + " (screen " + std::to_string(at.x) + ", " +
                         std::to_string(at.y) + ")");
            CarryAndLetGo(run, *ingredient, at);
            EXPECT_FALSE(InTheBrew(*ingredient)) << run.Where();
            world.Step(40); // the snap back and the body's rebuild
            EXPECT_EQ(ingredient->transform()->parent(), slot) << "back in its slot";
            EXPECT_FALSE(GroupedIngredients::grabbedIngredient);
        }
    }
}

// Where the figure shows on the screen: the box round its renderers' bounds.
engine::Rect FigureOnScreen(const PrizeBody& figure) {
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const auto& r : figure.GetComponentsInChildren<engine::Renderer>()) {
        const engine::Bounds b = r->bounds();
        for (int c = 0; c < 8; ++c) {
            const Vector2 p = LevelRun::ScreenOf(Vector3(c & 1 ? b.max().x : b.min().x, c & 2 ? b.max().y : b.min().y,
                                                         c & 4 ? b.max().z : b.min().z));
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    }
    return engine::Rect(x0, y0, x1 - x0, y1 - y0);
}

TEST(MergeTray, APressAnywhereOnABrewlingsFigureLiftsIt) {
    // Across its body from its feet to its head, and across its middle; the cushion alone took the press.
    const float across[] = {0.35f, 0.5f, 0.65f};
    const float up[] = {0.15f, 0.35f, 0.55f, 0.75f, 0.9f};
    testing_support::TestWorld world;
    LevelRun run(world);
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    ASSERT_TRUE(LevelRun::SaveBrewlingsOf("FrogEgg", 1));
    ASSERT_TRUE(LevelRun::SaveBrewlingsOf("MoonMushroom", 2));
    ASSERT_TRUE(LevelRun::StartMergeLevel());
    auto waits = [] {
        auto level = Level::current;
        return level && level->groupedIngredients && level->groupedIngredients->enabled() &&
               level->groupedIngredients->hasBeenStarted && CanvasController::AnimationCount() == 0;
    };
    ASSERT_TRUE(world.StepUntil(waits, 600));
    world.Step(30);
    const auto brewlings = Level::current->groupedIngredients->ingredients;
    ASSERT_EQ(brewlings.size(), 3u);
    for (const auto& i : brewlings) {
        auto* brewling = dynamic_cast<BrewlingIngredient*>(i.Get());
        ASSERT_TRUE(brewling && brewling->prizeBody);
        auto slot = brewling->transform()->parent();
        for (const float y : up)
            for (const float x : across) {
                const engine::Rect figure = FigureOnScreen(*brewling->prizeBody);
                const Vector2 at(figure.x + x * figure.width, figure.y + y * figure.height);
                SCOPED_TRACE(brewling->gameObject()->name() + " pressed " + std::to_string(x) + " across, " +
                             std::to_string(y) + " up its figure (screen " + std::to_string(at.x) + ", " +
                             std::to_string(at.y) + "; figure " + std::to_string(figure.x) + ", " +
                             std::to_string(figure.y) + ", " + std::to_string(figure.width) + " x " +
                             std::to_string(figure.height) + ")");
                auto on = [at] { return at; };
                auto lifted = [at] { return at + Vector2(0, 0.08f * engine::Screen::height()); };
                run.Press(on, 2);
                run.Travel(on, lifted, 6);
                run.PlayUntil([&run] { return !run.Busy(); }, 60);
                EXPECT_EQ(GroupedIngredients::grabbedIngredient.Get(), brewling);
                EXPECT_TRUE(brewling->isPickedUp());
                // Let go on the tray, it goes back to its slot for the next press.
                run.Release(on);
                run.PlayUntil([&run] { return !run.Busy(); }, 10);
                world.Step(40);
                ASSERT_EQ(brewling->transform()->parent(), slot);
                ASSERT_FALSE(GroupedIngredients::grabbedIngredient);
            }
    }
}

} // namespace
