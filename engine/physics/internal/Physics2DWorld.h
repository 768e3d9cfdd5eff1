#pragma once
#include "engine/core/internal/EngineOnly.h"
// The 2D physics world behind the 2D components, on Box2D. Internal to engine/physics.
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/internal/ContactTracker.h"
#include "engine/physics/internal/SlotPool.h"

namespace engine {
class Rigidbody2D;
class Collider2D;
} // namespace engine

namespace engine::detail {

struct Body2DState;

// Convex pieces of a collider in its local space, already scaled.
struct Shape2DBuild {
    struct Piece {
        bool circle = false;
        Vector2 center{0.0f};
        float radius = 0.0f;
        std::vector<Vector2> points; // 3 to 8, convex
    };
    std::vector<Piece> pieces;
    std::string error;
};

struct Collider2DState {
    SlotId<Collider2DState> self;
    Collider2D* component = nullptr;
    std::vector<b2Fixture*> fixtures;
    b2Body* host = nullptr;      // the body the fixtures hang on
    b2Body* ownStatic = nullptr; // our own static body when no Rigidbody2D carries us
    StateHandle<Body2DState> body;
    bool dirty = true;
    bool refused = false;
    std::uint64_t stamp = 0;
    Vector2 builtScale{0.0f};
    int layer = 0;
    bool trigger = false;
};

struct Body2DState {
    SlotId<Body2DState> self;
    Rigidbody2D* component = nullptr;
    b2Body* body = nullptr;
    std::uint64_t stamp = 0;
    bool teleport = false;
    bool nanLogged = false;
    int typeBuilt = -1;
    Vector2 prevPos{0.0f}, curPos{0.0f};
    float prevAngle = 0, curAngle = 0; // degrees
    std::optional<Vector2> movePos;
    std::optional<float> moveAngle;
    bool sweeping = false;
    Vector2 userVelocity{0.0f};
    float userAngularVelocity = 0;
    Vector2 velocityBefore{0.0f};
    // Held until the next step.
    Vector2 force{0.0f}, impulse{0.0f};
    float torque = 0, angularImpulse = 0;
    StateHandle<Body2DState> parentBody;
    // The colliders whose fixtures hang on this body.
    std::vector<StateHandle<Collider2DState>> riders;
    int depth = 0;
    bool written = false;
    bool massDirty = true;
};

class Physics2DWorld : public EngineSystem, public b2ContactFilter {
public:
    static Physics2DWorld& Get();

    void Register(Rigidbody2D& body);
    void Unregister(Rigidbody2D& body);
    void Register(Collider2D& collider);
    void Unregister(Collider2D& collider);
    void MarkDirty() { structureDirty = true; }
    void SetIgnore(int a, int b, bool ignore);
    bool LayersCollide(int a, int b) const { return (ignoreMask[a & 31] & (1u << (b & 31))) == 0; }

    void Sync();
    void Simulate(float dt, bool deliverNow);

    const char* systemName() const override { return "Physics2D"; }
    void PhysicsStep(float stepSeconds) override;
    void PhysicsContacts() override;
    void Animate() override;
    void OnWorldReset() override;

    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

    bool PendingTransformChange(const Body2DState& b) const;
    static void ApplyMass(Body2DState& b);
    Body2DState* Resolve(SlotId<Body2DState> id) { return bodies.Get(id); }
    Collider2DState* Resolve(SlotId<Collider2DState> id) { return colliders.Get(id); }
    b2World* box2d() { return world.get(); }

private:
    Physics2DWorld();
    void SyncBody(Body2DState& b);
    void SyncCollider(Collider2DState& c);
    void DropFixtures(Collider2DState& c);
    void SetBody(Collider2DState& c, Body2DState* body);
    void RebuildOrder();
    void WriteBack();
    void CollectContacts();
    void Deliver();

    std::unique_ptr<b2World> world;
    // Each kind in registration order.
    SlotPool<Body2DState> bodies;
    SlotPool<Collider2DState> colliders;
    // Plain pointers, as in the 3D world: a leaving body is erased at once.
    std::vector<Body2DState*> bodiesByDepth;
    bool structureDirty = true;
    bool orderDirty = true;
    bool refilter = false;
    std::uint32_t ignoreMask[32] = {};
    bool simulating = false;

    using Contacts = ContactTracker<Collider2D, ContactPoint2D, Vector2>;
    Contacts contacts;
    ContactReceiverCache receivers;
    void DeliverTo(Collider2D& self, Collider2D& other, const Contacts::Event& ev, bool selfIsA);
};

} // namespace engine::detail
