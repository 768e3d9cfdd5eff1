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
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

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

// One change of the transform instead of the two of SetPositionAndRotation.
void SetWorldPose(Transform& t, const Vector3& p, const Quaternion& q) {
    if (Transform* parent = t.parentPtr())
        t.SetLocalPositionAndRotation(parent->InverseTransformPoint(p), Inverse(parent->rotation()) * q);
    else
        t.SetLocalPositionAndRotation(p, q);
}

bool NearIdentity(const Quaternion& q) { return std::fabs(std::fabs(q.w) - 1.0f) < 1e-6f; }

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
    CreateWorld();
}

void PhysicsWorld::CreateWorld() {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<LayerDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    filter = std::make_unique<PairFilter>();
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    // Static colliders only change when we move them, and then we update their boxes.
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
    broken.clear();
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
    structureDirty = true;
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
    structureDirty = true;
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
    bodies.Destroy(s->self);
    structureDirty = true;
}

void PhysicsWorld::Register(Collider& collider) {
    ColliderState& s = colliders.Create();
    s.component = &collider;
    s.info.collider = &s;
    collider.state = &s;
    structureDirty = true;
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
    structureDirty = true;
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
    world->contactTest(obj, waker);
}

void PhysicsWorld::RetireShape(btCollisionShape* shape, std::unique_ptr<btTriangleMesh> mesh) {
    if (shape) graveyard.push_back({shape, std::move(mesh)});
}

void PhysicsWorld::EmptyGraveyard() {
    for (auto& g : graveyard) delete g.shape;
    graveyard.clear();
}

// ---------------------------------------------------------------- bodies

void PhysicsWorld::UpdateMassProps(BodyState& b) {
    Rigidbody& rc = *b.component;
    if (rc.kinematic) {
        b.rb->setMassProps(0, btVector3(0, 0, 0));
    } else {
        float m = rc.bodyMass;
        btVector3 inertia(0, 0, 0);
        btCollisionShape* shape = b.rb->getCollisionShape();
        if (shape && shape != &emptyShape) shape->calculateLocalInertia(m, inertia);
        // A body without solid colliders still turns, like a small ball.
        float floor = shape == &emptyShape ? 0.1f * m : 1e-4f * m;
        inertia.setX(std::max(inertia.x(), floor));
        inertia.setY(std::max(inertia.y(), floor));
        inertia.setZ(std::max(inertia.z(), floor));
        b.rb->setMassProps(m, inertia);
    }
    b.rb->updateInertiaTensor();
}

