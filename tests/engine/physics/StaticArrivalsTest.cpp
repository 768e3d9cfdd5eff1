// Static colliders arriving in one frame, a few or a garden's worth, meet
// what is already in the world as those arriving one by one do.
#include <gtest/gtest.h>

#include "PhysicsTestKit.h"
#include "tests/support/TestWorld.h"
#include "engine/physics/Physics.h"

using namespace engine;
using namespace physics_test;

namespace {
constexpr float kStep = 0.02f;

bool HitsDownAt(float x, float z, const std::string& name) {
    RaycastHit hit;
    return Physics::Raycast(Vector3(x, 10, z), Vector3(0, -1, 0), hit, 100) && hit.collider->owner()->name() == name;
}

Vector3 SiteAt(int i) { return Vector3(-9.0f + static_cast<float>(i % 13) * 1.5f, 0.5f, 3.0f + static_cast<float>(i / 13) * 1.5f); }
} // namespace

TEST(StaticArrivals, ArrivingTogetherTheyMeetBodiesAsleepAndAwake) {
    for (int count : {20, 600}) {
        SCOPED_TRACE(count);
        testing_support::TestWorld tw(kStep);
        Floor();
        auto sleeper = Ball(Vector3(0, 0.5f, 0), 0.5f, "Sleeper");
        auto pressed = Ball(Vector3(-5, 0.5f, 0), 0.5f, "Pressed");
        ASSERT_TRUE(tw.StepUntil([&] { return sleeper->IsSleeping() && pressed->IsSleeping(); }, 600));

        auto zone = Box(Vector3(0, 0.5f, 0), Vector3(2, 2, 2), "Zone");
        zone->SetIsTrigger(true);
        auto zoneLog = zone->owner()->AddComponent<ContactLog>();
        Box(Vector3(-5, 0.5f, 0), Vector3(0.6f), "Press");
        for (int i = 0; i < count; ++i) Box(SiteAt(i), Vector3(1.0f), "Site" + std::to_string(i));

        // Queries find them before any step.
        const Vector3 last = SiteAt(count - 1);
        EXPECT_TRUE(HitsDownAt(last.x, last.z, "Site" + std::to_string(count - 1)));
        tw.Step(2);
        EXPECT_EQ(zoneLog->triggerEnter, 1) << "the trigger meets the body asleep in it";
        EXPECT_FALSE(pressed->IsSleeping()) << "a solid arriving in a body asleep wakes it";

        // A body dropped later lands on one.
        const Vector3 pad = SiteAt(count / 2);
        auto dropped = Ball(pad + Vector3(0, 3, 0), 0.25f, "Dropped");
        ASSERT_TRUE(tw.StepUntil([&] { return dropped->IsSleeping(); }, 600));
        EXPECT_NEAR(dropped->position().y, 1.25f, 0.05f);

        // One moved is found where it went and no longer where it was; one gone is gone.
        const Vector3 from = SiteAt(1);
        auto moved = GameObject::Find("Site1");
        ASSERT_TRUE(moved);
        moved->transform()->SetPosition(Vector3(from.x, 0.5f, -8));
        tw.Step();
        EXPECT_TRUE(HitsDownAt(from.x, -8, "Site1"));
        EXPECT_FALSE(HitsDownAt(from.x, from.z, "Site1"));
        const Vector3 gone = SiteAt(2);
        Destroy(GameObject::Find("Site2"));
        tw.Step();
        EXPECT_FALSE(HitsDownAt(gone.x, gone.z, "Site2"));
    }
}
