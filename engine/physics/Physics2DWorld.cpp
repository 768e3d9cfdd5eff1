/*
 * Keeps a Box2D world in step with the Rigidbody2D and Collider2D components and turns its
 * contacts into callbacks. Each registered component has a state record; Sync updates the Box2D
 * bodies first, then the fixtures that hang on them, then the masses. Simulate syncs, applies
 * queued moves and forces, steps, writes poses back to the transforms and collects contacts, which
 * Deliver hands out. Transform change stamps tell moves by game code from the world's own writes,
 * so new stamps have to be stored after writing. Box2D works in radians, the component side in
 * degrees.
 */
#include "engine/physics/internal/Physics2DWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/internal/WorldInternals.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Quat.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/ContactReceiver.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine::detail {

std::string Describe(const Component& c); // shared with the 3D world

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

bool Finite2(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
b2Vec2 ToB2(const Vector2& v) { return b2Vec2(v.x, v.y); }
Vector2 FromB2(const b2Vec2& v) { return Vector2(v.x, v.y); }
// A positive angle turns counter-clockwise: (1, 0) by 1.5708 has c = 0 and s = 1, giving (0, 1).
Vector2 Rotate2(const Vector2& v, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return Vector2(c * v.x - s * v.y, s * v.x + c * v.y);
}

// A transform's pose in the plane: x, y and the turn about z in degrees.
void PlanePose(const Transform& t, Vector2& pos, float& degrees) {
    Vector3 p = t.position();
    pos = Vector2(p.x, p.y);
    degrees = t.eulerAngles().z;
    // Folds angles past a half turn to negative ones: 270 becomes -90, while 180 stays.
    if (degrees > 180.0f) degrees -= 360.0f;
}

// Keeps the transform's world z and replaces its whole rotation with a turn about z. The local
// pose is worked out from the parent's current pose, so a parent has to be written before its
// children.
void SetPlanePose(Transform& t, const Vector2& pos, float degrees) {
    float z = t.position().z;
    Vector3 world(pos.x, pos.y, z);
    Quaternion rot = AngleAxis(degrees, Vector3(0, 0, 1));
    if (Transform* parent = t.parentPtr())
        t.SetLocalPositionAndRotation(parent->InverseTransformPoint(world), Inverse(parent->rotation()) * rot);
    else
        t.SetLocalPositionAndRotation(world, rot);
}

b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    default: return b2_dynamicBody;
    }
}

// The user data holds a packed slot id rather than a pointer; callers check the result for null.
Collider2DState* StateOf(b2Fixture* f) {
    return ResolveState(SlotId<Collider2DState>::Unpack(f->GetUserData().pointer));
}

} // namespace

Body2DState* ResolveState(SlotId<Body2DState> id) { return Physics2DWorld::Get().Resolve(id); }
Collider2DState* ResolveState(SlotId<Collider2DState> id) { return Physics2DWorld::Get().Resolve(id); }

Physics2DWorld& Physics2DWorld::Get() {
    // Allocated on first use and never deleted, so it still exists for code that runs during
    // static destruction.
    static Physics2DWorld* instance = new Physics2DWorld();
    return *instance;
}

Physics2DWorld::Physics2DWorld() {
    world = std::make_unique<b2World>(ToB2(Physics2D::gravity));
    world->SetContactFilter(this);
}

void Physics2DWorld::OnWorldReset() {
    contacts.Clear();
    receivers.Clear();
    Physics2D::gravity = Vector2(0.0f, -9.81f);
    Physics2D::autoSimulation = true;
    for (auto& m : ignoreMask) m = 0;
    // A new b2World is made only while nothing is registered, because state records hold b2Body
    // and b2Fixture pointers into the old one.
    if (bodies.empty() && colliders.empty()) {
        world = std::make_unique<b2World>(ToB2(Physics2D::gravity));
        world->SetContactFilter(this);
    }
    structureDirty = true;
    orderDirty = true;
}

