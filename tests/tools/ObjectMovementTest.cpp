/*
 * Runs a mover component, the controller that sets up a 2D object, and a collectible's flight to
 * its target in a simulated world, comparing states, poses and flags after a counted number of
 * steps. The fixture's Make builds a mover on a sleeping object and Player places a tagged body on
 * the mover's zone, so most tests are a short set-up followed by steps and checks. Expected
 * positions follow from duration and step length, so changing the step constant or a default
 * duration changes the numbers. The fixed step is global state that the fixture sets and puts
 * back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Tools2DTestKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "tests/support/TestWorld.h"
#include "tools/CollectibleControllerBase.h"
#include "tools/ObjectControllerBase.h"
#include "tools/ObjectMovementController.h"

using engine::Ref;
using engine::Vector2;
using engine::Vector3;
using Trigger = ObjectMovementController::MovementTrigger;
using State = ObjectMovementController::MovementState;
using Mode = ObjectMovementController::MovementPlayMode;

namespace {

// An eighth of a second is exact in binary, so adding steps up brings no rounding: four of them
// are exactly 0.5 s.
constexpr float kStep = 0.125f;

class Movement : public ::testing::Test {
protected:
    // The body of the constructor runs after the member tw has been built, so this value is the
    // one in force when a test begins.
    Movement() { engine::Time::SetFixedDeltaTime(kStep); }
    // The step is global and would otherwise carry over into later tests of the same program.
    ~Movement() override { engine::Time::SetFixedDeltaTime(0.02f); }

    // The controller's fields are set before its object wakes, as a template would.
    template <typename Setup> Ref<ObjectMovementController> Make(Setup&& setup, Vector3 at = Vector3(0.0f)) {
        auto go = engine::GameObject::Create("Mover");
        go->SetActive(false);
        go->transform()->SetPosition(at);
        go->AddComponent<engine::BoxCollider2D>();
        auto m = go->AddComponent<ObjectMovementController>();
        m->useMovement = true;
        // Two units along x in the 0.5 s the way out takes is 4 units a second, or 0.5 a step. The
        // positions expected in the tests are counted from this.
        m->moveToPosition = Vector3(2, 0, 0);
        setup(*m);
        // Activating comes last because the component wakes here and takes up the values that
        // setup wrote.
        go->SetActive(true);
        return m;
    }

    // A player that sits still where it is put, so it only has to overlap the zone.
    Ref<engine::Rigidbody2D> Player(Vector2 at) {
        auto go = engine::GameObject::Create("Player");
        go->SetTag("Player");
        go->transform()->SetPosition(Vector3(at, 0));
        go->AddComponent<engine::CircleCollider2D>()->SetRadius(0.2f);
        auto body = go->AddComponent<engine::Rigidbody2D>();
        // Without gravity the body stays on the zone however many steps the test runs before
        // checking.
        body->SetGravityScale(0);
        return body;
    }

    testing_support::TestWorld tw{kStep};
};

// Counts arrivals in static members because the component is destroyed on arrival: a counter
// inside the instance could no longer be read afterwards.
class TestCollectible : public CollectibleControllerBase {
public:
    // Shared by all instances, so a test has to set it to zero before it starts a new flight.
    static inline int completed = 0;
    void OnValueChanged() override {}
    static inline Vector3 arrivedAt{0.0f};
    void MovementComplete() override {
        ++completed;
        // The position is copied inside the callback, since the object is gone by the time the
        // step returns to the test.
        arrivedAt = transform()->position();
    }
};

} // namespace

// Records state and x after each of twelve steps and compares the whole sequence, so a wait that
// took no step or two steps would shift the entries after it.
TEST_F(Movement, MovingCycleSpendsOneStepInEachWait) {
    auto m = Make([](ObjectMovementController& c) { c.movmentTrigger = Trigger::Moving; });
    // The body is kinematic and the state already MoveUp before a step has run, which is why the
    // first recorded entry is a moving one.
    EXPECT_TRUE(m->rb2d->isKinematic());
    EXPECT_EQ(m->currentState, State::MoveUp);
    std::vector<State> seen;
    std::vector<float> xs;
    for (int i = 0; i < 12; ++i) {
        tw.Step();
        seen.push_back(m->currentState);
        xs.push_back(m->rb2d->position().x);
    }
    // MoveUp fills four entries, 4 * 0.125 = 0.5 s, since the cycle starts inside it. MoveDown
    // fills five: the first only leaves the wait, so x is still 2 at index 5, passes 1 at index 7
    // and is back at 0 by index 9, before the wait at index 10.
    std::vector<State> want = {State::MoveUp,       State::MoveUp,   State::MoveUp,     State::MoveUp,
                               State::MoveDownWait, State::MoveDown, State::MoveDown,   State::MoveDown,
                               State::MoveDown,     State::MoveDown, State::MoveUpWait, State::MoveUp};
    EXPECT_EQ(seen, want);
    EXPECT_NEAR(xs[1], 1.0f, 1e-4f) << "halfway after 0.25 s of 0.5";
    EXPECT_NEAR(xs[4], 2.0f, 1e-4f);
    EXPECT_NEAR(xs[7], 1.0f, 1e-4f);
    EXPECT_NEAR(xs[10], 0.0f, 1e-4f);
}

TEST_F(Movement, ProximityPlayModesDecideHowOftenItPlays) {
    struct Row {
        Mode mode;
        // A negative value means the end position is not checked, since a looping mover has no
        // resting place.
        float endX;
        bool stillActive;
    };
    for (Row r : {Row{Mode::PlayOnce, 2.0f, false}, Row{Mode::PlayLoopOnce, 0.0f, false},
                  Row{Mode::Loop, -1, true}}) {
        // A world for each row: a player left at (0, 2) by the previous row would set off the next
        // mover before the check that nothing has moved.
        testing_support::TestWorld fresh{kStep};
        // Set again once the new world exists, because the positions below are worked out for this
        // step.
        engine::Time::SetFixedDeltaTime(kStep);
        auto m = Make([&](ObjectMovementController& c) {
            c.movementPlayMode = r.mode;
            c.separateMoveUpDown = true;
            // With separate durations the way out takes four steps and the way back two.
            c.moveDownDuration = 0.25f;
        });
        ASSERT_TRUE(m->proximityTrigger);
        auto zone = m->proximityTrigger->gameObject();
        // The mover stands at the origin, so its zone lies two units above it. The player is later
        // put at that same point.
        EXPECT_EQ(zone->transform()->position(), Vector3(0, 2, 0));
        EXPECT_EQ(zone->layer(), engine::LayerMask::NameToLayer("Trigger"));
        fresh.Step(4);
        EXPECT_FALSE(m->hasMoved) << "nothing moves before the player comes";
        Player(Vector2(0, 2));
        fresh.Step(2);
        EXPECT_TRUE(m->hasMoved);
        EXPECT_FALSE(zone->activeSelf()) << "the zone fires once";
        // Thirty steps are 3.75 s, several times the 0.75 s out and back plus the waits, so a mode
        // that ends has ended by now.
        fresh.Step(30);
        EXPECT_EQ(m->movementActivated, r.stillActive) << static_cast<int>(r.mode);
        if (r.endX >= 0) {
            EXPECT_NEAR(m->rb2d->position().x, r.endX, 1e-4f) << static_cast<int>(r.mode);
            // Another 1.25 s is longer than a full cycle and would show a mover that started
            // again.
            fresh.Step(10);
            EXPECT_NEAR(m->rb2d->position().x, r.endX, 1e-4f) << "and stays";
        }
    }
}

// Holding the input moves the object towards its target and releasing it moves it back, from
// wherever it has got to and without a wait at the turn.
TEST_F(Movement, CustomInputFollowsTheHeldInput) {
    auto m = Make([](ObjectMovementController& c) {
        c.movmentTrigger = Trigger::CustomInput;
        // The way back lasts twice as long as the way out: 2 units in 1 s is 0.25 a step, so two
        // steps after release x goes from 1.0 to 0.5.
        c.moveDownDuration = 1.0f;
        c.moveToRotation = 90;
    });
    m->customInputPressed = true;
    tw.Step(2);
    EXPECT_NEAR(m->rb2d->position().x, 1.0f, 1e-4f) << "held 0.25 s of 0.5: halfway";
    EXPECT_NEAR(m->rb2d->rotation(), 45.0f, 1e-3f);
    m->customInputPressed = false;
    tw.Step(2);
    EXPECT_NEAR(m->rb2d->position().x, 0.5f, 1e-4f) << "released, back at the way back's rate";
    // Two more steps would reach the start. The other eight show that it stops at 0 and does not
    // run past it.
    tw.Step(10);
    EXPECT_NEAR(m->rb2d->position().x, 0.0f, 1e-4f);
}

// Four steps are 0.5 s, so 90 degrees stands for a default speed of 180 degrees a second. Make
// switches movement on, so the set-up has to switch it off for x to stay at 0.
TEST_F(Movement, SpinTurnsAtItsSpeed) {
    auto m = Make([](ObjectMovementController& c) {
        c.movmentTrigger = Trigger::Moving;
        c.useMovement = false;
        c.useRotation = true;
    });
    tw.Step(4);
    EXPECT_NEAR(m->rb2d->rotation(), 90.0f, 1e-3f);
    EXPECT_NEAR(m->rb2d->position().x, 0.0f, 1e-5f);
}

// Covers two movers: one that starts by itself and ignores the revive, and one set off by the
// player that is restored. They stand ten units apart in x, so the player meant for the second
// does not reach the first one's zone.
TEST_F(Movement, GravityReleaseFallsAndReviveResetPutsItBack) {
    // Started at once: the body is made kinematic first and then released, so it falls.
    auto moving = Make(
        [](ObjectMovementController& c) {
            c.movmentTrigger = Trigger::Moving;
            c.useMovement = false;
            c.useGravity = true;
            c.resetOnPlayerRevive = false;
        },
        Vector3(10, 5, 0));
    tw.Step(4);
    EXPECT_EQ(moving->rb2d->bodyType(), engine::RigidbodyType2D::Dynamic);
    // It started at y 5, so it has to have fallen more than one unit within 0.5 s.
    EXPECT_LT(moving->rb2d->position().y, 4.0f);
    // Validation must not make the body kinematic again once the fall has begun, or the object
    // would stop in the air.
    moving->OnValidateTest();
    EXPECT_EQ(moving->rb2d->bodyType(), engine::RigidbodyType2D::Dynamic) << "a released body stays released";
    moving->ReviveReset();
    EXPECT_TRUE(moving->hasMoved) << "without the reset flag nothing is restored";

    auto m = Make(
        [](ObjectMovementController& c) {
            c.useGravity = true;
            c.startVelocity = Vector2(1, 0);
            c.gravityScale = 2;
        },
        Vector3(0, 5, 0));
    // The zone sits two units above the mover's 5, so this player overlaps it. No trigger is set
    // for this mover, so it waits for the player by default.
    Player(Vector2(0, 7));
    tw.Step(6);
    ASSERT_TRUE(m->hasMoved);
    EXPECT_FALSE(m->movementActivated) << "the cycle leaves a released body to the physics";
    EXPECT_EQ(m->rb2d->bodyType(), engine::RigidbodyType2D::Dynamic);
    EXPECT_EQ(m->gameObject()->layer(), engine::LayerMask::NameToLayer("Dynamic"));
    EXPECT_LT(m->rb2d->position().y, 4.0f);
    // The start velocity is 1 unit a second, so x above 0.2 takes at least two steps of free
    // movement. The rest of the six steps leaves room for the zone to notice the player.
    EXPECT_GT(m->rb2d->position().x, 0.2f);

    // This mover keeps the default reset flag, so body type, state, position and zone all return
    // to what they were before the fall.
    m->ReviveReset();
    EXPECT_TRUE(m->rb2d->isKinematic());
    EXPECT_FALSE(m->hasMoved);
    EXPECT_EQ(m->currentState, State::MoveUp);
    EXPECT_TRUE(m->proximityTrigger->gameObject()->activeSelf());
    tw.Step(2);
    EXPECT_NEAR(m->rb2d->position().y, 5.0f, 1e-4f);
    // A velocity left over from the fall would carry the restored body away again.
    EXPECT_NEAR(glm::length(m->rb2d->velocity()), 0.0f, 1e-5f);
}

// Adds the component to an object that is already active and checks it with no step in between, so
// the body and the zone have to be made while it wakes and not at its start.
TEST_F(Movement, AddedAtRunTimeItHasItsBodyBeforeItStarts) {
    auto go = engine::GameObject::Create("Late");
    auto m = go->AddComponent<ObjectMovementController>();
    ASSERT_TRUE(m->rb2d);
    EXPECT_TRUE(m->rb2d->isKinematic());
    EXPECT_EQ(m->rb2d->interpolation(), engine::RigidbodyInterpolation2D::Interpolate);
    EXPECT_TRUE(m->proximityTrigger) << "a proximity mover makes its zone";
    // A quarter turn takes (1, 0) to (0, 1), which makes a positive angle counter-clockwise.
    EXPECT_EQ(ObjectMovementController::Rotate(Vector2(1, 0), 90).y, 1.0f);
}

TEST_F(Movement, ObjectSetUpThemesTheShapeAndKeepsMovementOffTriggers) {
    Ref<ObjectControllerBase> ctrl;
    {
        // The game counts as stopped for as long as this object lives. The block ends before the
        // second half, which therefore runs as in play.
        tools2d_test::DesignTime design;
        auto go = engine::GameObject::Create("Obstacle");
        go->AddComponent<engine::MeshFilter>();
        go->AddComponent<engine::MeshRenderer>();
        auto shape = go->AddComponent<ShapeTool>();
        shape->boxSize = Vector2(2, 1);
        ctrl = go->AddComponent<ObjectControllerBase>();
        ctrl->objectType = ObjectControllerBase::ObjectType::Obstacle;
        ctrl->enableMovement = true;
        ctrl->OnValueChanged();
        tw.Step();
        ASSERT_TRUE(ctrl->movementCtrl);
        EXPECT_TRUE(go->GetComponent<engine::Rigidbody2D>());
        EXPECT_FALSE(ctrl->movementCtrl->hasMoved) << "nothing starts while the game is stopped";
        // Four points are the corners of the 2 by 1 box set on the shape tool.
        EXPECT_EQ(ctrl->movementCtrl->getShape().size(), 4u) << "the shape comes from the shape tool";
        EXPECT_TRUE(shape->overrideColorUI);
        EXPECT_EQ(shape->fillColor, engine::Color::red());
        EXPECT_EQ(shape->outlineThickness, 0.25f);
        ASSERT_TRUE(ShapeTool::ShapeMaterial()) << "the level catalogue's shape material";
        EXPECT_EQ(shape->mr->sharedMaterial(), ShapeTool::ShapeMaterial());
        EXPECT_EQ(shape->outlineMR->sharedMaterial(), ShapeTool::ShapeMaterial());
        EXPECT_FALSE(ctrl->col->isTrigger());
        EXPECT_EQ(go->layer(), 0);

        ctrl->objectType = ObjectControllerBase::ObjectType::Trigger;
        // Switched on again on purpose: for a trigger the controller has to clear the flag itself
        // and take away both the mover and the body it added for the obstacle.
        ctrl->enableMovement = true;
        ctrl->OnValueChanged();
        tw.Step();
        EXPECT_FALSE(ctrl->enableMovement);
        EXPECT_FALSE(go->GetComponent<ObjectMovementController>());
        EXPECT_FALSE(go->GetComponent<engine::Rigidbody2D>());
        EXPECT_TRUE(ctrl->col->isTrigger());
        EXPECT_EQ(go->layer(), engine::LayerMask::NameToLayer("Trigger"));
        EXPECT_EQ(shape->fillColor, engine::Color::white());
    }
    // Without a shape tool it says so and still sets the collider up.
    auto bare = engine::GameObject::Create("Bare");
    bare->AddComponent<engine::BoxCollider2D>();
    auto c = bare->AddComponent<ObjectControllerBase>();
    c->objectType = ObjectControllerBase::ObjectType::Trigger;
    c->OnValueChanged();
    // The missing shape tool is only logged. The collider must still become a trigger.
    EXPECT_TRUE(tw.log.Contains("has no ShapeTool"));
    EXPECT_TRUE(c->col->isTrigger());
}

// Flies a coin to a target with and without sideways speed. Arrival has to depend on elapsed time
// alone: 0.2 s is four frames of 0.05 s in both cases.
TEST_F(Movement, CollectibleArrivesAfterItsDurationWhateverItsDrift) {
    for (float speed : {0.0f, 20.0f}) {
        testing_support::TestWorld fresh{0.05f};
        TestCollectible::completed = 0;
        // Gravity would change the body's speed before the flight begins and so falsify the drift
        // expected below.
        engine::Physics2D::gravity = Vector2(0.0f);
        auto targetGo = engine::GameObject::Create("Target");
        targetGo->transform()->SetPosition(Vector3(5, 1, 0));
        auto targetBody = targetGo->AddComponent<engine::Rigidbody2D>();
        targetBody->SetBodyType(engine::RigidbodyType2D::Kinematic);
        auto go = engine::GameObject::Create("Coin");
        go->AddComponent<engine::CircleCollider2D>();
        auto body = go->AddComponent<engine::Rigidbody2D>();
        auto coin = go->AddComponent<TestCollectible>();
        ASSERT_TRUE(coin->rb2d);
        ASSERT_TRUE(coin->col);
        fresh.Step();
        body->SetVelocity(Vector2(0, speed));
        fresh.Step();
        coin->MoveToTransform(targetBody);
        // Collider and body change within the call itself, before another step, so the flight is
        // neither stopped by contacts nor pushed by the physics.
        EXPECT_FALSE(coin->col->enabled());
        EXPECT_TRUE(body->isKinematic());
        EXPECT_NEAR(coin->vel.y, speed, 1e-3f);
        fresh.Step();
        // From 20 the drift falls to 4 after one frame.
        EXPECT_NEAR(coin->vel.y, speed * 0.2f, 1e-3f) << "a fifth of the drift is kept per frame";
        fresh.Step(2);
        EXPECT_TRUE(coin) << "three frames of 0.05 s: not there yet";
        EXPECT_EQ(TestCollectible::completed, 0);
        Vector3 before = coin->transform()->position();
        EXPECT_LT(before.x, 5.0f);
        fresh.Step();
        EXPECT_EQ(TestCollectible::completed, 1);
        // Compared exactly: the coin ends on the target's position and not merely near it.
        EXPECT_EQ(TestCollectible::arrivedAt, Vector3(5, 1, 0));
        EXPECT_FALSE(coin) << "arrived after 0.2 s and removed";
        EXPECT_FALSE(go);
        // Further steps show that completion is reported once and not again.
        fresh.Step(3);
        EXPECT_EQ(TestCollectible::completed, 1);
    }
}
