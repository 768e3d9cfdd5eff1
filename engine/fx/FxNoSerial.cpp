/*
 * Shows a field visitor nothing of a particle system, so none of its values pass through.
 */
#include "engine/fx/ParticleSystem.h"

namespace engine {
void ParticleSystem::VisitFields(FieldVisitor&) {}
} // namespace engine
