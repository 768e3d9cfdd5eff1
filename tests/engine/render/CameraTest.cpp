// Camera conversions between world, viewport and screen, and which cameras count.
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/math/Quat.h"
#include "engine/render/Screen.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace engine;

namespace render_test {
namespace {

// The direction must have length 1, since the dot product is used directly as the distance along
// the ray. Subtracting that part of d leaves the perpendicular offset: origin (0, 0, 0), direction
// (0, 0, 1) and p (3, 0, 7) give (3, 0, 0), so 3. A point behind the origin can also measure 0, so
// this alone does not show that the ray points towards p.
float DistanceToRay(const Ray& r, const Vector3& p) {
    Vector3 d = p - r.origin;
    return glm::length(d - r.direction * glm::dot(d, r.direction));
}

} // namespace

TEST_F(RenderTest, WorldToScreenToWorldRoundTrips) {
    struct Case {
        const char* name;
        bool ortho;
        Vector3 position, euler;
        Rect viewport;
        Vector3 world;
    } cases[] = {
        {"perspective on axis", false, {0, 0, 0}, {0, 0, 0}, {0, 0, 1, 1}, {0, 0, 5}},
        {"perspective off axis", false, {1, 2, -3}, {20, -35, 0}, {0, 0, 1, 1}, {0.7f, -0.4f, 4}},
        {"perspective rolled", false, {0, 5, -5}, {45, 10, 30}, {0, 0, 1, 1}, {1.5f, 0.2f, 0.3f}},
        {"perspective half viewport",
         false,
         {0, 0, -4},
         {0, 0, 0},
         {0.5f, 0.25f, 0.5f, 0.5f},
         {0.3f, 0.2f, 1}},
        {"orthographic", true, {2, 1, -10}, {10, 0, 0}, {0, 0, 1, 1}, {2.5f, 0.5f, 3}},
        {"orthographic turned", true, {0, 10, 0}, {90, 45, 0}, {0.1f, 0.1f, 0.8f, 0.8f}, {-1, 0, 2}},
    };
    // Every case uses a camera of its own and puts the case name into each failure, so one broken
    // projection does not hide the others.
    for (const Case& c : cases) {
        auto go = GameObject::Create("Cam");
        go->transform()->SetPosition(c.position);
        go->transform()->SetRotation(Euler(c.euler));
        auto cam = go->AddComponent<Camera>();
        cam->SetOrthographic(c.ortho);
        cam->SetRect(c.viewport);
        // The z of the screen point carries the depth. Without it a pixel stands for a whole line
        // of world points, and the way back could not pick one.
        Vector3 screen = cam->WorldToScreenPoint(c.world);
        Vector3 back = cam->ScreenToWorldPoint(screen);
        EXPECT_NEAR(glm::length(back - c.world), 0.0f, 1e-3f) << c.name;
        Vector3 viewport = cam->WorldToViewportPoint(c.world);
        EXPECT_NEAR(glm::length(cam->ViewportToWorldPoint(viewport) - c.world), 0.0f, 1e-3f) << c.name;
        // z is the distance in front of the camera along its forward axis.
        EXPECT_NEAR(screen.z, glm::dot(c.world - c.position, go->transform()->forward()), 1e-3f) << c.name;
        Ray ray = cam->ScreenPointToRay(screen);
        EXPECT_NEAR(DistanceToRay(ray, c.world), 0.0f, 1e-3f) << c.name;
        // The distance check also passes for a point behind the ray's origin. This one makes sure
        // that the ray runs towards the point.
        EXPECT_GT(glm::dot(c.world - ray.origin, ray.direction), 0.0f) << c.name;
        DestroyImmediate(go);
    }
}

TEST_F(RenderTest, ScreenPointsArePixelsFromTheBottomLeft) {
    auto go = GameObject::Create("Cam");
    auto cam = go->AddComponent<Camera>();
    cam->SetFieldOfView(60);
    // With a vertical field of view of 60 degrees, the view reaches 5 * tan(30°), about 2.89,
    // above the axis at depth 5. A point at that height must land on the top edge, y = kHeight.
    const float top = 5.0f * std::tan(30.0f * kDeg2Rad);
    // The cast comes before the division, as two whole numbers would drop the fraction and move
    // the expected left and right edges.
    const float aspect = static_cast<float>(kWidth) / kHeight;
    struct Case {
        Vector3 world;
        Vector3 screen;
    } cases[] = {
        {{0, 0, 5}, {kWidth / 2.0f, kHeight / 2.0f, 5}},
        {{0, top, 5}, {kWidth / 2.0f, kHeight, 5}},
        {{-top * aspect, -top, 5}, {0, 0, 5}},
    };
    for (const Case& c : cases) {
        Vector3 s = cam->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-2f);
        EXPECT_NEAR(s.y, c.screen.y, 1e-2f);
        EXPECT_NEAR(s.z, c.screen.z, 1e-4f);
    }
    cam->SetOrthographic(true);
    // The orthographic size is half the visible height, so y = 5 is the top edge and x = 5 *
    // aspect the right edge, whatever the depth.
    cam->SetOrthographicSize(5);
    Vector3 corner = cam->WorldToScreenPoint({5 * aspect, 5, 1});
    EXPECT_NEAR(corner.x, kWidth, 1e-2f);
    EXPECT_NEAR(corner.y, kHeight, 1e-2f);
    // An orthographic camera's rays all run along its forward axis.
    EXPECT_NEAR(glm::length(cam->ScreenPointToRay({3, 7, 0}).direction - Vector3(0, 0, 1)), 0.0f, 1e-5f);
}

