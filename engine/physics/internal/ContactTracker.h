#pragma once
#include "engine/core/internal/EngineOnly.h"
// What the 3D and the 2D world share about contacts: which collider pairs
// touch after each step, turned into enter / stay / exit events, and the calls
// on the contact receivers of the objects involved.
#include <cstdint>
#include <exception>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/ContactReceiver.h"

namespace engine::detail {

enum class ContactEventKind { Enter, Stay, Exit };

template <typename TCollider, typename TPoint, typename TVector> class ContactTracker {
public:
    // a is the collider with the lower instance id, so a pair keeps its sides from step to step.
    struct Pair {
        Ref<TCollider> a, b;
        bool trigger = false;
        bool seen = false;
        bool reported = false;      // enter has been queued
        std::vector<TPoint> points; // this step's, normals pointing towards a
        TVector velocityA{0.0f}, velocityB{0.0f};
    };
    struct Event {
        ContactEventKind kind;
        bool trigger;
        Ref<TCollider> a, b;
        std::vector<TPoint> points;
        TVector velocityA{0.0f}, velocityB{0.0f};
        std::string tagA, tagB;
        int layerA = 0, layerB = 0;
    };

    void BeginStep() {
        for (auto& [key, p] : pairs) {
            p.seen = false;
            p.points.clear();
        }
    }

    // The pair of the two colliders, made when they first touch, marked as touching this step.
    Pair& Touch(TCollider* c0, TCollider* c1, bool trigger) {
        auto x = static_cast<std::uint32_t>(c0->GetInstanceID());
        auto y = static_cast<std::uint32_t>(c1->GetInstanceID());
        if (x > y) std::swap(x, y);
        const std::uint64_t key = (static_cast<std::uint64_t>(x) << 32) | y;
        auto it = pairs.find(key);
        if (it == pairs.end()) {
            Pair fresh;
            const bool zeroFirst = c0->GetInstanceID() < c1->GetInstanceID();
            fresh.a = Ref<TCollider>(zeroFirst ? c0 : c1);
            fresh.b = Ref<TCollider>(zeroFirst ? c1 : c0);
            it = pairs.emplace(key, std::move(fresh)).first;
        }
        Pair& p = it->second;
        p.seen = true;
        p.trigger = trigger;
        return p;
    }

    // Queues this step's events (only while someone listens); pairs no longer touching end here.
    void EndStep(bool wantRecords) {
        for (auto it = pairs.begin(); it != pairs.end();) {
            Pair& p = it->second;
            const ContactEventKind kind =
                p.seen ? (p.reported ? ContactEventKind::Stay : ContactEventKind::Enter)
                       : ContactEventKind::Exit;
            if (wantRecords && p.a && p.b) {
                GameObject* ga = p.a->owner();
                GameObject* gb = p.b->owner();
                events.push_back(Event{kind, p.trigger, p.a, p.b, p.points, p.velocityA, p.velocityB,
                                       ga->tag(), gb->tag(), ga->layer(), gb->layer()});
            }
            p.reported = true;
            if (!p.seen)
                it = pairs.erase(it);
            else
                ++it;
        }
    }

    // Each queued event for side a, then for side b. A side that is gone hears
    // nothing, and the other side hears no end for it.
    template <typename DeliverTo> void Deliver(DeliverTo&& deliverTo) {
        auto list = std::exchange(events, {});
        for (const Event& ev : list) {
            TCollider* a = ev.a.Get();
            TCollider* b = ev.b.Get();
            if (!a || !b) continue;
            deliverTo(*a, *b, ev, true);
            a = ev.a.Get();
            b = ev.b.Get();
            if (!a || !b) continue;
            deliverTo(*b, *a, ev, false);
        }
    }

    void Clear() {
        pairs.clear();
        events.clear();
    }

private:
    std::unordered_map<std::uint64_t, Pair> pairs;
    std::vector<Event> events;
};

// A receiver that throws is logged; the others still hear the contact.
template <typename Fn> void CallContactReceiver(Component& c, const char* hook, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in ") + hook + " of " + c.TypeName() + " on \"" +
                   (c.owner() ? c.owner()->name() : std::string("?")) + "\": " + e.what());
    }
}

// Receivers on an object, as checked references: a receiver may destroy others.
inline std::vector<Ref<Component>> ContactReceiversOn(GameObject* go) {
    std::vector<Ref<Component>> out;
    if (!go || !go->activeInHierarchy()) return out;
    for (auto& c : go->GetComponents<Component>())
        if (dynamic_cast<ContactReceiver*>(c.Get())) out.push_back(c);
    return out;
}

// A collider's receivers: those on its own object and, when its body sits on another object, those there too.
inline std::vector<Ref<Component>> ContactReceiversOf(GameObject* own, GameObject* bodyObject) {
    std::vector<Ref<Component>> targets = ContactReceiversOn(own);
    if (bodyObject && bodyObject != own)
        for (auto& r : ContactReceiversOn(bodyObject))
            targets.push_back(r);
    return targets;
}

} // namespace engine::detail
