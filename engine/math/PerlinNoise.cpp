#include "engine/math/PerlinNoise.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "engine/math/Mathf.h"
#include "engine/math/Random.h"

namespace engine {

namespace {

// A fixed shuffle of 0..255, doubled so lookups of (hash + 1) never need wrapping.
// Built from our own seeded generator, so it is the same on every platform.
const std::array<std::uint8_t, 512>& Permutation() {
    static const std::array<std::uint8_t, 512> table = [] {
        std::array<std::uint8_t, 512> p{};
        for (int i = 0; i < 256; ++i) p[i] = static_cast<std::uint8_t>(i);
        RandomStream rng(0x5EED1E5u);
        for (int i = 255; i > 0; --i) {
            int j = rng.Range(0, i + 1);
            std::uint8_t tmp = p[i];
            p[i] = p[j];
            p[j] = tmp;
        }
        for (int i = 0; i < 256; ++i) p[256 + i] = p[i];
        return p;
    }();
    return table;
}

// Eight gradient directions. None is longer than sqrt(2), which bounds the raw
// noise to [-1, 1].
float Gradient(std::uint8_t hash, float x, float y) {
    switch (hash & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}

// 6t^5 - 15t^4 + 10t^3: flat first and second derivatives at the cell edges, so
// the noise has no visible creases along the grid.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// The cell's corner modulo 256, done in float so huge coordinates cannot overflow an int.
int LatticeIndex(float wholeNumber) {
    int i = static_cast<int>(std::fmod(wholeNumber, 256.0f));
    return i < 0 ? i + 256 : i;
}

} // namespace

float PerlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    const auto& p = Permutation();
    float fx = std::floor(x), fy = std::floor(y);
    int xi = LatticeIndex(fx), yi = LatticeIndex(fy);
    float dx = x - fx, dy = y - fy;

    int a = p[xi] + yi, b = p[xi + 1] + yi;
    float u = Fade(dx), v = Fade(dy);
    float bottom = LerpUnclamped(Gradient(p[a], dx, dy), Gradient(p[b], dx - 1.0f, dy), u);
    float top = LerpUnclamped(Gradient(p[a + 1], dx, dy - 1.0f), Gradient(p[b + 1], dx - 1.0f, dy - 1.0f), u);
    float n = LerpUnclamped(bottom, top, v);
    return Clamp01(0.5f + 0.5f * n);
}

} // namespace engine