void Physics2DWorld::SetIgnore(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Warning("Physics2D.IgnoreLayerCollision: layers must be 0 to 31, got " + std::to_string(a) + " and " +
                     std::to_string(b));
        return;
    }
    if (ignore) {
        // Both entries change so the mask stays symmetric: ignoring 3 and 5 sets bit 5 of entry 3
        // and bit 3 of entry 5.
        ignoreMask[a] |= 1u << b;
        ignoreMask[b] |= 1u << a;
    } else {
        ignoreMask[a] &= ~(1u << b);
        ignoreMask[b] &= ~(1u << a);
    }
    // Existing contacts were filtered under the old mask; the next Sync filters every fixture
    // again.
    refilter = true;
}

// Replaces Box2D's default filter, so its category and mask bits play no part. A fixture whose
// state does not resolve is let through here and skipped in CollectContacts.
bool Physics2DWorld::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    Collider2DState* ca = StateOf(a);
    Collider2DState* cb = StateOf(b);
    if (!ca || !cb) return true;
    return LayersCollide(ca->layer, cb->layer);
}

// ---------------------------------------------------------------- registry

void Physics2DWorld::Register(Rigidbody2D& body) {
    // Only the record is made here. The Box2D body follows in SyncBody, once the object is active
    // and its pose is finite.
    Body2DState& s = bodies.Create();
    s.component = &body;
    body.state = &s;
    structureDirty = orderDirty = true;
}

void Physics2DWorld::Unregister(Rigidbody2D& body) {
    Body2DState* s = body.state;
    if (!s) return;
    body.state = nullptr;
    for (Collider2DState* c : s->riders)
        if (c) {
            // Box2D takes the fixtures down with the body.
            c->fixtures.clear();
            // With host null, DropFixtures will not destroy fixtures that Box2D has already freed,
            // and the next sync looks for a new host.
            c->host = nullptr;
            // Cleared directly, since SetBody would erase from the riders list being walked.
            c->body = nullptr;
            c->dirty = true;
        }
    if (s->body) world->DestroyBody(s->body);
    // Bodies below it name it as their parent; that name reads as empty from now on.
    bodiesByDepth.erase(std::remove(bodiesByDepth.begin(), bodiesByDepth.end(), s), bodiesByDepth.end());
    bodies.Destroy(s->self);
    structureDirty = true;
}

void Physics2DWorld::Register(Collider2D& collider) {
    Collider2DState& s = colliders.Create();
    s.component = &collider;
    collider.state = &s;
    structureDirty = true;
}

void Physics2DWorld::Unregister(Collider2D& collider) {
    Collider2DState* s = collider.state;
    if (!s) return;
    collider.state = nullptr;
    // Has to come before the slot is destroyed: the carrying body's riders list still points to
    // this state.
    DropFixtures(*s);
    colliders.Destroy(s->self);
    structureDirty = true;
}

// Keeps c.body and the body's riders list in agreement; unregistering a body relies on that list
// to detach its colliders. Null only detaches.
void Physics2DWorld::SetBody(Collider2DState& c, Body2DState* body) {
    if (Body2DState* old = c.body) std::erase(old->riders, &c);
    c.body = body;
    if (body) body->riders.push_back(&c);
}

// Takes the collider out of Box2D, whether its fixtures sit on a carrying body or on a static body
// of its own. Also works when nothing is attached.
void Physics2DWorld::DropFixtures(Collider2DState& c) {
    if (c.host)
        for (b2Fixture* f : c.fixtures) c.host->DestroyFixture(f);
    c.fixtures.clear();
    // Losing fixtures changes the body's mass; this has to be flagged before SetBody clears
    // c.body.
    if (c.body) c.body->massDirty = true;
    if (c.ownStatic) world->DestroyBody(c.ownStatic);
    c.ownStatic = nullptr;
    c.host = nullptr;
    SetBody(c, nullptr);
}

// True when the transform has changed since the last sync or write-back, so the Box2D pose is out
// of date.
bool Physics2DWorld::PendingTransformChange(const Body2DState& b) const {
    GameObject* go = b.component->owner();
    return go && go->transformPtr()->changeStamp() != b.stamp;
}

