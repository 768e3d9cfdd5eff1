/*
 * Implements the scalar, vector and colour arithmetic. Scalar results that must stay in range pass
 * through a few shared helpers: Clamp01 limits blend factors, Repeat wraps angles and hues, and
 * SaturateToInt guards conversions to int. The angle functions reduce to DeltaAngle, and the
 * clamped interpolations call their unclamped twins. Nothing is stored between calls; SmoothDamp
 * keeps its motion in the velocity the caller passes by reference, so each moving value needs a
 * velocity of its own.
 */
#include "engine/math/Mathf.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "engine/math/Quat.h"

namespace engine {

namespace {
// Converting an out-of-range float to int is undefined in C++, so the limits are tested before the
// cast. NaN needs its own test because it fails both comparisons.
int SaturateToInt(float value) {
    if (std::isnan(value)) return 0;
    // 2^31 is exactly representable; INT_MAX is not.
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}
} // namespace

float Clamp(float value, float min, float max) { return value < min ? min : (value > max ? max : value); }
float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// Works for descending ranges too, since both differences change sign together: InverseLerp(10, 0,
// 7.5) is -2.5 / -10 = 0.25. The equality test avoids dividing by zero.
float InverseLerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// Advances a damped spring by one step. From 0 towards 10 at rest, with smoothTime 0.5 and
// deltaTime 0.1, omega is 4 and decay about 0.67, so the value moves to about 0.62 and the
// velocity becomes about 10.7. A zero or negative deltaTime leaves value and velocity untouched.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    if (deltaTime <= 0.0f) return current;
    // Keeps the division below finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    // A cheap, accurate-enough stand-in for exp(-omega * deltaTime).
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    // target is about to be pulled closer to respect maxSpeed, so the real destination is saved
    // for the overshoot test.
    float goal = target;
    float maxChange = maxSpeed * smoothTime;
    float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;

    // Uses the velocity from before this step; the next line overwrites it.
    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;

    // A large step can carry the spring past the goal; land on it and stop instead.
    if ((goal - current > 0.0f) == (output > goal)) {
        output = goal;
        currentVelocity = 0.0f;
    }
    return output;
}

// Repeat first brings the difference into [0, 360), then the upper half becomes a negative turn.
// From 350 to 10, -340 wraps to 20; from 10 to 350, 340 becomes -20. Exactly half a turn stays at
// +180.
float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    return delta > 180.0f ? delta - 360.0f : delta;
}

// The result is not wrapped: halfway from 350 to 10 is 360, not 0.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

// Within reach it returns target as given, which may differ from current by whole turns. Otherwise
// it heads for the equivalent angle nearest current: from 350 to 10 by 5, the aim is 370 and the
// result 355.
float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

// Near zero the relative part shrinks to nothing, so a small absolute tolerance takes over. At
// 1000 the tolerance is about 0.001.
bool Approximately(float a, float b) {
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), FLT_EPSILON * 8.0f);
}

float Round(float value) {
    float floor = std::floor(value);
    // Exact: value and its floor are within one unit of each other.
    float fraction = value - floor;
    if (fraction < 0.5f) return floor;
    if (fraction > 0.5f) return floor + 1.0f;
    // A tie goes to whichever neighbour is even. For -2.5 the floor is -3, fmod gives -1, and the
    // result is -2; comparing with zero makes the negative remainder harmless.
    return std::fmod(floor, 2.0f) == 0.0f ? floor : floor + 1.0f;
}

int RoundToInt(float value) { return SaturateToInt(Round(value)); }
int FloorToInt(float value) { return SaturateToInt(std::floor(value)); }
int CeilToInt(float value) { return SaturateToInt(std::ceil(value)); }

float Sign(float value) { return value >= 0.0f ? 1.0f : -1.0f; }

// floor rounds towards minus infinity, so negative input wraps upwards: Repeat(-30, 360) is -30 +
// 360 = 330. The negated comparison also turns a NaN length into 0.
float Repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    float r = t - std::floor(t / length) * length;
    // Rounding in the division can leave r a hair outside the range; just past
    // length is just past 0 on the way round.
    if (r < 0.0f) r += length;
    if (r >= length) r = 0.0f;
    return r;
}

