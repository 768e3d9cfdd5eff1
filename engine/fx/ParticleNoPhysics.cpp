/*
 * Makes the default world query empty, so particles skip world collisions.
 */
#include "engine/fx/ParticleSimulation.h"

namespace engine::fx_detail {
ParticleCollisionQuery DefaultCollisionQuery() {
    return {};
}
} // namespace engine::fx_detail
