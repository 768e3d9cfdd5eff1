// The wand-tapping step: holding and waving drives the wave, three strikes on
// the pot, and the step ends even on a wand that lacks parts.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Haptics.h"
#include "level/Cauldron.h"
#include "level/WandMagic.h"
#include "minigames/WaveWand.h"
#include "tests/minigames/MinigameRig.h"

using namespace engine;

namespace {

// The fixture plays one wand-tapping step on a scene that holds a cauldron. Wand() builds a wand
// with chosen parts and starts the wave at once, so a test only has to press, move or step and
// then read the component's fields. The scene is declared first and so destroyed last, after the
// references below it.
class WaveWandTest : public ::testing::Test {
protected:
    minigame_rig::CauldronScene scene;
    Ref<Cauldron> cauldron;
    Ref<GameObject> wandObject;
    // The bubble effects the strikes left in the liquid.
    int Bubbles() const { return static_cast<int>(scene.liquid->transform()->childCount()); }
    // Counts the calls of the callback handed to StartWave, so a step that ended twice would show
    // as 2.
    int completions = 0;

    void SetUp() override {
        auto c = GameObject::Create("Cauldron");
        cauldron = c->AddComponent<Cauldron>();
        scene.level->cauldron = cauldron;
        // The wave pose is the centre of the swing, and the tests press on this same point to hold
        // the wand still.
        scene.AddWandPoses({{WandAnimation::IngredientPosition::WavePosition, {0, 8, -2}},
                            {WandAnimation::IngredientPosition::ExitPosition, {6, 6, 0}}});
    }

    // Each flag leaves one part out, and the wave is already started on return, so whatever it
    // logs about a missing part can be checked before the first press.
    Ref<WaveWand> Wand(bool withMagic, bool withWaveProgress) {
        wandObject = GameObject::Create("Wand");
        wandObject->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto pivot = GameObject::Create("WandPivot");
        pivot->transform()->SetParent(wandObject->transform(), false);
        if (withMagic) {
            auto magic = GameObject::Create("Magic");
            magic->transform()->SetParent(pivot->transform(), false);
            magic->AddComponent<WandMagic>();
            magic->AddComponent<ParticleSystem>();
        }
        // An animator of the wand's own, with or without the parameter the wave drives.
        auto ctrl = std::make_shared<AnimatorController>();
        if (withWaveProgress) ctrl->parameters.push_back({WaveWand::kWaveProgress});
        controllers.push_back(ctrl);
        wandObject->AddComponent<Animator>(ctrl);
        auto wave = wandObject->AddComponent<WaveWand>();
        wave->StartWave([this] { ++completions; });
        return wave;
    }
    // Holds one controller for each Wand() call, as a test may build several wands.
    std::vector<std::shared_ptr<AnimatorController>> controllers;
};

} // namespace

// A wand without an animator gets one with the catalogue's wave controller, which the wave drives.
TEST_F(WaveWandTest, AWandWithoutAnAnimatorWavesThroughTheCataloguesController) {
    // Built by hand because Wand() adds an animator in every case.
    wandObject = GameObject::Create("Wand");
    wandObject->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto pivot = GameObject::Create("WandPivot");
    pivot->transform()->SetParent(wandObject->transform(), false);
    auto wave = wandObject->AddComponent<WaveWand>();
    wave->StartWave([this] { ++completions; });
    auto anim = wandObject->GetComponent<Animator>();
    ASSERT_TRUE(anim && anim->HasParameter(WaveWand::kWaveProgress));
    EXPECT_FALSE(scene.tw.log.Contains("\"WaveProgress\"")) << "nothing is missing";
    // Read before the press, as the resting pose that the swing has to leave.
    const Vector3 rest = pivot->transform()->localEulerAngles();
    scene.Press({0, 8, -2});
    scene.tw.Step(20);
    EXPECT_GT(anim->GetFloat(WaveWand::kWaveProgress), 0.0f);
    EXPECT_NE(pivot->transform()->localEulerAngles(), rest) << "the clip swings the pivot";
    ASSERT_TRUE(scene.tw.StepUntil([&] { return completions == 1; }, 600));
    EXPECT_EQ(wave->progress, 3);
    scene.Release({0, 8, -2});
}

