#pragma once
// Rotation and vector helpers the transform hierarchy is built on.
#include "engine/math/MathTypes.h"

namespace engine {

constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;

// Vectors shorter than 1e-5 normalise to zero rather than to NaN.
Vector3 Normalized(const Vector3& v);
Vector2 Normalized(const Vector2& v);
// The all-zero quaternion (and anything near it) normalises to identity.
Quaternion NormalizeSafe(const Quaternion& q);
Vector3 Rotate(const Quaternion& q, const Vector3& v);

// Euler angles in degrees, applied z first, then x, then y.
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
// The inverse of Euler, each angle in [0, 360).
Vector3 EulerAngles(const Quaternion& q);

Quaternion AngleAxis(float degrees, const Vector3& axis);
// A rotation whose z axis looks along forward and whose y axis leans to up.
// A zero forward gives identity.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));
// Normalised (non-spherical) interpolation; t clamped to [0, 1]. Takes the shorter arc.
Quaternion QuatLerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion QuatLerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
Quaternion QuatSlerp(const Quaternion& a, const Quaternion& b, float t);
// Angle in degrees between two rotations.
float QuatAngle(const Quaternion& a, const Quaternion& b);
// Turns by at most maxDegrees, never past to; a zero or negative step stays at from.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
Quaternion Inverse(const Quaternion& q);

Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);

} // namespace engine
