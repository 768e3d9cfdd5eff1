// Contact tracking of the 3D world: which collider pairs touch after each step,
// turned into enter / stay / exit calls on the receivers.
#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactReceiver.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine::detail {

namespace {
// Bullet keeps contact points a little before the shapes meet; solids count as
// touching within this gap, triggers only when they really overlap.
constexpr float kTouchGap = 0.01f;

std::uint64_t PairKey(const Collider& a, const Collider& b) {
    auto x = static_cast<std::uint32_t>(a.GetInstanceID());
    auto y = static_cast<std::uint32_t>(b.GetInstanceID());
    if (x > y) std::swap(x, y);
    return (static_cast<std::uint64_t>(x) << 32) | y;
}

template <typename Fn> void CallReceiver(Component& c, const char* hook, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in ") + hook + " of " + c.TypeName() + " on \"" +
                   (c.owner() ? c.owner()->name() : std::string("?")) + "\": " + e.what());
    }
}

// Receivers on an object, as checked references: a receiver may destroy others.
std::vector<Ref<Component>> ReceiversOn(GameObject* go) {
    std::vector<Ref<Component>> out;
    if (!go || !go->activeInHierarchy()) return out;
    for (auto& c : go->GetComponents<Component>())
        if (dynamic_cast<ContactReceiver*>(c.Get())) out.push_back(c);
    return out;
}
} // namespace

void PhysicsWorld::CollectContacts() {
    for (auto& [key, p] : pairs) {
        p.seen = false;
        p.points.clear();
    }
    bool wantRecords = ContactReceiver::liveCount() > 0;
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        if (np == 0) continue;
        // Every manifold holds one pair of colliders: compound bodies keep one
        // manifold per pair of child shapes.
        const btManifoldPoint& first = m->getContactPoint(0);
        ColliderState* s0 = ColliderOf(m->getBody0(), first.m_index0);
        ColliderState* s1 = ColliderOf(m->getBody1(), first.m_index1);
        if (!s0 || !s1 || s0 == s1 || !s0->component || !s1->component) continue;
        bool trigger = s0->trigger || s1->trigger;
        bool touching = false;
        for (int k = 0; k < np && !touching; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            // A point the solver pushed on counts too: Bullet stops a fast body
            // just short of the surface in the step it arrives.
            touching = trigger ? pt.getDistance() <= 0.0f
                               : pt.getDistance() <= kTouchGap || pt.getAppliedImpulse() > 0.0f;
        }
        if (!touching) continue;
        Collider* c0 = s0->component;
        Collider* c1 = s1->component;
        std::uint64_t key = PairKey(*c0, *c1);
        auto it = pairs.find(key);
        if (it == pairs.end()) {
            PairState fresh;
            bool zeroFirst = c0->GetInstanceID() < c1->GetInstanceID();
            fresh.a = Ref<Collider>(zeroFirst ? c0 : c1);
            fresh.b = Ref<Collider>(zeroFirst ? c1 : c0);
            it = pairs.emplace(key, std::move(fresh)).first;
        }
        PairState& p = it->second;
        p.seen = true;
        p.trigger = trigger;
        if (!wantRecords || trigger) continue;
        bool zeroIsA = p.a.Get() == c0;
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > kTouchGap && pt.getAppliedImpulse() <= 0.0f) continue;
            ContactPoint cp;
            cp.point = (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
            // Bullet's normal is on B pointing at A.
            Vector3 towardsZero = FromBt(pt.m_normalWorldOnB);
            cp.normal = zeroIsA ? towardsZero : -towardsZero;
            cp.separation = pt.getDistance();
            cp.thisCollider = p.a;
            cp.otherCollider = p.b;
            p.points.push_back(cp);
        }
        Vector3 v0 = s0->body ? s0->body->velocityBefore : Vector3(0.0f);
        Vector3 v1 = s1->body ? s1->body->velocityBefore : Vector3(0.0f);
        p.velocityA = zeroIsA ? v0 : v1;
        p.velocityB = zeroIsA ? v1 : v0;
    }
    for (auto it = pairs.begin(); it != pairs.end();) {
        PairState& p = it->second;
        EventKind kind;
        if (p.seen)
            kind = p.reported ? EventKind::Stay : EventKind::Enter;
        else
            kind = EventKind::Exit;
        if (wantRecords && p.a && p.b) {
            Event ev;
            ev.kind = kind;
            ev.trigger = p.trigger;
            ev.a = p.a;
            ev.b = p.b;
            ev.points = p.points;
            ev.velocityA = p.velocityA;
            ev.velocityB = p.velocityB;
            GameObject* ga = p.a->owner();
            GameObject* gb = p.b->owner();
            ev.tagA = ga->tag();
            ev.tagB = gb->tag();
            ev.layerA = ga->layer();
            ev.layerB = gb->layer();
            events.push_back(std::move(ev));
        }
        p.reported = true;
        if (!p.seen)
            it = pairs.erase(it);
        else
            ++it;
    }
}

