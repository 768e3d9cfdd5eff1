/*
 * Checks the components that turn physics contacts into callbacks, for 3D zones and for a 2D
 * proximity trigger. Contacts are staged by moving a body from x = 10, far outside the zone, to
 * the origin and back, with a few steps after each move so that physics can notice the change.
 * Subscribers count or collect what arrives, and the expectations are read only after those steps.
 * The helpers build the zone and the moving body, while each test adds its own subscriber before
 * the first step.
 */
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/SphereCollider.h"
#include "screens/Relays.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {
constexpr float kStep = 0.02f;

// A ball with its own body, placed by teleporting its transform.
Ref<GameObject> Ball(const std::string& name, Vector3 at) {
    auto go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    go->AddComponent<SphereCollider>()->SetRadius(0.25f);
    auto rb = go->AddComponent<Rigidbody>();
    // Kinematic, so gravity and contacts don't shift the ball and its position is just what the
    // test sets.
    rb->SetIsKinematic(true);
    return go;
}

Ref<GameObject> Zone() {
    auto go = GameObject::Create("Zone");
    auto box = go->AddComponent<BoxCollider>();
    box->SetSize(Vector3(2, 2, 2));
    // A trigger reports overlaps without pushing back, so a ball can sit at its centre.
    box->SetIsTrigger(true);
    return go;
}
} // namespace

TEST(TriggerRelay, PassesEnterStayAndExitOnceEachWithTheOtherCollider) {
    testing_support::TestWorld tw(kStep);
    auto zone = Zone();
    auto relay = zone->AddComponent<TriggerRelay>();
    int enter = 0, stay = 0, exit = 0;
    std::string otherName;
    relay->onTriggerEvent = [&](Collider& other, RelayEventType type) {
        otherName = other.owner()->name();
        if (type == RelayEventType::Enter) ++enter;
        if (type == RelayEventType::Stay) ++stay;
        if (type == RelayEventType::Exit) ++exit;
    };
    auto ball = Ball("Ball", Vector3(10, 0, 0));
    // The ball starts outside and nothing may fire yet; a later count of 1 therefore belongs to
    // the move to the origin.
    tw.Step(2);
    EXPECT_EQ(enter, 0);
    ball->transform()->SetPosition(Vector3(0, 0, 0));
    tw.Step(5);
    EXPECT_EQ(enter, 1);
    // Stay repeats while the ball is inside, so its number depends on the step count and only its
    // presence is checked.
    EXPECT_GT(stay, 0);
    ball->transform()->SetPosition(Vector3(10, 0, 0));
    tw.Step(3);
    EXPECT_EQ(enter, 1);
    EXPECT_EQ(exit, 1);
    EXPECT_EQ(otherName, "Ball");
}

TEST(TriggerRelay, WithoutSubscriberIgnoresContacts) {
    testing_support::TestWorld tw(kStep);
    auto zone = Zone();
    zone->AddComponent<TriggerRelay>();
    zone->AddComponent<CollisionRelay>();
    // Placed inside from the start, so contacts occur while neither relay has a callback set; the
    // check is that no error is logged.
    Ball("Ball", Vector3(0, 0, 0));
    tw.Step(5);
    EXPECT_EQ(tw.log.Count(LogLevel::Error), 0) << tw.log.Dump();
}

TEST(Trigger3D, PassesKindOtherAndItselfAsSender) {
    testing_support::TestWorld tw(kStep);
    auto zone = Zone();
    auto trigger = zone->AddComponent<Trigger3D>();
    std::vector<Trigger3D::EventType> kinds;
    Trigger3D* sender = nullptr;
    trigger->onTriggerEvent.AddListener([&](Trigger3D::EventType k, Collider&, Trigger3D& s) {
        // Stay is left out because its repeats would make the expected list depend on the number
        // of steps.
        if (k != Trigger3D::EventType::Stay) kinds.push_back(k);
        sender = &s;
    });
    auto ball = Ball("Ball", Vector3(0, 0, 0));
    tw.Step(3);
    ball->transform()->SetPosition(Vector3(10, 0, 0));
    tw.Step(3);
    EXPECT_EQ(kinds, (std::vector<Trigger3D::EventType>{Trigger3D::EventType::Enter, Trigger3D::EventType::Exit}));
    EXPECT_EQ(sender, trigger.Get());
}

