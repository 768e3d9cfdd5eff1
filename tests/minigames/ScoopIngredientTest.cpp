// Scooping from a vial of the shipped template: the drag to the cauldron, the
// glide and the opening, the scoops pushed by downward drags with the spoon
// animation's own events, the progress bar and the way back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Screen.h"
#include "minigames/MinigameSupport.h"
#include "minigames/ScoopIngredient.h"
#include "tests/minigames/IngredientStage.h"
#include "tests/minigames/MinigameRig.h"

using namespace engine;

namespace {

// Plays a scripted finger against one shipped vial, from the tray to the cauldron, through its
// scoops and back. ScoopScene sets the stage and wraps the gestures: Grab, then ReadyToScoop to
// reach the Scoop state, then Press, Drag and Release for each scoop. Every gesture steps the
// world so that the vial sees the input before the next one. The tests read the vial's state, its
// animator, the completions count and the static MoveSpoon::objectsInCauldron. The last test
// breaks the rig piece by piece instead.
struct ScoopScene {
    minigame_rig::CauldronScene scene;
    minigame_rig::IngredientStage stage;
    Ref<GameObject> pivot;
    Ref<ScoopIngredient> vial;
    int completions = 0;
    // Screen pixels of the finger while scooping.
    Vector2 finger{540, 1400};

    ScoopScene() {
        pivot = GameObject::Create("CauldronPivot");
        pivot->transform()->SetPosition({0.5f, 0, 0.5f});
        stage.level->cauldronPivot = pivot->transform();
        vial = stage.Place<ScoopIngredient>("EmeraldMoss", {4, 0, -6});
        scene.tw.Step();
    }