// Wraps over a there-and-back trip of twice the length, then folds the second half back. With
// length 3, t = 4 gives 3 - |4 - 3| = 2.
float PingPong(float t, float length) {
    float r = Repeat(t, length * 2.0f);
    return length - std::abs(r - length);
}

float Magnitude(const Vector2& v) { return glm::length(v); }
float Magnitude(const Vector3& v) { return glm::length(v); }
float SqrMagnitude(const Vector2& v) { return glm::dot(v, v); }
float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
float Distance(const Vector2& a, const Vector2& b) { return glm::length(a - b); }
float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
float Dot(const Vector2& a, const Vector2& b) { return glm::dot(a, b); }
float Dot(const Vector3& a, const Vector3& b) { return glm::dot(a, b); }
Vector3 Cross(const Vector3& a, const Vector3& b) { return glm::cross(a, b); }

namespace {
// Below this product of squared lengths a direction is meaningless.
constexpr float kTinySqrProduct = 1e-15f;
} // namespace

// atan2 of sine and cosine stays accurate for nearly parallel vectors, where acos
// of a normalised dot product rounds small angles to zero.
float Angle(const Vector2& from, const Vector2& to) {
    if (SqrMagnitude(from) * SqrMagnitude(to) < kTinySqrProduct) return 0.0f;
    float cross = from.x * to.y - from.y * to.x;
    return std::atan2(std::abs(cross), Dot(from, to)) * kRad2Deg;
}

float Angle(const Vector3& from, const Vector3& to) {
    if (SqrMagnitude(from) * SqrMagnitude(to) < kTinySqrProduct) return 0.0f;
    return std::atan2(Magnitude(Cross(from, to)), Dot(from, to)) * kRad2Deg;
}

// The size comes from Angle and the sign from which side of axis the cross product lies on. The
// vectors are not flattened onto the plane of axis first. Exactly opposite vectors have a zero
// cross product and count as positive.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    float angle = Angle(from, to);
    return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
}

// Dividing by the squared length normalises onNormal without a square root: (3, 4, 0) onto (2, 0,
// 0) scales it by 6 / 4, giving (3, 0, 0).
Vector3 Project(const Vector3& v, const Vector3& onNormal) {
    float sqr = SqrMagnitude(onNormal);
    if (sqr < FLT_EPSILON * FLT_EPSILON) return Vector3(0.0f);
    return onNormal * (Dot(v, onNormal) / sqr);
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) { return v - Project(v, planeNormal); }

// The normal appears twice in the product, so flipping its sign gives the same bounce.
Vector3 Reflect(const Vector3& direction, const Vector3& normal) {
    return direction - 2.0f * Dot(normal, direction) * normal;
}
Vector2 Reflect(const Vector2& direction, const Vector2& normal) {
    return direction - 2.0f * Dot(normal, direction) * normal;
}

// Comparing squares saves the root for vectors already short enough. A zero vector returns there
// too, so the division never sees a zero length.
Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    float sqr = SqrMagnitude(v);
    if (sqr <= maxLength * maxLength) return v;
    return v * (maxLength / std::sqrt(sqr));
}
Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
    float sqr = SqrMagnitude(v);
    if (sqr <= maxLength * maxLength) return v;
    return v * (maxLength / std::sqrt(sqr));
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    Vector3 diff = target - current;
    float dist = Magnitude(diff);
    // The zero test matters for a negative step, which would otherwise divide by zero when already
    // at target.
    if (dist <= maxDistanceDelta || dist == 0.0f) return target;
    return current + diff * (maxDistanceDelta / dist);
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& targetIn, Vector3& currentVelocity, float smoothTime,
                   float deltaTime, float maxSpeed) {
    if (deltaTime <= 0.0f) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    // The speed limit caps the distance the spring pulls across, keeping the direction.
    Vector3 change = ClampMagnitude(current - targetIn, maxSpeed * smoothTime);
    Vector3 target = current - change;

    Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    Vector3 output = target + (change + temp) * decay;

    // A positive dot product means the output lies beyond the goal along the direction of travel.
    if (Dot(targetIn - current, output - targetIn) > 0.0f) {
        output = targetIn;
        currentVelocity = Vector3(0.0f);
    }
    return output;
}

Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * t; }
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

