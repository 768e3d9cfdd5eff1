/*
 * Registers the pooled components and implements the two particle effects. PooledPS collects its
 * particle systems when handed out and answers isPlaying from that list, while ParticleFXBasic
 * watches its own system from Update and reports through returnAction.
 */
#include "framework/ObjectPool.h"

#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(ObjectPool)
BREW_REGISTER_COMPONENT(PooledPS)
BREW_REGISTER_COMPONENT(ParticleFXBasic)

engine::Ref<engine::ParticleSystem> PooledPS::ps() {
    if (!_ps) _ps = GetComponent<engine::ParticleSystem>();
    return _ps;
}

// The list is filled by OnInitPoolObj, so the answer is false before the first hand-out.
bool PooledPS::isPlaying() const {
    for (const auto& p : pss)
        if (p && p->isPlaying()) return true;
    return false;
}

void PooledPS::SetEmission(bool enabled) {
    // Looks the systems up afresh instead of using pss, so it also works before OnInitPoolObj.
    for (auto& p : gameObject()->GetComponentsInChildren<engine::ParticleSystem>(true)) p->emission.enabled = enabled;
}

void PooledPS::StartEmission() { SetEmission(true); }
void PooledPS::StopEmission() { SetEmission(false); }

void PooledPS::OnInitPoolObj() {
    PooledObject::OnInitPoolObj();
    pss = gameObject()->GetComponentsInChildren<engine::ParticleSystem>(true);
    StartEmission();
}

engine::Ref<engine::ParticleSystem> ParticleFXBasic::ps() {
    if (!_ps) _ps = GetComponent<engine::ParticleSystem>();
    return _ps;
}

void ParticleFXBasic::Play() {
    if (auto p = ps()) {
        // Particles left from an earlier use are removed before the restart.
        p->Clear(true);
        p->Play(true);
    }
}

void ParticleFXBasic::Stop() {
    if (auto p = ps()) p->Stop(true);
}

void ParticleFXBasic::Update() {
    auto p = ps();
    // A missing particle system counts as finished.
    if (p && p->isPlaying()) return;
    SetEnabled(false);
    if (returnAction) returnAction(*this);
}
