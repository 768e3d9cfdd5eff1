#pragma once
// Steps every particle system once per frame in the animation phase and hands
// the ones the cameras draw to the renderer.
#include "engine/core/internal/EngineOnly.h"

#include <vector>

#include "engine/core/World.h"
#include "engine/fx/ParticleCollision.h"
#include "engine/math/Random.h"

namespace engine {

class Mesh;
class ParticleSystem;

class ParticleSimulation : public EngineSystem {
public:
    static ParticleSimulation& Get();

    void Register(ParticleSystem* system);
    void Unregister(ParticleSystem* system);
    const std::vector<ParticleSystem*>& systems() const { return all; }

    const char* systemName() const override { return "Particles"; }
    void Animate() override;

private:
    ParticleSimulation();
    std::vector<ParticleSystem*> all;
};

namespace fx_detail {
// Queues this frame's billboards of the systems the cameras draw.
void QueueParticleDraws(const std::vector<ParticleSystem*>& systems);
// A random vertex of the render mesh, in the mesh's space; false without one.
bool SampleMeshVertex(const engine::Mesh& mesh, RandomStream& random, Vector3& out);
// The physics module's segment query.
ParticleCollisionQuery DefaultCollisionQuery();
} // namespace fx_detail

} // namespace engine
