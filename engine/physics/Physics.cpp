/*
 * Answers rays, sweeps and overlap tests by running Bullet's own tests and translating what they
 * find into engine colliders. A query checks its input, calls QuerySync before touching Bullet's
 * world, runs the test with a callback that carries a QueryFilter, and builds its results from
 * what the callback kept. The filter works twice, first on whole Bullet objects and then on the
 * collider actually struck, because one object can stand for several colliders. Callbacks hold
 * bare ColliderState pointers, used only until the query returns.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using detail::ColliderState;
using detail::FromBt;
using detail::ObjectInfo;
using detail::PhysicsWorld;
using detail::ToBt;

namespace {

// Rays of unlimited length stop here; Bullet reports hits as a fraction of the
// ray, so an endless ray would lose all precision.
constexpr float kLongestRay = 5000.0f;

struct QueryFilter {
    int mask;
    bool triggers;
    bool Accept(const ColliderState* c) const {
        // One bit per layer: a mask of 5 accepts layers 0 and 2. The unsigned cast and the & 31
        // keep the shift well defined, layer 31 included. A state without a component is refused,
        // which FillHit relies on.
        return c && c->component && (static_cast<unsigned>(mask) & (1u << (c->layer & 31))) != 0 &&
               (triggers || !c->trigger);
    }
    bool Prefilter(const btBroadphaseProxy* proxy) const {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* info = static_cast<const ObjectInfo*>(obj->getUserPointer());
        if (!info) return false;
        // With no single collider on record, the object cannot be judged yet; it is let through
        // and addSingleResult checks the collider that was hit.
        return !info->collider || Accept(info->collider);
    }
};

QueryFilter MakeFilter(int layerMask, QueryTriggerInteraction triggers) {
    bool hit = triggers == QueryTriggerInteraction::Collide ||
               (triggers == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
    return {layerMask, hit};
}

void FillHit(RaycastHit& hit, ColliderState* c, const btVector3& point, const btVector3& normal, float distance) {
    hit.point = FromBt(point);
    btVector3 n = normal;
    // A zero normal stays zero, as normalizing it would divide by zero.
    if (n.length2() > 0) n.normalize();
    hit.normal = FromBt(n);
    hit.distance = distance;
    hit.collider = Ref<Collider>(c->component);
    hit.rigidbody = c->body ? Ref<Rigidbody>(c->body->component) : Ref<Rigidbody>();
    // A hit on a body's collider reports the body's transform, even when the collider sits on
    // another object.
    hit.transform = hit.rigidbody ? hit.rigidbody->transform() : hit.collider->transform();
}

struct RayCollector : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    bool nearestOnly = true;
    struct Found {
        float fraction;
        btVector3 normal;
        ColliderState* collider;
    };
    // Real fractions run from 0 to 1, so the first accepted hit beats this 2. A null collider
    // means nothing was hit.
    Found best{2.0f, btVector3(0, 0, 0), nullptr};
    std::unordered_map<ColliderState*, Found> all;

    explicit RayCollector(QueryFilter f) : filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Prefilter(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound shape Bullet passes the child's index in m_triangleIndex; -1 means no
        // part was named.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* c = PhysicsWorld::ColliderOf(r.m_collisionObject, child);
        // Returning the unchanged fraction keeps the ray's reach, so a refused collider does not
        // hide what lies behind it.
        if (!filter.Accept(c)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_collisionObject = r.m_collisionObject;
        if (nearestOnly) {
            if (r.m_hitFraction < best.fraction) {
                best = {r.m_hitFraction, n, c};
                // Shortening the reach lets Bullet skip whatever lies farther away.
                m_closestHitFraction = r.m_hitFraction;
            }
            return m_closestHitFraction;
        }
        auto it = all.find(c);
        // A ray can strike one collider more than once, as with the triangles of a mesh. Only the
        // nearest strike is kept: 0.7 followed by 0.3 leaves 0.3.
        if (it == all.end() || r.m_hitFraction < it->second.fraction) all[c] = {r.m_hitFraction, n, c};
        return m_closestHitFraction; // keep looking for more
    }
};

// Gives back a unit direction and a capped length: direction (0, 0, 4) with an infinite distance
// becomes (0, 0, 1) and 5000. Callers must scale hit fractions by the changed maxDistance, not by
// the one they were given. False means the query has no result.
bool Prepare(const Vector3& origin, const Vector3& direction, float& maxDistance, Vector3& dir) {
    if (!detail::Finite(origin) || !detail::Finite(direction)) {
        Log::Warning("A physics query was given a ray that is not finite; it hits nothing");
        return false;
    }
    float len = glm::length(direction);
    if (len < 1e-12f || std::isnan(maxDistance) || maxDistance <= 0) return false;
    dir = direction / len;
    maxDistance = std::min(maxDistance, kLongestRay);
    return true;
}

} // namespace

void Physics::Simulate(float step) {
    if (!std::isfinite(step) || step <= 0) {
        Log::Warning("Physics.Simulate needs a positive step, got " + std::to_string(step));
        return;
    }
    PhysicsWorld::Get().Simulate(step, true);
}

void Physics::SyncTransforms() { PhysicsWorld::Get().Sync(false); }

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    PhysicsWorld::Get().SetIgnore(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    // Layers outside 0 to 31 read as not ignored, without asking the world.
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
    return !PhysicsWorld::Get().LayersCollide(layer1, layer2);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    // Cleared before any early return, so a miss never leaves an older hit behind.
    hit = RaycastHit{};
    Vector3 dir;
    if (!Prepare(origin, direction, maxDistance, dir)) return false;
    PhysicsWorld& w = PhysicsWorld::Get();
    w.QuerySync();
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    RayCollector cb(MakeFilter(layerMask, triggers));
    w.dynamics()->rayTest(from, to, cb);
    if (!cb.best.collider) return false;
    // The fraction gives both place and distance: 0.25 along a ray of 40 is a hit at 10.
    FillHit(hit, cb.best.collider, from.lerp(to, cb.best.fraction), cb.best.normal, cb.best.fraction * maxDistance);
    return true;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> out;
    Vector3 dir;
    if (!Prepare(ray.origin, ray.direction, maxDistance, dir)) return out;
    PhysicsWorld& w = PhysicsWorld::Get();
    w.QuerySync();
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * maxDistance);
    RayCollector cb(MakeFilter(layerMask, triggers));
    // Makes the collector keep one hit per collider and leave the ray at full length.
    cb.nearestOnly = false;
    w.dynamics()->rayTest(from, to, cb);
    // The map has no order, so a caller that wants the nearest first must sort by distance.
    for (auto& [c, f] : cb.all) {
        RaycastHit h;
        FillHit(h, c, from.lerp(to, f.fraction), f.normal, f.fraction * maxDistance);
        out.push_back(h);
    }
    return out;
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask,
                       QueryTriggerInteraction triggers) {
    Vector3 d = end - start;
    float len = glm::length(d);
    // Written this way round so that a NaN length is turned away too, along with two equal points.
    if (!(len > 0)) {
        hit = RaycastHit{};
        return false;
    }
    // The difference goes in unscaled because Prepare normalizes it; lines longer than kLongestRay
    // are cut there.
    return Raycast(start, d, hit, len, layerMask, triggers);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    hit = RaycastHit{};
    Vector3 dir;
    if (!Prepare(origin, direction, maxDistance, dir)) return false;
    if (!std::isfinite(radius) || radius <= 0) {
        Log::Warning("Physics.SphereCast needs a positive radius, got " + std::to_string(radius));
        return false;
    }
    if (maxDistance <= 0) return false;
    PhysicsWorld& w = PhysicsWorld::Get();
    w.QuerySync();
    struct Sweep : btCollisionWorld::ConvexResultCallback {
        QueryFilter filter;
        ColliderState* found = nullptr;
        btVector3 point, normal;
        explicit Sweep(QueryFilter f) : filter(f) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Prefilter(proxy); }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderState* c = PhysicsWorld::ColliderOf(r.m_hitCollisionObject, child);
            if (!filter.Accept(c)) return m_closestHitFraction;
            // Bullet starts this fraction at 1, so a touch exactly at the end of the sweep is not
            // taken.
            if (r.m_hitFraction < m_closestHitFraction) {
                m_closestHitFraction = r.m_hitFraction;
                found = c;
                // Despite its name, Bullet gives this point in world space for sweeps, so unlike
                // the normal it needs no turning.
                point = r.m_hitPointLocal;
                normal = normalInWorldSpace ? r.m_hitNormalLocal
                                            : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            }
            return m_closestHitFraction;
        }
    } cb(MakeFilter(layerMask, triggers));
    btSphereShape sphere(radius);
    btTransform from(btQuaternion(0, 0, 0, 1), ToBt(origin));
    btTransform to(btQuaternion(0, 0, 0, 1), ToBt(origin + dir * maxDistance));
    w.dynamics()->convexSweepTest(&sphere, from, to, cb);
    if (!cb.found) return false;
    // The distance is how far the centre travels, not how far off the touched point is: a sphere
    // of radius 1 sent straight at a wall 10 away reports about 9.
    FillHit(hit, cb.found, cb.point, cb.normal, cb.m_closestHitFraction * maxDistance);
    return true;
}

std::vector<Ref<Collider>> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                                  QueryTriggerInteraction triggers) {
    std::vector<Ref<Collider>> out;
    // Bad input gives an empty list without a log line, unlike SphereCast.
    if (!detail::Finite(center) || !std::isfinite(radius) || radius <= 0) return out;
    PhysicsWorld& w = PhysicsWorld::Get();
    w.QuerySync();
    btSphereShape sphere(radius);
    // The probe is never added to the world; it lives on the stack for this one test.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion(0, 0, 0, 1), ToBt(center)));
    struct Overlap : btCollisionWorld::ContactResultCallback {
        QueryFilter filter;
        const btCollisionObject* probe;
        std::vector<ColliderState*> found;
        Overlap(QueryFilter f, const btCollisionObject* p) : filter(f), probe(p) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Prefilter(proxy); }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            // Bullet also reports points that are merely close. A positive distance is a gap, so
            // only touching or overlapping colliders count.
            if (cp.getDistance() > 0) return 0;
            // Bullet may pass the pair in either order, so the side that is not the probe is
            // picked out.
            const btCollisionObjectWrapper* other = a->getCollisionObject() == probe ? b : a;
            ColliderState* c = PhysicsWorld::ColliderOf(other);
            // A pair can yield several contact points, so a collider already in the list is not
            // added again.
            if (filter.Accept(c) && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
            return 0;
        }
    } cb(MakeFilter(layerMask, triggers), &probe);
    w.dynamics()->contactTest(&probe, cb);
    for (ColliderState* c : cb.found) out.emplace_back(c->component);
    return out;
}

bool Physics::CheckSphere(const Vector3& center, float radius, int layerMask, QueryTriggerInteraction triggers) {
    // Gathers the whole overlap list just to see whether it is empty, so it costs as much as
    // OverlapSphere, and bad input reads as no overlap.
    return !OverlapSphere(center, radius, layerMask, triggers).empty();
}

} // namespace engine
