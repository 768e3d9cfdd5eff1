// The 3D world itself: Bullet's world, the registry of components, the
// contact callbacks and the frame's sync, step and write-back. Bodies,
// colliders and joints keep their own files (PhysicsWorldBodies.cpp, ...).
#include "engine/physics/internal/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btEmptyCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/internal/WorldInternals.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Quat.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/RestingBroadphase.h"

namespace engine::detail {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
std::string Describe(const Component& c) {
    return c.TypeName() + " on \"" + (c.owner() ? c.owner()->name() : std::string("?")) + "\"";
}

namespace {

// Bodies at rest for this long (below the thresholds set on each body) fall asleep.
constexpr float kDeactivationSeconds = 1.0f;

// Both name one body that still exists. The ids are compared first: the pair
// filter and the dispatcher ask this for every candidate pair each step.
bool SameLiveBody(const StateHandle<BodyState>& a, const StateHandle<BodyState>& b) {
    return a.id && a.id == b.id && a.Get();
}

// Layer filtering happens per collider, also inside a body's compound shape:
// Bullet asks the dispatcher for an algorithm for every pair of child shapes,
// and a pair whose layers ignore each other gets one that does nothing.
class LayerDispatcher : public btCollisionDispatcher {
public:
    explicit LayerDispatcher(btCollisionConfiguration* c) : btCollisionDispatcher(c) {}
    btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                        btPersistentManifold* manifold, ebtDispatcherQueryType type) override {
        auto* ca = static_cast<ColliderState*>(a->getCollisionShape()->getUserPointer());
        auto* cb = static_cast<ColliderState*>(b->getCollisionShape()->getUserPointer());
        if (ca && cb &&
            (!PhysicsWorld::Get().LayersCollide(ca->layer, cb->layer) || SameLiveBody(ca->body, cb->body))) {
            btCollisionAlgorithmConstructionInfo ci;
            ci.m_dispatcher1 = this;
            ci.m_manifold = manifold;
            void* mem = allocateCollisionAlgorithm(sizeof(btEmptyAlgorithm));
            return new (mem) btEmptyAlgorithm(ci);
        }
        return btCollisionDispatcher::findAlgorithm(a, b, manifold, type);
    }
};

// Which objects may touch at all: something dynamic must be involved, or a
// trigger and a body (kinematic ones included). Static and kinematic solids
// never touch each other, and a body never touches its own colliders.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        auto* i0 = static_cast<ObjectInfo*>(o0->getUserPointer());
        auto* i1 = static_cast<ObjectInfo*>(o1->getUserPointer());
        if (!i0 || !i1) return true;
        if (SameLiveBody(i0->body, i1->body)) return false;
        if (!i0->detect || !i1->detect) return false;
        if (i0->collider.id && i1->collider.id) {
            ColliderState* c0 = i0->collider;
            ColliderState* c1 = i1->collider;
            if (c0 && c1 && !PhysicsWorld::Get().LayersCollide(c0->layer, c1->layer)) return false;
        }
        if (i0->dynamic || i1->dynamic) return true;
        return (i0->trigger || i1->trigger) && (i0->body || i1->body);
    }
};

// One change of the transform instead of the two of SetPositionAndRotation,
// and none when it holds that pose already: a crowd of bodies standing still
// is not marked as moved, with all it carries, every frame.
void SetWorldPose(Transform& t, const Vector3& p, const Quaternion& q) {
    Vector3 lp = p;
    Quaternion lq = q;
    if (Transform* parent = t.parentPtr()) {
        lp = parent->InverseTransformPoint(p);
        lq = Inverse(parent->rotation()) * q;
    }
    if (lp == t.localPosition() && NormalizeSafe(lq) == t.localRotation()) return;
    t.SetLocalPositionAndRotation(lp, lq);
}

const PhysicMaterial& DefaultMaterial() {
    static PhysicMaterial m;
    return m;
}

} // namespace

BodyState* ResolveState(SlotId<BodyState> id) { return PhysicsWorld::Get().Resolve(id); }
ColliderState* ResolveState(SlotId<ColliderState> id) { return PhysicsWorld::Get().Resolve(id); }
JointState* ResolveState(SlotId<JointState> id) { return PhysicsWorld::Get().Resolve(id); }

