// Contact tracking of the 3D world: which collider pairs touch after each step,
// turned into enter / stay / exit calls on the receivers.
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine::detail {

namespace {
// Bullet keeps contact points a little before the shapes meet; solids count as
// touching within this gap, triggers only when they really overlap.
constexpr float kTouchGap = 0.01f;
} // namespace

ContactReceiverCache::Receivers PhysicsWorld::ReceiversOf(Collider& c) {
    GameObject* bodyObject = nullptr;
    if (ColliderState* s = c.state; s && s->body) bodyObject = s->body->component->owner();
    return receivers.Of(c.owner(), bodyObject);
}

bool PhysicsWorld::Heard(Collider* c) {
    if (!c) return false;
    ColliderState* s = c->state;
    if (!s) return !ReceiversOf(*c).empty();
    // A collider touches many others in a crowd: its receivers are looked up once a step.
    if (s->heardAt != contactStep) {
        s->heardAt = contactStep;
        s->heard = !ReceiversOf(*c).empty();
    }
    return s->heard;
}

void PhysicsWorld::CollectContacts() {
    contacts.BeginStep();
    ++contactStep;
    bool wantRecords = ContactReceiver::liveCount() > 0;
    // A contact is told to the receivers its two sides have as the step ends;
    // pairs without any are tracked (a receiver added later hears no begin of
    // a touch that began before it) but make no records.
    const auto listens = [this](const Contacts::Pair& p) { return Heard(p.a.Get()) || Heard(p.b.Get()); };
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
        Contacts::Pair& p = contacts.Touch(c0, c1, trigger);
        if (!wantRecords || trigger || !contacts.Heard(p, listens)) continue;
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
        const BodyState* b0 = s0->body;
        const BodyState* b1 = s1->body;
        Vector3 v0 = b0 ? b0->velocityBefore : Vector3(0.0f);
        Vector3 v1 = b1 ? b1->velocityBefore : Vector3(0.0f);
        p.velocityA = zeroIsA ? v0 : v1;
        p.velocityB = zeroIsA ? v1 : v0;
    }
    contacts.EndStep(wantRecords, listens);
}

void PhysicsWorld::DeliverTo(Collider& self, Collider& other, const Contacts::Event& ev, bool selfIsA) {
    const auto targets = ReceiversOf(self);
    if (targets.empty()) return;

    Ref<Collider> otherRef(&other);
    if (ev.trigger) {
        receivers.ForEach(targets, [&](Component& c, ContactReceiver& r) {
            if (!otherRef) return;
            switch (ev.kind) {
            case ContactEventKind::Enter:
                CallContactReceiver(c, "OnTriggerEnter", [&] { r.OnTriggerEnter(other); });
                break;
            case ContactEventKind::Stay:
                CallContactReceiver(c, "OnTriggerStay", [&] { r.OnTriggerStay(other); });
                break;
            case ContactEventKind::Exit:
                CallContactReceiver(c, "OnTriggerExit", [&] { r.OnTriggerExit(other); });
                break;
            }
        });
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
    receivers.ForEach(targets, [&](Component& c, ContactReceiver& r) {
        switch (ev.kind) {
        case ContactEventKind::Enter:
            CallContactReceiver(c, "OnCollisionEnter", [&] { r.OnCollisionEnter(col); });
            break;
        case ContactEventKind::Stay:
            CallContactReceiver(c, "OnCollisionStay", [&] { r.OnCollisionStay(col); });
            break;
        case ContactEventKind::Exit:
            CallContactReceiver(c, "OnCollisionExit", [&] { r.OnCollisionExit(col); });
            break;
        }
    });
}

void PhysicsWorld::Deliver() {
    contacts.Deliver([this](Collider& self, Collider& other, const Contacts::Event& ev, bool selfIsA) {
        DeliverTo(self, other, ev, selfIsA);
    });
    auto snapped = std::move(broken);
    broken.clear();
    for (auto& bj : snapped) {
        Joint* j = bj.joint.Get();
        if (!j) continue;
        receivers.ForEach(receivers.Of(j->owner(), nullptr), [&](Component& c, ContactReceiver& r) {
            CallContactReceiver(c, "OnJointBreak", [&] { r.OnJointBreak(bj.force); });
        });
        if (bj.joint) Destroy(bj.joint);
    }
}

} // namespace engine::detail
