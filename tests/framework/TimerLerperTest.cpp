/*
 * Tests the time helpers that move a value or call back after a delay: the timer, the lerper and
 * the value-change routine. Timer and lerper are advanced by calling Update after a step, while
 * the routine is run by its host component. Step lengths are chosen so that the finish falls on a
 * known update, or past it where the overshoot matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "framework/HelperRoutines.h"
#include "framework/Lerper.h"
#include "framework/Timer.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

TEST(Timer, OnceTimerRunsDoneBeforeUpdateAndThenStops) {
    TestWorld tw(0.125f);
    std::vector<std::string> calls;
    Timer timer(1.0f, Timer::TimerSetting::Once, [&] { calls.push_back("done"); }, [&] { calls.push_back("update"); });
    // A step of 0.125 s counts double, so 0.25 s of the 1 s goes per update and the fourth one
    // finishes. That makes three updates, then done and a last update: five calls.
    timer.SetMultiplier(2);
    int updatesBeforeDone = 0;
    for (int i = 0; i < 10; ++i) {
        tw.Step();
        timer.Update();
        if (calls.back() == "update" && std::find(calls.begin(), calls.end(), "done") == calls.end())
            ++updatesBeforeDone;
    }
    EXPECT_EQ(updatesBeforeDone, 3); // done on the update that completes 0.5 s of frame time at multiplier 2
    auto done = std::find(calls.begin(), calls.end(), "done");
    ASSERT_NE(done, calls.end());
    EXPECT_EQ(*(done + 1), "update");
    EXPECT_EQ(calls.size(), 5u) << "no calls once stopped";
    EXPECT_TRUE(timer.IsDone());
    EXPECT_FALSE(timer.IsPlaying());
}

TEST(Timer, RepeatTimerDropsTheOvershoot) {
    TestWorld tw(0.3f);
    int done = 0;
    Timer timer(0.5f, Timer::TimerSetting::Repeat, [&] { ++done; }, nullptr);
    for (int i = 0; i < 4; ++i) {
        tw.Step();
        timer.Update();
    }
    // 0.5 -> 0.2 -> restart at 0.5 (overshoot lost) -> 0.2 -> restart
    EXPECT_EQ(done, 2);
    // The time left is a full 0.5 s again; the 0.1 s by which the second step ran over is not
    // taken off.
    EXPECT_FLOAT_EQ(timer.time, 0.5f);
    EXPECT_FALSE(timer.IsDone());
}

TEST(Lerper, FloatLerperRunsOnceAtItsSpeed) {
    TestWorld tw(0.125f);
    // At speed 2 a step of 0.125 s covers a quarter of the curve, which is 2.5 of the 10. The
    // fourth step reaches the end and later updates leave the value there.
    FloatLerper lerper(0, 10, AnimationCurve::Linear(0, 0, 1, 1), 2, nullptr, nullptr);
    EXPECT_FLOAT_EQ(lerper.GetValue(), 0);
    lerper.Update();
    EXPECT_FLOAT_EQ(lerper.GetValue(), 0) << "nothing moves before the first restart";
    lerper.Restart();
    std::vector<float> values;
    for (int i = 0; i < 6; ++i) {
        tw.Step();
        lerper.Update();
        values.push_back(lerper.GetValue());
    }
    EXPECT_EQ(values, (std::vector<float>{2.5f, 5, 7.5f, 10, 10, 10}));
    EXPECT_FALSE(lerper.IsPlaying());
}

TEST(HelperRoutines, AnimateValueChangeStartsSilentAndEndsUnclamped) {
    TestWorld tw(0.3f);
    auto host = GameObject::Create("host")->AddComponent<Behaviour>();
    std::vector<float> values;
    bool done = false;
    host->StartRoutine(HelperRoutines::AnimateValueChange([&](float r) { values.push_back(r); }, 1.0f,
                                                          [&] { done = true; }, false));
    EXPECT_TRUE(values.empty());
    tw.Step(4);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_NEAR(values.front(), 0.3f, 1e-5f);
    // Four steps of 0.3 s make 1.2 s, the first total past the 1 s length.
    EXPECT_NEAR(values.back(), 1.2f, 1e-5f) << "the last ratio is passed on unclamped";
    EXPECT_TRUE(done);
}
