/*
 * Drops particles onto a plane, onto a surface supplied by a replaced world query and towards a
 * fly-in target, and checks what the collision callbacks report. DropOntoFloor builds the common
 * scene, with one HitListener on the emitter and one on the floor; the tests adjust the module and
 * then step a TestWorld to make the particles move. The emitter's listener pulls the hit list out
 * of the system from inside the callback. The collision query is static state of ParticleSystem,
 * so the test that replaces it must put the old one back.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// Counts what it hears; on the system's object it also gathers the step's hits.
class HitListener : public Behaviour, public ParticleCollisionReceiver {
public:
    int calls = 0;
    std::vector<std::string> others;
    std::vector<ParticleCollisionEvent> events;
    void OnParticleCollision(GameObject& other) override {
        ++calls;
        others.push_back(other.name());
        // The listener on the floor or the counter has no ParticleSystem beside it, so there the
        // lookup gives null and events stays empty.
        if (auto ps = GetComponent<ParticleSystem>()) ps->GetCollisionEvents(other, events);
    }
};

struct Scene {
    Ref<ParticleSystem> ps;
    Ref<HitListener> emitterSide, floorSide;
    Ref<GameObject> floor;
};

// Three particles dropped together from 2 units above a floor plane.
Scene DropOntoFloor() {
    Scene s;
    s.floor = GameObject::Create("Floor");
    s.floorSide = s.floor->AddComponent<HitListener>();
    auto go = GameObject::Create("Drops");
    go->transform()->SetPosition(Vector3(0, 2, 0));
    s.ps = go->AddComponent<ParticleSystem>();
    s.emitterSide = go->AddComponent<HitListener>();
    // With no steady emission, the Emit(3) below is the only source of particles, which makes the
    // expected hit count exact.
    s.ps->emission.rateOverTime = 0.0f;
    // No shape and no start speed means all three start at one point and fall alike, so they hit
    // in the same step and share one callback.
    s.ps->shape.enabled = false;
    s.ps->main.startSpeed = 0.0f;
    s.ps->main.startLifetime = 5.0f;
    s.ps->main.gravityModifier = 1.0f;
    // World space lets the tests compare particle heights with the floor directly; in local space
    // they would be relative to the emitter at y = 2.
    s.ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    s.ps->collision.enabled = true;
    // The floor keeps its default pose, so the plane passes through y = 0 and its up direction
    // gives the normal (0, 1, 0) the first test expects.
    s.ps->collision.planes = {s.floor->transform()};
    s.ps->collision.bounce = 0.5f;
    s.ps->collision.sendCollisionMessages = true;
    s.ps->Emit(3);
    return s;
}

TEST(ParticleCollision, FallingParticlesReportHittingAPlane) {
    TestWorld tw(0.02f);
    Scene s = DropOntoFloor();
    // Starts above the drop height of 2, so the first particle seen replaces it.
    float lowest = 10.0f;
    // 100 steps of 0.02 s allow 2 s. Under a gravity of 9.81 a fall of 2 units takes about 0.64 s
    // and ends near 6.3 units per second, which is why a speed beyond 5 is asked for below.
    ASSERT_TRUE(tw.StepUntil(
        [&] {
            for (auto& p : s.ps->particles())
                lowest = std::min(lowest, p.position.y);
            return s.emitterSide->calls > 0;
        },
        100));
    // One call per object hit in the step, with every particle's hit listed.
    EXPECT_EQ(s.emitterSide->calls, 1);
    EXPECT_EQ(s.emitterSide->others, (std::vector<std::string>{"Floor"}));
    ASSERT_EQ(s.emitterSide->events.size(), 3u);
    for (auto& e : s.emitterSide->events) {
        EXPECT_NEAR(e.intersection.y, 0.0f, 1e-4f);
        EXPECT_EQ(e.normal, Vector3(0, 1, 0));
        EXPECT_LT(e.velocity.y, -5.0f);
        EXPECT_EQ(e.other.Get(), s.floor.Get());
    }
    EXPECT_EQ(s.floorSide->others, (std::vector<std::string>{"Drops"})) << "the object hit hears it too";
    // Bounced: going up at half the speed it came in with, never below the floor.
    float inSpeed = -s.emitterSide->events[0].velocity.y;
    for (auto& p : s.ps->particles()) {
        // The event holds the velocity from before the bounce, so bounce = 0.5 turns an arrival at
        // -6.2 into +3.1.
        EXPECT_NEAR(p.velocity.y, inSpeed * 0.5f, 1e-3f);
        EXPECT_GE(p.position.y, 0.0f);
    }
    EXPECT_GE(lowest, 0.0f);
    // The next step has no hits of its own.
    tw.Step();
    std::vector<ParticleCollisionEvent> none;
    EXPECT_EQ(s.ps->GetCollisionEvents(*s.floor, none), 0);
}

TEST(ParticleCollision, LifetimeLossAndSilentCollisions) {
    TestWorld tw(0.02f);
    Scene s = DropOntoFloor();
    s.ps->collision.lifetimeLoss = 1.0f;
    // 1.2 s covers the fall but stays far below the 5 s lifetime, so an empty system can only come
    // from the loss at the hit, not from old age.
    tw.Step(60);
    EXPECT_EQ(s.ps->particleCount(), 0) << "a full lifetime loss ends the particle at the hit";
    EXPECT_EQ(s.emitterSide->calls, 1);

    Scene quiet = DropOntoFloor();
    quiet.ps->collision.sendCollisionMessages = false;
    tw.Step(60);
    EXPECT_EQ(quiet.emitterSide->calls, 0);
    EXPECT_EQ(quiet.floorSide->calls, 0);
    for (auto& p : quiet.ps->particles())
        EXPECT_GE(p.position.y, 0.0f) << "still bounces";
}

TEST(ParticleCollision, WorldCollisionsUseTheQueryAndTheLayerMask) {
    TestWorld tw(0.02f);
    // The query is shared by all systems and the lambda below captures a local by reference, so
    // the saved one has to return before this test ends.
    auto saved = ParticleSystem::collisionQuery();
    auto liquid = GameObject::Create("Liquid");
    liquid->SetLayer(4);
    // A stand-in world: one surface at y = 0.5 on layer 4.
    ParticleSystem::SetCollisionQuery(
        [&](const Vector3& from, const Vector3& to, int mask, ParticleCollisionHit& hit) {
            // A hit needs layer 4 in the mask, a start on or above the surface and an end below
            // it; a segment that begins underneath or merely touches y = 0.5 from above does not
            // count.
            if (!(mask & (1 << 4)) || from.y < 0.5f || to.y >= 0.5f) return false;
            // Fraction of the segment travelled at the crossing: from y = 0.6 to y = 0.4 gives 0.1
            // / 0.2 = 0.5, which puts the point at y = 0.5.
            float f = (from.y - 0.5f) / (from.y - to.y);
            hit.point = from + (to - from) * f;
            hit.normal = Vector3(0, 1, 0);
            hit.other = liquid;
            return true;
        });
    Scene s = DropOntoFloor();
    s.ps->collision.type = ParticleSystemCollisionType::World;
    s.ps->collision.collidesWith = 1 << 4;
    Scene masked = DropOntoFloor();
    masked.ps->collision.type = ParticleSystemCollisionType::World;
    // Bit 3 is 8 and the query tests bit 4, which is 16, so the mask check rejects each segment of
    // this system.
    masked.ps->collision.collidesWith = 1 << 3;
    tw.Step(60);
    // The particles bounce and may hit again within the 1.2 s, so only the first report is
    // compared.
    EXPECT_EQ(s.emitterSide->others.front(), "Liquid");
    EXPECT_NEAR(s.emitterSide->events.front().intersection.y, 0.5f, 1e-4f);
    EXPECT_EQ(masked.emitterSide->calls, 0);
    ParticleSystem::SetCollisionQuery(saved);
}

TEST(ParticleCollision, FlyInReportsEachArrivalAtTheTarget) {
    TestWorld tw(0.05f);
    auto counter = GameObject::Create("Counter");
    counter->transform()->SetPosition(Vector3(100, 200, 0));
    auto heard = counter->AddComponent<HitListener>();
    auto go = GameObject::Create("Gems");
    auto ps = go->AddComponent<ParticleSystem>();
    auto own = go->AddComponent<HitListener>();
    ps->canvasSpace = true;
    ps->emission.rateOverTime = 0.0f;
    ps->main.startLifetime = 0.1f; // stretched to last until arrival
    ps->main.startSpeed = 50.0f;
    ps->flyIn.enabled = true;
    ps->flyIn.target = counter->transform();
    // Delay and flight add up to 0.5 s, or 10 steps of 0.05 s. The test does not touch the
    // collision module: arrivals come through the same callback as hits.
    ps->flyIn.delay = 0.2f;
    ps->flyIn.duration = 0.3f;
    ps->Emit(5);
    tw.Step(7); // 0.35 s: on the way
    // 0.35 s is already well past the start lifetime of 0.1 s, so five survivors show that the
    // lifetime was stretched.
    ASSERT_EQ(ps->particleCount(), 5);
    for (auto& p : ps->particles()) {
        EXPECT_GT(p.position.x, 0.0f);
        EXPECT_LT(p.position.x, 100.0f);
    }
    EXPECT_EQ(heard->calls, 0);
    // Brings the total to 12 steps, 0.6 s, past the arrival at 0.5 s.
    tw.Step(5);
    EXPECT_EQ(ps->particleCount(), 0);
    // One call can cover several arrivals in a step, so the number of calls has only a lower bound
    // while the listed events must come to five.
    EXPECT_GE(heard->calls, 1);
    EXPECT_EQ(heard->others.front(), "Gems");
    EXPECT_EQ(own->events.size(), 5u) << "every gem's arrival is listed";
}

} // namespace
