#include "engine/fx/internal/ParticleSimulation.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"

namespace engine {

ParticleSimulation& ParticleSimulation::Get() {
    // Never deleted: the world may still hold the pointer while statics are torn down at exit.
    static ParticleSimulation* simulation = new ParticleSimulation();
    return *simulation;
}

ParticleSimulation::ParticleSimulation() = default;

void ParticleSimulation::Register(ParticleSystem* system) {
    all.push_back(system);
}

void ParticleSimulation::Unregister(ParticleSystem* system) {
    all.erase(std::remove(all.begin(), all.end(), system), all.end());
}

void ParticleSimulation::Animate() {
    // Hit receivers and stop actions may add or remove systems while we walk.
    std::vector<Ref<ParticleSystem>> snapshot(all.begin(), all.end());
    for (auto& ref : snapshot) {
        ParticleSystem* ps = ref.Get();
        if (!ps || !ps->isActiveAndEnabled()) continue;
        try {
            ps->Step(ps->main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
        } catch (const MissingReference& e) {
            Log::Error(std::string("ParticleSystem: ") + e.what());
        }
    }
    fx_detail::QueueParticleDraws(all);
}

} // namespace engine