// Runs after the colliders are synced, because Box2D derives mass from fixture areas and
// densities. With autoMass that result stands; otherwise its inertia is scaled to the set mass,
// which keeps the way the shapes spread it.
void Physics2DWorld::ApplyMass(Body2DState& b) {
    b.massDirty = false;
    Rigidbody2D& rc = *b.component;
    // Only dynamic bodies have mass in Box2D; a later type change marks the mass dirty again.
    if (!b.body || b.body->GetType() != b2_dynamicBody) return;
    if (rc.autoMass) {
        b.body->ResetMassData();
        if (b.body->GetMass() <= 0) {
            // No collider with area: fall back to the set mass rather than Box2D's unit mass.
            b2MassData md{rc.bodyMass, b2Vec2(0, 0), 0.1f * rc.bodyMass};
            b.body->SetMassData(&md);
        }
        return;
    }
    b.body->ResetMassData();
    b2MassData md;
    b.body->GetMassData(&md);
    float m = rc.bodyMass;
    // Box2D gives inertia about the body origin, so mass times squared distance comes off here and
    // goes back on with the new mass. With mass 2, I 10 and a centre 1 away this is 8; a set mass
    // of 4 doubles it to 16, and adding 4 gives 20.
    float centreInertia = md.I - md.mass * b2Dot(md.center, md.center);
    if (md.mass > 0 && centreInertia > 0)
        centreInertia *= m / md.mass;
    else
        centreInertia = 0.1f * m;
    md.mass = m;
    md.I = centreInertia + m * b2Dot(md.center, md.center);
    b.body->SetMassData(&md);
}

// ---------------------------------------------------------------- sync

void Physics2DWorld::SyncBody(Body2DState& b) {
    Rigidbody2D& rc = *b.component;
    GameObject* go = rc.owner();
    if (!go || !go->activeInHierarchy()) {
        if (b.body && b.body->IsEnabled()) {
            b.body->SetEnabled(false);
            // Colliders have to look for their carrier again, and the depth order lists enabled
            // bodies only.
            orderDirty = structureDirty = true;
        }
        return;
    }
    Transform* t = go->transformPtr();
    std::uint64_t stamp = t->changeStamp();
    if (!b.body) {
        Vector2 p;
        float deg;
        PlanePose(*t, p, deg);
        if (!Finite2(p) || !std::isfinite(deg)) {
            if (!b.nanLogged) Log::Warning(Describe(rc) + " has a pose that is not finite; it stays out of the 2D physics world");
            // Holds the warning to one until a finite pose clears the flag, as creation is tried
            // again at each sync.
            b.nanLogged = true;
            return;
        }
        b.nanLogged = false;
        b2BodyDef def;
        def.type = ToB2(rc.type);
        def.position = ToB2(p);
        def.angle = deg * kDegToRad;
        def.userData.pointer = static_cast<uintptr_t>(b.self.Pack());
        def.linearVelocity = ToB2(b.userVelocity);
        def.angularVelocity = b.userAngularVelocity * kDegToRad;
        b.body = world->CreateBody(&def);
        b.typeBuilt = static_cast<int>(rc.type);
        b.stamp = stamp;
        // Both ends of the interpolation start at the same pose, so the first frames do not blend
        // in from elsewhere.
        b.prevPos = b.curPos = p;
        b.prevAngle = b.curAngle = deg;
        b.massDirty = true;
        structureDirty = orderDirty = true;
    } else if (!b.body->IsEnabled()) {
        b.body->SetEnabled(true);
        orderDirty = structureDirty = true;
    }
    if (b.typeBuilt != static_cast<int>(rc.type)) {
        b.body->SetType(ToB2(rc.type));
        b.typeBuilt = static_cast<int>(rc.type);
        // SetType makes Box2D recompute its mass data, so the set mass has to be applied again.
        b.massDirty = true;
    }
    b.body->SetGravityScale(rc.gravityFactor);
    b.body->SetLinearDamping(rc.linearDrag);
    b.body->SetAngularDamping(rc.angularDragValue);
    b.body->SetFixedRotation(rc.noRotation);
    // The transform changed since the last sync or write-back: the body jumps there without
    // blending and keeps its velocity.
    if (stamp != b.stamp) {
        Vector2 p;
        float deg;
        PlanePose(*t, p, deg);
        if (Finite2(p) && std::isfinite(deg)) {
            b.body->SetTransform(ToB2(p), deg * kDegToRad);
            b.body->SetAwake(true);
            b.prevPos = b.curPos = p;
            b.prevAngle = b.curAngle = deg;
            b.nanLogged = false;
        } else if (!b.nanLogged) {
            Log::Warning(Describe(rc) + " was moved to a pose that is not finite; the move is ignored");
            b.nanLogged = true;
        }
        // Stored even when the pose was refused, so one bad move is not handled again at every
        // sync.
        b.stamp = stamp;
        b.teleport = false;
        orderDirty = true;
    }
}

