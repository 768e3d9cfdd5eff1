#pragma once
// Reusable copies of one template object: handed out and taken back, never
// destroyed, so objects that come and go often cost no allocation.
#include <algorithm>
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
    std::vector<engine::Ref<T>> unusedObjects;
    std::vector<engine::Ref<T>> usedObjects;
    bool changePivot = false;

    ObjectPoolOf(engine::Ref<T> prefab_, int startCount, engine::Ref<engine::Transform> pivot_, bool changePivot_)
        : prefab(std::move(prefab_)), pivot(std::move(pivot_)) {
        for (int i = 0; i < startCount; ++i) unusedObjects.push_back(CreateObj());
        changePivot = changePivot_;
    }

    engine::Ref<T> GetObject() {
        engine::Ref<T> obj;
        // Entries whose objects went with their scene are skipped, never handed out.
        while (!unusedObjects.empty() && !obj) {
            obj = unusedObjects.front();
            unusedObjects.erase(unusedObjects.begin());
        }
        if (!obj) obj = CreateObj();
        if (!obj) return {};
        usedObjects.push_back(obj);
        if (changePivot) obj->transform()->SetParent(nullptr, true);
        obj->OnInitPoolObj();
        return obj;
    }

    void ReturnObject(const engine::Ref<T>& obj) {
        if (!obj) return;
        const bool used = Contains(usedObjects, obj);
        const bool idle = Contains(unusedObjects, obj);
        if (!used) {
            if (idle)
                engine::Log::Error("Returned object already in unused? " + obj->gameObject()->name());
            else
                engine::Log::Error("Returned object does not belong to this pool? " + obj->gameObject()->name());
        }
        obj->transform()->SetParent(pivot, true);
        obj->OnReturnedPoolObj();
        usedObjects.erase(std::remove(usedObjects.begin(), usedObjects.end(), obj), usedObjects.end());
        if (!idle) unusedObjects.push_back(obj);
    }

    void ForceReturnAllObjects() {
        for (size_t i = usedObjects.size(); i-- > 0;) {
            auto obj = usedObjects[i];
            ReturnObject(obj);
        }
    }

private:
    static bool Contains(const std::vector<engine::Ref<T>>& list, const engine::Ref<T>& obj) {
        return std::find(list.begin(), list.end(), obj) != list.end();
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
