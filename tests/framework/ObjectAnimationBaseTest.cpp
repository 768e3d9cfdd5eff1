/*
 * Moves objects and physics bodies to keyed targets, and rewinds a 2D body, in a world stepped by
 * hand, then checks poses after a counted number of frames. AddTarget fills the animation's
 * ingredientMoves list, Move picks an entry by its key, and stepping the world lets the time pass
 * that carries the object there. The two tests that check body poses make their own world with
 * 0.02 s frames, so a frame count there covers less time than in the fixture.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Rigidbody2D.h"
#include "framework/ObjectAnimationBase.h"
#include "framework/RewindRigidbody.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {
// The numbers matter: a failed lookup logs the key as its number, so Cauldron appears as 2 in the
// expected message.
enum class Spot { Tray = 0, Table = 1, Cauldron = 2 };

class SpotAnimation : public ObjectAnimationBase<Spot> {};

class ObjectAnimationTest : public ::testing::Test {
protected:
    // Frames of 0.25 s are exact in binary, so four steps make exactly one second. The world is
    // declared before anim because members are initialised in this order and anim's initialiser
    // creates an object.
    TestWorld tw{0.25f};
    Ref<SpotAnimation> anim = GameObject::Create("anim")->AddComponent<SpotAnimation>();

    // Entries are appended, so the order of calls is the order in the list. The default rotation
    // is the identity, with w first.
    Ref<Transform> AddTarget(Spot key, Vector3 pos, float duration, Quaternion rot = Quaternion(1, 0, 0, 0)) {
        auto t = GameObject::Create("target")->transform();
        t->SetPosition(pos);
        t->SetRotation(rot);
        SpotAnimation::ObjectMove m;
        m.ingredientPosition = key;
        m.transform = t;
        m.moveDuration = duration;
        anim->ingredientMoves.push_back(m);
        return t;
    }
};
} // namespace

TEST_F(ObjectAnimationTest, TransformMoveReachesTheFirstMatchingTargetOnTime) {
    AddTarget(Spot::Table, {4, 0, 0}, 2.0f);
    AddTarget(Spot::Table, {-9, 0, 0}, 1.0f); // a duplicate key: the first entry wins
    auto obj = GameObject::Create("ingredient")->transform();
    int done = 0;
    anim->Move(obj, Spot::Table, [&] { ++done; });
    tw.Step(4);
    EXPECT_NEAR(obj->position().x, 2.0f, 1e-4f) << "midpoint after 1 s of a 2 s move";
    tw.Step(4);
    EXPECT_EQ(obj->position(), Vector3(4, 0, 0));
    EXPECT_EQ(done, 1);
}

TEST_F(ObjectAnimationTest, MovingTargetIsFollowedAndOverrideUsesOnlyTheCurves) {
    auto target = AddTarget(Spot::Cauldron, {0, 0, 4}, 1.0f);
    auto a = GameObject::Create("a")->transform();
    auto b = GameObject::Create("b")->transform();
    anim->Move(a, Spot::Cauldron, nullptr);
    anim->Move(b, Spot::Cauldron, Vector3(10, 0, 0), nullptr);
    tw.Step(2);
    // Moved 0.5 s into a 1 s move. Object a must end at the new z = 8, while b, given its own end
    // point, ignores the target throughout.
    target->SetPosition({0, 0, 8});
    tw.Step(3);
    EXPECT_EQ(a->position(), Vector3(0, 0, 8));
    EXPECT_EQ(b->position(), Vector3(10, 0, 0));
}

TEST_F(ObjectAnimationTest, SplitAxisFollowsEachCurveAndOvershootHoldsAtTarget) {
    AddTarget(Spot::Tray, {2, 2, 0}, 1.0f);
    auto& m = anim->ingredientMoves.back();
    m.splitAxis = true;
    m.curveY = AnimationCurve::Linear(0, 0, 0.5f, 1.2f); // rises early and overshoots
    auto obj = GameObject::Create("o")->transform();
    anim->Move(obj, Spot::Tray, nullptr);
    tw.Step(2); // t = 0.5
    // At 0.5 s the Y curve gives 1.2, which unclamped would put y at 2 * 1.2 = 2.4, while x is
    // half way to 2.
    EXPECT_NEAR(obj->position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(obj->position().y, 2.0f, 1e-4f) << "an overshooting curve holds at the target";
}

TEST_F(ObjectAnimationTest, MissingKeyMovesNothingSaysSoAndCompletesAtOnce) {
    auto obj = GameObject::Create("o")->transform();
    auto body = GameObject::Create("b")->AddComponent<Rigidbody>();
    int done = 0;
    anim->Move(obj, Spot::Cauldron, [&] { ++done; });
    anim->Move(obj, Spot::Cauldron, Vector3(1, 1, 1), [&] { ++done; });
    anim->Move(body, Spot::Cauldron, [&] { ++done; });
    anim->Move(body, Spot::Cauldron, Vector3(1, 1, 1), [&] { ++done; });
    // No frame has run yet, so the callbacks were called inside Move itself.
    EXPECT_EQ(done, 4) << "the caller waiting on the move goes on";
    anim->Move(obj, Spot::Cauldron, nullptr); // no callback is fine too
    tw.Step(10);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(obj->position(), Vector3(0));
    EXPECT_TRUE(tw.log.Contains("no move entry for key 2"));
}

TEST_F(ObjectAnimationTest, BodyMovesOnPhysicsStepsAndTurnsUnlessOverridden) {
    TestWorld physics(0.02f);
    auto animator = GameObject::Create("anim")->AddComponent<SpotAnimation>();
    auto target = GameObject::Create("target")->transform();
    target->SetPosition({1, 0, 0});
    target->SetRotation(Euler(0, 90, 0));
    SpotAnimation::ObjectMove m;
    m.ingredientPosition = Spot::Table;
    m.transform = target;
    m.moveDuration = 0.1f;
    animator->ingredientMoves.push_back(m);

    auto make = [](const char* name) {
        auto body = GameObject::Create(name)->AddComponent<Rigidbody>();
        body->SetIsKinematic(true);
        return body;
    };
    auto turning = make("turning");
    auto keeping = make("keeping");
    bool done = false;
    animator->Move(turning, Spot::Table, [&] { done = true; });
    // An explicit end point also leaves the rotation alone, so this body must keep the identity
    // while the other turns by 90 degrees.
    animator->Move(keeping, Spot::Table, Vector3(0, 0, 3), nullptr);
    // Ten frames cover 0.2 s, twice the length of the move.
    physics.Step(10);
    EXPECT_TRUE(done);
    EXPECT_NEAR(glm::distance(turning->position(), Vector3(1, 0, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(QuatAngle(turning->rotation(), target->rotation()), 0.0f, 0.1f);
    EXPECT_NEAR(glm::distance(keeping->position(), Vector3(0, 0, 3)), 0.0f, 1e-4f);
    EXPECT_NEAR(QuatAngle(keeping->rotation(), Quaternion(1, 0, 0, 0)), 0.0f, 0.1f);
}

TEST(RewindRigidbody, ReturnsTheBodyToItsPoseAlongTheShortArc) {
    TestWorld tw(0.02f);
    auto go = GameObject::Create("body");
    auto body = go->AddComponent<Rigidbody2D>();
    auto host = go->AddComponent<Behaviour>();
    go->transform()->SetPosition({3, 4, 0});
    go->transform()->SetRotation(Euler(0, 0, 350));
    tw.Step();
    bool done = false;
    // From 350 to 10 degrees the short arc is 20 degrees through 360; the long one is 340 degrees
    // back.
    RewindRigidbody(body, host.Get(), Vector2(0, 0), Euler(0, 0, 10), 0.2f, [&] { done = true; });
    EXPECT_TRUE(body->isKinematic());
    tw.Step(15);
    EXPECT_TRUE(done);
    EXPECT_NEAR(body->position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(body->position().y, 0.0f, 1e-4f);
    // The same pose may be reported as 10 or 370 degrees. Adding 720 first keeps the remainder
    // from being negative for angles down to -720, so both give 10.
    float angle = std::fmod(body->rotation() + 720.0f, 360.0f);
    EXPECT_NEAR(angle, 10.0f, 0.01f);
}