PhysicsWorld& PhysicsWorld::Get() {
    // Never deleted: components may be destroyed during static destruction.
    static PhysicsWorld* instance = new PhysicsWorld();
    return *instance;
}

PhysicsWorld::PhysicsWorld() {
    gDeactivationTime = kDeactivationSeconds;
    gContactAddedCallback = &PhysicsWorld::ContactAdded;
    Transform::SetWatchHook(&PhysicsWorld::TransformWatched);
    CreateWorld();
}

void PhysicsWorld::CreateWorld() {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<LayerDispatcher>(config.get());
    auto tree = std::make_unique<RestingBroadphase>();
    // Bullet re-balances a hundredth of the resting objects' tree each step for
    // a hundred steps whenever any object comes to rest, so one Brewling
    // stopping costs in proportion to the whole static world. A node a step
    // keeps the tree tidy enough: it is built leaf by leaf as objects settle.
    tree->m_fupdates = 0;
    broadphase = std::move(tree);
    filter = std::make_unique<PairFilter>();
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<MovingWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    // Static colliders only change when we move them, and then we update their
    // boxes; asleep, the world's own pass skips them.
    world->setForceUpdateAllAabbs(false);
    appliedGravity = Physics::gravity;
    world->setGravity(ToBt(appliedGravity));
}

void PhysicsWorld::DestroyWorld() {
    world.reset();
    solver.reset();
    broadphase.reset();
    filter.reset();
    dispatcher.reset();
    config.reset();
}

void PhysicsWorld::OnWorldReset() {
    contacts.Clear();
    receivers.Clear();
    broken.clear();
    woken.clear();
    stirred.clear();
    Physics::gravity = Vector3(0.0f, -9.81f, 0.0f);
    Physics::autoSimulation = true;
    Physics::queriesHitTriggers = true;
    Physics::autoSyncTransforms = true;
    for (auto& m : ignoreMask) m = 0;
    EmptyGraveyard();
    if (bodies.empty() && colliders.empty() && joints.empty()) {
        DestroyWorld();
        CreateWorld();
    }
    fullWalk = true;
    orderDirty = true;
}

void PhysicsWorld::OnObjectDestroyed(GameObject&) {
    // Components leave the world from their destructors, which read nothing of
    // the (possibly half-deleted) object around them.
}

void PhysicsWorld::SetIgnore(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Warning("IgnoreLayerCollision: layers must be 0 to 31, got " + std::to_string(a) + " and " +
                     std::to_string(b));
        return;
    }
    bool before = !LayersCollide(a, b);
    if (ignore) {
        ignoreMask[a] |= 1u << b;
        ignoreMask[b] |= 1u << a;
    } else {
        ignoreMask[a] &= ~(1u << b);
        ignoreMask[b] &= ~(1u << a);
    }
    if (before != ignore) LayerMatrixChanged();
}

void PhysicsWorld::LayerMatrixChanged() { pairsDirty = true; }

// ---------------------------------------------------------------- registry

void PhysicsWorld::Register(Rigidbody& body) {
    BodyState& s = bodies.Create();
    s.component = &body;
    s.info.body = &s;
    s.info.isBodyObject = true;
    body.state = &s;
    orderDirty = true;
}

void PhysicsWorld::Unregister(Rigidbody& body) {
    BodyState* s = body.state;
    if (!s) return;
    body.state = nullptr;
    if (s->rb) {
        RemoveBody(*s);
        delete s->rb;
    }
    // Destroying a constraint unlinks it from this list, so walk a copy.
    for (JointState* j : std::vector<StateHandle<JointState>>(s->joints))
        if (j) {
            DestroyConstraint(*j);
            j->dirty = true;
        }
    delete s->compound;
    for (ColliderState* c : s->riders)
        if (c) {
            // The colliders keep their shapes; the next sync finds them a new home.
            if (c->mode == ColliderState::Mode::InBody) c->mode = ColliderState::Mode::None;
            c->body = nullptr;
            c->info.body = nullptr;
        }
    // Bodies below it name it as their parent; that name reads as empty from now on.
    bodiesByDepth.erase(std::remove(bodiesByDepth.begin(), bodiesByDepth.end(), s), bodiesByDepth.end());
    WakeRiders(*s);
    bodies.Destroy(s->self);
}

