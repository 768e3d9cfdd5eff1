#include <gtest/gtest.h>

#include "engine/math/Matrix.h"
#include "engine/math/Quat.h"
#include "tests/engine/math/Near.h"

using namespace engine;
using math_test::VecNear;

namespace {

TEST(Matrix, TRSScalesThenRotatesThenMoves) {
    Matrix4x4 m = TRS({10, 0, 0}, Euler(0, 90, 0), {2, 3, 4});
    // (0,0,1) scales to (0,0,4), yaws right to (4,0,0), then moves to (14,0,0).
    EXPECT_TRUE(VecNear(MultiplyPoint3x4(m, {0, 0, 1}), {14, 0, 0}));
    EXPECT_TRUE(VecNear(MultiplyPoint(m, {0, 0, 1}), {14, 0, 0}));
    EXPECT_TRUE(VecNear(MultiplyVector(m, {0, 0, 1}), {4, 0, 0}));
    EXPECT_TRUE(VecNear(MultiplyPoint3x4(Inverse(m), {14, 0, 0}), {0, 0, 1}));
}

TEST(Matrix, MultiplyPointDividesByW) {
    Matrix4x4 m(1.0f);
    m[3][3] = 2.0f;
    EXPECT_TRUE(VecNear(MultiplyPoint(m, {2, 4, 6}), {1, 2, 3}));
    EXPECT_TRUE(VecNear(MultiplyPoint3x4(m, {2, 4, 6}), {2, 4, 6}));
}

TEST(Matrix, LookAtPutsTheTargetStraightAhead) {
    Vector3 eye(3, 4, -5), target(-1, 2, 7);
    Matrix4x4 view = LookAt(eye, target);
    EXPECT_TRUE(VecNear(MultiplyPoint3x4(view, target), {0, 0, glm::length(target - eye)}));
    EXPECT_TRUE(VecNear(MultiplyPoint3x4(view, eye), {0, 0, 0}));

    // A camera at the origin looking along +z sees the world unchanged.
    Matrix4x4 plain = LookAt({0, 0, 0}, {0, 0, 1});
    EXPECT_TRUE(VecNear(MultiplyPoint3x4(plain, {1, 2, 3}), {1, 2, 3}));
    // Matches the inverse of a camera placed with TRS.
    Matrix4x4 camera = TRS(eye, LookRotation(target - eye), Vector3(1.0f));
    Vector3 p(0.5f, -2, 9);
    EXPECT_TRUE(VecNear(MultiplyPoint3x4(view, p), MultiplyPoint3x4(Inverse(camera), p)));
}

TEST(Matrix, PerspectiveMapsTheFrustumOntoGLClipSpace) {
    Matrix4x4 proj = Perspective(90, 2.0f, 1, 100);
    EXPECT_NEAR(MultiplyPoint(proj, {0, 0, 1}).z, -1.0f, 1e-5f);
    EXPECT_NEAR(MultiplyPoint(proj, {0, 0, 100}).z, 1.0f, 1e-4f);
    // 90 degrees vertically: the top edge at distance d is at y = d; aspect 2 puts the right edge at x = 2d.
    EXPECT_TRUE(VecNear(MultiplyPoint(proj, {0, 10, 10}), {0, 1, MultiplyPoint(proj, {0, 0, 10}).z}));
    EXPECT_NEAR(MultiplyPoint(proj, {20, 0, 10}).x, 1.0f, 1e-5f);
    // Right stays right and up stays up: no mirroring.
    EXPECT_GT(MultiplyPoint(proj, {1, 0, 5}).x, 0.0f);
    EXPECT_GT(MultiplyPoint(proj, {0, 1, 5}).y, 0.0f);
    // w is the distance in front of the camera, so things behind it get negative w and clip.
    EXPECT_FLOAT_EQ((proj * Vector4(0, 0, 7, 1)).w, 7.0f);
    EXPECT_LT((proj * Vector4(0, 0, -7, 1)).w, 0.0f);
}

TEST(Matrix, OrthoMapsTheBoxOntoGLClipSpace) {
    Matrix4x4 proj = Ortho(-4, 4, -3, 3, 0.5f, 10.5f);
    EXPECT_TRUE(VecNear(MultiplyPoint(proj, {-4, -3, 0.5f}), {-1, -1, -1}));
    EXPECT_TRUE(VecNear(MultiplyPoint(proj, {4, 3, 10.5f}), {1, 1, 1}));
    EXPECT_TRUE(VecNear(MultiplyPoint(proj, {0, 0, 5.5f}), {0, 0, 0}));
}

} // namespace
