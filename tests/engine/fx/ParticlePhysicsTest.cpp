/*
 * Pours particles onto a real BoxCollider and checks that world collisions respect the layer mask.
 * The first pour collides with the box's layer and each particle dies at its hit; the second uses
 * another layer, so the running total kept by Pour must not change.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/BoxCollider.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// Adds up the count returned by each call, with a fresh list every time, so hits spread over
// several steps still total correctly. It must sit on the system's own object, where it looks the
// system up.
class Pour : public Behaviour, public ParticleCollisionReceiver {
public:
    int hits = 0;
    void OnParticleCollision(GameObject& other) override {
        std::vector<ParticleCollisionEvent> events;
        hits += GetComponent<ParticleSystem>()->GetCollisionEvents(other, events);
        for (auto& e : events)
            EXPECT_TRUE(e.collider);
    }
};

TEST(ParticlePhysics, ParticlesHitCollidersOnTheirLayers) {
    TestWorld tw(0.02f);
    auto liquid = GameObject::Create("Liquid");
    liquid->SetLayer(4);
    // A box 1 high centred on the origin reaches from y = -0.5 to y = 0.5.
    liquid->AddComponent<BoxCollider>()->SetSize(Vector3(10, 1, 10)); // top at y = 0.5
    auto go = GameObject::Create("Pour");
    go->transform()->SetPosition(Vector3(0, 3, 0));
    auto ps = go->AddComponent<ParticleSystem>();
    auto pour = go->AddComponent<Pour>();
    ps->emission.rateOverTime = 0.0f;
    ps->shape.enabled = false;
    ps->main.startSpeed = 0.0f;
    ps->main.gravityModifier = 1.0f;
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->collision.enabled = true;
    ps->collision.type = ParticleSystemCollisionType::World;
    ps->collision.sendCollisionMessages = true;
    // Dying at the first hit keeps the count at one per particle; with bounces, five particles
    // could report more than five hits.
    ps->collision.lifetimeLoss = 1.0f;
    ps->collision.collidesWith = 1 << 4;
    ps->Emit(5);
    tw.Step(60);
    EXPECT_EQ(pour->hits, 5);
    EXPECT_EQ(ps->particleCount(), 0);

    // The same system is reused with bit 3 instead of bit 4, so hits carries over and must stay at
    // 5.
    ps->collision.collidesWith = 1 << 3;
    ps->Emit(5);
    tw.Step(60);
    EXPECT_EQ(pour->hits, 5) << "colliders on other layers are passed through";
}

} // namespace
