/*
 * Pins down when RoutineHelper calls its callbacks, in what order, how often and with which
 * values. Lerp and Run do their first step inside the call and later ones as the world steps, so
 * expected counts are often one more than the frames stepped. DelayedCall makes no call before a
 * frame has run. Further tests cover stopping, time scale, throwing callbacks, the typed and
 * generic lerps and scene changes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Time.h"
#include "framework/RoutineHelper.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {
// Starts a routine from inside a frame's updates, as the game does.
class Starter : public Behaviour {
public:
    // Runs once, in the next Update after it is set.
    std::function<void()> onFirstUpdate;
    void Update() override {
        if (onFirstUpdate) {
            auto f = std::move(onFirstUpdate);
            // A moved-from std::function has an unspecified state, so it is cleared by hand. Doing
            // this before the call also lets the callback set a new one.
            onFirstUpdate = nullptr;
            f();
        }
    }
};

class RoutineHelperTest : public ::testing::Test {
protected:
    TestWorld tw{0.25f}; // coarse frames keep the expected values exact
    // The function does not run here but in the next step, so whatever it captures by reference
    // must still exist then.
    void StartDuringUpdate(std::function<void()> fn) {
        auto go = GameObject::Create("starter");
        go->AddComponent<Starter>()->onFirstUpdate = std::move(fn);
    }
};
} // namespace

TEST_F(RoutineHelperTest, LinearLerpStartedInUpdateReportsZeroTwiceThenProgress) {
    std::vector<float> values;
    int completed = 0;
    float completedAtTime = -1;
    StartDuringUpdate([&] {
        RoutineHelper::Lerp(1.0f, [&](float p) { values.push_back(p); },
                            [&] {
                                ++completed;
                                completedAtTime = Time::time();
                            });
        EXPECT_EQ(values, std::vector<float>{0.0f}) << "the first step runs inside the call";
    });
    // The lerp ends in the fifth frame, at 0.25 + 1.0 = 1.25 s. The sixth shows that nothing is
    // called afterwards.
    tw.Step(6);
    // Frame 1 (t=0.25) starts it: 0 inside the call, 0 again at that frame's end.
    EXPECT_EQ(values, (std::vector<float>{0, 0, 0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(completedAtTime, 1.25f);
}

TEST_F(RoutineHelperTest, CurvedLerpPassesTheCurveAtTheUnclampedRatio) {
    // A 0.6 s routine on 0.25 s frames ends at r = 0.75/0.6 = 1.25.
    AnimationCurve identity = AnimationCurve::Linear(0, 0, 2, 2);
    std::vector<float> values;
    // The curve runs on to 2, so the ratio 1.25 still falls inside it. Started outside a frame,
    // the routine reports once in the call and once in each of three frames.
    RoutineHelper::Lerp(0.6f, identity, [&](float p) { values.push_back(p); }, [] {});
    tw.Step(3);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_FLOAT_EQ(values.front(), 0.0f);
    EXPECT_NEAR(values.back(), 1.25f, 1e-5f) << "the last value is the curve's, beyond 1";
}

TEST_F(RoutineHelperTest, PhysicsStepLerpStepsOnlyAfterPhysicsSteps) {
    TestWorld fine(0.01f); // two frames per physics step
    std::vector<float> values;
    // The last two arguments choose scaled time and stepping with physics.
    RoutineHelper::Lerp(0.1f, [&](float p) { values.push_back(p); }, nullptr, false, true);
    ASSERT_EQ(values.size(), 1u);
    fine.Step(1);
    EXPECT_EQ(values.size(), 1u) << "no physics step yet";
    fine.Step(1);
    ASSERT_EQ(values.size(), 2u);
    // One physics step is 0.02 s, and 0.02 / 0.1 = 0.2.
    EXPECT_NEAR(values[1], 0.2f, 1e-5f) << "started between steps: the first resumption shows one step";
}

TEST_F(RoutineHelperTest, DelayedCallNeverRunsInsideTheCall) {
    int calls = 0;
    // Even a delay of zero waits for a frame, so a caller can finish its own work before the
    // callback runs.
    RoutineHelper::DelayedCall(0.0f, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    tw.Step();
    EXPECT_EQ(calls, 1);
    // Two frames make 0.5 s, which is too early; the third reaches 0.75 s and makes the call.
    RoutineHelper::DelayedCall(0.6f, [&] { ++calls; });
    tw.Step(2);
    EXPECT_EQ(calls, 1);
    tw.Step(1);
    EXPECT_EQ(calls, 2);
}

TEST_F(RoutineHelperTest, RunLoopOrderAndStop) {
    // Without a predicate the loop runs until stopped and never completes.
    int updates = 0, completes = 0;
    auto handle = RoutineHelper::Run([&] { ++updates; }, nullptr, [&] { ++completes; });
    // The first update happened inside Run, so three more frames bring the count to 4.
    EXPECT_EQ(updates, 1);
    tw.Step(3);
    EXPECT_EQ(updates, 4);
    RoutineHelper::StopRoutine(handle);
    tw.Step(3);
    EXPECT_EQ(updates, 4);
    EXPECT_EQ(completes, 0);

    // A predicate false from the start: update, then completion, inside the call.
    std::vector<std::string> order;
    auto ended = RoutineHelper::Run([&] { order.push_back("update"); }, [] { return false; },
                                    [&] { order.push_back("complete"); });
    EXPECT_EQ(order, (std::vector<std::string>{"update", "complete"}));
    // The routine ended before Run returned, yet the caller still gets a handle that can be asked.
    EXPECT_FALSE(ended.IsRunning());
}

TEST_F(RoutineHelperTest, StoppedLerpCallsNothingMore) {
    int updates = 0, completes = 0;
    auto h = RoutineHelper::Lerp(1.0f, [&](float) { ++updates; }, [&] { ++completes; });
    tw.Step(2);
    RoutineHelper::StopRoutine(h);
    // Recorded after the stop. The ten frames that follow would have been enough to finish the
    // lerp, so the missing completion is due to the stop.
    int before = updates;
    tw.Step(10);
    EXPECT_EQ(updates, before);
    EXPECT_EQ(completes, 0);
    RoutineHelper::StopRoutine(h); // stopping an ended routine does nothing
}

TEST_F(RoutineHelperTest, StopAllEndsEveryCallersRoutines) {
    int a = 0, b = 0;
    RoutineHelper::Run([&] { ++a; }, nullptr, nullptr);
    RoutineHelper::DelayedCall(0.5f, [&] { ++b; });
    RoutineHelper::StopAllRoutines();
    tw.Step(4);
    // The single update comes from the call to Run itself. The delayed call is dropped although
    // the four frames go well past its 0.5 s.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(RoutineHelperTest, RoutineStoppingItselfFinishesItsStep) {
    // Declared first because the callback captures it by reference. The first update runs before
    // Run has returned a handle, so the stop waits for the second.
    engine::RoutineHandle self;
    int updates = 0, asked = 0;
    self = RoutineHelper::Run(
        [&] {
            if (++updates == 2) RoutineHelper::StopRoutine(self);
        },
        [&] {
            ++asked;
            return true;
        },
        nullptr);
    tw.Step(4);
    EXPECT_EQ(updates, 2);
    // The predicate is asked after the update in both steps, including the one in which the
    // routine was stopped.
    EXPECT_EQ(asked, 2) << "the rest of the stopping step still runs";
    EXPECT_FALSE(self.IsRunning());
}

TEST_F(RoutineHelperTest, TimeScaleZeroHoldsScaledRoutinesOnly) {
    std::vector<float> scaled, unscaled;
    RoutineHelper::Lerp(0.5f, [&](float p) { scaled.push_back(p); }, nullptr);
    RoutineHelper::Lerp(0.5f, [&](float p) { unscaled.push_back(p); }, nullptr, true);
    // Both lerps have already reported 0 by now. Three frames add three more zeros to the scaled
    // one, while the other needs only two frames of 0.25 s to finish.
    Time::SetTimeScale(0);
    tw.Step(3);
    EXPECT_EQ(scaled, (std::vector<float>{0, 0, 0, 0})) << "repeats its progress at every frame end";
    EXPECT_EQ(unscaled, (std::vector<float>{0, 0.5f, 1.0f})) << "completes on time";
    Time::SetTimeScale(1);
    // The held routine goes on from where it was, and two frames supply its full 0.5 s.
    tw.Step(2);
    EXPECT_EQ(scaled.back(), 1.0f);
}

TEST_F(RoutineHelperTest, FailingCallbackEndsOnlyItsRoutine) {
    int other = 0;
    // This throws in the first update, inside the call to Run. The exception is logged and does
    // not reach the test.
    RoutineHelper::Run([] { throw std::runtime_error("callback failed"); }, nullptr, nullptr);
    RoutineHelper::Run([&] { ++other; }, nullptr, nullptr);
    tw.Step(2);
    EXPECT_TRUE(tw.log.Contains("callback failed"));
    // One update in the call and two in the frames, undisturbed by the failed routine.
    EXPECT_EQ(other, 3);
}

TEST_F(RoutineHelperTest, TypedLerps) {
    std::vector<float> values;
    float done = -1;
    RoutineHelper::LerpFloat(0, 10, 1.0f, [&](float v) { values.push_back(v); }, [&](float v) { done = v; });
    tw.Step(4);
    EXPECT_EQ(values, (std::vector<float>{0, 2.5f, 5, 7.5f, 10}));
    EXPECT_EQ(done, 10);

    // A curve overshooting to 1.2 is clamped by the typed lerp, not by a caller's delegate.
    AnimationCurve overshoot = AnimationCurve::Linear(0, 0, 1, 1.2f);
    Vector3 peak{};
    // At the end the curve gives 1.2, which unclamped would be 2 * 1.2 = 2.4 per axis; the
    // expected peak is 2.
    RoutineHelper::LerpVector3(Vector3(0), Vector3(2), 1.0f, overshoot, [&](Vector3 v) { peak = v; }, nullptr);
    float raw = 0;
    // The generic form hands the curve's value to the delegate as it is, so raw ends at 1.2.
    RoutineHelper::Lerp<float>(0.0f, 1.0f, 1.0f, overshoot, [&](float, float, float t) { raw = t; return t; },
                               nullptr, RoutineHelper::Callback());
    tw.Step(4);
    EXPECT_EQ(peak, Vector3(2));
    EXPECT_NEAR(raw, 1.2f, 1e-5f);

    Color last;
    RoutineHelper::LerpColor(Color(0, 0, 0, 0), Color(2, 4, 0, 1), 0.5f, [&](Color c) { last = c; }, nullptr);
    tw.Step(1);
    // One frame is half of the 0.5 s, so every channel is half way.
    EXPECT_EQ(last, Color(1, 2, 0, 0.5f)) << "channels above 1 are kept";
}

// The generic forms without a completion, and the no-return forms whose
// completion takes the value: each reaches its end and hands over the exact
// end value, not the last step's.
TEST_F(RoutineHelperTest, GenericLerpsWithoutCompletionAndNoReturnFormsWithValueCompletion) {
    const AnimationCurve linear = AnimationCurve::Linear(0, 0, 1, 1);
    // Goes only half of the way even at t = 1, so 0 to 8 ends at 4. A result of 8 would mean that
    // the end value was used in place of the delegate's.
    auto half = [](float a, float b, float t) { return a + (b - a) * t * 0.5f; };
    float curved = -1, plain = -1;
    RoutineHelper::Lerp<float>(0.0f, 8.0f, 1.0f, linear, half, [&](float v) { curved = v; });
    RoutineHelper::Lerp<float>(0.0f, 8.0f, 1.0f, half, [&](float v) { plain = v; });

    std::vector<float> stepsCurved, stepsPlain;
    float endCurved = -1, endPlain = -1;
    // These delegates return nothing, so the completion can only be given the end value 6 itself.
    RoutineHelper::LerpAction<float>(
        2.0f, 6.0f, 0.5f, linear, [&](float, float, float t) { stepsCurved.push_back(t); },
        [&](float v) { endCurved = v; });
    RoutineHelper::LerpAction<float>(
        2.0f, 6.0f, 0.5f, [&](float, float, float t) { stepsPlain.push_back(t); }, [&](float v) { endPlain = v; });
    EXPECT_EQ(endCurved, -1.0f);
    // Four frames are needed for the 1 s lerps; the 0.5 s ones finish in the second.
    tw.Step(4);
    EXPECT_EQ(curved, 4.0f) << "the caller's delegate decides the value";
    EXPECT_EQ(plain, 4.0f);
    EXPECT_EQ(endCurved, 6.0f);
    EXPECT_EQ(endPlain, 6.0f);
    // One step in the call and two in frames. The linear curve must lead to the same steps as no
    // curve.
    EXPECT_EQ(stepsPlain, (std::vector<float>{0, 0.5f, 1}));
    EXPECT_EQ(stepsCurved, stepsPlain);
}

TEST_F(RoutineHelperTest, HelperObjectSurvivesSceneLoads) {
    SceneManager::RegisterScene(7, "Empty", [] {});
    int calls = 0;
    RoutineHelper::DelayedCall(0.5f, [&] { ++calls; });
    // The scene changes while the delay is still pending, so the call below arrives only if the
    // helper object and its routine survive the load.
    SceneManager::LoadSceneImmediate(7);
    // Three frames give 0.75 s, past the 0.5 s delay.
    tw.Step(3);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(RoutineHelper::Instance());
}
