// The 3D world's colliders: their shapes, standing alone or riding a body's
// compound shape, kept in step with the Collider components.
#include "engine/physics/internal/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Quat.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace engine::detail {

// Climbs from the object itself towards the root, and the nearest Rigidbody decides. Null has two
// meanings: with blocked false there is no body above, so the collider may stand alone; with
// blocked true its body is not in the world and the collider must wait.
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

// Reads c.body to ask for convex shapes on a dynamic body, so SyncCollider sets c.body to the
// coming home before the call. When no shape results, the warning is given once and not again
// until a build succeeds.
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

// Serves both first placing and later moves. Without a broadphase handle the object is not in the
// world yet, so AttachCollider does the waking itself after adding it.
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
        if (!c.body && c.trigger) Stir(c);
    }
}

// Leaves c.shape alive, so a following AttachCollider can use it again. The body is marked dirty
// because its shape still holds the erased child until RebuildBodyShape runs.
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

// Expects a collider already detached, as SyncCollider leaves it; otherwise it would be listed
// twice in riders. The riders list takes standalone and in-body colliders alike, children just
// those merged into the body's shape.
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
        // The pose must be set before this, since Bullet computes the bounding box when the object
        // is added.
        world->addCollisionObject(c.object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        // Riders look for touches every step; static solids and triggers wait
        // to be touched, a trigger after one step of looking where it arrived.
        c.object->forceActivationState(body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        if (!body && !c.trigger) WakeTouching(c.object);
        if (!body && c.trigger) Stir(c);
    } else if (mode == ColliderState::Mode::InBody) {
        Transform* bt = body->component->owner()->transformPtr();
        Quaternion bq = bt->rotation();
        Quaternion iq = Inverse(bq);
        // The pose is stored in the body's own frame, so body and collider can move together
        // without a rebuild. For an unturned, unscaled body at x = 10 and a shape centre at x =
        // 12, relPos.x is 2.
        c.relPos = iq * (t->TransformPoint(c.component->shapeCenter()) - bt->position());
        c.relRot = NormalizeSafe(iq * t->rotation());
        body->children.push_back(&c);
        body->shapeDirty = true;
    }
}

// Settles in order whether the collider is active, which body it belongs to, whether its shape
// needs rebuilding, and whether it stands alone or joins the body's shape. Layer and pose are
// updated in place when no new attachment was needed.
void PhysicsWorld::SyncCollider(ColliderState& c) {
    Collider& cc = *c.component;
    GameObject* go = cc.owner();
    // Read and cleared at once, so the request is dropped even on an early return; a detached
    // collider looks for its body again anyway.
    const bool rehome = std::exchange(c.rehome, false);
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
    if (moved || rehome || fullWalk || wasDetached) {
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
    // A NaN in the scale compares unequal even to itself, so such a scale gets in here and is
    // caught by the check below.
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
        // Put back so that DetachCollider below takes the collider out of its old body's lists,
        // not the new one's.
        c.body = current;
        rebuilt = true;
    }
    int layer = go->layer();
    if (!c.shape) {
        if (!wasDetached) DetachCollider(c);
        // With no shape, the build is tried again when the scale, mesh version, dirty flag or a
        // convex need that matters changes, not on every sync.
        c.stamp = stamp;
        c.layer = layer;
        return;
    }
    auto want = (cc.trigger || !body || c.concave) ? ColliderState::Mode::Standalone : ColliderState::Mode::InBody;
    bool attachedNow = false;
    // A rebuilt shape forces a new attachment even in the same home, since the object or compound
    // was made with the old pointer.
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
            // Moving along with the body leaves the relative pose the same up to rounding, and the
            // tolerances keep that from forcing a rebuild of the body's shape. The sign of the dot
            // product is ignored because q and -q are one rotation.
            if (glm::length(rp - c.relPos) > 1e-5f || std::fabs(std::fabs(glm::dot(rr, c.relRot)) - 1.0f) > 1e-6f) {
                c.relPos = rp;
                c.relRot = rr;
                home->shapeDirty = true;
            }
        }
    }
    c.stamp = stamp;
}

} // namespace engine::detail
