// The melting pot: heat by height, the drift of a released pot, the pour, the
// camera shot on its way to the cauldron, and the clip plane of its contents.
#include <gtest/gtest.h>

#include "engine/math/Quat.h"
#include "engine/render/Renderer.h"
#include "minigames/MeltClippingPlane.h"
#include "minigames/MeltIngredient.h"
#include "screens/CameraPositions.h"
#include "tests/minigames/KitchenFixture.h"

using namespace engine;

namespace {

// Frame counts become seconds through this. 1/32 is exact in binary, so 32 frames make exactly 1
// second and limits such as t > 1.0f have no rounding to allow for.
constexpr float kFrame = 1.0f / 32.0f;

class MeltTest : public kitchen::KitchenTest {
protected:
    // The base fixture must be set up before the pot can be taken from its tray. A failed ASSERT
    // here keeps the test body from running on an unwired pot.
    void SetUp() override {
        KitchenTest::SetUp();
        pot = FromTray("SunWax");
        melt = pot->GetComponent<MeltIngredient>();
        ASSERT_TRUE(melt);
        ASSERT_TRUE(melt->isWired()) << tw.log.Dump();
    }
    // Starts the minigame and steps at most 200 frames until it reaches the Melt state, then 8
    // more frames (a quarter second) so the pot settles at its waiting height.
    void GrabAndWait() {
        melt->GrabIngredient([this] { ++released; }, [this] { ++completed; });
        ASSERT_TRUE(tw.StepUntil([&] { return melt->meltState == MeltIngredient::MeltState::Melt; }, 200));
        tw.Step(8);
    }
    Vector3 PotAt() const { return melt->rb->position(); }
    // The component disables itself when melting ends, so the loops below use its enabled flag as
    // their stop condition.
    bool melting() const { return melt->enabled(); }

