#pragma once
// A point on the world's horizontal plane: x, and z as its second coordinate.
// Every operation that yields a point makes a new one; operands never change.
#include "engine/math/MathTypes.h"

class Vector2z {
public:
    float x = 0.0f;
    float z = 0.0f;

    Vector2z() = default;
    Vector2z(float _x, float _z) : x(_x), z(_z) {}
    explicit Vector2z(const engine::Vector2& q) : x(q.x), z(q.y) {}
    // Drops q.y.
    explicit Vector2z(const engine::Vector3& q) : x(q.x), z(q.z) {}

    engine::Vector2 vector2() const { return {x, z}; }
    void SetVector2(const engine::Vector2& v) {
        x = v.x;
        z = v.y;
    }
    engine::Vector3 vector3() const { return {x, 0.0f, z}; }
    void SetVector3(const engine::Vector3& v) {
        x = v.x;
        z = v.z;
    }
    // Another name for z.
    float y() const { return z; }
    void SetY(float value) { z = value; }

    static Vector2z zero() { return {}; }
    // a + (b - a) * val, val clamped to [0, 1].
    static Vector2z Lerp(const Vector2z& a, const Vector2z& b, float val);

    friend Vector2z operator+(const Vector2z& a, const Vector2z& b) { return {a.x + b.x, a.z + b.z}; }
    friend Vector2z operator-(const Vector2z& a, const Vector2z& b) { return {a.x - b.x, a.z - b.z}; }
    friend Vector2z operator*(const Vector2z& a, const Vector2z& b) { return {a.x * b.x, a.z * b.z}; }
    friend Vector2z operator/(const Vector2z& a, const Vector2z& b) { return {a.x / b.x, a.z / b.z}; }
    bool operator==(const Vector2z&) const = default;
};