// Turns a's unit direction part of the way to b, then applies the blended length. Halfway from (2,
// 0, 0) to (0, 4, 0) is a 45 degree turn with length 3. Vectors too short to have a direction are
// blended linearly.
Vector3 Slerp(const Vector3& a, const Vector3& b, float t) {
    t = Clamp01(t);
    float lenA = Magnitude(a), lenB = Magnitude(b);
    if (lenA < 1e-5f || lenB < 1e-5f) return LerpUnclamped(a, b, t);
    float angle = Angle(a, b);
    Vector3 axis = Cross(a, b);
    // The cross product's length is lenA * lenB * sin(angle), so this asks whether the sine is
    // under 1e-6 whatever the lengths. Both parallel and opposite vectors pass; the angle then
    // tells them apart.
    if (SqrMagnitude(axis) < 1e-12f * lenA * lenA * lenB * lenB) {
        if (angle < 90.0f) return LerpUnclamped(a, b, t);
        // Opposite directions: every great circle is as short as any other, pick one.
        Vector3 dir = a / lenA;
        // A direction close to vertical would give almost no cross product with y, so x is used
        // there.
        axis = Cross(dir, std::abs(dir.y) < 0.99f ? Vector3(0, 1, 0) : Vector3(1, 0, 0));
    }
    Vector3 dir = Rotate(AngleAxis(angle * t, axis), a / lenA);
    return dir * LerpUnclamped(lenA, lenB, t);
}

Vector2 Scale(const Vector2& a, const Vector2& b) { return a * b; }
Vector3 Scale(const Vector3& a, const Vector3& b) { return a * b; }

Color ColorLerp(const Color& a, const Color& b, float t) { return ColorLerpUnclamped(a, b, Clamp01(t)); }
Color ColorLerpUnclamped(const Color& a, const Color& b, float t) { return a + (b - a) * t; }

Color32 ToColor32(const Color& c) {
    // Clamping first keeps the rounded value within a byte; 0.5 becomes 127.5 and rounds to 128.
    auto channel = [](float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

Color ToColor(const Color32& c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

// Hue is measured in sixths of the circle from the largest channel. A red maximum with more blue
// than green gives a negative hue, which Repeat wraps: (1, 0, 0.5) gives -0.5 / 6, so about 0.917.
// Greys have no hue and return 0 before the division by range.
Vector3 RGBToHSV(const Color& rgb) {
    float max = std::max({rgb.r, rgb.g, rgb.b});
    float min = std::min({rgb.r, rgb.g, rgb.b});
    float range = max - min;
    if (range <= 0.0f) return {0.0f, 0.0f, max};
    float h;
    if (max == rgb.r) {
        h = (rgb.g - rgb.b) / range;
    } else if (max == rgb.g) {
        h = 2.0f + (rgb.b - rgb.r) / range;
    } else {
        h = 4.0f + (rgb.r - rgb.g) / range;
    }
    return {Repeat(h / 6.0f, 1.0f), max > 0.0f ? range / max : 0.0f, max};
}

// Within each sixth one channel stays at v, one at the low value p, and the third falls (q) or
// rises (t). For h = 0.25, s = v = 1, sector is 1.5, so case 1 with f = 0.5 gives (0.5, 1, 0).
Color HSVToRGB(float h, float s, float v, bool hdr) {
    float sector = Repeat(h, 1.0f) * 6.0f;
    int i = std::min(static_cast<int>(sector), 5);
    float f = sector - static_cast<float>(i);
    float p = v * (1.0f - s);
    float q = v * (1.0f - s * f);
    float t = v * (1.0f - s * (1.0f - f));
    Color c;
    switch (i) {
        case 0: c = {v, t, p}; break;
        case 1: c = {q, v, p}; break;
        case 2: c = {p, v, t}; break;
        case 3: c = {p, q, v}; break;
        case 4: c = {t, p, v}; break;
        default: c = {v, p, q}; break;
    }
    if (!hdr) c = {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), 1.0f};
    return c;
}

float Grayscale(const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

} // namespace engine
