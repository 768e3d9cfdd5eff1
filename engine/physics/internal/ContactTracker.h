#pragma once
#include "engine/core/internal/EngineOnly.h"
// What the 3D and the 2D world share about contacts: which collider pairs
// touch after each step, turned into enter / stay / exit events, and the calls
// on the contact receivers of the objects involved.
#include <algorithm>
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
        // Whether a receiver on either side hears the pair, asked once a step.
        std::uint64_t askedAt = 0;
        bool heard = false;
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

    // Every pair starts a step untouched, without points: EndStep leaves them so.
    void BeginStep() { ++step; }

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

    // Whether listens(pair) holds this step; asked once a step per pair, as a
    // crowd of touching pairs nobody listens to must cost little.
    template <typename Listens> bool Heard(Pair& p, Listens&& listens) {
        if (p.askedAt != step) {
            p.askedAt = step;
            p.heard = listens(static_cast<const Pair&>(p));
        }
        return p.heard;
    }

    // Queues this step's events (only while someone listens, and only for the
    // pairs that listens holds for); pairs no longer touching end here.
    void EndStep(bool wantRecords) {
        EndStep(wantRecords, [](const Pair&) { return true; });
    }
    template <typename Listens> void EndStep(bool wantRecords, Listens&& listens) {
        for (auto it = pairs.begin(); it != pairs.end();) {
            Pair& p = it->second;
            const ContactEventKind kind =
                p.seen ? (p.reported ? ContactEventKind::Stay : ContactEventKind::Enter)
                       : ContactEventKind::Exit;
            if (wantRecords && p.a && p.b && Heard(p, listens)) {
                GameObject* ga = p.a->owner();
                GameObject* gb = p.b->owner();
                events.push_back(Event{kind, p.trigger, p.a, p.b, p.points, p.velocityA, p.velocityB,
                                       ga->tag(), gb->tag(), ga->layer(), gb->layer()});
            }
            p.reported = true;
            if (!p.seen) {
                it = pairs.erase(it);
            } else {
                p.seen = false;
                p.points.clear();
                ++it;
            }
        }
    }

    // Each queued event for side a, then for side b. A side that is gone hears
    // nothing, and the other side hears no end for it.
    template <typename DeliverTo> void Deliver(DeliverTo&& deliverTo) {
        // A receiver may step the world again and queue more while these are told.
        auto list = std::exchange(events, {});
        struct Recycle {
            std::vector<Event>& list;
            std::vector<Event>& events;
            ~Recycle() {
                if (!events.empty()) return;
                list.clear();
                events.swap(list); // keeps the room for the next step's
            }
        } recycle{list, events};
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
    std::uint64_t step = 0;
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

// A contact receiver found on an object: the component, checked (a receiver
// may destroy others), and the interface it answers on.
struct FoundReceiver {
    Ref<Component> component;
    ContactReceiver* receiver = nullptr;
};

// The contact receivers of each object that has had a contact, found once and
// kept until the object's components change (its components stamp moves on),
// so that a contact event searches no object's components. Each world keeps
// its own.
class ContactReceiverCache {
public:
    using List = std::vector<FoundReceiver>;

    // The receivers on an active object, in component order; none on an
    // inactive one.
    const List& On(GameObject* go) {
        if (!go || !go->activeInHierarchy()) return none();
        if (entries.size() >= pruneAt) Prune();
        Entry& e = entries[go];
        if (e.stamp != go->componentsStamp()) {
            e.object = Ref<GameObject>(go);
            e.stamp = go->componentsStamp();
            e.receivers.clear();
            for (auto& c : go->GetComponents<Component>())
                if (auto* r = dynamic_cast<ContactReceiver*>(c.Get())) e.receivers.push_back({c, r});
        }
        return e.receivers;
    }

    // A collider's receivers: those on its own object and, when its body sits
    // on another object, those there too.
    struct Receivers {
        const List* own;
        const List* body;
        bool empty() const { return own->empty() && body->empty(); }
    };
    Receivers Of(GameObject* own, GameObject* bodyObject) {
        const List& ownList = On(own);
        return {&ownList, bodyObject && bodyObject != own ? &On(bodyObject) : &none()};
    }

    // Calls call(component, receiver) on each of them in turn. Each list is
    // read entry by entry as it is walked, so a receiver that adds or destroys
    // components, or starts another delivery, leaves the walk safe.
    template <typename Call> void ForEach(const Receivers& found, Call&& call) {
        ++walking;
        struct Done {
            int& walking;
            ~Done() { --walking; }
        } done{walking};
        for (const List* list : {found.own, found.body})
            for (std::size_t i = 0; i < list->size(); ++i) {
                const FoundReceiver r = (*list)[i];
                if (Component* c = r.component.Get()) call(*c, *r.receiver);
            }
    }

    void Clear() { entries.clear(); }

private:
    struct Entry {
        Ref<GameObject> object;
        std::uint64_t stamp = 0;
        List receivers;
    };
    static const List& none() {
        static const List empty;
        return empty;
    }
    // Objects that are gone leave, never while a list is being walked; the
    // limit grows with the objects that stay.
    void Prune() {
        if (walking > 0) return;
        std::erase_if(entries, [](const auto& kv) { return !kv.second.object; });
        pruneAt = std::max<std::size_t>(256, 2 * entries.size());
    }
    std::unordered_map<const GameObject*, Entry> entries;
    std::size_t pruneAt = 256;
    int walking = 0;
};

} // namespace engine::detail