void PhysicsWorld::Register(Collider& collider) {
    ColliderState& s = colliders.Create();
    s.component = &collider;
    s.info.collider = &s;
    s.seq = ++nextColliderSeq;
    collider.state = &s;
    // The newest in registration order, so the awake list stays in order.
    awake.push_back(&s);
}

void PhysicsWorld::Unregister(Collider& collider) {
    ColliderState* s = collider.state;
    if (!s) return;
    collider.state = nullptr;
    BodyState* body = s->mode == ColliderState::Mode::InBody ? s->body.Get() : nullptr;
    DetachCollider(*s);
    // The body must stop pointing at the shape before the shape goes.
    if (body && body->rb) RebuildBodyShape(*body);
    delete s->object;
    delete s->shape;
    s->triangles.reset();
    colliders.Destroy(s->self);
}

void PhysicsWorld::Changed(Collider& collider) {
    if (ColliderState* s = collider.state) Wake(*s, false);
}

void PhysicsWorld::Changed(Rigidbody& body) {
    if (BodyState* s = body.state) WakeRiders(*s);
}

void PhysicsWorld::Register(Joint& joint) {
    JointState& s = joints.Create();
    s.component = &joint;
    joint.state = &s;
}

void PhysicsWorld::Unregister(Joint& joint) {
    JointState* s = joint.state;
    if (!s) return;
    joint.state = nullptr;
    DestroyConstraint(*s);
    for (auto& b : broken)
        if (b.joint.Get() == &joint) b.joint.Reset();
    joints.Destroy(s->self);
}

// ---------------------------------------------------------------- helpers

btTransform PhysicsWorld::BodyTransform(const BodyState& b, const Vector3& pos, const Quaternion& rot) const {
    return btTransform(ToBt(rot), ToBt(pos + rot * b.com));
}

void PhysicsWorld::ObjectPose(const BodyState& b, Vector3& pos, Quaternion& rot) const {
    const btTransform& w = b.rb->getWorldTransform();
    rot = FromBt(w.getRotation());
    pos = FromBt(w.getOrigin()) - rot * b.com;
}

bool PhysicsWorld::PendingTransformChange(const BodyState& b) const {
    GameObject* go = b.component->owner();
    return go && go->transformPtr()->changeStamp() != b.stamp;
}

ColliderState* PhysicsWorld::ColliderOf(const btCollisionObject* obj, int childIndex) {
    auto* info = static_cast<ObjectInfo*>(obj->getUserPointer());
    if (!info) return nullptr;
    if (ColliderState* c = info->collider) return c;
    BodyState* b = info->body;
    if (!b || b->children.empty()) return nullptr;
    if (b->compound) {
        if (childIndex >= 0 && childIndex < static_cast<int>(b->children.size()))
            return b->children[static_cast<size_t>(childIndex)];
        return nullptr;
    }
    return b->children.front();
}

ColliderState* PhysicsWorld::ColliderOf(const btCollisionObjectWrapper* wrap) {
    for (const btCollisionObjectWrapper* w = wrap; w; w = w->m_parent)
        if (auto* c = static_cast<ColliderState*>(w->getCollisionShape()->getUserPointer())) return c;
    return wrap ? ColliderOf(wrap->getCollisionObject(), -1) : nullptr;
}

bool PhysicsWorld::ShapeWorldTransform(const ColliderState& c, btTransform& out) const {
    if (c.mode == ColliderState::Mode::Standalone && c.object) {
        out = c.object->getWorldTransform();
        return true;
    }
    BodyState* body = c.mode == ColliderState::Mode::InBody ? c.body.Get() : nullptr;
    if (body && body->rb) {
        out = body->rb->getWorldTransform();
        if (body->compound) {
            auto it = std::find(body->children.begin(), body->children.end(), &c);
            if (it == body->children.end()) return false;
            out = out * body->compound->getChildTransform(static_cast<int>(it - body->children.begin()));
        }
        return true;
    }
    return false;
}

