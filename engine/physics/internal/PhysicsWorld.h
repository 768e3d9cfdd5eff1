#pragma once
#include "engine/core/internal/EngineOnly.h"
// The 3D physics world behind the components: mirrors bodies, colliders and
// joints into Bullet, steps it, writes poses back and tracks contacts.
// Internal to engine/physics.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/Collision.h"
#include "engine/physics/internal/ContactTracker.h"
#include "engine/physics/internal/MovingWorld.h"
#include "engine/physics/internal/SlotPool.h"
#include "engine/physics/Physics.h"

namespace engine {
class Rigidbody;
class Collider;
class Joint;
} // namespace engine

namespace engine::detail {

struct BodyState;
struct ColliderState;

// What a shape builder hands back: a shape, or why there is none.
struct ShapeBuild {
    btCollisionShape* shape = nullptr;
    btTriangleMesh* triangles = nullptr; // owned alongside a triangle-mesh shape
    std::string error;
    float volume = 0.0f;
    Vector3 centroid{0.0f}; // centre of the shape's mass in its own space
    bool concave = false;
    bool convexOnly = false;      // input: a dynamic body cannot carry a triangle mesh
    bool convexSensitive = false; // output: the shape would differ with convexOnly flipped
};

// The user pointer of every Bullet object we make.
struct ObjectInfo {
    StateHandle<BodyState> body;         // a body, or the body a standalone collider rides with
    StateHandle<ColliderState> collider; // set for standalone colliders
    bool isBodyObject = false;
    bool dynamic = false;
    bool trigger = false;
    bool detect = true;
};

struct ColliderState {
    SlotId<ColliderState> self;
    Collider* component = nullptr;
    enum class Mode { None, Standalone, InBody } mode = Mode::None;
    btCollisionShape* shape = nullptr;
    std::unique_ptr<btTriangleMesh> triangles;
    bool concave = false;
    bool builtConvexOnly = false;
    bool convexSensitive = false;
    float volume = 0.0f;
    Vector3 centroid{0.0f};
    btCollisionObject* object = nullptr; // standalone only
    ObjectInfo info;
    StateHandle<BodyState> body; // InBody, or a standalone collider riding a body
    bool shapeDirty = true;
    bool refused = false; // the last build failed; logged once
    bool nanLogged = false;
    std::uint64_t stamp = 0;
    std::uint64_t builtMesh = 0;
    Vector3 builtScale{-1.0f};
    int layer = 0;
    bool trigger = false;
    // Shape pose relative to the body's transform (InBody).
    Vector3 relPos{0.0f};
    Quaternion relRot{1, 0, 0, 0};
    // Registration order, for walking a part of the colliders as the whole is walked.
    std::uint64_t seq = 0;
    // Whether its receivers were found at the step numbered heardAt.
    std::uint64_t heardAt = 0;
    bool heard = false;
    // A static collider, or one switched off, that the frame's walks skip
    // until its transform's watch (moved, switched on or off, layer changed),
    // a change of its own settings or a body entering above it wakes it.
    bool resting = false;
    // Its body may have changed without its transform moving (a body entered
    // or left above it): the next sync looks for it again.
    bool rehome = false;
};

struct BodyState {
    SlotId<BodyState> self;
    Rigidbody* component = nullptr;
    btRigidBody* rb = nullptr;
    btCompoundShape* compound = nullptr;  // when the body's colliders need one
    std::vector<StateHandle<ColliderState>> children; // solid colliders, in compound child order
    // Every collider riding this body (children included) and every joint
    // built on it, so a body leaving touches only what refers to it.
    std::vector<StateHandle<ColliderState>> riders;
    std::vector<StateHandle<JointState>> joints;
    ObjectInfo info;
    bool inWorld = false;
    bool shapeDirty = true;
    bool kinematicBuilt = false;
    std::uint64_t stamp = 0;
    Vector3 com{0.0f};
    // Poses of the transform at the last two steps, for interpolation.
    Vector3 prevPos{0.0f}, curPos{0.0f};
    Quaternion prevRot{1, 0, 0, 0}, curRot{1, 0, 0, 0};
    Vector3 velocityBefore{0.0f};
    StateHandle<BodyState> parentBody;
    int depth = 0;
    bool written = false;
    bool teleport = false; // the next transform change is a teleport, not a sweep
    int stillSteps = 0;
    std::optional<Vector3> movePos;
    std::optional<Quaternion> moveRot;
    // A kinematic body moved by MovePosition or MoveRotation in the current step.
    bool movedThisStep = false;
    // Held until the body exists, then applied; forces until the next step.
    Vector3 velocity{0.0f}, angularVelocity{0.0f};
    Vector3 force{0.0f}, torque{0.0f}, impulse{0.0f}, angularImpulse{0.0f};
    Vector3 velocityChange{0.0f}, angularVelocityChange{0.0f};
    bool wantSleep = false;
    bool nanLogged = false;
};

struct JointState {
    SlotId<JointState> self;
    Joint* component = nullptr;
    btTypedConstraint* constraint = nullptr;
    StateHandle<BodyState> a;
    StateHandle<BodyState> b; // empty: the world
    bool dirty = true;
    bool broken = false; // waits for its destruction at the end of the frame
};

class PhysicsWorld : public EngineSystem {
public:
    static PhysicsWorld& Get();

    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Register(Joint& joint);
    void Unregister(Joint& joint);
    // A setting of the component changed (shape, enabled, trigger, mass, ...).
    void Changed(Collider& collider);
    void Changed(Rigidbody& body);
    void LayerMatrixChanged();

    // Brings Bullet up to date. Queries skip the per-step body settings.
    void Sync(bool forStep = false);
    // The sync a query does first, unless Physics::autoSyncTransforms is off.
    void QuerySync() {
        if (Physics::autoSyncTransforms) Sync(false);
    }
    void Simulate(float dt, bool deliverNow);

