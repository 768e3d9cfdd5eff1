#include "engine/math/Random.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"

namespace engine {

void RandomStream::InitState(std::uint32_t seed) {
    // Spreads the seed over all four words; neighbouring seeds still start far apart.
    state_.x = seed;
    state_.y = state_.x * 1812433253u + 1u;
    state_.z = state_.y * 1812433253u + 1u;
    state_.w = state_.z * 1812433253u + 1u;
}

void RandomStream::SetState(const State& s) {
    state_ = s;
    // xorshift never leaves the all-zero state.
    if (state_ == State{}) InitState(0);
}

std::uint32_t RandomStream::NextUInt() {
    std::uint32_t t = state_.x ^ (state_.x << 11);
    state_.x = state_.y;
    state_.y = state_.z;
    state_.z = state_.w;
    state_.w = state_.w ^ (state_.w >> 19) ^ t ^ (t >> 8);
    return state_.w;
}

float RandomStream::Value() {
    // 23 bits fit a float's mantissa exactly; dividing by 2^23 - 1 makes 1 reachable.
    return static_cast<float>(NextUInt() & 0x7FFFFFu) / 8388607.0f;
}

float RandomStream::Range(float min, float max) {
    float t = Value();
    // The end points come out exactly, and rounding never strays past either.
    if (t >= 1.0f) return max;
    return Clamp(min + (max - min) * t, std::min(min, max), std::max(min, max));
}

int RandomStream::Range(int min, int max) {
    if (max <= min) return min;
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Scaling rather than taking a remainder keeps small spans free of low-bit bias.
    auto offset = static_cast<std::int64_t>((static_cast<std::uint64_t>(NextUInt()) * span) >> 32);
    return static_cast<int>(min + offset);
}

Vector2 RandomStream::insideUnitCircle() {
    // The square root spreads points evenly over the area rather than bunching at the centre.
    float angle = Value() * 2.0f * kPi;
    float radius = std::sqrt(Value());
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

Vector3 RandomStream::onUnitSphere() {
    // Uniform height gives uniform area on a sphere (Archimedes' hat-box theorem).
    float z = Range(-1.0f, 1.0f);
    float angle = Value() * 2.0f * kPi;
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(angle), r * std::sin(angle), z};
}

Vector3 RandomStream::insideUnitSphere() { return onUnitSphere() * std::cbrt(Value()); }

Quaternion RandomStream::rotation() {
    // Shoemake's method: three uniform numbers to a uniform unit quaternion.
    float u1 = Value(), u2 = Value() * 2.0f * kPi, u3 = Value() * 2.0f * kPi;
    float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    return NormalizeSafe(Quaternion(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)));
}

RandomStream& Random::Shared() {
    static RandomStream stream(std::random_device{}());
    return stream;
}

void Random::InitState(std::uint32_t seed) { Shared().InitState(seed); }
RandomStream::State Random::state() { return Shared().state(); }
void Random::SetState(const RandomStream::State& s) { Shared().SetState(s); }
float Random::Value() { return Shared().Value(); }
float Random::Range(float min, float max) { return Shared().Range(min, max); }
int Random::Range(int min, int max) { return Shared().Range(min, max); }
Vector2 Random::insideUnitCircle() { return Shared().insideUnitCircle(); }
Vector3 Random::insideUnitSphere() { return Shared().insideUnitSphere(); }
Vector3 Random::onUnitSphere() { return Shared().onUnitSphere(); }
Quaternion Random::rotation() { return Shared().rotation(); }

} // namespace engine
