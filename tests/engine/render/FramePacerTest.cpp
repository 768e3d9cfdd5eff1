#include "engine/render/FramePacer.h"

#include <gtest/gtest.h>

#include <vector>

using engine::FramePacer;

namespace {

// A clock that only moves when the frame "works" or the pacer sleeps.
struct FakeTime {
    double now = 100.0;
    std::vector<double> sleeps;
    FramePacer Pacer() {
        return FramePacer([this] { return now; },
                          [this](double s) {
                              sleeps.push_back(s);
                              now += s;
                          });
    }
};

TEST(FramePacerTest, SleepsOutTheRestOfEachFrame) {
    FakeTime t;
    FramePacer p = t.Pacer();
    p.Wait(50); // the first frame only starts the clock
    EXPECT_TRUE(t.sleeps.empty());
    for (double work : {0.005, 0.012, 0.0}) {
        t.now += work;
        EXPECT_NEAR(p.Wait(50), 0.02 - work, 1e-9) << work;
    }
}

TEST(FramePacerTest, LateFramesDoNotQueueUpCatchUpFrames) {
    FakeTime t;
    FramePacer p = t.Pacer();
    p.Wait(50);
    t.now += 0.025; // 5 ms late: the next frame keeps the 20 ms rhythm
    EXPECT_DOUBLE_EQ(p.Wait(50), 0.0);
    t.now += 0.01;
    EXPECT_NEAR(p.Wait(50), 0.005, 1e-9);
    t.now += 0.1; // far behind: the lost time is given up
    EXPECT_DOUBLE_EQ(p.Wait(50), 0.0);
    t.now += 0.01;
    EXPECT_NEAR(p.Wait(50), 0.01, 1e-9);
}

TEST(FramePacerTest, NoTargetNoWait) {
    FakeTime t;
    FramePacer p = t.Pacer();
    for (int target : {0, -1, 0}) {
        t.now += 0.001;
        EXPECT_DOUBLE_EQ(p.Wait(target), 0.0);
    }
    EXPECT_TRUE(t.sleeps.empty());
}

} // namespace
