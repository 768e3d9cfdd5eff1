/*
 * Exercises a pool whose slots are addressed by an index and a generation, first on its own and
 * then through the physics components. The first test destroys and refills a slot, then checks
 * what old and new ids reach, the order of iteration and that addresses hold while the pool grows.
 * The second destroys a body that a collider and a joint refer to and adds another before the next
 * step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PhysicsTestKit.h"
#include "engine/physics/internal/SlotPool.h"
#include "engine/physics/Joint.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using namespace physics_test;

namespace {
struct Item {
    engine::detail::SlotId<Item> self;
    int value = 0;
};
} // namespace

TEST(SlotPool, FreedSlotsAreReusedAndOldIdsReadAsEmpty) {
    detail::SlotPool<Item> pool;
    Item& a = pool.Create();
    a.value = 1;
    // The id is copied out because the slot itself is destroyed below, and a dead id must still be
    // something one can ask about.
    auto bId = pool.Create().self;
    pool.Get(bId)->value = 2;
    pool.Create().value = 3;
    auto aId = a.self;

    pool.Destroy(bId);
    EXPECT_EQ(pool.Get(bId), nullptr);
    pool.Destroy(bId); // twice is harmless
    Item& d = pool.Create();
    d.value = 4;
    EXPECT_EQ(d.self.index, bId.index) << "the freed slot is taken again";
    EXPECT_NE(d.self.generation, bId.generation);
    EXPECT_EQ(pool.Get(bId), nullptr) << "an id of the old value does not reach the new one";
    EXPECT_EQ(pool.Get(aId), &a);
    EXPECT_EQ(detail::SlotId<Item>::Unpack(d.self.Pack()), d.self);

    std::vector<int> order;
    for (Item* it : pool) order.push_back(it->value);
    // 2 went with its slot, and 4 comes last although it took that slot: the walk follows
    // creation, not the index.
    EXPECT_EQ(order, (std::vector<int>{1, 3, 4})) << "creation order, gaps closed";
    EXPECT_EQ(pool.Get(detail::SlotId<Item>{}), nullptr);

    // Bullet keeps pointers into the pools (user pointers, shapes): growing by
    // thousands moves no living value.
    const Item* first = &a;
    for (int i = 0; i < 5000; ++i) pool.Create().value = i;
    EXPECT_EQ(pool.Get(aId), first);
    EXPECT_EQ(pool.Get(aId)->value, 1);
}

// A body leaves while a collider rides it and a joint holds it; a new body
// registered in the same frame takes its slot. Neither may be taken for it.
TEST(SlotPool, ABodyThatLeavesIsNotMistakenForTheOneInItsSlot) {
    testing_support::TestWorld tw(0.02f);
    auto carrier = GameObject::Create("Carrier");
    auto body = carrier->AddComponent<Rigidbody>();
    auto rider = GameObject::Create("Rider");
    rider->transform()->SetParent(carrier->transform());
    auto riderCollider = rider->AddComponent<SphereCollider>();
    auto weight = Ball(Vector3(0, -2, 0), 0.3f, "Weight");
    auto joint = weight->owner()->AddComponent<FixedJoint>();
    joint->SetConnectedBody(body);
    tw.Step(3);
    // Both links must exist first, or the false results after the body leaves would prove nothing.
    ASSERT_TRUE(joint->isLinked());
    ASSERT_EQ(riderCollider->attachedRigidbody().Get(), body.Get());

    DestroyImmediate(body);
    auto other = GameObject::Create("Other");
    other->transform()->SetPosition(Vector3(10, 0, 0));
    auto newcomer = other->AddComponent<Rigidbody>();
    EXPECT_FALSE(riderCollider->attachedRigidbody()) << "the rider is between homes, not on the newcomer";
    tw.Step(3);
    EXPECT_FALSE(joint->isLinked());
    EXPECT_FALSE(riderCollider->attachedRigidbody()) << "static again: no body above it";
    // It started at height 0, so a negative height shows that it falls.
    EXPECT_TRUE(newcomer->position().y < 0.0f) << "the newcomer falls on its own";
}