// Hangs the collider's fixtures on the nearest Rigidbody2D at or above its object, or on a static
// body of its own when there is none. Bodies have to be synced first. Fixtures are rebuilt only
// when something built into them has changed.
void Physics2DWorld::SyncCollider(Collider2DState& c) {
    Collider2D& cc = *c.component;
    GameObject* go = cc.owner();
    bool active = go && go->activeInHierarchy() && cc.isEnabled;
    if (!active) {
        if (c.host) DropFixtures(c);
        return;
    }
    Transform* t = go->transformPtr();
    std::uint64_t stamp = t->changeStamp();
    bool moved = stamp != c.stamp;
    int layer = go->layer();
    // structureDirty sends every active collider through the search, because a body may have
    // appeared, gone or been switched on or off.
    if (!c.host || moved || structureDirty || c.dirty) {
        // The nearest body above (or on) the collider's object carries it.
        Body2DState* body = nullptr;
        for (Transform* x = t; x; x = x->parentPtr())
            if (auto r = x->owner()->GetComponent<Rigidbody2D>()) {
                body = r->state;
                // A body that is not ready still ends the search, so the collider never goes to a
                // farther body or becomes static meanwhile. With no host left, the next sync tries
                // again.
                if (!body || !body->body || !body->body->IsEnabled()) {
                    if (c.host) DropFixtures(c);
                    return; // wait for the body
                }
                break;
            }
        Vector3 s3 = t->lossyScale();
        Vector2 scale(s3.x, s3.y);
        // Fixtures are fixed in their body's space, so a move relative to a body needs new ones. A
        // bodiless collider that only moved keeps its fixtures, and its static body is shifted
        // below.
        bool rebuild = c.dirty || body != c.body || !c.host || cc.trigger != c.trigger || (moved && body) ||
                       scale != c.builtScale;
        if (!rebuild && moved && c.ownStatic) {
            Vector2 p;
            float deg;
            PlanePose(*t, p, deg);
            if (Finite2(p) && std::isfinite(deg)) {
                c.ownStatic->SetTransform(ToB2(p), deg * kDegToRad);
                // Bodies resting on it notice it went.
                for (b2ContactEdge* e = c.ownStatic->GetContactList(); e; e = e->next) e->other->SetAwake(true);
            }
        }
        if (rebuild) {
            DropFixtures(c);
            c.builtScale = scale;
            Shape2DBuild out;
            if (Finite2(scale)) cc.BuildShapes(scale, out);
            else out.error = "has a scale that is not finite";
            c.dirty = false;
            if (out.pieces.empty()) {
                // A refused collider has no host and is tried again at each sync; the flag keeps
                // the warning to one until a build succeeds.
                if (!c.refused)
                    Log::Warning(Describe(cc) + " " + (out.error.empty() ? "has no shape" : out.error) +
                                 "; it is left out of the 2D physics world");
                c.refused = true;
                c.stamp = stamp;
                return;
            }
            c.refused = false;
            Vector2 p;
            float deg;
            PlanePose(*t, p, deg);
            Vector2 rel(0.0f);
            float relAngle = 0;
            if (body) {
                Vector2 bp = FromB2(body->body->GetPosition());
                float ba = body->body->GetAngle();
                Transform* bt = body->component->owner()->transformPtr();
                Vector2 tp;
                float tdeg;
                PlanePose(*bt, tp, tdeg);
                // Relative to the body's transform, which matches the body unless it was just moved.
                bp = tp;
                ba = tdeg * kDegToRad;
                // The offset between the transforms, turned back into body space. A body at (2, 0)
                // turned by 90 degrees with a collider at (2, 1) has offset (0, 1), which gives
                // rel (1, 0).
                rel = Rotate2(p - bp, -ba);
                relAngle = deg * kDegToRad - ba;
                c.host = body->body;
                body->massDirty = true;
            } else {
                if (!Finite2(p) || !std::isfinite(deg)) {
                    c.stamp = stamp;
                    return;
                }
                b2BodyDef def;
                def.type = b2_staticBody;
                def.position = ToB2(p);
                def.angle = deg * kDegToRad;
                // This body carries no user data; contacts find the collider through its fixtures.
                c.ownStatic = world->CreateBody(&def);
                c.host = c.ownStatic;
            }
            SetBody(c, body);
            c.trigger = cc.trigger;
            c.layer = layer;
            const PhysicsMaterial2D* mat = cc.material.get();
            // A Box2D polygon is convex and limited in points, so one collider may need several
            // pieces. They share one id, which leads contacts on any of them back to this
            // collider.
            for (auto& piece : out.pieces) {
                b2FixtureDef fd;
                fd.density = cc.shapeDensity;
                fd.friction = mat ? mat->friction : 0.4f;
                fd.restitution = mat ? mat->bounciness : 0.0f;
                fd.isSensor = cc.trigger;
                fd.userData.pointer = static_cast<uintptr_t>(c.self.Pack());
                b2CircleShape circle;
                b2PolygonShape polygon;
                if (piece.circle) {
                    circle.m_p = ToB2(rel + Rotate2(piece.center, relAngle));
                    circle.m_radius = piece.radius;
                    fd.shape = &circle;
                } else {
                    b2Vec2 pts[b2_maxPolygonVertices];
                    int n = std::min(static_cast<int>(piece.points.size()), b2_maxPolygonVertices);
                    for (int i = 0; i < n; ++i) pts[i] = ToB2(rel + Rotate2(piece.points[static_cast<size_t>(i)], relAngle));
                    polygon.Set(pts, n); // the builders hand over only pieces Box2D accepts
                    fd.shape = &polygon;
                }
                // CreateFixture clones the shape, so the local circle and polygon may end with
                // this pass.
                c.fixtures.push_back(c.host->CreateFixture(&fd));
            }
        }
    }
    // The layer is read from the state by ShouldCollide and not built into the fixture, so a
    // change needs only new filtering.
    if (layer != c.layer) {
        c.layer = layer;
        for (b2Fixture* f : c.fixtures) f->Refilter();
    }
    c.stamp = stamp;
}

