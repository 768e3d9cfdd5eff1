/*
 * Draws nothing and finds no mesh vertex, so emission falls back to plain vertices.
 */
#include "engine/fx/ParticleSimulation.h"

namespace engine::fx_detail {
void QueueParticleDraws(const std::vector<ParticleSystem*>&) {}
bool SampleMeshVertex(const engine::Mesh&, RandomStream&, Vector3&) {
    return false;
}
} // namespace engine::fx_detail