    // EngineSystem
    const char* systemName() const override { return "Physics"; }
    void PhysicsStep(float stepSeconds) override;
    void PhysicsContacts() override;
    void Animate() override;
    void OnObjectDestroyed(GameObject& go) override;
    void OnWorldReset() override;

    btDiscreteDynamicsWorld* dynamics() { return world.get(); }
    bool LayersCollide(int a, int b) const { return (ignoreMask[a & 31] & (1u << (b & 31))) == 0; }
    void SetIgnore(int a, int b, bool ignore);

    // Helpers the components use.
    btTransform BodyTransform(const BodyState& b, const Vector3& pos, const Quaternion& rot) const;
    void ObjectPose(const BodyState& b, Vector3& pos, Quaternion& rot) const;
    bool PendingTransformChange(const BodyState& b) const;
    void ApplyKinematicFlags(BodyState& b);
    void UpdateMassProps(BodyState& b);
    void RemoveBody(BodyState& b);
    // The collider a Bullet object (or one of its compound children) stands for.
    static ColliderState* ColliderOf(const btCollisionObject* obj, int childIndex);
    static ColliderState* ColliderOf(const btCollisionObjectWrapper* wrap);
    // World pose of a collider's shape, from Bullet (valid once synced).
    bool ShapeWorldTransform(const ColliderState& c, btTransform& out) const;

    BodyState* Resolve(SlotId<BodyState> id) { return bodies.Get(id); }
    ColliderState* Resolve(SlotId<ColliderState> id) { return colliders.Get(id); }
    JointState* Resolve(SlotId<JointState> id) { return joints.Get(id); }

private:
    PhysicsWorld();
    void CreateWorld();
    void DestroyWorld();
    void SyncBody(BodyState& b, bool forStep);
    void ApplyStepSettings(BodyState& b);
    void SyncPose(BodyState& b, Transform& t, std::uint64_t stamp, bool forStep);
    void SyncCollider(ColliderState& c);
    void SyncJoint(JointState& j);
    void RebuildBodyShape(BodyState& b);
    void DetachCollider(ColliderState& c);
    void AttachCollider(ColliderState& c, ColliderState::Mode mode, BodyState* body);
    void BuildColliderShape(ColliderState& c, const Vector3& scale);
    void PlaceStandalone(ColliderState& c);
    void DestroyConstraint(JointState& j);
    void LinkJoint(JointState& j, BodyState* a, BodyState* b);
    void CleanPairs(btCollisionObject* obj);
    void WakeTouching(btCollisionObject* obj);
    void WakeByManifolds(btCollisionObject* obj);
    void PreStep(float dt);
    void PostStep(float dt);
    void WriteBack();
    void CollectContacts();
    void Deliver();
    void RetireShape(btCollisionShape* shape, std::unique_ptr<btTriangleMesh> mesh);
    void EmptyGraveyard();
    void RebuildOrder();
    BodyState* FindBody(GameObject& go, bool& blocked) const;
    using Contacts = ContactTracker<Collider, ContactPoint, Vector3>;
    void DeliverTo(Collider& self, Collider& other, const Contacts::Event& ev, bool selfIsA);
    // The receivers that hear a collider's contacts: its object's and its body's.
    ContactReceiverCache::Receivers ReceiversOf(Collider& c);
    bool Heard(Collider* c); // anyone hears its contacts this step
    std::uint64_t contactStep = 0;
    static bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int);

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btOverlapFilterCallback> filter;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<MovingWorld> world;
    btEmptyShape emptyShape;

    // Each kind in registration order.
    SlotPool<BodyState> bodies;
    SlotPool<ColliderState> colliders;
    SlotPool<JointState> joints;
    // Parents before children. Plain pointers: the list is walked several times
    // a step, and a body leaving the world is erased from it at once.
    std::vector<BodyState*> bodiesByDepth;
    // The colliders that are not resting, in registration order: all the
    // walks of a step need to visit. A destroyed one reads as empty until the
    // next sync drops it.
    std::vector<StateHandle<ColliderState>> awake;
    // Objects whose resting colliders' transforms were touched since the last sync.
    std::vector<Ref<GameObject>> woken;
    std::uint64_t nextColliderSeq = 0;
    static void TransformWatched(Transform& t);
    void SyncColliders();
    void WakeWatched();
    bool CanRest(const ColliderState& c) const;
    void Stir(ColliderState& c);
    // Puts a collider back on the walks of the frame, to look for its body again when rehome.
    void Wake(ColliderState& c, bool rehome);
    // Every collider in the object's subtree, its body looked for again.
    void WakeSubtree(GameObject& go);
    void WakeRiders(BodyState& b);
    // Colliders woken since the last sync other than through their transform.
    std::vector<StateHandle<ColliderState>> stirred;
    // The next sync walks every collider: after a world reset, and at first.
    bool fullWalk = true;
    bool orderDirty = true;
    bool pairsDirty = false;
    Vector3 appliedGravity{0.0f, -9.81f, 0.0f};
    std::uint32_t ignoreMask[32] = {};

    struct Graveyard {
        btCollisionShape* shape;
        std::unique_ptr<btTriangleMesh> mesh;
    };
    std::vector<Graveyard> graveyard;

    Contacts contacts;
    ContactReceiverCache receivers;
    struct BrokenJoint {
        Ref<Joint> joint;
        float force;
    };
    std::vector<BrokenJoint> broken;
    bool simulating = false;
};

inline btVector3 ToBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vector3 FromBt(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}
bool Finite(const Vector3& v);
bool Finite(const Quaternion& q);
std::string Describe(const Component& c);

} // namespace engine::detail
