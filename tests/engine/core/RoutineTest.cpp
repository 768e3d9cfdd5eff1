/*
 * Checks when coroutines started on a behaviour resume within a frame and what ends them.
 * StartRoutine runs the body at once up to its first wait; after that, stepping the TestWorld
 * resumes it in the phase its wait names. The tests read the order from a shared trace or count
 * resumes through a pointer. The last test covers how many physics steps a frame may run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {
// Shared by the whole file, so the fixture clears it before each test.
std::vector<std::string> trace;

class Host : public Behaviour {
public:
    void Update() override { trace.push_back("Update"); }
    void LateUpdate() override { trace.push_back("LateUpdate"); }
};

Routine EachWait() {
    trace.push_back("first step");
    co_await WaitForNextFrame{};
    trace.push_back("next frame");
    co_await WaitForEndOfFrame{};
    trace.push_back("end of frame");
    co_await WaitForFixedUpdate{};
    trace.push_back("physics step");
    co_await WaitForSeconds{0.05f};
    trace.push_back("seconds");
}

// The counter belongs to the caller and must outlive the routine, which writes through the pointer
// on every resume.
Routine Forever(int* counter) {
    for (;;) {
        ++*counter;
        co_await WaitForNextFrame{};
    }
}

// The wait comes first so that the exception is thrown while a frame runs, not inside
// StartRoutine.
Routine Throws() {
    co_await WaitForNextFrame{};
    throw std::runtime_error("routine failed");
}

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override { trace.clear(); }
    TestWorld tw{0.02f};
};
} // namespace

TEST_F(RoutineTest, WaitsResumeInTheirPhases) {
    auto go = GameObject::Create("host");
    auto host = go->AddComponent<Host>();
    tw.Step(); // start the host
    trace.clear();
    host->StartRoutine(EachWait());
    EXPECT_EQ(trace, std::vector<std::string>{"first step"});
    trace.clear();
    tw.Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"Update", "next frame", "LateUpdate", "end of frame"}));
    trace.clear();
    tw.Step();
    // The physics wait began at the end of the previous frame, after that frame's physics, so it
    // resumes here, ahead of Update.
    EXPECT_EQ(trace, (std::vector<std::string>{"physics step", "Update", "LateUpdate"}));
    trace.clear();
    // Three frames of 0.02 s make 0.06 s, enough for the 0.05 s wait.
    tw.Step(3);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "seconds"), 1);
}

TEST_F(RoutineTest, SwitchingTheObjectOffEndsItsRoutines) {
    auto go = GameObject::Create("host");
    auto host = go->AddComponent<Host>();
    int n = 0;
    auto h = host->StartRoutine(Forever(&n));
    tw.Step(2);
    // One count from StartRoutine itself and one from each of the two frames.
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(h.IsRunning());
    go->SetActive(false);
    EXPECT_FALSE(h.IsRunning());
    go->SetActive(true);
    tw.Step(2);
    // Switching the object on again does not revive a routine that was ended.
    EXPECT_EQ(n, 3);
}

TEST_F(RoutineTest, DestroyingTheObjectEndsItsRoutines) {
    auto go = GameObject::Create("host");
    int n = 0;
    auto h = go->AddComponent<Host>()->StartRoutine(Forever(&n));
    Destroy(go);
    tw.Step(3);
    EXPECT_FALSE(h.IsRunning());
    // One count from the start and at most one more from the frame that carries out the deferred
    // destroy.
    EXPECT_LE(n, 2);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
    auto go = GameObject::Create("host");
    auto host = go->AddComponent<Host>();
    go->SetActive(false);
    int n = 0;
    auto h = host->StartRoutine(Forever(&n));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(tw.log.Contains("inactive"));
}

TEST_F(RoutineTest, AnExceptionEndsThatRoutineAlone) {
    auto go = GameObject::Create("host");
    auto host = go->AddComponent<Host>();
    int n = 0;
    auto bad = host->StartRoutine(Throws());
    auto good = host->StartRoutine(Forever(&n));
    tw.Step(3);
    EXPECT_TRUE(tw.log.Contains("routine failed"));
    EXPECT_FALSE(bad.IsRunning());
    EXPECT_TRUE(good.IsRunning());
    // One count at the start plus three frames: the other routine's exception costs this one no
    // resume.
    EXPECT_EQ(n, 4);
}

TEST_F(RoutineTest, RealtimeWaitIgnoresTheTimeScale) {
    auto go = GameObject::Create("host");
    auto host = go->AddComponent<Host>();
    bool scaled = false, real = false;
    struct Local {
        static Routine Scaled(bool* flag) {
            co_await WaitForSeconds{0.1f};
            *flag = true;
        }
        static Routine Real(bool* flag) {
            co_await WaitForSecondsRealtime{0.1f};
            *flag = true;
        }
    };
    Time::SetTimeScale(0);
    host->StartRoutine(Local::Scaled(&scaled));
    host->StartRoutine(Local::Real(&real));
    // Ten frames of 0.02 s are 0.2 s of unscaled time, past the 0.1 s wait, while scaled time
    // gains nothing.
    tw.Step(10);
    EXPECT_FALSE(scaled);
    EXPECT_TRUE(real);
    EXPECT_EQ(Time::physicsStepCount(), 0u) << "no physics steps while time stands still";
}

TEST_F(RoutineTest, PhysicsStepsFollowScaledTimeAndAreBounded) {
    TestWorld coarse(0.1f);
    coarse.Step();
    // A frame of 0.1 s holds five physics steps of 0.02 s.
    EXPECT_EQ(Time::physicsStepCount(), 5u);
    Time::SetTimeScale(0.5f);
    coarse.Step(2);
    // At half speed two frames add 0.1 s of scaled time, so five more steps.
    EXPECT_EQ(Time::physicsStepCount(), 10u);
    Time::SetTimeScale(1.0f);
    TestWorld slow(1.0f); // a long frame is capped, and so are its steps
    slow.Step();
    // The count stood at 10 above, so this bound also relies on a new TestWorld starting it from
    // zero.
    EXPECT_LE(Time::physicsStepCount(), 8u);
    EXPECT_LE(Time::deltaTime(), Time::maximumDeltaTime());
}
