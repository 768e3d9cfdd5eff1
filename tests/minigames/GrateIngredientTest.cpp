// The grater: progress from the ingredient's own movement, its bounds, haptic
// taps, presses on the canvas, the sinking body and the spent flakes.
#include <gtest/gtest.h>

#include "engine/fx/ParticleSystem.h"
#include "engine/platform/Haptics.h"
#include "minigames/GrateIngredient.h"
#include "tests/minigames/KitchenFixture.h"

using namespace engine;

namespace {

class GrateTest : public kitchen::KitchenTest {
protected:
    void SetUp() override {
        KitchenTest::SetUp();
        root = FromTray("DragonScale");
        grate = root->GetComponent<GrateIngredient>();
        ASSERT_TRUE(grate);
        ASSERT_TRUE(grate->isWired()) << tw.log.Dump();
    }
    void GrabAndWait() {
        // Both callbacks only count, so a test can tell a release from a completion and see either
        // one happen twice.
        grate->GrabIngredient([this] { ++released; }, [this] { ++completed; });
        // The component switches itself on some frames after the grab, once grating can begin;
        // strokes before that would not count.
        ASSERT_TRUE(tw.StepUntil([&] { return grate->enabled(); }, 200));
        ASSERT_EQ(grate->grateState, GrateIngredient::GrateState::Grating);
    }
    // A screen point at (x, y) screen heights.
    static Vector2 At(float x, float y) { return {x * 1920.0f, y * 1920.0f}; }

    Ref<GameObject> root;
    Ref<GrateIngredient> grate;
    int released = 0, completed = 0;
};

TEST_F(GrateTest, ProgressMeasuresTheIngredientsOwnMovement) {
    GrabAndWait();
    struct Case {
        const char* what;
        Vector3 start;     // the ingredient's offset before the stroke
        Vector2 finger;    // the finger's move in one frame, in screen heights
        float progress;    // what the frame adds
    };
    // A 0.02 stroke adds 0.015 * 0.3 = 0.0045, so one capped at 0.05 adds two and a half times
    // that, 0.01125. The diagonal flick adds the same, so the cap is on the stroke's length and
    // not on each axis.
    const Case cases[] = {
        {"along x", {0, 0.7f, 0}, {0.02f, 0}, 0.015f * 0.3f},
        {"along z", {0, 0.7f, 0}, {0, 0.02f}, 0.015f * 0.3f},
        {"pushed against x = 3", {3, 0.7f, 0}, {0.04f, 0}, 0},
        {"pushed against z = -1", {0, 0.7f, -1}, {0, -0.04f}, 0},
        {"a flick counts 0.05 at most", {-3, 0.7f, 0}, {0.3f, 0}, 0.01125f},
        {"a diagonal flick too", {-2, 0.7f, -1}, {0.3f, 0.3f}, 0.01125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Offset and progress are set by hand for each case, so no stroke depends on where the one
        // before it ended.
        grate->actualLp = c.start;
        grate->progress = 0.2f;
        // The press has a frame to itself; the next frame's move is then the whole stroke.
        Press(At(0.2f, 0.3f));
        tw.Step();
        MoveTo(At(0.2f, 0.3f) + c.finger * 1920.0f);
        tw.Step();
        EXPECT_NEAR(grate->progress - 0.2f, c.progress, 1e-5f);
        EXPECT_LE(std::abs(grate->actualLp.x), 3.0f);
        EXPECT_LE(std::abs(grate->actualLp.z), 1.0f);
        // Lifting the finger ends the stroke, so the jump to the next case's press is not taken
        // for a move.
        Release(At(0.5f, 0.5f));
        tw.Step();
    }
}

TEST_F(GrateTest, TheFirstHeldFrameTapsEvenWithoutMovement) {
    GrabAndWait();
    // Drops any taps from the grab, leaving only those of the press.
    Haptics::ClearHistory();
    Press(At(0.2f, 0.3f));
    tw.Step();
    EXPECT_TRUE(Haptics::history().empty()) << "the press itself grates nothing";
    tw.Step();
    ASSERT_EQ(Haptics::history().size(), 1u);
    EXPECT_EQ(Haptics::history()[0].tap, HapticType::LightImpact);
    tw.Step(5);
    EXPECT_EQ(Haptics::history().size(), 1u) << "standing still grates nothing more";
    Release(At(0.2f, 0.3f));
    tw.Step();
}

TEST_F(GrateTest, APressOnTheCanvasDoesNotGrate) {
    const Vector2 button = CanvasButton();
    GrabAndWait();
    Press(button);
    tw.Step();
    // The finger slides 200 pixels away from where it went down; a press that began on the canvas
    // stays ignored while it moves.
    for (int i = 1; i <= 10; ++i) {
        MoveTo(button + Vector2(20.0f * i, 0));
        tw.Step();
    }
    EXPECT_EQ(grate->progress, 0.0f);
    EXPECT_FALSE(grate->isPressing);
    Release(button);
    tw.Step();
}

TEST_F(GrateTest, RubbingToTheEndSinksTheBodyItsFullLengthAndSpendsTheFlakes) {
    // Taken before the grab, to show at the end that the whole run leaves no extra objects at the
    // scene's root.
    const auto rootsBefore = kitchen::RootNames();
    GrabAndWait();
    auto flakes = grate->gratingPfx;
    EXPECT_TRUE(flakes->gameObject()->activeInHierarchy());
    EXPECT_TRUE(flakes->isEmitting());
    EXPECT_EQ(grate->pfxPlane->position(), kitchen::kLiquid) << "flakes die on the liquid";
    Press(At(0.2f, 0.3f));
    tw.Step();
    int frames = 0;
    // The finger sweeps from 0.2 to 0.5 in ten frames and back in the next ten. That is 0.03 a
    // frame, under the 0.05 cap, so no movement is wasted. The frame limit ends the loop if
    // grating never finishes.
    while (grate->enabled() && frames < 400) {
        // Back and forth across the grater.
        MoveTo(At(0.2f + 0.3f * ((frames / 10) % 2 ? 1 - (frames % 10) / 10.0f : (frames % 10) / 10.0f), 0.3f));
        tw.Step();
        ++frames;
    }
    ASSERT_FALSE(grate->enabled()) << "progress " << grate->progress;
    EXPECT_GT(grate->progress, 1.0f);
    // Wanted minus actual position, so sinking downwards gives a positive y.
    const Vector3 sunk = grate->wantedLp - grate->ingredient->localPosition();
    const Vector3 length = grate->ingredientMax->localPosition() - grate->ingredientMin->localPosition();
    EXPECT_NEAR(sunk.y, length.y, 1e-4f) << "sunk by the whole distance between its end markers";
    Release(At(0.2f, 0.3f));
    EXPECT_EQ(toDelete.size(), 2u) << "both flake systems are spent effects";
    for (auto& go : toDelete) EXPECT_EQ(go->transform()->parent().Get(), level->transform().Get());
    // The component switches off before the completion callback arrives, so the test has to wait
    // for it.
    ASSERT_TRUE(tw.StepUntil([&] { return completed == 1; }, 200));
    EXPECT_TRUE(inCauldron.empty()) << "nothing solid reaches the liquid";
    EXPECT_FALSE(grate->grater->gameObject()->activeInHierarchy()) << "the grater leaves the table";
    EXPECT_FALSE(grate->ingredient->gameObject()->activeInHierarchy()) << "and what is left of the ingredient";
    Stir();
    EXPECT_EQ(kitchen::RootNames(), rootsBefore);
}

} // namespace
