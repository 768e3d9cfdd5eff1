// The free-stirring spoon: a drag moves and tilts it within its bounds, with
// one stirring loop while the finger is down.
#include <gtest/gtest.h>

#include "engine/math/Quat.h"
#include "framework/AudioSourceCtrl.h"
#include "framework/FrameworkTypes.h"
#include "framework/PlayerData.h"
#include "framework/SoundManager.h"
#include "minigames/FreeStir.h"
#include "tests/minigames/MinigameRig.h"

using namespace engine;

namespace {

// Counts the sources whose objects are switched on; empty entries are skipped, and each true adds
// 1.
int ActiveStirLoops() {
    int n = 0;
    for (auto& p : SoundManager::Instance()->audioSources)
        n += p && p->gameObject()->activeSelf();
    return n;
}

} // namespace

TEST(FreeStirTest, ADragMovesTheSpoonWithinItsSquareAndPlaysOneLoop) {
    minigame_rig::CauldronScene scene;
    RegisterFrameworkTypes();
    PlayerData::SetSoundEnabled(true);
    auto root = GameObject::Create("Stirrer");
    auto old = GameObject::Create("OldTool");
    auto spoon = GameObject::Create("Spoon");
    auto tilt = GameObject::Create("Tilt");
    tilt->transform()->SetParent(spoon->transform(), false);
    auto stir = root->AddComponent<FreeStir>();
    stir->oldStirTool = old;
    stir->spoon = spoon;
    stir->spoonRotationOffset = tilt;
    scene.tw.Step();
    EXPECT_TRUE(stir->canStir);
    EXPECT_TRUE(spoon->activeSelf());
    EXPECT_FALSE(old->activeSelf());

    // The press gets a frame of its own, so the first move below is measured from a finger already
    // down.
    Input::QueueMouseButton(0, true, {540, 960});
    scene.tw.Step();
    // Forty moves of (30, 40) pixels add up to (1200, 1600), far more than the spoon's square
    // allows on either axis.
    for (int i = 1; i <= 40; ++i) {
        Input::QueueMouseMove({540.0f + 30 * i, 960.0f + 40 * i});
        scene.tw.Step();
        ASSERT_EQ(ActiveStirLoops(), 1) << "one loop at a time, frame " << i;
    }
    const Vector3 p = spoon->transform()->localPosition();
    // Both axes stop at 2 on their own, although the finger went further in y than in x.
    EXPECT_FLOAT_EQ(p.x, 2.0f);
    EXPECT_FLOAT_EQ(p.z, 2.0f);
    // At the bound the tilt is at 15 degrees on each axis: moving along +x turns z negative,
    // moving along +z turns x positive.
    EXPECT_NEAR(stir->lRot.z, -15.0f, 1e-4f);
    EXPECT_NEAR(stir->lRot.x, 15.0f, 1e-4f);
    Input::QueueMouseButton(0, false, {540, 960});
    scene.tw.Step();
    EXPECT_EQ(ActiveStirLoops(), 0);
    EXPECT_FALSE(stir->audioIsPlaying);

    // After the stop a fresh press and drag must leave the spoon exactly at p and start no loop.
    stir->StopStirring();
    Input::QueueMouseButton(0, true, {540, 960});
    scene.tw.Step();
    Input::QueueMouseMove({100, 100});
    scene.tw.Step();
    EXPECT_EQ(spoon->transform()->localPosition(), p) << "no stirring once stopped";
    EXPECT_EQ(ActiveStirLoops(), 0);
    // Undoes the swap seen at the start: the spoon goes off and the old tool comes back.
    stir->RemoveSpoon();
    EXPECT_FALSE(spoon->activeSelf());
    EXPECT_TRUE(old->activeSelf());
}