    void Grab() {
        scene.Press({4, 0, -5}, 0);
        scene.tw.Step();
        // The callback captures this, so the scene has to stay where it is while the vial may
        // still complete. The press was at z -5 and the vial stands at z -6, an offset that the
        // drag keeps.
        vial->GrabIngredient(nullptr, [this] { ++completions; });
    }
    // Grabbed, dragged over the cauldron and glided to its place beside it.
    void ReadyToScoop() {
        Grab();
        scene.MoveTo({0.5f, 0, 1}); // the finger moves (-3.5, +6): the vial to (0.5, 0)
        scene.Release({0.5f, 0, 1});
        // The result is dropped, so a vial that never gets there shows up only in the caller's own
        // checks.
        scene.tw.StepUntil([&] { return vial->scoopState == ScoopIngredient::ScoopState::Scoop; }, 200);
    }
    void Press() {
        Input::QueueMouseButton(0, true, finger);
        scene.tw.Step();
    }
    // Drags the finger by dy pixels (down is negative), in steps of 1 % of the screen.
    void Drag(float dy) {
        const float step = Screen::height() * 0.01f * (dy < 0 ? -1 : 1);
        // done has the sign of dy, so sizes are compared. The small margin stops rounding in the
        // sum from adding a step: on a screen 1000 high, dy = -40 gives steps of -10 and ends
        // after four.
        for (float done = 0; std::fabs(done) + 1e-3f < std::fabs(dy); done += step) {
            finger.y += step;
            Input::QueueMouseMove(finger);
            scene.tw.Step();
        }
    }
    void Release() {
        Input::QueueMouseButton(0, false, finger);
        scene.tw.Step();
    }
    float ScreenHeight() const { return static_cast<float>(Screen::height()); }
    // dummyContent is the lump seen on the spoon; what lands in the cauldron is a separate object.
    bool ContentShown() const { return vial->dummyContent->gameObject()->activeSelf(); }
    std::string State() const { return vial->vialAnimator->GetCurrentAnimatorStateInfo().name; }
};

TEST(ScoopIngredient, TheVialFollowsTheFingerWithinReachUntilItNearsTheCauldronThenGlidesBesideItAndOpens) {
    // A drag never takes the vial farther from the cauldron's centre (0.5, 0.5) than the tray it came from.
    const Vector3 centre(0.5f, 9, 0.5f);
    // The reach is the length of (3.5, -6.5), about 7.38, measured on the table plane without
    // height.
    const float reach = glm::length(Vector2(4 - 0.5f, -6 - 0.5f));
    // Where the finger at (40, -35) would put the vial, one behind it in z, seen from the centre.
    // The offset (39.5, -36.5) is about 53.8 long, so shortening it to the reach leaves the vial
    // near (5.92, 9, -4.51).
    const Vector3 away = Vector3(40, 9, -36) - centre;
    // wanted is the vial's target, one less in z than the finger. The second row puts it at (0.5,
    // -1.1), 1.6 from the centre and just outside the 1.5 limit. The third puts it at (1.5, 0),
    // about 1.12 away, so it settles.
    struct Case {
        const char* what;
        Vector3 fingerTo;
        bool settles;
        Vector3 wanted;
    } cases[] = {
        {"far off the table: held at the tray's distance", {40, 0, -35}, false,
         centre + away * (reach / glm::length(Vector2(away.x, away.z)))},
        {"just outside the cauldron's reach", {0.5f, 0, -0.1f}, false, {0.5f, 9, -1.1f}},
        {"within 1.5 of the cauldron's centre", {1.5f, 0, 1}, true, {1.5f, 9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScoopScene s;
        // Until it is grabbed the vial does not run and its spoon is hidden.
        EXPECT_FALSE(s.vial->enabled());
        EXPECT_FALSE(s.vial->spoon->activeSelf());
        s.Grab();
        EXPECT_TRUE(s.vial->enabled());
        EXPECT_EQ(s.vial->grabPos, Vector3(4, 0, -6));
        s.scene.MoveTo(c.fingerTo);
        EXPECT_NEAR(glm::length(s.vial->wantedPos - c.wanted), 0, 1e-3f);
        EXPECT_EQ(s.vial->scoopState,
                  c.settles ? ScoopIngredient::ScoopState::Wait : ScoopIngredient::ScoopState::Drag);
        EXPECT_EQ(s.vial->spoon->activeSelf(), c.settles);
        if (!c.settles) continue;
        s.scene.tw.Step();
        EXPECT_EQ(s.State(), "Open");
        // Together with the step above, the glide must still be running after 71 steps and be over
        // by 81.
        s.scene.tw.Step(70);
        EXPECT_EQ(s.vial->scoopState, ScoopIngredient::ScoopState::Wait) << "still gliding";
        s.scene.tw.Step(10);
        EXPECT_EQ(s.vial->scoopState, ScoopIngredient::ScoopState::Scoop);
        EXPECT_EQ(s.State(), "Scoop");
        EXPECT_FALSE(s.vial->isPressing) << "the finger that brought it must press again";
        s.scene.tw.Step();
        // The resting place is the pivot's position moved 2.5 along x, at height 9.
        EXPECT_NEAR(glm::length(s.vial->rb->position() - Vector3(0.5f + 2.5f, 9, 0.5f)), 0, 1e-3f);
    }
}

// Let go anywhere (a tap that took it from the tray, or a drag that stopped short), the vial glides to its
// place beside the cauldron by itself.
TEST(ScoopIngredient, LetGoTheVialGoesToItsPlaceByItself) {
    // The first point is where the finger pressed, so it is a tap without movement. The second
    // brings the vial to (3, -3), about 4.3 from the centre, so the release and not nearness must
    // start the glide.
    for (const Vector3& fingerTo : {Vector3(4, 0, -5), Vector3(3, 0, -2)}) {
        SCOPED_TRACE(fingerTo.z);
        ScoopScene s;
        s.Grab();
        s.scene.MoveTo(fingerTo);
        s.scene.Release(fingerTo);
        ASSERT_TRUE(s.scene.tw.StepUntil([&] { return s.vial->scoopState == ScoopIngredient::ScoopState::Scoop; }, 200));
        s.scene.tw.Step();
        EXPECT_NEAR(glm::length(s.vial->rb->position() - Vector3(0.5f + 2.5f, 9, 0.5f)), 0, 1e-3f);
        EXPECT_TRUE(s.vial->spoon->activeSelf());
    }
}

TEST(ScoopIngredient, OnlyANewPressAndDownwardDragsScoopAndTheAnimationsEventsShowAndDropTheContent) {
    ScoopScene s;
    s.ReadyToScoop();
    ASSERT_EQ(s.vial->scoopState, ScoopIngredient::ScoopState::Scoop);
    EXPECT_FALSE(s.ContentShown());

    // Upward motion adds nothing.
    s.Press();
    // Done first, so that upward travel counted in either direction would spoil the exact progress
    // values that follow.
    s.Drag(0.3f * s.ScreenHeight());
    EXPECT_EQ(s.vial->scoopProgress, 0.0f);
    // Half a screen down is a whole scoop; the spoon picks up and tips early in it, so a short swipe
    // down scoops: 0.08 of one is not yet the pickup.
    s.Drag(-0.04f * s.ScreenHeight());
    EXPECT_NEAR(s.vial->scoopProgress, 0.08f, 1e-3f);
    EXPECT_FALSE(s.ContentShown());
    // The total is now 0.06 of the screen, so progress is 0.06 / 0.5 = 0.12, past the pickup at
    // 0.1 but short of the drop.
    s.Drag(-0.02f * s.ScreenHeight());
    EXPECT_TRUE(s.ContentShown()) << "picked up at 0.1";
    EXPECT_TRUE(MoveSpoon::objectsInCauldron.empty());
    EXPECT_FALSE(s.vial->autoPlay);
    // This makes 0.10 of the screen and a progress of 0.2, just past the drop at 0.19. From here
    // the scoop plays on without the finger.
    s.Drag(-0.04f * s.ScreenHeight());
    EXPECT_TRUE(s.vial->autoPlay) << "dropped at 0.19, a tenth of a screen down";
    EXPECT_FALSE(s.ContentShown());
    ASSERT_EQ(MoveSpoon::objectsInCauldron.size(), 1u);
    auto lump = MoveSpoon::objectsInCauldron[0];
    EXPECT_TRUE(lump->activeSelf());
    // The lump belongs to the level and not to the vial, so it does not travel back to the tray
    // with it.
    EXPECT_EQ(lump->transform()->parent(), s.stage.level->transform().Get());
    // The tolerance leaves room for the speed gravity adds before the body is read.
    EXPECT_NEAR(lump->GetComponent<Rigidbody>()->velocity().y, -1, 0.2f) << "thrown down";

    // Holding still, the scoop finishes by itself and is counted.
    s.scene.tw.StepUntil([&] { return s.vial->scoopCount == 1; }, 60);
    EXPECT_EQ(s.vial->scoopCount, 1);
    // The vial takes two scoops, so each one is worth half of the fill.
    EXPECT_FLOAT_EQ(s.stage.ingame->wantedFill, 0.5f);
    EXPECT_EQ(s.vial->scoopProgress, 0.0f);
    // The finger still held from that scoop pushes nothing, and the events wait for a new press.
    s.Drag(-0.6f * s.ScreenHeight());
    EXPECT_EQ(s.vial->scoopProgress, 0.0f);
    EXPECT_EQ(MoveSpoon::objectsInCauldron.size(), 1u);
    s.Release();
    s.Press();
    // Progress 0.7 passes both events in one swipe, so the second lump appears before the finger
    // lifts.
    s.Drag(-0.35f * s.ScreenHeight());
    EXPECT_EQ(MoveSpoon::objectsInCauldron.size(), 2u);
    s.Release();
    s.scene.tw.StepUntil([&] { return s.vial->scoopCount == 2; }, 60);
    EXPECT_FLOAT_EQ(s.stage.ingame->wantedFill, 1.0f);
    // The component switches off with the last scoop, yet the return and the callback still have
    // to happen.
    EXPECT_FALSE(s.vial->enabled());

    // A second later it returns to where it was grabbed and counts as added.
    s.scene.tw.Step(45);
    // The completion must wait: not yet after 45 steps, but within the 60 that follow.
    EXPECT_EQ(s.completions, 0);
    s.scene.tw.StepUntil([&] { return s.completions == 1; }, 60);
    // One more step lets the body reach its final place and would expose a second callback.
    s.scene.tw.Step();
    EXPECT_EQ(s.completions, 1);
    EXPECT_NEAR(glm::length(s.vial->rb->position() - Vector3(4, 0, -6)), 0, 1e-3f);
}

TEST(ScoopIngredient, ContentWithoutABodyIsSaidStaysWhereItWasMadeAndTheScoopStillCounts) {
    ScoopScene s;
    // Taken off the source object before any scoop, so the lump made from it has no body either.
    // DestroyImmediate makes sure it is gone before the next step.
    DestroyImmediate(s.vial->dropContent->GetComponent<Rigidbody>());
    s.ReadyToScoop();
    s.Press();
    // A progress of 0.8, well past the drop event, so the lump already exists when the drag ends.
    s.Drag(-0.4f * s.ScreenHeight());
    ASSERT_EQ(MoveSpoon::objectsInCauldron.size(), 1u);
    auto lump = MoveSpoon::objectsInCauldron[0];
    const Vector3 madeAt = lump->transform()->position();
    s.scene.tw.StepUntil([&] { return s.vial->scoopCount == 1; }, 60);
    EXPECT_EQ(s.vial->scoopCount, 1);
    // Compared exactly: with no body to move it, the lump must not drift at all while the scoop
    // plays out.
    EXPECT_EQ(lump->transform()->position(), madeAt);
    EXPECT_EQ(s.scene.tw.log.CountContaining("has no Rigidbody, so it does not fall"), 1);
}

// The smallest controller that RigProblem accepts. The Scoop state takes its time from the
// ScoopProgress parameter, not from the clock, which is how a drag can drive the animation and its
// events.
const char* kController = R"({
  "parameters": [{"name": "ScoopProgress", "type": "float"}],
  "clips": {"Scoop": {"length": 1, "events": [{"time": 0.3, "function": "ScoopPickup"},
                                              {"time": 0.6, "function": "ScoopDrop"}]}},
  "states": [{"name": "Open"}, {"name": "Scoop", "clip": "Scoop", "timeParameter": "ScoopProgress"}]
})";

TEST(ScoopIngredient, ARigMissingAPartIsNamedAndInPlayItSaysSoOnceAndWaits) {
    // Builds a variant by replacing the first match of from in the text; an empty from leaves it
    // whole. The text to find must match kController to the letter, including the comma and space
    // after the Open state, because replace throws when find comes back with nothing.
    auto controller = [](std::string from, std::string to) {
        std::string text = kController;
        if (!from.empty()) text.replace(text.find(from), from.size(), to);
        std::string error;
        auto c = AnimatorController::FromJson("Test", text, error);
        EXPECT_TRUE(c) << error;
        return c;
    };
    struct Case {
        const char* what;
        std::function<void(ScoopIngredient&)> breakIt;
        std::string problem;
    } cases[] = {
        {"a sound rig", [&](ScoopIngredient& v) { v.vialAnimator->SetController(controller("", "")); }, ""},
        {"no progress parameter",
         [&](ScoopIngredient& v) { v.vialAnimator->SetController(controller("\"float\"", "\"int\"")); },
         "no float parameter \"ScoopProgress\" in its vial's controller"},
        {"no drop event",
         [&](ScoopIngredient& v) { v.vialAnimator->SetController(controller("\"ScoopDrop\"", "\"Other\"")); },
         "its \"Scoop\" state fires no event \"ScoopDrop\""},
        {"no pickup event",
         [&](ScoopIngredient& v) { v.vialAnimator->SetController(controller("\"ScoopPickup\"", "\"Other\"")); },
         "its \"Scoop\" state fires no event \"ScoopPickup\""},
        {"no open state",
         [&](ScoopIngredient& v) { v.vialAnimator->SetController(controller("{\"name\": \"Open\"}, ", "")); },
         "no state \"Open\" in its vial's controller"},
        {"the animator on another object",
         [](ScoopIngredient& v) { v.vialAnimator = v.spoon->AddComponent<Animator>(); },
         "its vialAnimator is not on the object that carries ScoopIngredient, so its events would not arrive"},
        {"no content to drop", [](ScoopIngredient& v) { v.dropContent = {}; }, "no dropContent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScoopScene s;
        // Checked before the damage, so that a fault in the shipped template is not mistaken for
        // the one under test.
        EXPECT_EQ(ScoopIngredient::RigProblem(*s.vial->gameObject()), "") << "the shipped rig";
        c.breakIt(*s.vial);
        EXPECT_EQ(ScoopIngredient::RigProblem(*s.vial->gameObject()), c.problem);
        // The sound controller is only there to prove that the fixture text itself passes; there
        // is no refusal to play through.
        if (c.problem.empty()) continue;
        s.Grab();
        // For a whole rig this spot is within the cauldron's reach and would start the glide. The
        // broken one must stay in Drag at its tray position.
        s.scene.MoveTo({0.5f, 0, 1}, 20);
        EXPECT_EQ(s.vial->scoopState, ScoopIngredient::ScoopState::Drag);
        EXPECT_NEAR(glm::length(s.vial->rb->position() - Vector3(4, 0, -6)), 0, 1e-4f);
        // Many frames pass during the drag, so a message repeated on each of them would be counted
        // here.
        EXPECT_EQ(s.scene.tw.log.CountContaining("cannot be scooped"), 1);
    }
}

} // namespace
