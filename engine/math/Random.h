#pragma once
// Pseudo-random numbers for gameplay. The generator is Marsaglia's xorshift128,
// seeded through the MT19937 initialisation recurrence, so a given seed yields
// the same sequence on every platform and build: replays and tests rely on it.
#include <cstdint>

#include "engine/math/MathTypes.h"

namespace engine {

// One independent stream of random numbers.
class RandomStream {
public:
    struct State {
        std::uint32_t x = 0, y = 0, z = 0, w = 0;
        bool operator==(const State&) const = default;
    };

    explicit RandomStream(std::uint32_t seed = 0) { InitState(seed); }

    void InitState(std::uint32_t seed);
    State state() const { return state_; }
    void SetState(const State& s);

    // The raw 32-bit output; everything else is built on it.
    std::uint32_t NextUInt();
    // In [0, 1], both ends included.
    float Value();
    // In [min, max], both ends included.
    float Range(float min, float max);
    // In [min, max): max itself never comes up. Returns min when max <= min.
    int Range(int min, int max);

    Vector2 insideUnitCircle();
    Vector3 insideUnitSphere();
    Vector3 onUnitSphere();
    // Uniformly distributed over all orientations.
    Quaternion rotation();

private:
    State state_;
};

// The shared stream most gameplay code draws from. Not thread-safe: use a
// RandomStream per thread (or per system that needs its own repeatable sequence).
// Seeded from the system at start-up; call InitState for a repeatable run.
class Random {
public:
    static void InitState(std::uint32_t seed);
    static RandomStream::State state();
    static void SetState(const RandomStream::State& s);

    static float Value();
    static float Range(float min, float max);
    static int Range(int min, int max);
    static Vector2 insideUnitCircle();
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
    static Quaternion rotation();

    static RandomStream& Shared();
};

} // namespace engine
