/*
 * Exercises the static FeedbackManager calls for flashes, scale punches, camera shakes, hit-stops
 * and slow motion, together with the FloatingText component, at 60 frames a second. The object
 * effects are judged by the target itself: its material list, its local scale or the pose of the
 * camera rig. The time effects are judged by Time::timeScale, which they share with requests made
 * through TimeKeeper and TimeScaleHold. FeedbackManager::Instace returns nothing until the manager
 * exists, so a test that needs the presets before its first effect calls CheckSingltonExists
 * first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/math/Quat.h"
#include "engine/render/Camera.h"
#include "engine/render/Primitive.h"
#include "engine/serial/Resources.h"
#include "framework/TimeKeeper.h"
#include "framework/TimeScaleHold.h"
#include "screens/FeedbackEffects.h"
#include "screens/FeedbackManager.h"
#include "screens/ScreensTypes.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

class FeedbackTest : public ::testing::Test {
protected:
    // Runs before each test body, so the resources and the screen types are in place by the time
    // the manager is made from its template.
    void SetUp() override {
        Resources::Install();
        RegisterScreensTypes();
    }
    testing_support::TestWorld tw{kFrame};

    Ref<GameObject> Cube(const std::string& name = "Cube") { return CreatePrimitive(PrimitiveType::Cube, name); }
    // A plain cube has one shared material and a running flash appends one more, so 2 means
    // flashing and 1 means restored.
    static size_t MaterialCount(const Ref<GameObject>& go) {
        return go->GetComponent<MeshRenderer>()->sharedMaterials().size();
    }
};
} // namespace

TEST_F(FeedbackTest, FacadeIsMadeFromItsTemplateOnFirstUse) {
    // Asking for the instance does not create it; CheckSingltonExists does.
    EXPECT_FALSE(FeedbackManager::Instace());
    FeedbackManager::CheckSingltonExists();
    auto fm = FeedbackManager::Instace();
    ASSERT_TRUE(fm) << tw.log.Dump();
    EXPECT_GT(fm->bounce.length(), 0) << "the presets come from the template";
    ASSERT_TRUE(fm->additiveFlashMaterial);
}

TEST_F(FeedbackTest, FlashAppendsItsMaterialFadesAlongTheCurveThenRemovesItself) {
    auto cube = Cube();
    FeedbackManager::Flash(cube);
    ASSERT_EQ(MaterialCount(cube), 2u);
    auto flashMat = cube->GetComponent<MeshRenderer>()->sharedMaterials().back();
    const AnimationCurve& curve = FeedbackManager::Instace()->quickCurve;
    EXPECT_FLOAT_EQ(flashMat->GetFloat("_Fade"), curve.Evaluate(0));
    float peak = 0;
    // Twenty frames are 0.33 s, inside the 0.5 s flash, so the material is still attached while
    // its peak is sampled.
    for (int i = 0; i < 20; ++i) {
        tw.Step(1);
        peak = std::max(peak, flashMat->GetFloat("_Fade"));
    }
    EXPECT_GT(peak, 0.8f) << "the quick curve peaks near 1";
    // This makes 35 frames, or 0.58 s: the material is gone, but the component stays for a while
    // so that another flash can use it.
    tw.Step(15); // past 0.5 s
    EXPECT_EQ(MaterialCount(cube), 1u);
    EXPECT_TRUE(cube->GetComponent<FlashEffect>());
    // The total is now 160 frames, about 2.67 s, past the 0.5 s flash and the 2 s wait after it.
    tw.Step(125); // 2 s later the component is gone
    EXPECT_FALSE(cube->GetComponent<FlashEffect>());
}

TEST_F(FeedbackTest, RestartDuringAFlashKeepsOneExtraMaterial) {
    auto cube = Cube();
    FeedbackManager::Flash(cube);
    // Twelve frames are 0.2 s, so the second call arrives while the first flash still has its
    // material on the renderer. It must start the curve again without appending a third material.
    tw.Step(12);
    FeedbackManager::Flash(cube);
    EXPECT_EQ(MaterialCount(cube), 2u);
    EXPECT_FLOAT_EQ(cube->GetComponent<MeshRenderer>()->sharedMaterials().back()->GetFloat("_Fade"),
                    FeedbackManager::Instace()->quickCurve.Evaluate(0));
}

TEST_F(FeedbackTest, FlashCutShortByDisablingRestoresTheMaterials) {
    auto cube = Cube();
    FeedbackManager::Flash(cube);
    tw.Step(5);
    ASSERT_EQ(MaterialCount(cube), 2u);
    cube->SetActive(false);
    EXPECT_EQ(MaterialCount(cube), 1u) << "a pooled object returned mid-flash looks as before";
    cube->SetActive(true);
    FeedbackManager::Flash(cube);
    EXPECT_EQ(MaterialCount(cube), 2u) << "the next flash appends again";
}

TEST_F(FeedbackTest, FlashIgnoresAnInactiveTargetButNotAnInactiveParent) {
    auto parent = GameObject::Create("Parent");
    auto child = Cube("Child");
    child->transform()->SetParent(parent->transform().Get(), false);
    auto lone = Cube("Lone");
    lone->SetActive(false);
    FeedbackManager::Flash(lone);
    EXPECT_FALSE(lone->GetComponent<FlashEffect>());
    // The child's own active flag stays on when its parent is switched off. That flag is what
    // decides, so the child still gets its effect while the lone cube, switched off itself, gets
    // none.
    parent->SetActive(false);
    FeedbackManager::Flash(child);
    EXPECT_TRUE(child->GetComponent<FlashEffect>());
}

TEST_F(FeedbackTest, FlashWithChildrenRunsOneEffectPerRenderer) {
    auto root = Cube("Root");
    for (const char* name : {"A", "B"}) Cube(name)->transform()->SetParent(root->transform().Get(), false);
    FeedbackManager::Flash(root, true);
    auto effects = root->GetComponentsInChildren<FlashEffect>();
    ASSERT_EQ(effects.size(), 3u);
    // The flash material must not be shared between renderers, or one effect's fade would drive
    // another's.
    EXPECT_NE(effects[1]->tempFlashMat, effects[2]->tempFlashMat);
}

TEST_F(FeedbackTest, PresetLookupsFallBackWithOneError) {
    FeedbackManager::CheckSingltonExists();
    auto fm = FeedbackManager::Instace();
    // The value 7 matches no preset, so the lookup logs an error and returns the additive
    // material, not an empty reference.
    EXPECT_EQ(fm->GetFlashMaterial(static_cast<FeedbackManager::FlashMaterial>(7)), fm->additiveFlashMaterial);
    EXPECT_EQ(tw.log.CountContaining("No material of that type found, using default additive"), 1);
    fm->GetScaleAnimation(static_cast<FeedbackManager::ScaleAnimations>(42));
    EXPECT_TRUE(tw.log.Contains("No Scale animation found"));
    auto cube = Cube();
    // The explicit std::string matters: a bare literal converts to bool in preference to
    // std::string, and Flash also accepts true as its second argument.
    FeedbackManager::Flash(cube, std::string("Nope"));
    EXPECT_TRUE(tw.log.Contains("Can't find custom flash"));
    EXPECT_FALSE(cube->GetComponent<FlashEffect>());
}

TEST_F(FeedbackTest, CustomFlashByNameUsesTheLaterOfTwoEntries) {
    FeedbackManager::CheckSingltonExists();
    auto fm = FeedbackManager::Instace();
    FeedbackManager::CustomFlash first;
    first.name = "Twice";
    // Constant curves make the winner readable from a single sample: 0.25 would mean the first
    // entry was used, 0.75 the second.
    first.flashAnimation = AnimationCurve::Constant(0, 1, 0.25f);
    first.duration = 1;
    FeedbackManager::CustomFlash second = first;
    second.flashAnimation = AnimationCurve::Constant(0, 1, 0.75f);
    fm->customFlashSetups = {first, second};
    auto cube = Cube();
    FeedbackManager::Flash(cube, std::string("Twice"));
    EXPECT_FLOAT_EQ(cube->GetComponent<MeshRenderer>()->sharedMaterials().back()->GetFloat("_Fade"), 0.75f);
}

TEST_F(FeedbackTest, ScalePunchPeaksOnTheCurveAndEndsAtTheBaseScale) {
    auto cube = Cube();
    cube->transform()->SetLocalScale(Vector3(2));
    FeedbackManager::CheckSingltonExists();
    // The curve multiplies the base scale, so a cube of scale 2 should reach 2 x 1.2 = 2.4 halfway
    // through and return to 2 at the end.
    FeedbackManager::Instace()->bounce = AnimationCurve({{0, 1}, {0.5f, 1.2f}, {1, 1}});
    FeedbackManager::Scale(cube, 0.5f, 1);
    float peak = 0;
    // Forty frames are 0.67 s, so the 0.5 s punch is over when the final scale is compared
    // exactly.
    for (int i = 0; i < 40; ++i) {
        tw.Step(1);
        peak = std::max(peak, cube->transform()->localScale().x);
    }
    EXPECT_NEAR(peak, 2.4f, 0.02f);
    EXPECT_EQ(cube->transform()->localScale(), Vector3(2));
}

TEST_F(FeedbackTest, ScalePunchesNeverDriftAndACutShortPunchRestoresTheScale) {
    auto cube = Cube();
    FeedbackManager::CheckSingltonExists();
    FeedbackManager::Instace()->bounce = AnimationCurve({{0, 1}, {0.5f, 1.5f}, {1, 1}});
    FeedbackManager::Scale(cube, 0.5f, 1);
    // Six frames are 0.1 s, a fifth of the punch, so the cube is swollen when the second punch
    // starts. Taking that size as the new base would make repeated punches grow the object.
    tw.Step(6);
    ASSERT_GT(cube->transform()->localScale().x, 1.1f);
    FeedbackManager::Scale(cube, 0.5f, 1);
    EXPECT_FLOAT_EQ(cube->transform()->localScale().x, 1.0f) << "a restart begins from the base scale";
    tw.Step(12);
    ASSERT_GT(cube->transform()->localScale().x, 1.1f);
    cube->SetActive(false); // returned to a pool mid-punch
    EXPECT_EQ(cube->transform()->localScale(), Vector3(1));
}

TEST_F(FeedbackTest, CameraShakeBuildsARigUnderTheCamerasParentAndStaysWithinItsAmplitude) {
    auto holder = GameObject::Create("Holder");
    auto camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->AddComponent<Camera>();
    camGo->transform()->SetParent(holder->transform().Get(), false);
    camGo->transform()->SetLocalPosition(Vector3(1, 2, -10));
    const Vector3 camWorld = camGo->transform()->position();
    FeedbackManager::CameraShake3D();
    auto rig = FeedbackManager::Instace()->cameraShakeParent;
    ASSERT_TRUE(rig);
    // The rig goes in between the holder and the camera and takes over the camera's local
    // position, so the view does not jump when the rig is built.
    EXPECT_EQ(rig->transform()->parent().Get(), holder->transform().Get());
    EXPECT_EQ(camGo->transform()->parent().Get(), rig->transform().Get());
    EXPECT_NEAR(glm::length(camGo->transform()->position() - camWorld), 0.0f, 1e-4f);
    // The holder sits at the origin with no offset, so the rig's resting local position is the one
    // the camera was given.
    const Vector3 start = Vector3(1, 2, -10);
    for (int i = 0; i < 25; ++i) {
        tw.Step(1);
        Vector3 off = rig->transform()->localPosition() - start;
        EXPECT_LE(std::fabs(off.x), 0.3f + 1e-4f);
        EXPECT_LE(std::fabs(off.y), 0.3f + 1e-4f);
        EXPECT_NEAR(off.z, 0.0f, 1e-5f);
    }
    // Together with the 25 frames above this is 0.75 s, by which time the shake must have ended
    // and the rig be back at rest.
    tw.Step(20);
    EXPECT_NEAR(glm::length(rig->transform()->localPosition() - start), 0.0f, 1e-3f) << "settled back";
}

// The rig turns at most 20 times the strength (0.3 → 6 degrees) about x and y
// and never about z; the 2D shake never turns it at all. Both settle back.
TEST_F(FeedbackTest, ShakesStayWithinTheirRotationBoundAndSettle) {
    for (bool is3D : {true, false}) {
        auto& world = tw;
        auto camGo = GameObject::Create("Main Camera");
        camGo->SetTag("MainCamera");
        camGo->AddComponent<Camera>();
        camGo->transform()->SetLocalPosition(Vector3(0, 2, -10));
        camGo->transform()->SetLocalRotation(Euler(10, 30, 0));
        if (is3D)
            FeedbackManager::CameraShake3D();
        else
            FeedbackManager::CameraShake2D();
        auto rig = FeedbackManager::Instace()->cameraShakeParent;
        ASSERT_TRUE(rig);
        const Quaternion rest = Euler(10, 30, 0);
        float largestTurn = 0, largestRoll = 0;
        Vector3 largestMove(0);
        for (int i = 0; i < 25; ++i) {
            world.Step(1);
            const Vector3 e = EulerAngles(rig->transform()->rotation());
            // Angles that differ by a full turn are the same pose. The remainder brings a
            // difference into -180 to 180, so 359.5 counts as half a degree and not as a huge
            // turn.
            auto wrap = [](float a) { return std::fabs(std::remainder(a, 360.0f)); };
            largestTurn = std::max({largestTurn, wrap(e.x - 10), wrap(e.y - 30)});
            largestRoll = std::max(largestRoll, wrap(e.z));
            const Vector3 off = rig->transform()->localPosition() - Vector3(0, 2, -10);
            largestMove = glm::max(largestMove, glm::abs(off));
        }
        if (is3D) {
            EXPECT_LE(largestTurn, 6.0f + 1e-3f);
            // The lower bounds, here and on the movement, keep a shake that does nothing from
            // passing the limits above.
            EXPECT_GT(largestTurn, 0.1f) << "a 3D shake turns the rig";
        } else {
            EXPECT_LT(largestTurn, 1e-3f) << "a 2D shake never turns the rig";
        }
        EXPECT_LT(largestRoll, 1e-3f) << is3D;
        EXPECT_LE(largestMove.x, 0.3f + 1e-4f) << is3D;
        EXPECT_LE(largestMove.y, 0.3f + 1e-4f) << is3D;
        EXPECT_GT(largestMove.x + largestMove.y, 1e-3f) << is3D << ": it does shake";
        EXPECT_NEAR(largestMove.z, 0.0f, 1e-5f) << is3D;
        world.Step(20);
        EXPECT_NEAR(glm::length(rig->transform()->localPosition() - Vector3(0, 2, -10)), 0.0f, 1e-3f) << is3D;
        EXPECT_NEAR(QuatAngle(rig->transform()->rotation(), rest), 0.0f, 0.05f) << is3D;
        // Destroying the rig takes its child camera with it, so the second pass has one main
        // camera. Clearing the reference lets the manager build a new rig around it.
        DestroyImmediate(rig);
        FeedbackManager::Instace()->cameraShakeParent.Reset();
    }
}

TEST_F(FeedbackTest, CameraShakeWithoutAMainCameraLogs) {
    FeedbackManager::CameraShake3D();
    EXPECT_TRUE(tw.log.Contains("No main camera in scene"));
}

TEST_F(FeedbackTest, HitStopSlowsThroughTheTimeStackAndReleasesOnlyItsOwnRequest) {
    FeedbackManager::CheckSingltonExists();
    // Another request (say an advert's freeze) that must outlive the hit-stop.
    int other = -1;
    FeedbackManager::HitStop(); // 0.065 s delay, 0.1 s at 0.05
    std::vector<float> scales;
    // The delay ends at about frame 4 and the slowdown about 6 frames later, well within these 20.
    // That holds only if the 0.1 s is counted in unscaled time: at a scale of 0.05 it would last 2
    // s.
    for (int i = 0; i < 20; ++i) {
        // The second request comes in before the hit-stop takes effect, so the two overlap; its
        // index is kept to lift it by hand later.
        if (i == 2) other = TimeKeeper::SetTimeScale(0.5f, -1, -1, -1, true);
        tw.Step(1);
        scales.push_back(Time::timeScale());
    }
    EXPECT_FLOAT_EQ(scales[1], 1.0f) << "nothing before the delay";
    EXPECT_NEAR(*std::min_element(scales.begin(), scales.end()), 0.05f, 1e-5f);
    EXPECT_FLOAT_EQ(scales.back(), 0.5f) << "the hit-stop ends without lifting the other request";
    TimeKeeper::StopTimeIdx(other);
    tw.Step(2);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(FeedbackTest, HitStopDuringAnAdvertsFreezeNeverRestartsTheGame) {
    FeedbackManager::CheckSingltonExists();
    // The hold starts first and the hit-stop asks for 0.05 later. The scale must stay 0 on every
    // frame, so the lower value has to win and not the latest.
    const int hold = TimeScaleHold::Begin("Interstitial");
    FeedbackManager::HitStop();
    for (int i = 0; i < 20; ++i) {
        tw.Step(1);
        ASSERT_FLOAT_EQ(Time::timeScale(), 0.0f) << "frame " << i;
    }
    TimeScaleHold::End(hold);
    tw.Step(2);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(FeedbackTest, SlowMotionRampsHoldsAndEndsAtOne) {
    FeedbackManager::CheckSingltonExists();
    // Ramps in over 0.2 s, holds 0.3 for 1 s and ramps out over 0.5 s, so it ends at 1.7 s. Index
    // 2 is 0.05 s, index 30 about 0.52 s and index 85 about 1.43 s, one in each phase; 120 frames
    // reach 2 s.
    FeedbackManager::SlowMotion(0.2f, 1, 0.5f, 0.3f);
    std::vector<float> scales;
    for (int i = 0; i < 120; ++i) {
        tw.Step(1);
        scales.push_back(Time::timeScale());
    }
    EXPECT_GT(scales[2], 0.3f) << "still ramping in";
    EXPECT_NEAR(scales[30], 0.3f, 1e-5f) << "holding";
    EXPECT_GT(scales[85], 0.3f) << "ramping out";
    EXPECT_LT(scales[85], 1.0f);
    EXPECT_FLOAT_EQ(scales.back(), 1.0f);
}

TEST_F(FeedbackTest, HitStopDuringSlowMotionTakesOver) {
    FeedbackManager::CheckSingltonExists();
    FeedbackManager::SlowMotion(0.1f, 5, 0.1f, 0.3f);
    // Half a second in, the ramp is over and the 5 s hold has barely begun, so without the
    // takeover the scale would fall back to 0.3 after the hit-stop.
    tw.Step(30);
    ASSERT_NEAR(Time::timeScale(), 0.3f, 1e-5f);
    FeedbackManager::HitStop();
    tw.Step(30);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(TimeKeeper::Instance()->timeStack.empty());
}

TEST_F(FeedbackTest, FloatingTextRisesFadesAndDestroysItself) {
    auto go = GameObject::Create("Reward");
    auto text = go->AddComponent<Text>();
    // The starting alpha of 0.2 is below the 0.5 expected later, which shows that the effect sets
    // the alpha itself and does not fade down from the given one.
    text->color = Color(1, 0.5f, 0, 0.2f);
    auto ft = go->AddComponent<FloatingText>();
    ft->text = text;
    ft->SetText("+10", false);
    tw.Step(45); // 0.75 s
    EXPECT_NEAR(go->transform()->position().y, 1.5f, 0.1f);
    EXPECT_NEAR(text->color.a, 0.5f, 0.05f);
    EXPECT_EQ(text->text(), "+10");
    tw.Step(60);
    // The empty check comes first because the object may already be gone, and then it must not be
    // dereferenced.
    EXPECT_TRUE(!go || go->destroyRequested());
}

TEST_F(FeedbackTest, FloatingTextDisabledHalfWayStaysWhereItIs) {
    auto go = GameObject::Create("Reward");
    auto ft = go->AddComponent<FloatingText>();
    ft->text = go->AddComponent<Text>();
    tw.Step(45);
    go->SetActive(false);
    Vector3 at = go->transform()->position();
    // Two seconds is longer than the 1.75 s by which an enabled text has removed itself, so a
    // disabled one must neither move nor be destroyed.
    tw.Step(120);
    ASSERT_TRUE(go);
    EXPECT_EQ(go->transform()->position(), at);
}
