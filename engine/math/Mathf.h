#pragma once
// Scalar, vector and colour helpers used all over gameplay code: easing values
// towards targets, wrapping angles, rounding for grid snapping.
#include <concepts>
#include <limits>

#include "engine/math/MathTypes.h"

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// ---- Scalars ----------------------------------------------------------------

float Clamp(float value, float min, float max);
// Whole-number clamp, picked only when all three arguments are the same integer
// type so that Clamp(x, 0, 1) on a float still means the float version.
template <std::integral T>
constexpr T Clamp(T value, T min, T max) {
    return value < min ? min : (value > max ? max : value);
}
float Clamp01(float value);

// t is clamped to [0, 1]; use LerpUnclamped to extrapolate.
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
// Where value sits between a and b, clamped to [0, 1]. 0 when a == b.
float InverseLerp(float a, float b, float value);

// Steps current towards target by at most maxDelta, never past it.
float MoveTowards(float current, float target, float maxDelta);

// Eases current towards target like a critically damped spring: quick at first,
// settling without ever overshooting. currentVelocity carries state between
// frames and should start at 0. smoothTime is roughly the time to get there.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float deltaTime,
                 float maxSpeed = kInfinity);

// Shortest signed difference from current to target, in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
// Like Lerp, but turns the short way round the circle. t is clamped.
float LerpAngle(float a, float b, float t);
float MoveTowardsAngle(float current, float target, float maxDelta);

// Float equality with a tolerance relative to the magnitudes being compared.
bool Approximately(float a, float b);

// Halves go to the nearest even number (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), so that
// snapping many values does not drift upwards.
float Round(float value);
// Results outside the int range saturate; NaN gives 0.
int RoundToInt(float value);
int FloorToInt(float value);
int CeilToInt(float value);
// 1 for zero and positives, -1 for negatives.
float Sign(float value);

// Wraps t into [0, length). A length of zero or less gives 0.
float Repeat(float t, float length);
// Bounces t back and forth between 0 and length.
float PingPong(float t, float length);

// ---- Vectors ----------------------------------------------------------------

float Magnitude(const Vector2& v);
float Magnitude(const Vector3& v);
float SqrMagnitude(const Vector2& v);
float SqrMagnitude(const Vector3& v);
float Distance(const Vector2& a, const Vector2& b);
float Distance(const Vector3& a, const Vector3& b);
float Dot(const Vector2& a, const Vector2& b);
float Dot(const Vector3& a, const Vector3& b);
Vector3 Cross(const Vector3& a, const Vector3& b);

// Unsigned angle in degrees, in [0, 180]. 0 when either vector is (nearly) zero.
float Angle(const Vector2& from, const Vector2& to);
float Angle(const Vector3& from, const Vector3& to);
// Angle from `from` to `to`, negative when the turn is clockwise about axis, i.e.
// Rotate(AngleAxis(SignedAngle(f, t, axis), axis), f) points along t.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);

// The part of v along onNormal (which need not be unit length). Zero for a zero normal.
Vector3 Project(const Vector3& v, const Vector3& onNormal);
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
// Bounces direction off a surface with the given unit normal.
Vector3 Reflect(const Vector3& direction, const Vector3& normal);
Vector2 Reflect(const Vector2& direction, const Vector2& normal);
Vector3 ClampMagnitude(const Vector3& v, float maxLength);
Vector2 ClampMagnitude(const Vector2& v, float maxLength);

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity, float smoothTime,
                   float deltaTime, float maxSpeed = kInfinity);

// t is clamped to [0, 1].
Vector2 Lerp(const Vector2& a, const Vector2& b, float t);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t);
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
// Swings the direction round the arc while the length changes linearly. t is clamped.
Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
// Component-wise product.
Vector2 Scale(const Vector2& a, const Vector2& b);
Vector3 Scale(const Vector3& a, const Vector3& b);

// ---- Colours ----------------------------------------------------------------

// Per channel, alpha included. t is clamped, the channels are not.
Color ColorLerp(const Color& a, const Color& b, float t);
Color ColorLerpUnclamped(const Color& a, const Color& b, float t);
// Channels clamped to [0, 1] and rounded to the nearest of the 256 steps.
Color32 ToColor32(const Color& c);
Color ToColor(const Color32& c);
// Hue, saturation and value, each in [0, 1] for an LDR colour (value may exceed
// 1 for HDR ones). Alpha is dropped.
Vector3 RGBToHSV(const Color& rgb);
// Hue wraps round. With hdr false the result is clamped to [0, 1]. Alpha is 1.
Color HSVToRGB(float h, float s, float v, bool hdr = true);
// Perceived brightness (Rec. 601 luma weights).
float Grayscale(const Color& c);

} // namespace engine
