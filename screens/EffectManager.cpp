/*
 * Keeps inactive copies of effect templates and hands them out by name, with one instance serving
 * the static calls. A PlayEffect call goes through TakeForPlay, which makes sure the instance
 * exists, takes a copy out of fxPool and moves it into place; the overload then activates it and
 * starts its particles. A copy is in fxPool while idle and out of it while in use. AddToPool puts
 * it back, and PooledEffect calls that when its countdown ends. SpawnEffect bypasses the pool and
 * makes a new object.
 */
#include "screens/EffectManager.h"

#include "engine/core/Log.h"
#include "engine/core/TemplateSource.h"
#include "engine/core/Time.h"
#include "engine/math/Quat.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(EffectManager)
BREW_REGISTER_COMPONENT(PooledEffect)

using engine::GameObject;
using engine::Ref;

void EffectManager::Awake() {
    // The first instance to wake stays; a later one removes its own component and leaves _instance
    // alone.
    if (_instance && _instance.Get() != this) {
        engine::Destroy(this);
        return;
    }
    _instance = Ref<EffectManager>(this);
}

void EffectManager::Start() { EnsurePool(); }

void EffectManager::OnDestroy() {
    // The test matters for such a duplicate: its destruction must not clear the reference to the
    // instance in use.
    if (_instance.Get() == this) _instance.Reset();
}

void EffectManager::CheckSingltonExists() {
    if (_instance) return;
    // Relies on the new object's Awake having set _instance by the time this returns, as the next
    // line tests it.
    engine::TemplateSource::Instantiate("EffectManager");
    if (!_instance) engine::Log::Error("Could not find the EffectManager template");
}

void EffectManager::EnsurePool() {
    if (poolBuilt) return;
    InitPool();
}

void EffectManager::InitPool() {
    poolBuilt = true;
    if (!poolParent) poolParent = GameObject::Create("EffectsPool");
    // Calling InitPool again rebuilds the pool, so the idle copies go first. Copies in use are not
    // in fxPool; they live on and join the new pool when returned.
    for (auto& fx : fxPool)
        if (fx) engine::Destroy(fx->gameObject());
    fxPool.clear();
    for (const auto& def : effects) {
        if (!def.isPoolObject) continue;
        if (!def.effectPrefab) {
            engine::Log::Error("Effect has no template: " + def.effectName);
            continue;
        }
        // poolCount limits how many plays of one effect can overlap: with 3, a fourth request
        // before a copy is back finds none and logs an error.
        for (int i = 0; i < def.poolCount; ++i) {
            auto copy = engine::Instantiate(def.effectPrefab);
            if (!copy) continue;
            auto pooled = copy->AddComponent<PooledEffect>();
            fxPool.push_back(pooled);
            copy->SetActive(false);
            copy->transform()->SetParent(poolParent->transform().Get(), true);
            // The definition is stored by value: its name is what GetEffectFromPool matches and
            // its lifetime is what Play counts down.
            pooled->effectType = def;
        }
    }
}

Ref<PooledEffect> EffectManager::GetEffectFromPool(const std::string& effectName) {
    EnsurePool();
    bool defined = false;
    for (const auto& def : effects)
        if (def.effectName == effectName) defined = true;
    // An unknown name is reported but the search goes on, so it ends in the empty-pool error as
    // well. An effect with isPoolObject false passes this test, yet InitPool made no copies of it.
    if (!defined) engine::Log::Error("Could not find effect by name : '" + effectName + "' ,in the pool or pool");
    for (auto it = fxPool.begin(); it != fxPool.end(); ++it) {
        if (*it && (*it)->effectType.effectName == effectName) {
            // The reference is copied first because erase destroys the list's element and
            // invalidates the iterator, which is also why the loop is left at once. The copy now
            // counts as in use until AddToPool gets it.
            Ref<PooledEffect> found = *it;
            fxPool.erase(it);
            return found;
        }
    }
    engine::Log::Error("Effect pool is empty, add more of:" + effectName);
    return {};
}

void EffectManager::PlayParticles(GameObject& go) {
    // Systems already running are not started again; the position-only PlayEffect gets here after
    // PooledEffect::Play has started them.
    for (auto& ps : go.GetComponentsInChildren<engine::ParticleSystem>(false))
        if (!ps->isPlaying()) ps->Play(false);
}

Ref<PooledEffect> EffectManager::TakeForPlay(const std::string& effectName, engine::Vector3 position) {
    CheckSingltonExists();
    if (!_instance) return {};
    auto fx = _instance->GetEffectFromPool(effectName);
    if (!fx) return {};
    // Moved while the copy is still inactive, so it does not appear for a moment at the place of
    // its last use.
    fx->transform()->SetPosition(position);
    return fx;
}

