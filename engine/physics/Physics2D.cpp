/*
 * Forwards 2D physics calls to the one shared world, after turning away step lengths that cannot
 * be used.
 */
#include "engine/physics/Physics2D.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/internal/Physics2DWorld.h"

namespace engine {

void Physics2D::Simulate(float step) {
    if (!std::isfinite(step) || step <= 0) {
        Log::Warning("Physics2D.Simulate needs a positive step, got " + std::to_string(step));
        return;
    }
    // True delivers the contact callbacks before this returns; the automatic step leaves them to
    // PhysicsContacts.
    detail::Physics2DWorld::Get().Simulate(step, true);
}

void Physics2D::SyncTransforms() { detail::Physics2DWorld::Get().Sync(); }

void Physics2D::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    detail::Physics2DWorld::Get().SetIgnore(layer1, layer2, ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int layer1, int layer2) {
    // Out-of-range layers count as not ignored, without a warning.
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
    return !detail::Physics2DWorld::Get().LayersCollide(layer1, layer2);
}

} // namespace engine