// Lists the enabled bodies with ancestors before descendants, the order SetPlanePose needs. Depth
// counts every transform above, not just bodies: a body under a plain object under a root body has
// depth 2.
void Physics2DWorld::RebuildOrder() {
    orderDirty = false;
    bodiesByDepth.clear();
    for (Body2DState* b : bodies) {
        b->parentBody = nullptr;
        b->depth = 0;
        if (!b->body || !b->body->IsEnabled()) continue;
        for (Transform* x = b->component->owner()->transformPtr()->parentPtr(); x; x = x->parentPtr()) {
            ++b->depth;
            // The first match is the nearest body; the walk goes on only to finish the depth
            // count.
            if (!b->parentBody)
                if (auto r = x->owner()->GetComponent<Rigidbody2D>(); r && r->state && r->state->body)
                    b->parentBody = r->state;
        }
        bodiesByDepth.push_back(b);
    }
    std::stable_sort(bodiesByDepth.begin(), bodiesByDepth.end(),
                     [](const Body2DState* x, const Body2DState* y) { return x->depth < y->depth; });
}

// The order matters: colliders attach to bodies made just before, masses need the fixtures, and
// structureDirty is cleared last because SyncCollider reads it.
void Physics2DWorld::Sync() {
    if (!Finite2(Physics2D::gravity)) {
        Log::Warning("Physics2D gravity is not finite; the previous gravity stays");
        // Writing the old value back also stops the warning from repeating at the next sync.
        Physics2D::gravity = FromB2(world->GetGravity());
    }
    world->SetGravity(ToB2(Physics2D::gravity));
    for (Body2DState* b : bodies) SyncBody(*b);
    for (Collider2DState* c : colliders) SyncCollider(*c);
    for (Body2DState* b : bodies)
        if (b->massDirty) ApplyMass(*b);
    if (refilter) {
        refilter = false;
        for (Collider2DState* c : colliders)
            for (b2Fixture* f : c->fixtures) f->Refilter();
    }
    if (orderDirty) RebuildOrder();
    structureDirty = false;
}

// ---------------------------------------------------------------- step

