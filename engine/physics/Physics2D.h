#pragma once
#include "engine/math/MathTypes.h"

namespace engine {

// The 2D physics world's settings and stepping. 2D bodies live in the x-y plane
// of their transforms and turn about z.
class Physics2D {
public:
    // Read every step; a world reset puts them back.
    static inline Vector2 gravity{0.0f, -9.81f};
    static inline bool autoSimulation = true;

    static void Simulate(float step);
    static void SyncTransforms();
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
};

} // namespace engine