bool PhysicsWorld::ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                const btCollisionObjectWrapper* w1, int, int) {
    auto materialOf = [](const btCollisionObjectWrapper* w) -> const PhysicMaterial& {
        ColliderState* c = ColliderOf(w);
        if (c && c->component && c->component->materialShared) return *c->component->materialShared;
        return DefaultMaterial();
    };
    const PhysicMaterial& m0 = materialOf(w0);
    const PhysicMaterial& m1 = materialOf(w1);
    cp.m_combinedFriction = PhysicMaterial::Combine(m0.dynamicFriction, m0.frictionCombine, m1.dynamicFriction,
                                                    m1.frictionCombine);
    cp.m_combinedRestitution =
        PhysicMaterial::Combine(m0.bounciness, m0.bounceCombine, m1.bounciness, m1.bounceCombine);
    return true;
}

void PhysicsWorld::CleanPairs(btCollisionObject* obj) {
    if (obj && obj->getBroadphaseHandle())
        broadphase->getOverlappingPairCache()->cleanProxyFromPairs(obj->getBroadphaseHandle(), dispatcher.get());
}

void PhysicsWorld::WakeByManifolds(btCollisionObject* obj) {
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* other = nullptr;
        if (m->getBody0() == obj) other = m->getBody1();
        if (m->getBody1() == obj) other = m->getBody0();
        if (other)
            if (auto* rb = const_cast<btRigidBody*>(btRigidBody::upcast(other)); rb && !rb->isStaticOrKinematicObject())
                rb->activate(true);
    }
}

void PhysicsWorld::WakeTouching(btCollisionObject* obj) {
    struct Waker : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* self;
        btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            for (auto* w : {a, b})
                if (w->getCollisionObject() != self)
                    if (auto* rb = const_cast<btRigidBody*>(btRigidBody::upcast(w->getCollisionObject())))
                        rb->activate(true);
            return 0;
        }
    } waker;
    waker.self = obj;
    // Only bodies are woken, so only bodies are asked, not the static world
    // around it: those whose boxes in the broadphase meet its box, as a
    // query of the broadphase would find them.
    btVector3 lo, hi;
    obj->getCollisionShape()->getAabb(obj->getWorldTransform(), lo, hi);
    for (btCollisionObject* o : world->Movers(false))
        if (btRigidBody::upcast(o) && o->getBroadphaseHandle() &&
            RestingBroadphase::Meets(*o->getBroadphaseHandle(), lo, hi))
            world->contactPairTest(obj, o, waker);
}

void PhysicsWorld::RetireShape(btCollisionShape* shape, std::unique_ptr<btTriangleMesh> mesh) {
    if (shape) graveyard.push_back({shape, std::move(mesh)});
}

void PhysicsWorld::EmptyGraveyard() {
    for (auto& g : graveyard) delete g.shape;
    graveyard.clear();
}

// ---------------------------------------------------------------- sync and step

void PhysicsWorld::RebuildOrder() {
    orderDirty = false;
    bodiesByDepth.clear();
    for (BodyState* b : bodies) {
        b->parentBody = nullptr;
        b->depth = 0;
        if (!b->inWorld) continue;
        Transform* t = b->component->owner()->transformPtr();
        for (Transform* x = t->parentPtr(); x; x = x->parentPtr()) {
            ++b->depth;
            if (!b->parentBody)
                if (auto r = x->owner()->GetComponent<Rigidbody>(); r && r->state && r->state->inWorld)
                    b->parentBody = r->state;
        }
        bodiesByDepth.push_back(b);
    }
    std::stable_sort(bodiesByDepth.begin(), bodiesByDepth.end(),
                     [](const BodyState* x, const BodyState* y) { return x->depth < y->depth; });
}

// ---------------------------------------------------------------- resting colliders

void PhysicsWorld::TransformWatched(Transform& t) {
    PhysicsWorld& w = Get();
    if (!w.fullWalk) w.woken.emplace_back(t.owner());
}

