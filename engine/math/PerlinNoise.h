#pragma once
// Smooth 2D gradient noise for organic variation: terrain, wobble, clouds.

namespace engine {

// Deterministic and smooth, in [0, 1], exactly 0.5 on whole-number coordinates.
// Repeats every 256 units along each axis.
float PerlinNoise(float x, float y);

} // namespace engine