TEST_F(WaveWandTest, AStillHoldSettlesTheSpeedAndStrikesThreeTimes) {
    auto wave = Wand(true, true);
    EXPECT_EQ(wave->startPos, Vector3(0, 8, -2)) << "the swing's centre is the wave pose";
    ASSERT_TRUE(wave->magicFX);
    const Vector3 finger{0, 8, -2};
    scene.Press(finger);
    EXPECT_TRUE(wave->isPressing);
    // A delta needs two finger positions, and the press has given only one.
    EXPECT_TRUE(wave->deltas.empty()) << "the first step records no delta";
    scene.tw.Step(60);
    const float dt = 0.02f;
    // Sixty still steps let the speed settle at 20 * 0.02 = 0.4.
    EXPECT_NEAR(wave->currentProgressSpeed, 20 * dt, 1e-3f);
    EXPECT_TRUE(wave->magicFX->emission.enabled);
    const float before = wave->currentProgressWanted;
    scene.tw.Step();
    // At the settled speed one step adds 0.4 * 0.02 = 0.008 to the wanted progress, so 600 steps
    // at that rate come to 4.8.
    EXPECT_NEAR(wave->currentProgressWanted - before, 20 * dt * dt, 1e-4f);
    EXPECT_NEAR(wandObject->GetComponent<Animator>()->GetFloat(WaveWand::kWaveProgress), wave->currentProgressActual,
                1e-6f);

    ASSERT_TRUE(scene.tw.StepUntil([&] { return completions > 0; }, 600));
    EXPECT_EQ(wave->progress, 3);
    EXPECT_FALSE(wave->enabled());
    EXPECT_EQ(Bubbles(), 2) << "bubbles on the first two strikes only";
    EXPECT_TRUE(scene.level->wandBubblesFirstTap && scene.level->wandBubblesSecondTap) << "kept by the level";
    EXPECT_EQ(scene.PoseReached(wave->rb), WandAnimation::IngredientPosition::ExitPosition);
    // Thirty more steps give a repeated callback the time to show.
    scene.tw.Step(30);
    EXPECT_EQ(completions, 1);
}

// Shaking the wand sparks it (a camera shake and a medium haptic tap), but never twice within half a
// second; the strikes on the pot spark it besides.
TEST_F(WaveWandTest, AShakenWandSparksAtMostTwiceASecond) {
    auto wave = Wand(true, true);
    // Counts over the whole haptic history, so only the difference between two calls tells what
    // happened in between.
    auto sparks = [] {
        int n = 0;
        for (const auto& e : engine::Haptics::history())
            n += e.kind == engine::HapticEvent::Kind::Tap && e.tap == engine::HapticType::MediumImpact;
        return n;
    };
    const int before = sparks();
    scene.Press({0, 8, -2});
    // Back and forth every step for a second and a half: each reversal would spark without the gap.
    for (int i = 0; i < 75; ++i) scene.MoveTo({i % 2 ? 1.0f : -1.0f, 8, -2});
    // Strikes give the same medium tap, so they are taken off: with 5 taps before, 9 now and one
    // strike, 3 came from shaking.
    const int shakes = sparks() - before - wave->progress;
    EXPECT_GE(shakes, 2) << "the shaking sparks";
    // Seventy-five steps of 0.02 s last 1.5 s, which has room for sparks at 0, 0.5, 1.0 and 1.5 s:
    // four at most.
    EXPECT_LE(shakes, 4) << "one spark in half a second at most";
    scene.Release({0, 8, -2});
}

TEST_F(WaveWandTest, AJumpPastTwoMarksStrikesTwiceInOneFrame) {
    auto wave = Wand(true, true);
    scene.tw.Step();
    // Set directly, since holding would raise it too slowly to pass two marks in one frame.
    wave->currentProgressWanted = 1.4f; // the next frame's wave sits at 0.7
    scene.tw.Step();
    EXPECT_EQ(wave->progress, 2);
    EXPECT_EQ(Bubbles(), 2);
    EXPECT_EQ(completions, 0);
}

TEST_F(WaveWandTest, TheWandNeverGoesBelowTheTapLine) {
    auto wave = Wand(true, true);
    Vector3 finger{0, 8, -2};
    scene.Press(finger);
    for (int i = 1; i <= 30; ++i) {
        // The finger sinks by 1 a step, from 8 to -22, while its x swings and drifts to 3, so the
        // limit is tested at many offsets from the centre.
        finger += Vector3(i % 2 ? 0.4f : -0.2f, -1.0f, 0);
        scene.MoveTo(finger);
        const float x = wave->wantedPos.x - wave->startPos.x;
        // The tap line depends on the sideways offset, so it is worked out afresh at each step.
        ASSERT_GE(wave->wantedPos.y + 1e-4f, cauldron->GetTapY(x / wave->maxRadiusY)) << "step " << i;
        ASSERT_LE(std::fabs(x), wave->maxRadiusX + 1e-4f);
    }
    EXPECT_EQ(wave->wantedPos.z, -2.0f) << "the swing keeps its depth";
}

TEST_F(WaveWandTest, AWandWithoutMagicOrWaveParameterStillEndsTheStep) {
    struct Row {
        bool magic, parameter;
        const char* logged;
    };
    for (const Row row : {Row{false, true, "no WandMagic"}, Row{true, false, "\"WaveProgress\""},
                          Row{false, false, "no WandMagic"}}) {
        // The rows share one fixture: without these two resets an earlier row's completion or
        // message would count for the next, and the third row expects the same text as the first.
        completions = 0;
        scene.tw.log.Clear();
        auto wave = Wand(row.magic, row.parameter);
        EXPECT_TRUE(scene.tw.log.Contains(row.logged)) << row.logged;
        scene.Press({0, 8, -2});
        EXPECT_TRUE(scene.tw.StepUntil([&] { return completions == 1; }, 600)) << row.logged;
        EXPECT_EQ(wave->progress, 3) << row.logged;
        scene.Release({0, 8, -2});
        // The next row puts a new wand in wandObject, so this one is switched off first to take no
        // part in that row's press.
        wandObject->SetActive(false);
    }
}