// A static collider of a fixed shape, in the world, or a collider switched
// off: nothing but its own transform (moved, switched, relayered: the
// watch), its own settings (Changed) or a body entering above it (which
// wakes its subtree) can change what Bullet holds for it.
bool PhysicsWorld::CanRest(const ColliderState& c) const {
    const GameObject* go = c.component->owner();
    if (c.mode == ColliderState::Mode::None) return !c.component->isEnabled || !go->activeInHierarchy();
    return c.mode == ColliderState::Mode::Standalone && !c.body && c.object && c.builtMesh == 0 &&
           c.stamp == go->transformPtr()->changeStamp();
}

void PhysicsWorld::Wake(ColliderState& c, bool rehome) {
    c.rehome = c.rehome || rehome;
    if (!c.resting || fullWalk) return;
    c.resting = false;
    stirred.emplace_back(&c);
}

void PhysicsWorld::WakeSubtree(GameObject& go) {
    thread_local std::vector<Transform*> stack;
    const std::size_t base = stack.size();
    stack.push_back(go.transformPtr());
    while (stack.size() > base) {
        Transform* t = stack.back();
        stack.pop_back();
        for (const auto& comp : t->owner()->GetComponents<Collider>())
            if (ColliderState* c = comp->state) Wake(*c, true);
        for (int i = 0; i < t->childCount(); ++i) stack.push_back(t->GetChildPtr(i));
    }
}

void PhysicsWorld::WakeRiders(BodyState& b) {
    for (ColliderState* c : b.riders)
        if (c) Wake(*c, true);
}

void PhysicsWorld::WakeWatched() {
    std::vector<ColliderState*> fresh;
    for (ColliderState* c : stirred)
        if (c) fresh.push_back(c);
    stirred.clear();
    for (const Ref<GameObject>& ref : woken) {
        GameObject* go = ref.Get();
        if (!go) continue;
        for (const auto& comp : go->GetComponents<Collider>())
            if (ColliderState* c = comp->state; c && c->resting) {
                c->resting = false;
                fresh.push_back(c);
            }
    }
    woken.clear();
    if (fresh.empty()) return;
    // Both in registration order, merged so.
    const auto bySeq = [](const ColliderState* a, const ColliderState* b) { return a->seq < b->seq; };
    std::sort(fresh.begin(), fresh.end(), bySeq);
    std::vector<ColliderState*> before;
    before.reserve(awake.size());
    for (ColliderState* c : awake)
        if (c) before.push_back(c);
    std::vector<ColliderState*> merged(before.size() + fresh.size());
    std::merge(before.begin(), before.end(), fresh.begin(), fresh.end(), merged.begin(), bySeq);
    awake.assign(merged.begin(), merged.end());
}

// Every collider after a world reset, else only those awake; in
// registration order either way, as Bullet is handed its objects.
void PhysicsWorld::SyncColliders() {
    if (fullWalk) {
        woken.clear();
        stirred.clear();
        awake.clear();
        for (ColliderState* c : colliders) {
            SyncCollider(*c);
            c->resting = CanRest(*c);
            if (c->resting)
                c->component->owner()->transformPtr()->Watch();
            else
                awake.push_back(c);
        }
    } else {
        WakeWatched();
        for (std::size_t i = 0; i < awake.size(); ++i)
            if (ColliderState* c = awake[i]) SyncCollider(*c);
        std::erase_if(awake, [this](const StateHandle<ColliderState>& h) {
            ColliderState* c = h.Get();
            if (!c) return true;
            c->resting = CanRest(*c);
            if (c->resting) c->component->owner()->transformPtr()->Watch();
            return c->resting;
        });
    }
}

// Static triggers are kept awake for the step after they arrived or moved, so
// they meet sleeping bodies there once; asleep again after it.
void PhysicsWorld::Stir(ColliderState& c) { world->WakeStatic(*c.object); }

void PhysicsWorld::Sync(bool forStep) {
    if (Physics::gravity != appliedGravity) {
        if (Finite(Physics::gravity)) {
            appliedGravity = Physics::gravity;
            world->setGravity(ToBt(appliedGravity));
        } else {
            Log::Warning("Physics gravity is not finite; the previous gravity stays");
            Physics::gravity = appliedGravity;
        }
    }
    if (pairsDirty) {
        pairsDirty = false;
        auto& objs = world->getCollisionObjectArray();
        for (int i = 0; i < objs.size(); ++i) CleanPairs(objs[i]);
    }
    for (BodyState* b : bodies) SyncBody(*b, forStep);
    SyncColliders();
    for (BodyState* b : bodies)
        if (b->shapeDirty && b->rb) RebuildBodyShape(*b);
    if (orderDirty) RebuildOrder();
    for (JointState* j : joints) SyncJoint(*j);
    fullWalk = false;
    EmptyGraveyard();
}

