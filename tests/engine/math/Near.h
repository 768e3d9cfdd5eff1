/*
 * Gives the math tests comparisons that return a gtest AssertionResult, so they are used inside
 * EXPECT_TRUE or ASSERT_TRUE. Vectors are judged by the length of their difference and quaternions
 * by the angle between them in degrees; the Str overloads turn either type into text for the
 * failure message.
 */
#pragma once
// Tolerant comparisons for vectors and rotations, printing both sides on failure.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "engine/math/Quat.h"

namespace math_test {

inline std::string Str(const engine::Vector3& v) {
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}

inline std::string Str(const engine::Quaternion& q) {
    std::ostringstream s;
    s << "quat(w=" << q.w << ", " << q.x << ", " << q.y << ", " << q.z << ")";
    return s.str();
}

inline testing::AssertionResult VecNear(const engine::Vector3& actual, const engine::Vector3& expected,
                                        float tolerance = 1e-4f) {
    // The tolerance bounds the whole difference, not each component: being off by 1e-4 on all
    // three axes gives a length of about 1.7e-4 and fails. A NaN component makes the comparison
    // false, so it fails too.
    if (glm::length(actual - expected) <= tolerance) return testing::AssertionSuccess();
    return testing::AssertionFailure() << Str(actual) << " is not within " << tolerance << " of " << Str(expected);
}

inline testing::AssertionResult VecNear(const engine::Vector2& actual, const engine::Vector2& expected,
                                        float tolerance = 1e-4f) {
    return VecNear(engine::Vector3(actual, 0), engine::Vector3(expected, 0), tolerance);
}

// Same rotation: q and -q count as equal.
inline testing::AssertionResult SameRotation(const engine::Quaternion& actual, const engine::Quaternion& expected,
                                             float toleranceDegrees = 0.01f) {
    float angle = engine::QuatAngle(actual, expected);
    if (angle <= toleranceDegrees) return testing::AssertionSuccess();
    return testing::AssertionFailure() << Str(actual) << " differs from " << Str(expected) << " by " << angle
                                       << " degrees";
}

} // namespace math_test