void Physics2DWorld::Simulate(float dt, bool deliverNow) {
    if (simulating) {
        Log::Warning("Physics2D.Simulate was called from inside a physics step; ignored");
        return;
    }
    simulating = true;
    Sync();
    for (Body2DState* b : bodies) {
        if (!b->body || !b->body->IsEnabled()) continue;
        b->sweeping = false;
        if (b->movePos || b->moveAngle) {
            b2Vec2 pos = b->body->GetPosition();
            float angle = b->body->GetAngle();
            // A missing half of the move keeps its current value, so a position move alone does
            // not turn the body.
            b2Vec2 target = b->movePos ? ToB2(*b->movePos) : pos;
            float targetAngle = b->moveAngle ? *b->moveAngle * kDegToRad : angle;
            if (b->body->GetType() == b2_kinematicBody) {
                // Sweep there within the step so what is in the way is pushed.
                b->body->SetLinearVelocity(b2Vec2((target.x - pos.x) / dt, (target.y - pos.y) / dt));
                // Like the linear speed, this covers the whole way in one step: 1 radian with dt
                // 0.02 needs 50 radians per second.
                b->body->SetAngularVelocity((targetAngle - angle) / dt);
                b->sweeping = true;
            } else {
                b->body->SetTransform(target, targetAngle);
                b->body->SetAwake(true);
                // Both interpolation ends jump as well, so Animate does not slide the body to its
                // new place.
                b->prevPos = b->curPos = FromB2(target);
                b->prevAngle = b->curAngle = targetAngle * kRadToDeg;
            }
            // A sweeping body keeps its targets until after the step, where they set the exact end
            // pose.
            if (!b->sweeping) {
                b->movePos.reset();
                b->moveAngle.reset();
            }
        }
        if (b->body->GetType() == b2_dynamicBody) {
            // Zero is skipped because the true argument would wake a sleeping body.
            if (b->force != Vector2(0.0f)) b->body->ApplyForceToCenter(ToB2(b->force), true);
            if (b->impulse != Vector2(0.0f)) b->body->ApplyLinearImpulseToCenter(ToB2(b->impulse), true);
            if (b->torque != 0) b->body->ApplyTorque(b->torque, true);
            if (b->angularImpulse != 0) b->body->ApplyAngularImpulse(b->angularImpulse, true);
        }
        // Cleared for bodies of every type, so pushes on a kinematic or static body are dropped
        // and do not pile up.
        b->force = b->impulse = Vector2(0.0f);
        b->torque = b->angularImpulse = 0;
        // Includes the impulses above but not the solver's response, so contacts can report the
        // speed before impact.
        b->velocityBefore = FromB2(b->body->GetLinearVelocity());
    }
    world->Step(dt, kVelocityIterations, kPositionIterations);
    for (Body2DState* b : bodies) {
        // Box2D caps movement per step and may stop short, so the body is set on its target. The
        // velocity kept in the state then replaces the sweep velocity.
        if (!b->sweeping) continue;
        b2Vec2 target = b->movePos ? ToB2(*b->movePos) : b->body->GetPosition();
        float angle = b->moveAngle ? *b->moveAngle * kDegToRad : b->body->GetAngle();
        b->body->SetTransform(target, angle);
        b->body->SetLinearVelocity(ToB2(b->userVelocity));
        b->body->SetAngularVelocity(b->userAngularVelocity * kDegToRad);
        b->movePos.reset();
        b->moveAngle.reset();
    }
    WriteBack();
    CollectContacts();
    // Cleared before delivery, so a Simulate call from a contact callback is not refused.
    simulating = false;
    if (deliverNow) Deliver();
}

// Writes Box2D poses to the transforms, parents first. Static and sleeping bodies are skipped
// unless a body above was written, as that write carries their transforms along while their Box2D
// poses stay put.
void Physics2DWorld::WriteBack() {
    if (orderDirty) RebuildOrder();
    for (Body2DState* b : bodiesByDepth) {
        b->written = false;
        if (!b->body || !b->body->IsEnabled()) continue;
        Vector2 p = FromB2(b->body->GetPosition());
        float deg = b->body->GetAngle() * kRadToDeg;
        bool moving = (b->body->GetType() != b2_staticBody && b->body->IsAwake()) || b->sweeping;
        if (moving || (b->parentBody && b->parentBody->written)) {
            SetPlanePose(*b->component->owner()->transformPtr(), p, deg);
            b->written = true;
        }
        // Shifts the pair on, leaving Animate the poses of the last two steps.
        b->prevPos = b->curPos;
        b->prevAngle = b->curAngle;
        b->curPos = p;
        b->curAngle = deg;
        b->sweeping = false;
    }
    // Read only after all poses are written, so these writes do not look like moves by game code
    // at the next Sync. For riding colliders a stale stamp would mean rebuilding their fixtures.
    for (Body2DState* b : bodiesByDepth) b->stamp = b->component->owner()->transformPtr()->changeStamp();
    for (Collider2DState* c : colliders)
        if (c->host && c->body) c->stamp = c->component->owner()->transformPtr()->changeStamp();
}

