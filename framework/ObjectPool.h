#pragma once
// Reusable copies of one template object: handed out and taken back, never
// destroyed, so objects that come and go often cost no allocation.
#include <algorithm>
#include <deque>
#include <iterator>
#include <list>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/serial/Instantiate.h"
#include "framework/Singletons.h"

// Base of pooled components: told when handed out and when taken back.
class PooledObject : public engine::Behaviour {
public:
    virtual void OnInitPoolObj() { gameObject()->SetActive(true); }
    virtual void OnReturnedPoolObj() { gameObject()->SetActive(false); }
};

// A pool of copies of prefab's object. T is a PooledObject subclass.
template <typename T> class ObjectPoolOf {
public:
    engine::Ref<T> prefab;
    engine::Ref<engine::Transform> pivot;
    // Idle copies, handed out from the front; copies out, in the order they left.
    std::deque<engine::Ref<T>> unusedObjects;
    std::list<engine::Ref<T>> usedObjects;
    bool changePivot = false;

    ObjectPoolOf(engine::Ref<T> prefab_, int startCount, engine::Ref<engine::Transform> pivot_, bool changePivot_)
        : prefab(std::move(prefab_)), pivot(std::move(pivot_)) {
        for (int i = 0; i < startCount; ++i) AddIdle(CreateObj());
        changePivot = changePivot_;
    }

    engine::Ref<T> GetObject() {
        engine::Ref<T> obj;
        // Entries whose objects went with their scene are skipped, never handed out.
        while (!unusedObjects.empty() && !obj) {
            obj = unusedObjects.front();
            places.erase(Key(unusedObjects.front()));
            unusedObjects.pop_front();
        }
        if (!obj) obj = CreateObj();
        if (!obj) return {};
        usedObjects.push_back(obj);
        places[Key(obj)] = Place{true, std::prev(usedObjects.end())};
        if (changePivot) obj->transform()->SetParent(nullptr, true);
        obj->OnInitPoolObj();
        return obj;
    }

    void ReturnObject(const engine::Ref<T>& obj) {
        if (!obj) return;
        // A garden hands back tens of thousands of visuals at once: where a
        // copy stands is looked up, never searched for.
        const auto found = places.find(Key(obj));
        const bool used = found != places.end() && found->second.used;
        const bool idle = found != places.end() && !found->second.used;
        if (!used) {
            if (idle)
                engine::Log::Error("Returned object already in unused? " + obj->gameObject()->name());
            else
                engine::Log::Error("Returned object does not belong to this pool? " + obj->gameObject()->name());
        }
        obj->transform()->SetParent(pivot, true);
        obj->OnReturnedPoolObj();
        // The return hook may have handed the copy out again or returned it already.
        const auto now = places.find(Key(obj));
        if (now != places.end() && now->second.used) {
            usedObjects.erase(now->second.at);
            places.erase(now);
            AddIdle(obj);
        } else if (now == places.end()) {
            AddIdle(obj);
        }
    }

    void ForceReturnAllObjects() {
        // As many turns as there were copies out: one handed out again by a
        // return hook waits for the next call.
        for (std::size_t turns = usedObjects.size(); turns-- > 0 && !usedObjects.empty();) {
            const std::size_t before = usedObjects.size();
            auto obj = usedObjects.back();
            ReturnObject(obj);
            // An entry whose object is gone cannot be found by it; it goes as it is.
            if (usedObjects.size() == before && usedObjects.back() == obj) {
                places.erase(Key(usedObjects.back()));
                usedObjects.pop_back();
            }
        }
    }

private:
    struct Place {
        bool used = false;
        typename std::list<engine::Ref<T>>::iterator at;
    };
    // By the object's control block, which a held reference keeps alive, so a
    // destroyed copy's address reused by a new object is never mistaken for it.
    std::unordered_map<const engine::ObjectControl*, Place> places;

    static const engine::ObjectControl* Key(const engine::Ref<T>& obj) { return obj.controlBlock().get(); }
    void AddIdle(const engine::Ref<T>& obj) {
        if (!obj) return;
        unusedObjects.push_back(obj);
        places[Key(obj)] = Place{false, {}};
    }
    engine::Ref<T> CreateObj() {
        if (!prefab) return {};
        auto copy = engine::Instantiate(*prefab->gameObject(), pivot, false);
        auto obj = copy ? copy->template GetComponent<T>() : engine::Ref<T>();
        if (!obj) {
            engine::Log::Error("ObjectPool: the copy of " + prefab->gameObject()->name() + " lost its " +
                               engine::ClassNameOf<T>() + " (is the class registered?)");
            return {};
        }
        obj->OnReturnedPoolObj();
        return obj;
    }
};

// The scene-wide pool service. It holds nothing; callers tolerate its absence.
class ObjectPool : public SingletonLoad<ObjectPool> {
public:
    void Init() override {}
    void ForceReturnAllIngameObjects() {}
    void ForceReturnAllObjects() {}
};

// A pooled particle effect whose child systems' emission is switched on when handed out.
class PooledPS : public PooledObject {
public:
    std::vector<engine::Ref<engine::ParticleSystem>> pss;

    engine::Ref<engine::ParticleSystem> ps();
    bool isPlaying() const;
    void StartEmission();
    void StopEmission();
    void OnInitPoolObj() override;

private:
    void SetEmission(bool enabled);
    engine::Ref<engine::ParticleSystem> _ps;
};

// A pooled particle effect that reports itself once its system has stopped.
class ParticleFXBasic : public PooledObject {
public:
    std::function<void(ParticleFXBasic&)> returnAction;

    void Init(std::function<void(ParticleFXBasic&)> action) { returnAction = std::move(action); }
    engine::Ref<engine::ParticleSystem> ps();
    void Play();
    void Stop();
    void Update() override;

private:
    engine::Ref<engine::ParticleSystem> _ps;
};
