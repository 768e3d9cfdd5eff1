/*
 * Checks a tool that steps the physics by hand until the bodies sleep or a limit is reached, and
 * can then put them back. A run first records the pose of each body and then steps, and the reset
 * reads those records, so it has an effect only after a run. The tests look at the number of steps
 * returned, the recorded poses and the global switch for automatic simulation.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/TestWorld.h"
#include "tools/PhysicsEditor.h"

using namespace engine;

namespace {

class PhysicsEditorTest : public ::testing::Test {
protected:
    // Declared before the tool because members are built in this order, and the tool's object
    // needs the world to exist.
    testing_support::TestWorld tw{0.02f};
    Ref<PhysicsEditor> tool = GameObject::Create("Tool")->AddComponent<PhysicsEditor>();

    Ref<Rigidbody> Body(const Vector3& at, Transform* parent = nullptr) {
        auto go = GameObject::Create("Body");
        if (parent) go->transform()->SetParent(parent);
        // Placed after parenting, so that attaching it to the parent cannot change the position
        // afterwards.
        go->transform()->SetPosition(at);
        go->AddComponent<BoxCollider>();
        return go->AddComponent<Rigidbody>();
    }
    void Floor() {
        auto go = GameObject::Create("Floor");
        // The box is 1 high and centred at -0.5, which puts its top at y 0. A unit box therefore
        // rests with its centre at 0.5.
        go->transform()->SetPosition(Vector3(0, -0.5f, 0));
        go->AddComponent<BoxCollider>()->SetSize(Vector3(20, 1, 20));
    }
    // The switch is global, and the test that tries both values ends with it off.
    void TearDown() override { Physics::autoSimulation = true; }
};

// With no body awake the stop condition holds straight away, but it is looked at after a step, so
// the result is 1 and not 0.
TEST_F(PhysicsEditorTest, AnEmptySceneTakesOneStep) {
    EXPECT_EQ(tool->RunPhysics(), 1);
}

TEST_F(PhysicsEditorTest, ZeroIterationsStepNothingButRecordPoses) {
    auto body = Body(Vector3(0, 5, 0));
    tool->maxIterations = 0;
    EXPECT_EQ(tool->RunPhysics(), 0);
    ASSERT_EQ(tool->simmedBodiesArray.size(), 1u);
    EXPECT_EQ(tool->simmedBodiesArray[0].originalPosition, Vector3(0, 5, 0));
    EXPECT_EQ(body->transform()->position(), Vector3(0, 5, 0));
}

TEST_F(PhysicsEditorTest, BodiesThatNeverSleepTakeEveryStep) {
    auto falling = Body(Vector3(0, 5, 0)); // nothing below it
    // A falling body does not come to rest, so the limit alone ends the run.
    tool->maxIterations = 40;
    EXPECT_EQ(tool->RunPhysics(), 40);
    EXPECT_LT(falling->transform()->position().y, 5.0f);
}

TEST_F(PhysicsEditorTest, SettlingBodiesStopEarlyAndResetPutsThemBack) {
    Floor();
    // Starts a tenth above its resting height and hangs under the tool itself, which is what the
    // isChild flag records.
    auto child = Body(Vector3(0, 0.6f, 0), tool->transform().Get());
    auto other = Body(Vector3(3, 2, 0));
    int steps = tool->RunPhysics();
    // A count below 1000 shows that sleep ended the run.
    EXPECT_LT(steps, 1000);
    EXPECT_TRUE(child->IsSleeping());
    EXPECT_TRUE(other->IsSleeping());
    EXPECT_NEAR(other->transform()->position().y, 0.5f, 0.05f);
    ASSERT_EQ(tool->simmedBodiesArray.size(), 2u);
    EXPECT_TRUE(tool->simmedBodiesArray[0].isChild);
    EXPECT_FALSE(tool->simmedBodiesArray[1].isChild);

    tool->ResetAllObjects();
    EXPECT_EQ(other->transform()->position(), Vector3(3, 2, 0));
    EXPECT_EQ(child->transform()->position(), Vector3(0, 0.6f, 0));
}

// A run has to hand the switch back as it found it, whether that was on or off.
TEST_F(PhysicsEditorTest, TheAutomaticSwitchKeepsItsEarlierValue) {
    for (bool before : {true, false}) {
        Physics::autoSimulation = before;
        tool->RunPhysics();
        EXPECT_EQ(Physics::autoSimulation, before);
    }
}

TEST_F(PhysicsEditorTest, ResetBeforeAnyRunDoesNothing) {
    auto body = Body(Vector3(1, 2, 3));
    body->transform()->SetPosition(Vector3(4, 5, 6));
    tool->ResetAllObjects();
    EXPECT_EQ(body->transform()->position(), Vector3(4, 5, 6));
    // A body deleted after the run is skipped.
    tool->RunPhysics();
    // Destroyed at once, so the record from the run now refers to a body that is gone, and the
    // reset has to pass over it.
    DestroyImmediate(body->gameObject());
    tool->ResetAllObjects();
}

} // namespace