void Physics2DWorld::PhysicsStep(float stepSeconds) {
    if (!Physics2D::autoSimulation || (bodies.empty() && colliders.empty())) return;
    Simulate(stepSeconds, false);
}

void Physics2DWorld::PhysicsContacts() { Deliver(); }

// Shows interpolated bodies between their last two steps by changing transforms only; the Box2D
// poses stay as they are.
void Physics2DWorld::Animate() {
    if (!Physics2D::autoSimulation) return;
    bool any = false;
    for (Body2DState* b : bodiesByDepth)
        any = any || (b->body && b->component->interpolationMode != RigidbodyInterpolation2D::None);
    if (!any) return;
    const auto& ts = WorldInternals::time();
    // The share of a step that has built up since the last one: 0.005 of 0.02 gives 0.25, a
    // quarter of the way from prevPos to curPos.
    float alpha = ts.fixedDeltaTime > 0 ? static_cast<float>(ts.accumulator / ts.fixedDeltaTime) : 1.0f;
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    // These lists hold what game code has not moved since the step. Only they get new stamps at
    // the end, so a real move is still noticed by Sync.
    std::vector<Body2DState*> clean;
    std::vector<Collider2DState*> cleanColliders;
    for (Collider2DState* c : colliders)
        if (c->host && c->body && c->component->owner()->transformPtr()->changeStamp() == c->stamp)
            cleanColliders.push_back(c);
    for (Body2DState* b : bodiesByDepth) {
        b->written = false;
        if (!b->body || !b->body->IsEnabled()) continue;
        Transform* t = b->component->owner()->transformPtr();
        if (t->changeStamp() != b->stamp) continue; // moved by game code since the step
        clean.push_back(b);
        bool smooth = b->component->interpolationMode != RigidbodyInterpolation2D::None;
        // Without smoothing, a body is written only to hold its own pose after a body above it was
        // moved.
        if (!smooth && !(b->parentBody && b->parentBody->written)) continue;
        Vector2 p = smooth ? glm::mix(b->prevPos, b->curPos, alpha) : b->curPos;
        // Box2D does not wrap angles, so a plain blend turns the right way: 350 to 370 at 0.5
        // gives 360.
        float deg = smooth ? b->prevAngle + (b->curAngle - b->prevAngle) * alpha : b->curAngle;
        SetPlanePose(*t, p, deg);
        b->written = true;
    }
    for (Body2DState* b : clean) b->stamp = b->component->owner()->transformPtr()->changeStamp();
    for (Collider2DState* c : cleanColliders) c->stamp = c->component->owner()->transformPtr()->changeStamp();
}

// ---------------------------------------------------------------- contacts

