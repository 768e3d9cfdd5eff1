/*
 * Tests slow-downs of game time kept as a stack of timed commands. A command has a target scale, a
 * length, optional fades and a choice of real or game time; the keeper works out the resulting
 * scale on each step. Steps are 0.25 s, so ramps can be checked at exact points.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "framework/TimeKeeper.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {
class TimeKeeperTest : public ::testing::Test {
protected:
    void SetUp() override { TimeKeeper::ResetInstance(); }
    TestWorld tw{0.25f};
};
} // namespace

TEST_F(TimeKeeperTest, FadedCommandOnRealTimeRampsHoldsAndEnds) {
    TimeKeeper::Instance();
    tw.Step(); // the keeper starts; real time is now 0.25
    // Both half-second fades lie inside the 2 s length. At 0.25 s the scale is halfway down at
    // 0.75, from 0.5 s to 1.5 s it holds 0.5, at 1.75 s it is back at 0.75 and at 2 s the command
    // ends.
    TimeKeeper::SetTimeScale(0.5f, 2.0f, 0.5f, 0.5f, true);
    std::vector<float> scales;
    for (int i = 0; i < 10; ++i) {
        tw.Step();
        scales.push_back(Time::timeScale());
    }
    // e = 0.25, 0.5, ... 2.5 real seconds after creation.
    std::vector<float> expected{0.75f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(scales[i], expected[i], 1e-5f) << "step " << i;
    EXPECT_TRUE(TimeKeeper::Instance()->timeStack.empty());
}

TEST_F(TimeKeeperTest, StrongestSlowDownWinsAndSpeedUpsAreIgnored) {
    TimeKeeper::SetTimeScale(0.5f, -1.0f, true);
    TimeKeeper::SetTimeScale(0.2f, -1.0f, true);
    tw.Step();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.2f);
    TimeKeeper::ResetTimeScaling();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    TimeKeeper::SetTimeScale(2.0f, -1.0f, true);
    tw.Step();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(TimeKeeperTest, HoldOverloadActsFromTheNextStepWithoutRamp) {
    int id = TimeKeeper::SetTimeScale(0.5f, true, 2.0f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    tw.Step();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    // Eight steps of 0.25 s use up the 2 s hold.
    tw.Step(8);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    TimeKeeper::StopTimeIdx(id); // an ended id matches nothing
    TimeKeeper::StopTimeIdx(12345);
    EXPECT_TRUE(TimeKeeper::Instance()->timeStack.empty());
}

TEST_F(TimeKeeperTest, EndlessCommandFadesOutWhenStopped) {
    int id = TimeKeeper::SetTimeScale(0.5f, -1.0f, 0.5f, -1.0f, true);
    tw.Step(3);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    TimeKeeper::StopTimeIdx(id, 1.0f);
    tw.Step(2);
    // Half of the 1 s fade has passed, so the scale is halfway from 0.5 to 1.
    EXPECT_NEAR(Time::timeScale(), 0.75f, 1e-5f);
    tw.Step(3);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(TimeKeeper::Instance()->timeStack.empty());
}

TEST_F(TimeKeeperTest, FreezeOnGameTimeNeverEndsByItself) {
    int id = TimeKeeper::SetTimeScale(0.0f, 1.0f, false);
    // At scale 0 game time stands still, so a length counted in it cannot run out.
    tw.Step(20);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    TimeKeeper::StopTimeIdx(id);
    tw.Step();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(TimeKeeperTest, TimeScaleSetElsewhereLastsOneStep) {
    TimeKeeper::Instance();
    tw.Step();
    Time::SetTimeScale(0);
    tw.Step();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}
