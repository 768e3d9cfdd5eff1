/*
 * Tests the seeded generator both as separate RandomStream objects and through the shared Random
 * functions. Each draw advances the stream's state, so a test that compares sequences must seed or
 * restore first and then make the same calls in the same order. Raw outputs are pinned exactly,
 * ranges are checked by sampling and with chosen states, and geometric samples by length and
 * spread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

#include "engine/math/Quat.h"
#include "engine/math/Random.h"

using namespace engine;

namespace {

// Takes the stream by reference, so the caller's stream is left n draws further on.
std::vector<std::uint32_t> Draw(RandomStream& r, int n) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(r.NextUInt());
    return out;
}

TEST(Random, SameSeedSameSequence) {
    RandomStream a(1234), b(1234), c(1235);
    auto first = Draw(a, 100);
    EXPECT_EQ(first, Draw(b, 100));
    EXPECT_NE(first, Draw(c, 100));

    a.InitState(1234);
    EXPECT_EQ(Draw(a, 100), first);
}

TEST(Random, SequenceIsPinnedAcrossBuilds) {
    // xorshift128 from the seed-expanded state; saved replays depend on these numbers.
    RandomStream r(42);
    // A braced list is evaluated from left to right, so the three draws land in the array in
    // stream order.
    const std::uint32_t first[] = {r.NextUInt(), r.NextUInt(), r.NextUInt()};
    RandomStream::State s;
    s.x = 42;
    // Unsigned arithmetic wraps modulo 2^32, which makes this expansion the same on every
    // platform.
    s.y = s.x * 1812433253u + 1u;
    s.z = s.y * 1812433253u + 1u;
    s.w = s.z * 1812433253u + 1u;
    for (std::uint32_t expected : first) {
        std::uint32_t t = s.x ^ (s.x << 11);
        s.x = s.y;
        s.y = s.z;
        s.z = s.w;
        s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
        EXPECT_EQ(expected, s.w);
    }
}

TEST(Random, StateCanBeSavedAndRestored) {
    RandomStream r(9);
    // Moves past the seeded state first, so that restoring can't be confused with seeding again.
    Draw(r, 10);
    RandomStream::State saved = r.state();
    auto next = Draw(r, 20);
    r.SetState(saved);
    EXPECT_EQ(Draw(r, 20), next);

    // The all-zero state would only ever produce zeros.
    r.SetState(RandomStream::State{});
    auto zeros = Draw(r, 4);
    EXPECT_NE(std::count(zeros.begin(), zeros.end(), 0u), 4);
}

TEST(Random, SharedStreamIsRepeatableAfterInitState) {
    Random::InitState(77);
    float a = Random::Value();
    int b = Random::Range(0, 1000);
    Random::InitState(77);
    EXPECT_EQ(Random::Value(), a);
    EXPECT_EQ(Random::Range(0, 1000), b);

    RandomStream own(77);
    EXPECT_EQ(own.Value(), a);
}

TEST(Random, IntRangeExcludesMaxAndReachesEveryOtherValue) {
    RandomStream r(5);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        int v = r.Range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u);

    for (int i = 0; i < 100; ++i) ASSERT_EQ(r.Range(0, 1), 0);
    EXPECT_EQ(r.Range(5, 5), 5);
    // An empty or reversed integer range gives its first argument. Reversed float ranges, tested
    // below, still give values between the two ends.
    EXPECT_EQ(r.Range(5, 2), 5);
    // The widest possible span must not overflow.
    for (int i = 0; i < 100; ++i) {
        int v = r.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST(Random, FloatValuesStayInsideTheClosedRange) {
    RandomStream r(6);
    float lo = 1, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        float w = r.Range(-2.5f, 7.0f);
        ASSERT_GE(w, -2.5f);
        ASSERT_LE(w, 7.0f);
        float inverted = r.Range(3.0f, 1.0f);
        ASSERT_GE(inverted, 1.0f);
        ASSERT_LE(inverted, 3.0f);
    }
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    EXPECT_EQ(r.Range(4.0f, 4.0f), 4.0f);
}

// States hand-picked so that the next raw output is an extreme: with x = 0 the
// output is w ^ (w >> 19).
TEST(Random, ExtremeRawOutputsReachTheEndsOfEachRange) {
    // With x = 0 the shifted term t is 0 as well. Here w >> 19 is 0xF, which fills the four low
    // bits of w. The ones in y and z keep the third state from being all zeros, which SetState
    // does not keep as it is.
    const RandomStream::State allLowBitsSet{0, 1, 1, 0x007FFFF0u}; // next output 0x007FFFFF
    const RandomStream::State allBitsSet{0, 1, 1, 0xFFFFE000u};    // next output 0xFFFFFFFF
    const RandomStream::State zero{0, 1, 1, 0};                    // next output 0
    RandomStream r;
    r.SetState(allLowBitsSet);
    EXPECT_EQ(r.NextUInt(), 0x007FFFFFu);
    // A draw moves the state on, so it is set again before each check.
    r.SetState(allLowBitsSet);
    EXPECT_EQ(r.Value(), 1.0f);
    r.SetState(allLowBitsSet);
    EXPECT_EQ(r.Range(-2.5f, 7.0f), 7.0f);
    r.SetState(zero);
    EXPECT_EQ(r.Range(-2.5f, 7.0f), -2.5f);

    r.SetState(allBitsSet);
    EXPECT_EQ(r.NextUInt(), 0xFFFFFFFFu);
    r.SetState(allBitsSet);
    // Taking the remainder would give 4294967295 % 10 = 5. Scaling the raw value into the span,
    // (raw * 10) >> 32, gives 9, so the largest raw output reaches the top of the range.
    EXPECT_EQ(r.Range(0, 10), 9);
    r.SetState(allBitsSet);
    EXPECT_EQ(r.Range(INT_MIN, INT_MAX), INT_MAX - 1);
    r.SetState(zero);
    EXPECT_EQ(r.Range(-4, 10), -4);
}

TEST(Random, GeometricSamplesLieWhereTheyShould) {
    RandomStream r(8);
    glm::vec3 mean(0.0f);
    for (int i = 0; i < 4000; ++i) {
        ASSERT_LE(glm::length(r.insideUnitCircle()), 1.0f + 1e-6f);
        ASSERT_LE(glm::length(r.insideUnitSphere()), 1.0f + 1e-6f);
        Vector3 on = r.onUnitSphere();
        ASSERT_NEAR(glm::length(on), 1.0f, 1e-5f);
        mean += on;
        ASSERT_NEAR(glm::length(r.rotation()), 1.0f, 1e-5f);
    }
    // Spread evenly, the samples average out near the centre.
    EXPECT_LT(glm::length(mean / 4000.0f), 0.05f);

    // Rotations cover all orientations: the forward axis lands in every octant.
    std::set<int> octants;
    for (int i = 0; i < 500; ++i) {
        Vector3 f = Rotate(r.rotation(), Vector3(0, 0, 1));
        // One bit for each positive axis: (+, -, +) gives 1 | 0 | 4 = 5, so the eight octants map
        // to 0 to 7.
        octants.insert((f.x > 0) | (f.y > 0) << 1 | (f.z > 0) << 2);
    }
    EXPECT_EQ(octants.size(), 8u);
}

} // namespace