    Ref<GameObject> pot;
    Ref<MeltIngredient> melt;
    int released = 0, completed = 0;
};

TEST_F(MeltTest, HeatComesFromHowLowThePotIsHeld) {
    GrabAndWait();
    EXPECT_NEAR(PotAt().y, 4.5f, 0.05f) << "the pot waits over the burner, out of its heat";
    EXPECT_TRUE(pot->GetComponentInChildren<Renderer>(true)) ;

    // Held down at height 3 or below: done after meltDuration (4 s) of full heat.
    const Vector2 grip = ScreenAt(PotAt());
    Press(grip);
    tw.Step();
    // From 4.5 the drag aims at 2.5, well under the height of 3 where full heat begins.
    MoveTo(ScreenAt(PotAt() - Vector3(0, 2, 0)));
    int frames = 1;
    // The cap of 400 frames (12.5 s) turns a pot that never melts into a failed check instead of
    // an endless loop.
    while (melting() && frames < 400) {
        tw.Step();
        ++frames;
    }
    EXPECT_FALSE(melting());
    EXPECT_GE(frames * kFrame, 4.0f);
    // 4.0 s is 128 frames and 4.25 s is 136, which leaves 8 frames for the cooler way down.
    EXPECT_LE(frames * kFrame, 4.25f) << "only the short way down is cooler";
    EXPECT_GT(melt->progress, 1.0f);
    Release(grip);
    tw.Step();
}

TEST_F(MeltTest, APotLeftAloneStaysCold) {
    GrabAndWait();
    // 160 frames are 5 seconds, longer than a full melt takes at full heat.
    tw.Step(5 * 32);
    EXPECT_NEAR(melt->wantedPos.y, 4.5f, 1e-5f);
    EXPECT_NEAR(PotAt().y, 4.5f, 1e-3f);
    // The zero must be exact: progress above zero keeps growing without heat, as the half-melted
    // test shows, so even a trace would melt the pot in time.
    EXPECT_EQ(melt->progress, 0.0f) << "no heat at 4.5, and no progress to keep it going";
}

TEST_F(MeltTest, ReleasedHighThePotFallsBackToTheTopOfItsDrift) {
    GrabAndWait();
    const Vector2 grip = ScreenAt(PotAt());
    Press(grip);
    tw.Step();
    MoveTo(ScreenAt(PotAt() + Vector3(0, 1.2f, 0)));
    tw.Step();
    EXPECT_NEAR(melt->wantedPos.y, 5.7f, 0.01f) << "a held pot may go up to 6";
    // This asks for a height far above the limit, so the target is clamped and can be compared
    // with exactly 6.
    MoveTo(ScreenAt(PotAt() + Vector3(0, 5, 0)));
    tw.Step();
    EXPECT_EQ(melt->wantedPos.y, 6.0f);
    Release(ScreenAt(PotAt() + Vector3(0, 5, 0)));
    tw.Step();
    EXPECT_EQ(melt->wantedPos.y, 4.5f) << "released, the target drops to 4.5 in that frame";
}

TEST_F(MeltTest, HalfMeltedItFinishesByItself) {
    GrabAndWait();
    // Growth of a quarter of the progress per 4 s is p/16 a second, so p = 0.5 * e^(t/16) reaches
    // 1 at 16 ln 2, about 11.1 s or 355 frames. The 20 s cap leaves ample room.
    melt->progress = 0.5f;
    int frames = 0;
    while (melting() && frames < 20 * 32) {
        tw.Step();
        ++frames;
    }
    EXPECT_FALSE(melting());
    // At least a quarter of the progress per meltDuration: 16 ln 2 seconds from one half.
    EXPECT_NEAR(frames * kFrame, 16 * std::log(2.0f), 0.2f);
}

TEST_F(MeltTest, AHoldThatStartsOverTheCanvasDoesNotDragThePot) {
    const Vector2 button = CanvasButton();
    GrabAndWait();
    const Vector2 grip = ScreenAt(PotAt());
    Press(grip);
    tw.Step();
    // A real drag comes first and is released, so a grip left over from it would show up as
    // movement during the canvas press.
    MoveTo(ScreenAt(PotAt() - Vector3(0.5f, 0, 0)));
    tw.Step();
    Release(ScreenAt(PotAt()));
    tw.Step();
    const float x = melt->wantedPos.x;
    Press(button);
    tw.Step();
    for (int i = 0; i < 10; ++i) {
        // The finger ends up (90, 45) away from the button; where the hold began decides, not
        // where it is now.
        MoveTo(button + Vector2(10.0f * i, 5.0f * i));
        tw.Step();
        EXPECT_EQ(melt->wantedPos.x, x) << "frame " << i << ": a press on the canvas moves nothing";
    }
    Release(button);
    tw.Step();
}

TEST_F(MeltTest, ThePourStreamsFromOneSecondToOnePointSeven) {
    GrabAndWait();
    auto stream = melt->pourPfx;
    // A finished melt leaves the component disabled, so this sets up the same state and pours at
    // once without melting first.
    melt->SetEnabled(false);
    melt->PourContent();
    EXPECT_TRUE(stream->gameObject()->activeSelf());
    EXPECT_FALSE(melt->ingredient->gameObject()->activeSelf()) << "the solid is gone once pouring starts";
    for (int frame = 1; frame <= 3 * 32; ++frame) {
        tw.Step();
        const float t = frame * kFrame;
        if (t < 2.0f) {
            // With 1/32 s frames the stream is on from frame 33 (1.03 s) to frame 54 (1.69 s);
            // frame 32 is exactly 1.0 s and still off.
            EXPECT_EQ(stream->emission.enabled, t > 1.0f && t <= 1.7f) << "at " << t << " s";
        }
    }
    EXPECT_FALSE(stream->emission.enabled);
    ASSERT_EQ(toDelete.size(), 1u);
    EXPECT_EQ(toDelete[0].Get(), stream->gameObject().Get()) << "the stirring step clears the spent stream";
    // Under the level instead of the pot, the stream is not switched off when the pot is hidden.
    EXPECT_EQ(stream->transform()->parent().Get(), level->transform().Get());
}

TEST_F(MeltTest, OnItsWayToTheCauldronTheCameraTakesTheMergeShotOnMergeLevels) {
    // Every marker at the main camera's pose, so the shots change nothing the pointer sees.
    auto shots = GameObject::Create("CameraPositions")->AddComponent<CameraPositions>();
    for (auto shot : {CameraPositions::CameraPosition::Start, CameraPositions::CameraPosition::Melt,
                      CameraPositions::CameraPosition::Merge}) {
        auto marker = GameObject::Create("Marker");
        marker->transform()->SetPositionAndRotation(Camera::main()->transform()->position(),
                                                    Camera::main()->transform()->rotation());
        auto cam = marker->AddComponent<Camera>();
        cam->SetEnabled(false);
        shots->cams.push_back({shot, cam});
    }
    for (bool merge : {false, true}) {
        SCOPED_TRACE(merge ? "merge level" : "normal level");
        level->isBrewlingMergeLevel = merge;
        melt->MoveToCauldron();
        EXPECT_EQ(shots->currentPosition,
                  merge ? CameraPositions::CameraPosition::Merge : CameraPositions::CameraPosition::Start);
        // Goes back to the Melt shot so that the merge pass does not begin at the Start shot where
        // the normal pass ended.
        CameraPositions::LerpPosition(CameraPositions::CameraPosition::Melt, 0.1f);
        tw.Step(8);
    }
    // The instance is static state and would otherwise carry over into the next test.
    CameraPositions::ResetInstance();
}

TEST_F(MeltTest, TheWholeRunPoursAndLeavesForItsExit) {
    const auto rootsBefore = kitchen::RootNames();
    GrabAndWait();
    // Together with the 8 frames in GrabAndWait this makes 32, one full second after melting
    // began.
    tw.Step(24);
    EXPECT_FALSE(melt->lid->activeSelf()) << "the lid flew off within a second";
    EXPECT_TRUE(melt->burnerPivot->gameObject()->activeInHierarchy());
    // From 0.99 the pot needs only 16 ln(1/0.99), about 0.16 s, to finish by itself, so no finger
    // is needed here.
    melt->progress = 0.99f;
    ASSERT_TRUE(tw.StepUntil([&] { return completed == 1; }, 30 * 32)) << tw.log.Dump();
    EXPECT_TRUE(melt->isDone);
    EXPECT_FALSE(pot->activeSelf()) << "the pot leaves the table hidden";
    EXPECT_EQ(pot->transform()->parent().Get(), trayslot->transform().Get());
    EXPECT_EQ(melt->burnerPivot->parent().Get(), pot->transform().Get()) << "the burner went home";
    // The stirring step clears what the pour left for deletion, so it has to run before the root
    // objects are compared.
    Stir();
    EXPECT_EQ(kitchen::RootNames(), rootsBefore);
}

TEST_F(MeltTest, TheClipPlaneKeepsTheSolidAboveAndTheContentBelow) {
    auto clip = pot->GetComponent<MeltClippingPlane>();
    ASSERT_TRUE(clip && clip->ingredientMat && clip->contentMat);
    EXPECT_EQ(clip->ingredientMat->shader()->name(), "Standard_Plane");
    EXPECT_EQ(melt->ingredient->sharedMaterial().get(), clip->ingredientMat.get()) << "the solid draws with it";
    struct Case {
        Vector3 at;
        Quaternion tilt;
    };
    // The first pose is level, the second is tilted and off the origin, so a plane that ignored
    // the tilt or the position would pass the first case and fail the second.
    const Case cases[] = {{{0, 1, 0}, Quaternion(1, 0, 0, 0)}, {{2, -3, 1}, AngleAxis(40, Vector3(0, 0, 1))}};
    for (const Case& c : cases) {
        clip->planeTransform->SetPositionAndRotation(c.at, c.tilt);
        tw.Step();
        const Vector4 content = clip->contentMat->GetVector("_Plane");
        const Vector4 solid = clip->ingredientMat->GetVector("_Plane");
        // Opposite planes make the two materials cut opposite sides, so solid and content meet at
        // the surface without overlap or gap.
        EXPECT_EQ(solid, -content);
        const Vector3 n(content.x, content.y, content.z);
        const Vector3 up = clip->planeTransform->up();
        // Signed side of a point, positive where the content is cut. In the first pose, with a
        // unit normal (0, 1, 0) and w = -1, a point at height 2 gives 1.
        auto side = [&](Vector3 p) { return n.x * p.x + n.y * p.y + n.z * p.z + content.w; };
        EXPECT_NEAR(side(c.at), 0.0f, 1e-4f) << "the plane runs through the surface";
        EXPECT_GT(side(c.at + up), 0.0f) << "content above the surface is cut away";
        EXPECT_LT(side(c.at - up), 0.0f);
    }
}

} // namespace