void Physics2DWorld::CollectContacts() {
    contacts.BeginStep();
    // Pairs are touched even with no receivers, which keeps the record of who touches whom
    // current; only the contact points are left out.
    bool wantRecords = ContactReceiver::liveCount() > 0;
    for (b2Contact* contact = world->GetContactList(); contact; contact = contact->GetNext()) {
        // Box2D lists a contact once the bounding boxes overlap, which is before the shapes
        // themselves touch.
        if (!contact->IsTouching() || !contact->IsEnabled()) continue;
        Collider2DState* s0 = StateOf(contact->GetFixtureA());
        Collider2DState* s1 = StateOf(contact->GetFixtureB());
        if (!s0 || !s1 || s0 == s1) continue;
        Collider2D* c0 = s0->component;
        Collider2D* c1 = s1->component;
        bool trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
        Contacts::Pair& p = contacts.Touch(c0, c1, trigger);
        if (!wantRecords || trigger) continue;
        // The pair may hold the two colliders in either order, so normals and velocities are
        // matched to its a and b.
        bool zeroIsA = p.a.Get() == c0;
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        int n = contact->GetManifold()->pointCount;
        // Box2D's normal runs from fixture A to fixture B.
        Vector2 towardsOne = FromB2(wm.normal);
        for (int i = 0; i < n; ++i) {
            ContactPoint2D cp;
            cp.point = FromB2(wm.points[i]);
            // Either way the stored normal points towards the pair's a; DeliverTo flips it for b.
            cp.normal = zeroIsA ? -towardsOne : towardsOne;
            cp.separation = wm.separations[i];
            p.points.push_back(cp);
        }
        // A collider without a body counts as standing still.
        Vector2 v0 = s0->body ? s0->body->velocityBefore : Vector2(0.0f);
        Vector2 v1 = s1->body ? s1->body->velocityBefore : Vector2(0.0f);
        p.velocityA = zeroIsA ? v0 : v1;
        p.velocityB = zeroIsA ? v1 : v0;
    }
    contacts.EndStep(wantRecords);
}

// Tells one side of a pair, looking for receivers on self's object and on the object of the body
// carrying it. Collision details are built once from self's point of view and shared by those
// receivers.
void Physics2DWorld::DeliverTo(Collider2D& self, Collider2D& other, const Contacts::Event& ev, bool selfIsA) {
    GameObject* bodyObject = nullptr;
    if (Collider2DState* s = self.state; s && s->body) bodyObject = s->body->component->owner();
    const auto targets = receivers.Of(self.owner(), bodyObject);
    if (targets.empty()) return;
    Ref<Collider2D> otherRef(&other);
    if (ev.trigger) {
        receivers.ForEach(targets, [&](Component& c, ContactReceiver& r) {
            // Checked for each receiver, because an earlier one may have destroyed the other
            // collider.
            if (!otherRef) return;
            switch (ev.kind) {
            case ContactEventKind::Enter:
                CallContactReceiver(c, "OnTriggerEnter2D", [&] { r.OnTriggerEnter2D(other); });
                break;
            case ContactEventKind::Stay:
                CallContactReceiver(c, "OnTriggerStay2D", [&] { r.OnTriggerStay2D(other); });
                break;
            case ContactEventKind::Exit:
                CallContactReceiver(c, "OnTriggerExit2D", [&] { r.OnTriggerExit2D(other); });
                break;
            }
        });
        return;
    }
    Collision2D col;
    col.collider = otherRef;
    col.otherCollider = Ref<Collider2D>(&self);
    if (Collider2DState* s = other.state; s && s->body) col.rigidbody = Ref<Rigidbody2D>(s->body->component);
    if (Collider2DState* s = self.state; s && s->body) col.otherRigidbody = Ref<Rigidbody2D>(s->body->component);
    col.gameObject = Ref<GameObject>(other.owner());
    col.transform = other.transform();
    col.tag = selfIsA ? ev.tagB : ev.tagA;
    col.layer = selfIsA ? ev.layerB : ev.layerA;
    // The other's velocity minus self's: with a moving at 3 and b at rest, a is told -3 and b is
    // told 3.
    col.relativeVelocity = selfIsA ? ev.velocityB - ev.velocityA : ev.velocityA - ev.velocityB;
    col.contacts = ev.points;
    if (!selfIsA)
        for (auto& cp : col.contacts) cp.normal = -cp.normal;
    receivers.ForEach(targets, [&](Component& c, ContactReceiver& r) {
        switch (ev.kind) {
        case ContactEventKind::Enter:
            CallContactReceiver(c, "OnCollisionEnter2D", [&] { r.OnCollisionEnter2D(col); });
            break;
        case ContactEventKind::Stay:
            CallContactReceiver(c, "OnCollisionStay2D", [&] { r.OnCollisionStay2D(col); });
            break;
        case ContactEventKind::Exit:
            CallContactReceiver(c, "OnCollisionExit2D", [&] { r.OnCollisionExit2D(col); });
            break;
        }
    });
}

void Physics2DWorld::Deliver() {
    contacts.Deliver([this](Collider2D& self, Collider2D& other, const Contacts::Event& ev, bool selfIsA) {
        DeliverTo(self, other, ev, selfIsA);
    });
}

} // namespace engine::detail
