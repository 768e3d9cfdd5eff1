#include "engine/math/Quat.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Vector3 Normalized(const Vector3& v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vector3(0.0f);
}

Vector2 Normalized(const Vector2& v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vector2(0.0f);
}

Quaternion NormalizeSafe(const Quaternion& q) {
    float len = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (len < 1e-6f || !std::isfinite(len)) return Quaternion(1, 0, 0, 0);
    return Quaternion(q.w / len, q.x / len, q.y / len, q.z / len);
}

Vector3 Rotate(const Quaternion& q, const Vector3& v) { return NormalizeSafe(q) * v; }

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    Vector3 n = Normalized(axis);
    if (n == Vector3(0.0f)) return Quaternion(1, 0, 0, 0);
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quaternion Euler(const Vector3& d) {
    return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

namespace {
float Wrap360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
} // namespace

Vector3 EulerAngles(const Quaternion& q) {
    Quaternion n = NormalizeSafe(q);
    glm::mat3 m = glm::mat3_cast(n);
    // m[column][row]; the rotation is Ry * Rx * Rz, so row 1 is (cos x sin z, cos x cos z, -sin x).
    float cosX = std::hypot(m[0][1], m[1][1]);
    // atan2 keeps x accurate near +-90, where asin of the matrix element loses digits.
    float x = std::atan2(-m[2][1], cosX);
    // Looking straight up or down, y and z turn about the same axis: put it all in y.
    float z = cosX > 1e-6f ? std::atan2(m[0][1], m[1][1]) : 0.0f;
    // y is whatever is left once x and z are taken off. Deriving it from the remainder
    // rather than from the matrix keeps Euler(EulerAngles(q)) == q close to gimbal lock,
    // where the z read above is noisy but the remainder absorbs the noise.
    Quaternion rest = n * glm::inverse(AngleAxis(x * kRad2Deg, {1, 0, 0}) * AngleAxis(z * kRad2Deg, {0, 0, 1}));
    float y = 2.0f * std::atan2(rest.y, rest.w);
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = Normalized(forward);
    if (f == Vector3(0.0f)) return Quaternion(1, 0, 0, 0);
    Vector3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-5f) {
        // up is parallel to forward: any perpendicular right will do.
        r = glm::cross(std::abs(f.y) < 0.99f ? Vector3(0, 1, 0) : Vector3(1, 0, 0), f);
    }
    r = Normalized(r);
    Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return NormalizeSafe(glm::quat_cast(m));
}

Quaternion QuatLerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    Quaternion bb = dot < 0 ? Quaternion(-b.w, -b.x, -b.y, -b.z) : b;
    Quaternion r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
                 a.z + (bb.z - a.z) * t);
    return NormalizeSafe(r);
}

Quaternion QuatLerp(const Quaternion& a, const Quaternion& b, float t) {
    return QuatLerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f));
}

Quaternion QuatSlerp(const Quaternion& a, const Quaternion& b, float t) {
    return NormalizeSafe(glm::slerp(NormalizeSafe(a), NormalizeSafe(b), std::clamp(t, 0.0f, 1.0f)));
}

float QuatAngle(const Quaternion& a, const Quaternion& b) {
    // The angle of the relative rotation, from its sine and cosine halves: acos of the dot
    // product is flat near 1 and would read every rotation under ~0.2 degrees as 0.
    Quaternion d = Inverse(a) * NormalizeSafe(b);
    float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return 2.0f * std::atan2(s, std::abs(d.w)) * kRad2Deg;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = QuatAngle(from, to);
    if (angle == 0.0f || maxDegrees >= angle) return NormalizeSafe(to);
    if (maxDegrees <= 0.0f) return NormalizeSafe(from);
    return QuatSlerp(from, to, maxDegrees / angle);
}

Quaternion Inverse(const Quaternion& q) { return glm::inverse(NormalizeSafe(q)); }

Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    Matrix4x4 m = glm::translate(Matrix4x4(1.0f), position) * glm::mat4_cast(NormalizeSafe(rotation));
    return glm::scale(m, scale);
}

} // namespace engine
