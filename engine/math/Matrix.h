#pragma once
// Transforming points by 4x4 matrices and building camera matrices.
//
// Our world is left-handed (x right, y up, z forward) and so is camera space: a
// camera looks down its own +z. Only the projection deals with handedness: it
// maps camera space onto OpenGL clip space (x right, y up, depth -1 at the near
// plane to +1 at the far plane, w = camera-space z).
#include "engine/math/MathTypes.h"

namespace engine {

// Full transform with the perspective divide.
Vector3 MultiplyPoint(const Matrix4x4& m, const Vector3& point);
// Rotation, scale and translation only; the fast path for TRS matrices.
Vector3 MultiplyPoint3x4(const Matrix4x4& m, const Vector3& point);
// Rotation and scale only, for directions.
Vector3 MultiplyVector(const Matrix4x4& m, const Vector3& vector);

Matrix4x4 Inverse(const Matrix4x4& m);

// fovY is the full vertical field of view in degrees; aspect is width / height.
Matrix4x4 Perspective(float fovY, float aspect, float zNear, float zFar);
Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
// World to camera space for a camera at eye looking at target: target lands on
// the camera's +z axis and up stays up on screen.
Matrix4x4 LookAt(const Vector3& eye, const Vector3& target, const Vector3& up = Vector3(0, 1, 0));

} // namespace engine