TEST(Trigger3D, EnsureColliderKeepsOneColliderOfTheAskedKind) {
    struct Case {
        const char* name;
        bool box, mesh;
    };
    // The cases cover a mesh collider that exists beside a box to remove, one that must be
    // created, and one that must replace a box. Each must end with the same single collider.
    for (Case c : {Case{"box then mesh", true, true}, Case{"none", false, false}, Case{"only box", true, false}}) {
        SCOPED_TRACE(c.name);
        testing_support::TestWorld tw(kStep);
        auto go = GameObject::Create("Target");
        if (c.box) go->AddComponent<BoxCollider>();
        if (c.mesh) go->AddComponent<MeshCollider>();
        auto trigger = go->AddComponent<Trigger3D>();
        auto kept = trigger->EnsureCollider<MeshCollider>();
        tw.Step(1); // the others go at the end of the frame
        auto all = go->GetComponents<Collider>();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all.front().Get(), kept.Get());
        EXPECT_TRUE(kept->convex());
        EXPECT_TRUE(kept->isTrigger());
        EXPECT_EQ(go->layer(), LayerMask::NameToLayer("Trigger"));
        // The trigger's own reference must follow the kept collider and not point at one that was
        // removed.
        EXPECT_EQ(trigger->col().Get(), kept.Get());
    }
}

namespace {
struct Proximity {
    Ref<GameObject> triggerGo;
    Ref<ProximityTrigger> trigger;
    Ref<GameObject> walker;
};

Proximity MakeProximity(const std::string& walkerTag) {
    Proximity p;
    p.triggerGo = GameObject::Create("Door");
    auto box = p.triggerGo->AddComponent<BoxCollider2D>();
    box->SetSize(Vector2(2, 2));
    box->SetIsTrigger(true);
    p.trigger = p.triggerGo->AddComponent<ProximityTrigger>();
    p.walker = GameObject::Create("Walker");
    p.walker->SetTag(walkerTag);
    p.walker->transform()->SetPosition(Vector3(10, 0, 0));
    p.walker->AddComponent<BoxCollider2D>()->SetSize(Vector2(0.5f, 0.5f));
    auto body = p.walker->AddComponent<Rigidbody2D>();
    // The body is not kinematic, so without this it would fall away from where the test puts it.
    body->SetGravityScale(0);
    return p;
}
} // namespace

TEST(ProximityTrigger, FiresOnceForThePlayerAndSwitchesOff) {
    struct Case {
        const char* tag;
        bool subscribed;
        int expectedCalls;
        bool activeAfter;
    };
    // The tag and the subscriber are both needed: a wrong tag leaves the object active, and so
    // does a player whom nobody listens for, so the trigger isn't used up unheard.
    for (Case c : {Case{"Player", true, 1, false}, Case{"Enemy", true, 0, true}, Case{"Player", false, 0, true}}) {
        SCOPED_TRACE(std::string(c.tag) + (c.subscribed ? " subscribed" : " alone"));
        testing_support::TestWorld tw(kStep);
        auto p = MakeProximity(c.tag);
        int calls = 0;
        if (c.subscribed) p.trigger->OnTrigger.AddListener([&] { ++calls; });
        tw.Step(2);
        p.walker->transform()->SetPosition(Vector3(0, 0, 0));
        tw.Step(3);
        p.walker->transform()->SetPosition(Vector3(10, 0, 0));
        tw.Step(3);
        // The second entry tells firing once from firing on each entry: in the first case the
        // object is already inactive, so calls stays at 1.
        p.walker->transform()->SetPosition(Vector3(0, 0, 0));
        tw.Step(3);
        EXPECT_EQ(calls, c.expectedCalls);
        EXPECT_EQ(p.triggerGo->activeSelf(), c.activeAfter);
    }
}
