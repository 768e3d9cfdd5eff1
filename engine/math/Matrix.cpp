/*
 * Applies 4x4 matrices to points and directions and builds the camera's view and projection
 * matrices. Points take the translation column, directions leave it out, and only MultiplyPoint
 * divides by w, so projected points must go through it.
 */
#include "engine/math/Matrix.h"

#include <cmath>

#include "engine/math/Quat.h"

namespace engine {

// glm matrices are column-major: m[column][row].

Vector3 MultiplyPoint(const Matrix4x4& m, const Vector3& point) {
    Vector4 r = m * Vector4(point, 1.0f);
    return Vector3(r) / r.w;
}

Vector3 MultiplyPoint3x4(const Matrix4x4& m, const Vector3& point) {
    return Vector3(m[0]) * point.x + Vector3(m[1]) * point.y + Vector3(m[2]) * point.z + Vector3(m[3]);
}

Vector3 MultiplyVector(const Matrix4x4& m, const Vector3& vector) {
    return Vector3(m[0]) * vector.x + Vector3(m[1]) * vector.y + Vector3(m[2]) * vector.z;
}

Matrix4x4 Inverse(const Matrix4x4& m) { return glm::inverse(m); }

Matrix4x4 Perspective(float fovY, float aspect, float zNear, float zFar) {
    float f = 1.0f / std::tan(fovY * kDeg2Rad * 0.5f);
    Matrix4x4 p(0.0f);
    p[0][0] = f / aspect;
    p[1][1] = f;
    // Camera z goes to clip w unflipped: the camera already looks down +z.
    p[2][2] = (zFar + zNear) / (zFar - zNear);
    p[2][3] = 1.0f;
    // Together with the term above this puts depth at -1 and +1 after the divide by w. With zNear
    // 1 and zFar 3 the terms are 2 and -3: z = 1 gives -1 / 1, z = 3 gives 3 / 3.
    p[3][2] = -2.0f * zFar * zNear / (zFar - zNear);
    return p;
}

Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 p(1.0f);
    p[0][0] = 2.0f / (right - left);
    p[1][1] = 2.0f / (top - bottom);
    p[2][2] = 2.0f / (zFar - zNear);
    p[3][0] = -(right + left) / (right - left);
    p[3][1] = -(top + bottom) / (top - bottom);
    p[3][2] = -(zFar + zNear) / (zFar - zNear);
    return p;
}

Matrix4x4 LookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
    // The inverse of the camera's own rotation-and-translation: its axes become the rows.
    glm::mat3 axes = glm::mat3_cast(LookRotation(target - eye, up));
    Matrix4x4 view(glm::transpose(axes));
    // Rotating the negated eye position makes eye land on the origin.
    view[3] = Vector4(-(glm::transpose(axes) * eye), 1.0f);
    return view;
}

} // namespace engine