void PhysicsWorld::DeliverTo(Collider& self, Collider& other, const Event& ev, bool selfIsA) {
    GameObject* own = self.owner();
    GameObject* bodyObject = nullptr;
    if (ColliderState* s = self.state; s && s->body) bodyObject = s->body->component->owner();
    std::vector<Ref<Component>> targets = ReceiversOn(own);
    if (bodyObject && bodyObject != own)
        for (auto& r : ReceiversOn(bodyObject)) targets.push_back(r);
    if (targets.empty()) return;

    Ref<Collider> otherRef(&other);
    if (ev.trigger) {
        for (auto& t : targets) {
            Component* c = t.Get();
            if (!c || !otherRef) continue;
            auto* r = dynamic_cast<ContactReceiver*>(c);
            switch (ev.kind) {
            case EventKind::Enter: CallReceiver(*c, "OnTriggerEnter", [&] { r->OnTriggerEnter(other); }); break;
            case EventKind::Stay: CallReceiver(*c, "OnTriggerStay", [&] { r->OnTriggerStay(other); }); break;
            case EventKind::Exit: CallReceiver(*c, "OnTriggerExit", [&] { r->OnTriggerExit(other); }); break;
            }
        }
        return;
    }
    Collision col;
    col.collider = otherRef;
    if (ColliderState* s = other.state; s && s->body) col.rigidbody = Ref<Rigidbody>(s->body->component);
    col.gameObject = Ref<GameObject>(other.owner());
    col.transform = other.transform();
    col.tag = selfIsA ? ev.tagB : ev.tagA;
    col.layer = selfIsA ? ev.layerB : ev.layerA;
    col.relativeVelocity = selfIsA ? ev.velocityB - ev.velocityA : ev.velocityA - ev.velocityB;
    col.contacts = ev.points;
    if (!selfIsA)
        for (auto& cp : col.contacts) {
            cp.normal = -cp.normal;
            std::swap(cp.thisCollider, cp.otherCollider);
        }
    for (auto& t : targets) {
        Component* c = t.Get();
        if (!c) continue;
        auto* r = dynamic_cast<ContactReceiver*>(c);
        switch (ev.kind) {
        case EventKind::Enter: CallReceiver(*c, "OnCollisionEnter", [&] { r->OnCollisionEnter(col); }); break;
        case EventKind::Stay: CallReceiver(*c, "OnCollisionStay", [&] { r->OnCollisionStay(col); }); break;
        case EventKind::Exit: CallReceiver(*c, "OnCollisionExit", [&] { r->OnCollisionExit(col); }); break;
        }
    }
}

void PhysicsWorld::Deliver() {
    auto list = std::move(events);
    events.clear();
    for (const Event& ev : list) {
        // A side that is gone hears nothing, and the other side hears no end for it.
        Collider* a = ev.a.Get();
        Collider* b = ev.b.Get();
        if (!a || !b) continue;
        DeliverTo(*a, *b, ev, true);
        a = ev.a.Get();
        b = ev.b.Get();
        if (!a || !b) continue;
        DeliverTo(*b, *a, ev, false);
    }
    auto snapped = std::move(broken);
    broken.clear();
    for (auto& bj : snapped) {
        Joint* j = bj.joint.Get();
        if (!j) continue;
        for (auto& t : ReceiversOn(j->owner())) {
            Component* c = t.Get();
            if (!c) continue;
            auto* r = dynamic_cast<ContactReceiver*>(c);
            CallReceiver(*c, "OnJointBreak", [&] { r->OnJointBreak(bj.force); });
        }
        if (bj.joint) Destroy(bj.joint);
    }
}

} // namespace engine::detail