void EffectManager::PlayEffect(const std::string& effectName, engine::Vector3 position) {
    auto fx = TakeForPlay(effectName, position);
    if (!fx) return;
    fx->gameObject()->SetActive(true);
    // Starts the countdown that returns the copy to the pool after its lifetime.
    fx->Play();
    PlayParticles(*fx->gameObject());
}

void EffectManager::PlayEffect(const std::string& effectName, engine::Vector3 position, engine::Quaternion rotation) {
    auto fx = TakeForPlay(effectName, position);
    if (!fx) return;
    fx->transform()->SetRotation(rotation);
    fx->gameObject()->SetActive(true);
    PlayParticles(*fx->gameObject());
}

void EffectManager::PlayEffect(const std::string& effectName, engine::Vector3 position,
                               engine::Vector3 localRotation) {
    auto fx = TakeForPlay(effectName, position);
    if (!fx) return;
    fx->transform()->SetLocalRotation(engine::Euler(localRotation));
    fx->gameObject()->SetActive(true);
    PlayParticles(*fx->gameObject());
}

void EffectManager::PlayEffect(const std::string& effectName, engine::Vector3 position,
                               engine::Vector3 localRotation, const Ref<engine::Transform>& parent) {
    auto fx = TakeForPlay(effectName, position);
    if (!fx) return;
    // The rotation is applied before the change of parent, so it is relative to the parent the
    // copy had in the pool. An empty parent leaves the copy there.
    fx->transform()->SetLocalRotation(engine::Euler(localRotation));
    fx->gameObject()->SetActive(true);
    if (parent) fx->transform()->SetParent(parent.Get(), true);
    PlayParticles(*fx->gameObject());
}

void EffectManager::PlayEffect(const std::string& effectName, engine::Vector3 position, engine::Quaternion rotation,
                               const Ref<engine::Transform>& parent) {
    auto fx = TakeForPlay(effectName, position);
    if (!fx) return;
    fx->transform()->SetLocalRotation(rotation);
    fx->gameObject()->SetActive(true);
    if (parent) fx->transform()->SetParent(parent.Get(), true);
    PlayParticles(*fx->gameObject());
}

Ref<GameObject> EffectManager::SpawnEffect(const std::string& effectName) {
    // Unlike the play calls, this does not create a missing manager but returns an empty reference
    // without a message. The object it makes gets no PooledEffect here, so removing it is up to
    // the caller.
    if (!_instance) return {};
    for (const auto& def : _instance->effects)
        if (def.effectName == effectName) return def.effectPrefab ? engine::Instantiate(def.effectPrefab) : Ref<GameObject>();
    engine::Log::Error("No effect named:" + effectName +
                       ". Doublecheck spelling and references in the EffectManager prefab");
    return {};
}

void EffectManager::AddToPool(const Ref<PooledEffect>& objectToAdd) {
    CheckSingltonExists();
    if (!_instance || !objectToAdd) return;
    // The list is not searched for the copy first, so return each taken copy once; listed twice,
    // it could be handed to two plays at the same time.
    _instance->fxPool.push_back(objectToAdd);
    if (_instance->poolParent) objectToAdd->transform()->SetParent(_instance->poolParent->transform().Get(), true);
    objectToAdd->gameObject()->SetActive(false);
}

void EffectManager::ToggleEmission(engine::ParticleSystem& ps) { ps.emission.enabled = !ps.emission.enabled; }

void EffectManager::ToggleEmission(engine::ParticleSystem& ps, bool enabled) { ps.emission.enabled = enabled; }

void EffectManager::ToggleEmission(engine::ParticleSystem& ps, bool enabled, bool applyToChildren) {
    // The whole hierarchy below follows, whatever applyToChildren says.
    ps.emission.enabled = enabled;
    for (auto& child : ps.gameObject()->GetComponentsInChildren<engine::ParticleSystem>(false))
        child->emission.enabled = enabled;
}

void PooledEffect::Play() {
    // A replay cancels the old countdown, which would otherwise return the copy in the middle of
    // the new play.
    StopRoutine(countdown);
    countdown = {};
    // A lifetime of 0 or less starts no countdown, and the copy stays out until ReturnToPool is
    // called.
    if (effectType.lifeTime > 0) countdown = StartRoutine(CountDownToReturnToPool(effectType.lifeTime));
    for (auto& ps : gameObject()->GetComponentsInChildren<engine::ParticleSystem>(false))
        ps->Play(false);
}

void PooledEffect::ReturnToPool() { EffectManager::AddToPool(Ref<PooledEffect>(this)); }

engine::Routine PooledEffect::CountDownToReturnToPool(float timer) {
    // The end is fixed once: a lifetime of 1 started at time 10 gives 11, and the copy returns at
    // the first check at or past that.
    const float end = engine::Time::time() + timer;
    co_await engine::WaitUntil{[end] { return engine::Time::time() >= end; }};
    ReturnToPool();
}