void PhysicsWorld::PreStep(float dt) {
    for (BodyState* b : bodies) {
        if (!b->inWorld) continue;
        Rigidbody& rc = *b->component;
        btRigidBody* rb = b->rb;
        if (rc.kinematic) {
            btVector3 d = rb->getWorldTransform().getOrigin() - rb->getInterpolationWorldTransform().getOrigin();
            b->velocityBefore = FromBt(d) / dt;
            b->force = b->torque = b->impulse = b->angularImpulse = Vector3(0.0f);
            b->velocityChange = b->angularVelocityChange = Vector3(0.0f);
            continue;
        }
        bool pushed = b->force != Vector3(0.0f) || b->torque != Vector3(0.0f) || b->impulse != Vector3(0.0f) ||
                      b->angularImpulse != Vector3(0.0f) || b->velocityChange != Vector3(0.0f) ||
                      b->angularVelocityChange != Vector3(0.0f);
        if (pushed) rb->activate(true);
        btVector3 v = rb->getLinearVelocity();
        btVector3 w = rb->getAngularVelocity();
        if (pushed) {
            v += (ToBt(b->impulse) * rb->getInvMass() + ToBt(b->velocityChange)) * rb->getLinearFactor();
            w += ToBt(b->angularVelocityChange) * rb->getAngularFactor();
            w += rb->getInvInertiaTensorWorld() * ToBt(b->angularImpulse) * rb->getAngularFactor();
            if (b->force != Vector3(0.0f)) rb->applyCentralForce(ToBt(b->force));
            if (b->torque != Vector3(0.0f)) rb->applyTorque(ToBt(b->torque));
        }
        if (rb->isActive()) {
            // Frozen axes keep no motion of their own, not only none from forces.
            v *= rb->getLinearFactor();
            w *= rb->getAngularFactor();
            if (rc.linearDrag > 0) v *= 1.0f / (1.0f + rc.linearDrag * dt);
            if (rc.angularDragValue > 0) w *= 1.0f / (1.0f + rc.angularDragValue * dt);
            float spin = w.length();
            if (spin > rc.maxSpin && spin > 0) w *= rc.maxSpin / spin;
            rb->setLinearVelocity(v);
            rb->setAngularVelocity(w);
        }
        b->velocityBefore = FromBt(v);
        b->force = b->torque = b->impulse = b->angularImpulse = Vector3(0.0f);
        b->velocityChange = b->angularVelocityChange = Vector3(0.0f);
    }
}

void PhysicsWorld::WriteBack() {
    if (orderDirty) RebuildOrder();
    for (BodyState* b : bodiesByDepth) {
        b->written = false;
        if (!b->inWorld) continue;
        Rigidbody& rc = *b->component;
        Transform* t = rc.owner()->transformPtr();
        Vector3 p;
        Quaternion q;
        ObjectPose(*b, p, q);
        bool moving = rc.kinematic ? b->stillSteps == 0 : b->rb->isActive();
        const BodyState* parent = b->parentBody;
        const bool parentWritten = parent && parent->written;
        const bool movedItself = b->movedThisStep;
        b->movedThisStep = false;
        if (rc.kinematic && parentWritten && !movedItself) {
            // A kinematic body that nothing moved this step rides along under its
            // moving parent: its local pose holds, and its body takes the pose
            // the parent carried it to.
            p = t->position();
            q = t->rotation();
            if (Finite(p) && Finite(q)) {
                b->rb->setWorldTransform(BodyTransform(*b, p, q));
                b->written = true;
            }
        } else if (moving || parentWritten) {
            if (Finite(p) && Finite(q)) {
                SetWorldPose(*t, p, q);
                b->written = true;
            }
        }
        b->prevPos = b->curPos;
        b->prevRot = b->curRot;
        b->curPos = p;
        b->curRot = q;
    }
    for (BodyState* b : bodiesByDepth) b->stamp = b->component->owner()->transformPtr()->changeStamp();
    for (ColliderState* c : awake) {
        if (!c || c->mode == ColliderState::Mode::None) continue;
        if (c->mode == ColliderState::Mode::Standalone)
            if (const BodyState* rides = c->body; rides && rides->written) PlaceStandalone(*c);
        c->stamp = c->component->owner()->transformPtr()->changeStamp();
    }
}

