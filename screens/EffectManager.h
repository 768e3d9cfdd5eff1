/*
 * Declares a manager that holds effect definitions and the idle copies made from them, and the
 * component put on each copy. Callers use the static functions, which work on the one instance,
 * while PooledEffect carries its own definition and brings its copy back through AddToPool when
 * its time is up. The definitions are the manager's one visited field; the pool is made from them
 * at run time.
 */
#pragma once
// Short particle effects played by name at a point in the world, from pools
// of copies made in advance.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/math/MathTypes.h"
#include "engine/serial/Field.h"
#include "engine/serial/TemplateRef.h"

// The name is enough for the references in EffectManager. PooledEffect holds an
// EffectManager::Effect by value, so it has to be defined after the manager.
class PooledEffect;

class EffectManager : public engine::Behaviour {
public:
    struct Effect {
        std::string effectName;
        engine::TemplateRef<engine::GameObject> effectPrefab;
        // How long a pooled copy plays before its countdown returns it; 0 or less means no
        // countdown.
        float lifeTime = 1;
        // When false, InitPool makes no copies, and SpawnEffect is the way to get the effect.
        bool isPoolObject = true;
        int poolCount = 1;
        void VisitFields(engine::FieldVisitor& v) {
            v("effectName", effectName);
            v("effectPrefab", effectPrefab);
            v("lifeTime", lifeTime);
            v("isPoolObject", isPoolObject);
            v("poolCount", poolCount);
        }
    };

    std::vector<Effect> effects;
    // Idle copies only: taking one removes it and AddToPool appends it again. Entries can be empty
    // if a copy was destroyed, so test them before use.
    std::vector<engine::Ref<PooledEffect>> fxPool;
    engine::Ref<engine::GameObject> poolParent;

    static engine::Ref<EffectManager> Instance() { return _instance; }

    void VisitFields(engine::FieldVisitor& v) override { v("effects", effects); }
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void PlayEffect(const std::string& effectName, engine::Vector3 position);
    static void PlayEffect(const std::string& effectName, engine::Vector3 position, engine::Quaternion rotation);
    static void PlayEffect(const std::string& effectName, engine::Vector3 position, engine::Vector3 localRotation);
    static void PlayEffect(const std::string& effectName, engine::Vector3 position, engine::Vector3 localRotation,
                           const engine::Ref<engine::Transform>& parent);
    static void PlayEffect(const std::string& effectName, engine::Vector3 position, engine::Quaternion rotation,
                           const engine::Ref<engine::Transform>& parent);
    static engine::Ref<engine::GameObject> SpawnEffect(const std::string& effectName);
    static void AddToPool(const engine::Ref<PooledEffect>& objectToAdd);
    static void ToggleEmission(engine::ParticleSystem& ps);
    static void ToggleEmission(engine::ParticleSystem& ps, bool enabled);
    static void ToggleEmission(engine::ParticleSystem& ps, bool enabled, bool applyToChildren);
    static void CheckSingltonExists();

    void InitPool();
    engine::Ref<PooledEffect> GetEffectFromPool(const std::string& effectName);

private:
    // The pool is built the first time anything needs it, so the very first
    // play of a scene finds its copies.
    void EnsurePool();
    static engine::Ref<PooledEffect> TakeForPlay(const std::string& effectName, engine::Vector3 position);
    static void PlayParticles(engine::GameObject& go);

    // Set at the start of InitPool, after which EnsurePool does nothing.
    bool poolBuilt = false;
    inline static engine::Ref<EffectManager> _instance;
};

class PooledEffect : public engine::Behaviour {
public:
    EffectManager::Effect effectType;

    void Play();
    void ReturnToPool();
    engine::Routine CountDownToReturnToPool(float timer);

private:
    engine::RoutineHandle countdown;
};