TEST_F(RenderTest, MainCameraIsTheFirstEnabledOneTaggedMainCamera) {
    // Enabled but untagged: it is listed among all cameras yet must not become the main one, even
    // though it was created first.
    auto plain = GameObject::Create("Plain")->AddComponent<Camera>();
    auto off = GameObject::Create("Off");
    off->SetTag("MainCamera");
    // A camera can drop out in two ways, and both are covered: here the component is disabled,
    // while further down the whole object is made inactive.
    off->AddComponent<Camera>()->SetEnabled(false);
    auto hidden = GameObject::Create("Hidden");
    hidden->SetTag("MainCamera");
    hidden->AddComponent<Camera>();
    hidden->SetActive(false);
    auto main = GameObject::Create("Main");
    main->SetTag("MainCamera");
    auto mainCam = main->AddComponent<Camera>();

    EXPECT_EQ(Camera::main().Get(), mainCam.Get());
    auto all = Camera::allCameras();
    // The size is asserted before the elements are read, and the order checked is the order of
    // creation.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].Get(), plain.Get());
    EXPECT_EQ(all[1].Get(), mainCam.Get());

    mainCam->SetEnabled(false);
    // The untagged camera is still enabled here, so this also shows that there is no falling back
    // to a camera without the tag.
    EXPECT_FALSE(Camera::main());
    // The camera component on this object was never disabled itself, so activating the object is
    // enough to make it count.
    hidden->SetActive(true);
    EXPECT_EQ(Camera::main()->gameObject().Get(), hidden.Get());
    DestroyImmediate(hidden);
    EXPECT_FALSE(Camera::main()) << "a destroyed camera no longer counts";
}

TEST_F(RenderTest, RenderTextureCamerasMeasureTheirTarget) {
    auto cam = GameObject::Create("Cam")->AddComponent<Camera>();
    EXPECT_EQ(cam->pixelWidth(), Screen::width());
    // From here the sizes come from the texture instead of the screen, and the aspect follows as
    // 64 / 32 = 2.
    cam->SetTargetTexture(std::make_shared<RenderTexture>(64, 32, 0));
    EXPECT_EQ(cam->pixelWidth(), 64);
    EXPECT_EQ(cam->pixelHeight(), 32);
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    // An aspect set by hand wins over the one worked out from the target until ResetAspect gives
    // it up again.
    cam->SetAspect(1.0f);
    EXPECT_FLOAT_EQ(cam->aspect(), 1.0f);
    cam->ResetAspect();
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
}

} // namespace render_test
