/*
 * Checks two-dimensional gradient noise through its visible properties: repeatability, value on
 * whole-number coordinates, range, continuity of value and slope, and period. The tests share no
 * state and sample PerlinNoise directly, so they don't depend on how it is computed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/math/PerlinNoise.h"

using namespace engine;

namespace {

TEST(PerlinNoise, IsDeterministic) {
    for (float x : {0.3f, 17.77f, -4.2f, 1234.5f}) {
        EXPECT_EQ(PerlinNoise(x, x * 0.5f), PerlinNoise(x, x * 0.5f));
    }
}

TEST(PerlinNoise, IsOneHalfOnTheLattice) {
    for (int x = -3; x <= 3; ++x) {
        for (int y = -3; y <= 3; ++y) EXPECT_FLOAT_EQ(PerlinNoise(x * 7.0f, y * 3.0f), 0.5f);
    }
}

TEST(PerlinNoise, StaysInRangeAndUsesMuchOfIt) {
    // Each bound starts at the opposite end of the range, so the first sample replaces both.
    float lo = 1, hi = 0;
    for (int i = 0; i < 200; ++i) {
        for (int j = 0; j < 200; ++j) {
            float n = PerlinNoise(i * 0.173f - 13.0f, j * 0.219f + 5.0f);
            ASSERT_GE(n, 0.0f);
            ASSERT_LE(n, 1.0f);
            lo = std::min(lo, n);
            hi = std::max(hi, n);
        }
    }
    EXPECT_LT(lo, 0.25f);
    EXPECT_GT(hi, 0.75f);
}

TEST(PerlinNoise, IsSmoothAcrossCellEdges) {
    // Small steps make small changes, including where the walk crosses a cell edge.
    const float step = 1e-3f;
    for (float y : {0.37f, 2.5f, -1.9f}) {
        float maxJump = 0;
        for (float x = -2.0f; x < 2.0f; x += step) {
            maxJump = std::max(maxJump, std::abs(PerlinNoise(x + step, y) - PerlinNoise(x, y)));
        }
        // Less than 0.01 of change per 0.001 step bounds the slope at about 10, whereas a break at
        // a cell edge would show whole in one step.
        EXPECT_LT(maxJump, 0.01f) << "y = " << y;
    }
}

TEST(PerlinNoise, SlopeHasNoKinkAtCellEdges) {
    const float h = 1e-2f;
    for (int k = -3; k <= 3; ++k) {
        for (float y : {0.37f, 2.5f, -1.9f}) {
            // One-sided slopes on either side of k; a kink there makes them disagree, and 0.05
            // leaves room for ordinary curvature.
            float left = (PerlinNoise(k, y) - PerlinNoise(k - h, y)) / h;
            float right = (PerlinNoise(k + h, y) - PerlinNoise(k, y)) / h;
            EXPECT_NEAR(left, right, 0.05f) << "x = " << k << ", y = " << y;
            float below = (PerlinNoise(y, k) - PerlinNoise(y, k - h)) / h;
            float above = (PerlinNoise(y, k + h) - PerlinNoise(y, k)) / h;
            EXPECT_NEAR(below, above, 0.05f) << "x = " << y << ", y = " << k;
        }
    }
}

TEST(PerlinNoise, VariesAndRepeatsEvery256Units) {
    EXPECT_NE(PerlinNoise(0.5f, 0.5f), PerlinNoise(1.5f, 0.5f));
    EXPECT_NE(PerlinNoise(0.5f, 0.5f), PerlinNoise(0.5f, 1.5f));
    // Both shifted coordinates, 259.25 and -248.5, are exact in a float.
    EXPECT_NEAR(PerlinNoise(3.25f, 7.5f), PerlinNoise(3.25f + 256.0f, 7.5f - 256.0f), 1e-4f);
    EXPECT_EQ(PerlinNoise(NAN, 1.0f), 0.5f);
    EXPECT_EQ(PerlinNoise(1e30f, 1.5f), PerlinNoise(1e30f, 1.5f));
}

} // namespace
