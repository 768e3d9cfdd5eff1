/*
 * Checks which colliders rays, segments and spheres find, and at what distance, against a fixed
 * row of boxes along +z. Lane builds that row inside the current TestWorld, so the world has to
 * exist first. Layer masks, the trigger choice and the maximum distance then decide which box
 * answers. No test here calls Step, so queries must see colliders that were only just created.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsTestKit.h"
#include "tests/support/TestWorld.h"
#include "engine/physics/Physics.h"

using namespace engine;
using namespace physics_test;

namespace {

// Along +z from the origin: a trigger at 2, a box on layer 8 at 4, a plain box at 6.
struct Lane {
    // The boxes are 0.2 thick, so their near faces are at z = 1.9, 3.9 and 5.9; the expected
    // distances below are these and not the centres.
    Lane() {
        auto t = Box(Vector3(0, 0, 2), Vector3(1, 1, 0.2f), "Trigger");
        t->SetIsTrigger(true);
        Box(Vector3(0, 0, 4), Vector3(1, 1, 0.2f), "Layer8")->owner()->SetLayer(8);
        Box(Vector3(0, 0, 6), Vector3(1, 1, 0.2f), "Plain");
    }
};

// The direction has length 3 on purpose: maxDistance counts world units, not multiples of the
// direction. With a limit of 3.5 the face at 3.9 is missed, although 3.5 * 3 would have reached
// it.
std::string NearestName(int mask, QueryTriggerInteraction q, float maxDistance = 100) {
    RaycastHit hit;
    if (!Physics::Raycast(Vector3(0.0f), Vector3(0, 0, 3), hit, maxDistance, mask, q)) return "";
    return hit.collider->owner()->name();
}

} // namespace

TEST(Query, NearestRaycastRespectsLayerMaskAndTriggerChoice) {
    testing_support::TestWorld tw;
    Lane lane;
    using Q = QueryTriggerInteraction;
    struct Case {
        int mask;
        Q triggers;
        float maxDistance;
        const char* expected;
    };
    // Has all bits set except bit 8, so it accepts every layer but the one of the middle box.
    const int notLayer8 = ~(1 << 8);
    for (Case c : {Case{Physics::AllLayers, Q::Collide, 100, "Trigger"}, Case{Physics::AllLayers, Q::UseGlobal, 100, "Trigger"},
                   Case{Physics::AllLayers, Q::Ignore, 100, "Layer8"}, Case{notLayer8, Q::Ignore, 100, "Plain"},
                   Case{notLayer8, Q::Collide, 100, "Trigger"}, Case{1 << 8, Q::Collide, 100, "Layer8"},
                   Case{1 << 9, Q::Collide, 100, ""}, Case{Physics::AllLayers, Q::Ignore, 3.5f, ""}}) {
        EXPECT_EQ(NearestName(c.mask, c.triggers, c.maxDistance), c.expected)
            << "mask " << c.mask << " triggers " << static_cast<int>(c.triggers) << " max " << c.maxDistance;
    }
    // UseGlobal follows this static switch. With triggers off the nearest hit moves from the
    // trigger to the box behind it, and the switch is turned back on because it outlives the call.
    Physics::queriesHitTriggers = false;
    EXPECT_EQ(NearestName(Physics::AllLayers, Q::UseGlobal), "Layer8");
    Physics::queriesHitTriggers = true;

    RaycastHit hit;
    // The ray starts off centre, so the hit point's x shows that the true point is returned and
    // not the box's centre.
    ASSERT_TRUE(Physics::Raycast(Ray(Vector3(0.2f, 0.1f, 0), Vector3(0, 0, 1)), hit, 100, Physics::AllLayers, Q::Ignore));
    EXPECT_NEAR(hit.distance, 3.9f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 3.9f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 0.2f, 1e-4f);
    // The normal faces back along the ray, out of the surface that was hit.
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    EXPECT_EQ(hit.transform->owner()->name(), "Layer8");
    EXPECT_FALSE(hit.rigidbody);
}

TEST(Query, RaycastAllReportsEachColliderOnce) {
    testing_support::TestWorld tw;
    Lane lane;
    auto hits = Physics::RaycastAll(Ray(Vector3(0.0f), Vector3(0, 0, 1)), 100, Physics::AllLayers,
                                    QueryTriggerInteraction::Collide);
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(h.collider->owner()->name());
    // Sorting makes the comparison independent of the order in which hits are returned, while a
    // collider reported twice would still fail it.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Layer8", "Plain", "Trigger"}));
    EXPECT_EQ(Physics::RaycastAll(Ray(Vector3(0.0f), Vector3(0, 0, 1)), 100, 1 << 8).size(), 1u);
    // The default layers leave out "Ignore Raycast".
    Box(Vector3(0, 0, 8), Vector3(1, 1, 0.2f), "Hidden")->owner()->SetLayer(2);
    // The row now holds four boxes, but the new one on layer 2 is skipped when no mask is given.
    EXPECT_EQ(Physics::RaycastAll(Ray(Vector3(0.0f), Vector3(0, 0, 1))).size(), 3u);
}

TEST(Query, SegmentAndSphereCasts) {
    testing_support::TestWorld tw;
    Lane lane;
    RaycastHit hit;
    // The segment ends at 3.8, just short of the face at 3.9; the next one ends at 4.5 and crosses
    // it.
    EXPECT_FALSE(Physics::Linecast(Vector3(0.0f), Vector3(0, 0, 3.8f), hit, Physics::AllLayers,
                                   QueryTriggerInteraction::Ignore));
    ASSERT_TRUE(Physics::Linecast(Vector3(0.0f), Vector3(0, 0, 4.5f), hit, Physics::AllLayers,
                                  QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->owner()->name(), "Layer8");

    // A sphere passing beside the boxes still touches their edge.
    ASSERT_TRUE(Physics::SphereCast(Vector3(0.8f, 0, 0), 0.5f, Vector3(0, 0, 1), hit, 100, Physics::AllLayers,
                                    QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->owner()->name(), "Layer8");
    // The box edge is at x = 0.5, 0.3 beside the sphere's path. A radius of 0.5 touches it
    // sqrt(0.25 - 0.09) = 0.4 before z = 3.9, so the sphere has travelled about 3.5.
    EXPECT_GT(hit.distance, 3.4f);
    EXPECT_LT(hit.distance, 3.9f);
    EXPECT_FALSE(Physics::SphereCast(Vector3(2, 0, 0), 0.4f, Vector3(0, 0, 1), hit));

    // This sphere covers z from 4 to 5, which meets the middle box (3.9 to 4.1) and nothing else.
    // The smaller one below covers 4.7 to 5.3 and lies in the gap.
    auto near = Physics::OverlapSphere(Vector3(0, 0, 4.5f), 0.5f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0]->owner()->name(), "Layer8");
    EXPECT_FALSE(Physics::CheckSphere(Vector3(0, 0, 5), 0.3f));
}

TEST(Query, ColliderRaycastSeesOnlyThatCollider) {
    testing_support::TestWorld tw;
    Lane lane;
    auto plain = GameObject::Find("Plain")->GetComponent<BoxCollider>();
    RaycastHit hit;
    // Two other boxes stand in front of this one, and neither blocks a ray that is cast against a
    // single collider.
    ASSERT_TRUE(plain->Raycast(Ray(Vector3(0.0f), Vector3(0, 0, 1)), hit, 100));
    EXPECT_EQ(hit.collider.Get(), plain.Get());
    EXPECT_NEAR(hit.distance, 5.9f, 1e-3f);
    EXPECT_FALSE(plain->Raycast(Ray(Vector3(0.0f), Vector3(0, 0, 1)), hit, 5));
    plain->SetEnabled(false);
    EXPECT_FALSE(plain->Raycast(Ray(Vector3(0.0f), Vector3(0, 0, 1)), hit, 100));
    // A disabled collider has empty bounds as well as no hits.
    EXPECT_EQ(plain->bounds().size(), Vector3(0.0f));
}

TEST(Query, NonFiniteRaysHitNothing) {
    testing_support::TestWorld tw;
    Lane lane;
    RaycastHit hit;
    float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Physics::Raycast(Vector3(nan, 0, 0), Vector3(0, 0, 1), hit));
    EXPECT_TRUE(tw.log.Contains("not finite"));
    // A zero vector cannot be normalised, so it counts as a miss even though its numbers are
    // finite.
    EXPECT_FALSE(Physics::Raycast(Vector3(0.0f), Vector3(0.0f), hit)) << "no direction";
}