void PhysicsWorld::ApplyKinematicFlags(BodyState& b) {
    Rigidbody& rc = *b.component;
    int flags = b.rb->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (rc.kinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    b.rb->setCollisionFlags(flags);
    UpdateMassProps(b);
    b.kinematicBuilt = rc.kinematic;
    b.info.dynamic = !rc.kinematic;
}

void PhysicsWorld::RemoveBody(BodyState& b) {
    if (!b.inWorld) return;
    for (JointState* j : std::vector<StateHandle<JointState>>(b.joints))
        if (j) {
            DestroyConstraint(*j);
            j->dirty = true;
        }
    WakeByManifolds(b.rb);
    world->removeRigidBody(b.rb);
    b.inWorld = false;
    orderDirty = true;
    structureDirty = true;
}

void PhysicsWorld::SyncBody(BodyState& b, bool forStep) {
    Rigidbody& rc = *b.component;
    GameObject* go = rc.owner();
    if (!go || !go->activeInHierarchy()) {
        if (b.inWorld) RemoveBody(b);
        return;
    }
    Transform* t = go->transformPtr();
    if (!b.rb) {
        btRigidBody::btRigidBodyConstructionInfo ci(rc.bodyMass, nullptr, &emptyShape, btVector3(1, 1, 1));
        ci.m_linearDamping = 0;
        ci.m_angularDamping = 0;
        b.rb = new btRigidBody(ci);
        b.rb->setUserPointer(&b.info);
        b.rb->setSleepingThresholds(kSleepLinear, kSleepAngular);
        // No gyroscopic term: spinning pieces behave as players expect, and it is cheaper.
        b.rb->setFlags(b.rb->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        b.shapeDirty = true;
    }
    std::uint64_t stamp = t->changeStamp();
    if (!b.inWorld) {
        Vector3 p = t->position();
        Quaternion q = t->rotation();
        if (!Finite(p) || !Finite(q)) {
            if (!b.nanLogged) Log::Warning(Describe(rc) + " has a pose that is not finite; it stays out of the physics world");
            b.nanLogged = true;
            return;
        }
        b.nanLogged = false;
        btTransform tr = BodyTransform(b, p, q);
        b.rb->setWorldTransform(tr);
        b.rb->setInterpolationWorldTransform(tr);
        ApplyKinematicFlags(b);
        world->addRigidBody(b.rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        b.rb->forceActivationState(rc.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        b.rb->setDeactivationTime(0);
        if (!rc.kinematic) {
            b.rb->setLinearVelocity(ToBt(b.velocity));
            b.rb->setAngularVelocity(ToBt(b.angularVelocity));
        }
        b.inWorld = true;
        b.stamp = stamp;
        b.prevPos = b.curPos = p;
        b.prevRot = b.curRot = q;
        b.shapeDirty = true;
        b.teleport = false;
        orderDirty = true;
        structureDirty = true;
    } else if (b.kinematicBuilt != rc.kinematic) {
        world->removeRigidBody(b.rb);
        ApplyKinematicFlags(b);
        b.rb->setLinearVelocity(btVector3(0, 0, 0));
        b.rb->setAngularVelocity(btVector3(0, 0, 0));
        b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
        world->addRigidBody(b.rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        b.rb->forceActivationState(rc.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        b.rb->setDeactivationTime(0);
        b.shapeDirty = true;
    }

    if (b.info.detect != rc.detect) {
        b.info.detect = rc.detect;
        CleanPairs(b.rb);
    }
    if (forStep) ApplyStepSettings(b);
    SyncPose(b, *t, stamp, forStep);
}

void PhysicsWorld::ApplyStepSettings(BodyState& b) {
    Rigidbody& rc = *b.component;
    if (rc.kinematic) {
        b.rb->setGravity(btVector3(0, 0, 0));
    } else {
        int f = b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY;
        b.rb->setFlags(f);
        b.rb->setGravity(rc.gravityOn ? ToBt(appliedGravity) : btVector3(0, 0, 0));
    }
    auto fr = rc.frozen;
    using RC = RigidbodyConstraints;
    b.rb->setLinearFactor(btVector3(HasFlag(fr, RC::FreezePositionX) ? 0 : 1, HasFlag(fr, RC::FreezePositionY) ? 0 : 1,
                                    HasFlag(fr, RC::FreezePositionZ) ? 0 : 1));
    b.rb->setAngularFactor(btVector3(HasFlag(fr, RC::FreezeRotationX) ? 0 : 1, HasFlag(fr, RC::FreezeRotationY) ? 0 : 1,
                                     HasFlag(fr, RC::FreezeRotationZ) ? 0 : 1));
}

void PhysicsWorld::SyncPose(BodyState& b, Transform& transform, std::uint64_t stamp, bool forStep) {
    Rigidbody& rc = *b.component;
    Transform* t = &transform;
    if (stamp != b.stamp) {
        Vector3 p = t->position();
        Quaternion q = t->rotation();
        if (Finite(p) && Finite(q)) {
            b.nanLogged = false;
            btTransform tr = BodyTransform(b, p, q);
            b.rb->setWorldTransform(tr);
            if (!rc.kinematic || b.teleport) {
                // A teleport: no sweep, no velocity from the jump, no smear when drawn.
                b.rb->setInterpolationWorldTransform(tr);
                b.prevPos = b.curPos = p;
                b.prevRot = b.curRot = q;
            }
            b.rb->activate(true);
            b.stillSteps = 0;
        } else if (!b.nanLogged) {
            Log::Warning(Describe(rc) + " was moved to a pose that is not finite; the move is ignored");
            b.nanLogged = true;
        }
        b.stamp = stamp;
        b.teleport = false;
        orderDirty = true;
    }
    // Moves wait for the step itself; a query in between still sees the old pose.
    if (forStep && (b.movePos || b.moveRot)) {
        Vector3 p;
        Quaternion q;
        ObjectPose(b, p, q);
        p = b.movePos.value_or(p);
        q = b.moveRot.value_or(q);
        btTransform tr = BodyTransform(b, p, q);
        b.rb->setWorldTransform(tr);
        if (!rc.kinematic) {
            b.rb->setInterpolationWorldTransform(tr);
            b.prevPos = b.curPos = p;
            b.prevRot = b.curRot = q;
        }
        b.rb->activate(true);
        b.stillSteps = 0;
        b.movedThisStep = true;
        b.movePos.reset();
        b.moveRot.reset();
    }
}

void PhysicsWorld::RebuildBodyShape(BodyState& b) {
    b.shapeDirty = false;
    if (!b.rb) return;
    Rigidbody& rc = *b.component;
    Vector3 pos;
    Quaternion rot;
    ObjectPose(b, pos, rot);
    const btTransform& interp = b.rb->getInterpolationWorldTransform();
    Quaternion irot = FromBt(interp.getRotation());
    Vector3 ipos = FromBt(interp.getOrigin()) - irot * b.com;

    Vector3 com(0.0f);
    if (rc.comSet) {
        com = rc.comLocal;
    } else if (!b.children.empty()) {
        float total = 0;
        Vector3 sum(0.0f), plain(0.0f);
        for (ColliderState* c : b.children) {
            Vector3 centre = c->relPos + c->relRot * c->centroid;
            sum += centre * c->volume;
            plain += centre;
            total += c->volume;
        }
        com = total > 0 ? sum / total : plain / static_cast<float>(b.children.size());
    }

    btCollisionShape* shape = &emptyShape;
    btCompoundShape* compound = nullptr;
    if (b.children.size() == 1 && NearIdentity(b.children[0]->relRot) &&
        glm::length(b.children[0]->relPos - com) < 1e-5f) {
        shape = b.children[0]->shape;
    } else if (!b.children.empty()) {
        compound = new btCompoundShape(b.children.size() > 8, static_cast<int>(b.children.size()));
        for (ColliderState* c : b.children)
            compound->addChildShape(btTransform(ToBt(c->relRot), ToBt(c->relPos - com)), c->shape);
        shape = compound;
    }
    b.rb->setCollisionShape(shape);
    CleanPairs(b.rb);
    delete b.compound;
    b.compound = compound;

    bool comMoved = glm::length(com - b.com) > 1e-6f;
    b.com = com;
    b.rb->setWorldTransform(BodyTransform(b, pos, rot));
    b.rb->setInterpolationWorldTransform(BodyTransform(b, ipos, irot));
    UpdateMassProps(b);
    if (b.inWorld) {
        world->updateSingleAabb(b.rb);
        b.rb->activate(true);
    }
    if (comMoved)
        for (JointState* j : b.joints)
            if (j) j->dirty = true;
}

// ---------------------------------------------------------------- colliders

BodyState* PhysicsWorld::FindBody(GameObject& go, bool& blocked) const {
    blocked = false;
    for (Transform* x = go.transformPtr(); x; x = x->parentPtr())
        if (auto r = x->owner()->GetComponent<Rigidbody>()) {
            BodyState* s = r->state;
            if (!s || !s->inWorld) {
                // Its body is not simulated (yet): the collider waits rather than turning static.
                blocked = true;
                return nullptr;
            }
            return s;
        }
    return nullptr;
}

void PhysicsWorld::BuildColliderShape(ColliderState& c, const Vector3& scale) {
    ShapeBuild out;
    out.convexOnly = c.body && !c.body->component->kinematic;
    c.component->BuildShape(scale, out);
    BodyState* holder = c.mode == ColliderState::Mode::InBody ? c.body : nullptr;
    // The old shape may still be in use by a body or an object until they are rebuilt.
    if (c.shape) {
        if (c.object) c.object->setCollisionShape(&emptyShape);
        RetireShape(c.shape, std::move(c.triangles));
    }
    c.shape = out.shape;
    c.triangles.reset(out.triangles);
    c.concave = out.concave;
    c.volume = out.volume;
    c.centroid = out.centroid;
    c.builtScale = scale;
    c.builtMesh = c.component->meshVersion();
    c.builtConvexOnly = out.convexOnly;
    c.convexSensitive = out.convexSensitive;
    c.shapeDirty = false;
    if (holder) holder->shapeDirty = true;
    if (c.shape) {
        c.shape->setUserPointer(&c);
        c.refused = false;
    } else if (!c.refused) {
        Log::Warning(Describe(*c.component) + " " + out.error + "; it is left out of the physics world");
        c.refused = true;
    }
}

void PhysicsWorld::PlaceStandalone(ColliderState& c) {
    Transform* t = c.component->owner()->transformPtr();
    Vector3 p = t->TransformPoint(c.component->shapeCenter());
    Quaternion q = t->rotation();
    if (!Finite(p) || !Finite(q)) {
        if (!c.nanLogged)
            Log::Warning(Describe(*c.component) + " was moved to a pose that is not finite; the move is ignored");
        c.nanLogged = true;
        return;
    }
    c.nanLogged = false;
    // Bodies resting on a static collider that moves away must notice.
    if (!c.body && !c.trigger && c.object->getBroadphaseHandle()) WakeByManifolds(c.object);
    c.object->setWorldTransform(btTransform(ToBt(q), ToBt(p)));
    c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
    if (c.object->getBroadphaseHandle()) {
        world->updateSingleAabb(c.object);
        if (!c.body && !c.trigger) WakeTouching(c.object);
    }
}

void PhysicsWorld::DetachCollider(ColliderState& c) {
    if (c.mode == ColliderState::Mode::Standalone && c.object) {
        WakeByManifolds(c.object);
        world->removeCollisionObject(c.object);
        delete c.object;
        c.object = nullptr;
    } else if (c.mode == ColliderState::Mode::InBody && c.body) {
        auto& ch = c.body->children;
        ch.erase(std::remove(ch.begin(), ch.end(), &c), ch.end());
        c.body->shapeDirty = true;
    }
    if (BodyState* b = c.body) std::erase(b->riders, &c);
    c.mode = ColliderState::Mode::None;
    c.body = nullptr;
    c.info.body = nullptr;
}

void PhysicsWorld::AttachCollider(ColliderState& c, ColliderState::Mode mode, BodyState* body) {
    c.mode = mode;
    c.body = body;
    c.info.body = body;
    if (body) body->riders.push_back(&c);
    c.info.trigger = c.trigger;
    c.info.dynamic = false;
    c.info.detect = body ? body->component->detect : true;
    Transform* t = c.component->owner()->transformPtr();
    if (mode == ColliderState::Mode::Standalone) {
        c.object = new btCollisionObject();
        c.object->setCollisionShape(c.shape);
        c.object->setUserPointer(&c.info);
        int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        flags |= body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        c.object->setCollisionFlags(flags);
        PlaceStandalone(c);
        world->addCollisionObject(c.object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        // Riders and triggers look for touches every step; static solids wait to be touched.
        c.object->forceActivationState(body || c.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        if (!body && !c.trigger) WakeTouching(c.object);
    } else if (mode == ColliderState::Mode::InBody) {
        Transform* bt = body->component->owner()->transformPtr();
        Quaternion bq = bt->rotation();
        Quaternion iq = Inverse(bq);
        c.relPos = iq * (t->TransformPoint(c.component->shapeCenter()) - bt->position());
        c.relRot = NormalizeSafe(iq * t->rotation());
        body->children.push_back(&c);
        body->shapeDirty = true;
    }
}

void PhysicsWorld::SyncCollider(ColliderState& c) {
    Collider& cc = *c.component;
    GameObject* go = cc.owner();
    bool active = go && go->activeInHierarchy() && cc.isEnabled;
    if (!active) {
        if (c.mode != ColliderState::Mode::None) DetachCollider(c);
        return;
    }
    Transform* t = go->transformPtr();
    std::uint64_t stamp = t->changeStamp();
    bool moved = stamp != c.stamp;
    bool wasDetached = c.mode == ColliderState::Mode::None;

    BodyState* const current = c.body;
    BodyState* body = current;
    if (moved || structureDirty || wasDetached) {
        bool blocked = false;
        body = FindBody(*go, blocked);
        if (blocked) {
            if (!wasDetached) DetachCollider(c);
            return;
        }
    }
    bool convexOnly = body && !body->component->kinematic;
    Vector3 scale = moved || c.shapeDirty || wasDetached ? t->lossyScale() : c.builtScale;
    bool rebuilt = false;
    if (c.shapeDirty || scale != c.builtScale || cc.meshVersion() != c.builtMesh ||
        (c.convexSensitive && convexOnly != c.builtConvexOnly)) {
        if (!Finite(scale)) {
            if (!c.nanLogged) Log::Warning(Describe(cc) + " has a scale that is not finite; it is left out of the physics world");
            c.nanLogged = true;
            if (!wasDetached) DetachCollider(c);
            return;
        }
        // Set the future home first so a dynamic body never gets a triangle mesh.
        c.body = body;
        BuildColliderShape(c, scale);
        c.body = current;
        rebuilt = true;
    }
    int layer = go->layer();
    if (!c.shape) {
        if (!wasDetached) DetachCollider(c);
        c.stamp = stamp;
        c.layer = layer;
        return;
    }
    auto want = (cc.trigger || !body || c.concave) ? ColliderState::Mode::Standalone : ColliderState::Mode::InBody;
    bool attachedNow = false;
    if (want != c.mode || body != current || rebuilt || cc.trigger != c.trigger) {
        DetachCollider(c);
        c.trigger = cc.trigger;
        c.layer = layer;
        AttachCollider(c, want, body);
        attachedNow = true;
    }
    BodyState* home = attachedNow ? c.body.Get() : current;
    if (layer != c.layer) {
        c.layer = layer;
        CleanPairs(c.mode == ColliderState::Mode::Standalone ? c.object : (home ? home->rb : nullptr));
    }
    bool detect = home ? home->component->detect : true;
    if (c.info.detect != detect) {
        c.info.detect = detect;
        CleanPairs(c.object);
    }
    if (!attachedNow && moved) {
        if (c.mode == ColliderState::Mode::Standalone) {
            PlaceStandalone(c);
        } else if (c.mode == ColliderState::Mode::InBody) {
            Transform* bt = home->component->owner()->transformPtr();
            Quaternion iq = Inverse(bt->rotation());
            Vector3 rp = iq * (t->TransformPoint(cc.shapeCenter()) - bt->position());
            Quaternion rr = NormalizeSafe(iq * t->rotation());
            if (glm::length(rp - c.relPos) > 1e-5f || std::fabs(std::fabs(glm::dot(rr, c.relRot)) - 1.0f) > 1e-6f) {
                c.relPos = rp;
                c.relRot = rr;
                home->shapeDirty = true;
            }
        }
    }
    c.stamp = stamp;
}

// ---------------------------------------------------------------- joints

void PhysicsWorld::DestroyConstraint(JointState& j) {
    if (!j.constraint) return;
    world->removeConstraint(j.constraint);
    delete j.constraint;
    j.constraint = nullptr;
    LinkJoint(j, nullptr, nullptr);
}

void PhysicsWorld::LinkJoint(JointState& j, BodyState* a, BodyState* b) {
    for (BodyState* old : {j.a.Get(), j.b.Get()})
        if (old) std::erase(old->joints, &j);
    j.a = a;
    j.b = b;
    for (BodyState* now : {a, b})
        if (now) now->joints.push_back(&j);
}

void PhysicsWorld::SyncJoint(JointState& j) {
    if (j.broken) return;
    Joint& jc = *j.component;
    GameObject* go = jc.owner();
    BodyState* a = nullptr;
    BodyState* b = nullptr;
    bool ok = go && go->activeInHierarchy();
    if (ok) {
        auto rb = go->GetComponent<Rigidbody>();
        a = rb ? rb->state : nullptr;
        ok = a && a->inWorld;
    }
    if (ok) {
        if (Rigidbody* other = jc.connected.Get()) {
            b = other->state;
            ok = b && b->inWorld && b != a;
        } else if (jc.connectedBodyWasSet()) {
            ok = false; // its body was destroyed: slack until another is given
        }
    }
    if (!ok) {
        DestroyConstraint(j);
        return;
    }
    if (j.constraint && !j.dirty && j.a == a && j.b == b) return;
    DestroyConstraint(j);

    Transform* t = go->transformPtr();
    Vector3 anchorWorld = t->TransformPoint(jc.localAnchor);
    Vector3 axisWorld = t->TransformDirection(jc.localAxis);
    btQuaternion axisRot(0, 0, 0, 1);
    if (glm::length(axisWorld) > 1e-6f) {
        btVector3 zAxis(0, 0, 1), target = ToBt(glm::normalize(axisWorld));
        axisRot = shortestArcQuatNormalize2(zAxis, target);
    }
    btTransform jointWorld(axisRot, ToBt(anchorWorld));
    btRigidBody& ra = *a->rb;
    btRigidBody& rbB = b ? *b->rb : btTypedConstraint::getFixedBody();
    btTransform frameA = ra.getWorldTransform().inverse() * jointWorld;
    btTransform frameB = b ? rbB.getWorldTransform().inverse() * jointWorld : jointWorld;
    j.constraint = jc.Build(ra, rbB, frameA, frameB);
    if (!j.constraint) return;
    float limit = std::min(jc.forceLimit, jc.torqueLimit);
    if (std::isfinite(limit)) j.constraint->setBreakingImpulseThreshold(limit * Time::fixedDeltaTime());
    world->addConstraint(j.constraint, !jc.collide);
    LinkJoint(j, a, b);
    j.dirty = false;
    ra.activate(true);
    if (b) b->rb->activate(true);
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
    for (ColliderState* c : colliders) SyncCollider(*c);
    for (BodyState* b : bodies)
        if (b->shapeDirty && b->rb) RebuildBodyShape(*b);
    if (orderDirty) RebuildOrder();
    for (JointState* j : joints) SyncJoint(*j);
    structureDirty = false;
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
    for (ColliderState* c : colliders) {
        if (c->mode == ColliderState::Mode::None) continue;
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
    for (ColliderState* c : colliders)
        if (c->mode != ColliderState::Mode::None && c->component->owner()->transformPtr()->changeStamp() == c->stamp)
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