void PhysicsWorld::PostStep(float dt) {
    for (BodyState* b : bodies) {
        if (!b->inWorld) continue;
        Rigidbody& rc = *b->component;
        if (rc.kinematic) {
            btVector3 d = b->rb->getLinearVelocity();
            bool still = d.length2() < 1e-12f && b->rb->getAngularVelocity().length2() < 1e-12f;
            b->stillSteps = still ? b->stillSteps + 1 : 0;
            continue;
        }
        btVector3 w = b->rb->getAngularVelocity();
        float spin = w.length();
        if (spin > rc.maxSpin && spin > 0) b->rb->setAngularVelocity(w * (rc.maxSpin / spin));
    }
    for (JointState* j : joints)
        if (j->constraint && !j->constraint->isEnabled()) {
            broken.push_back({Ref<Joint>(j->component), j->component->forceLimit});
            DestroyConstraint(*j);
            j->broken = true;
        }
    WriteBack();
    CollectContacts();
}

void PhysicsWorld::Simulate(float dt, bool deliverNow) {
    if (simulating) {
        Log::Warning("Physics.Simulate was called from inside a physics step; ignored");
        return;
    }
    simulating = true;
    Sync(true);
    PreStep(dt);
    world->stepSimulation(dt, 0, dt);
    world->SettleStatics();
    PostStep(dt);
    simulating = false;
    if (deliverNow) Deliver();
}

void PhysicsWorld::PhysicsStep(float stepSeconds) {
    if (!Physics::autoSimulation) return;
    if (bodies.empty() && colliders.empty()) return;
    Simulate(stepSeconds, false);
}

void PhysicsWorld::PhysicsContacts() { Deliver(); }

void PhysicsWorld::Animate() {
    if (!Physics::autoSimulation) return;
    bool any = false;
    for (BodyState* b : bodiesByDepth)
        if (b->inWorld && b->component->interpolationMode != RigidbodyInterpolation::None) {
            any = true;
            break;
        }
    if (!any) return;
    const auto& ts = WorldInternals::time();
    float alpha = ts.fixedDeltaTime > 0 ? static_cast<float>(ts.accumulator / ts.fixedDeltaTime) : 1.0f;
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    // Only poses we wrote ourselves are replaced; a transform moved by game code
    // since the step keeps that move for the next sync to pick up.
    std::vector<ColliderState*> cleanColliders;
    for (ColliderState* c : awake)
        if (c && c->mode != ColliderState::Mode::None &&
            c->component->owner()->transformPtr()->changeStamp() == c->stamp)
            cleanColliders.push_back(c);
    std::vector<BodyState*> clean;
    for (BodyState* b : bodiesByDepth) {
        b->written = false;
        if (!b->inWorld) continue;
        Transform* t = b->component->owner()->transformPtr();
        if (t->changeStamp() != b->stamp) continue;
        clean.push_back(b);
        bool interpolated = b->component->interpolationMode != RigidbodyInterpolation::None;
        const BodyState* parent = b->parentBody;
        if (!interpolated && !(parent && parent->written)) continue;
        Vector3 p = interpolated ? glm::mix(b->prevPos, b->curPos, alpha) : b->curPos;
        Quaternion q = interpolated ? QuatSlerp(b->prevRot, b->curRot, alpha) : b->curRot;
        if (Finite(p) && Finite(q)) {
            SetWorldPose(*t, p, q);
            b->written = true;
        }
    }
    for (BodyState* b : clean) b->stamp = b->component->owner()->transformPtr()->changeStamp();
    for (ColliderState* c : cleanColliders) c->stamp = c->component->owner()->transformPtr()->changeStamp();
}

} // namespace engine::detail
