/*
 * Tests plane intersection, picking of objects under the pointer and the press, hold and drag
 * state that RayCastUtil reports. Input is queued first and takes effect in the next tw.Step, so
 * each query about the pointer follows a step. The fixture sets a 1080 by 1920 screen and a tagged
 * main camera at z = -10, which makes (540, 960) the centre and a smaller z nearer to the camera.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/RayCastUtil.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {
// Adds no behaviour; it is only a type for the component lookup to find.
class Marker : public Behaviour {};

class RayCastUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The helper is a singleton, so it is reset to keep pointer state from leaking between
        // tests.
        RayCastUtil::ResetInstance();
        Screen::SetResolution(1080, 1920);
        auto camObject = GameObject::Create("Main Camera");
        camObject->SetTag("MainCamera");
        camObject->transform()->SetPosition({0, 0, -10});
        camObject->AddComponent<Camera>();
    }
    Ref<GameObject> Box(const char* name, Vector3 pos, const char* tag = "Untagged") {
        auto go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        go->AddComponent<BoxCollider>();
        go->SetTag(tag);
        return go;
    }
    // The move is only queued, so the step is needed before the pointer is at the centre.
    void PointAtCentre() {
        Input::QueueMouseMove({540, 960});
        tw.Step();
    }
    TestWorld tw{0.02f};
};
} // namespace

TEST_F(RayCastUtilTest, PlaneQueries) {
    Vector3 hit;
    EXPECT_TRUE(RayCastUtil::YPlaneRaycast(Ray({0, 10, 0}, {0, -1, 0}), 2.0f, hit));
    EXPECT_EQ(hit, Vector3(0, 2, 0));
    EXPECT_FALSE(RayCastUtil::YPlaneRaycast(Ray({0, 10, 0}, {1, 0, 0}), hit)) << "parallel";
    // A miss also clears the result, which still held (0, 2, 0) from the query before. Callers
    // cannot keep an earlier hit in the same variable.
    EXPECT_EQ(hit, Vector3(0));
    EXPECT_FALSE(RayCastUtil::YPlaneRaycast(Ray({0, 10, 0}, {0, 1, 0}), hit)) << "behind the origin";
    EXPECT_EQ(hit, Vector3(0));
    EXPECT_TRUE(RayCastUtil::ZPlaneRaycast(Ray({1, 2, -5}, {0, 0, 1}), hit));
    EXPECT_EQ(hit, Vector3(1, 2, 0));
}

TEST_F(RayCastUtilTest, TagQueriesLookAtTheNearestOrPastIt) {
    Box("front", {0, 0, 0});
    Box("behind", {0, 0, 5}, "Player");
    PointAtCentre();
    // Only the nearest object counts here: the untagged box 10 units away hides the tagged one at
    // 15. The next query looks on past it.
    EXPECT_FALSE(RayCastUtil::ClickedTag("Player"));
    auto any = RayCastUtil::ClickedAnyTag("Player");
    ASSERT_TRUE(any);
    EXPECT_EQ(any->name(), "behind");
    EXPECT_EQ(RayCastUtil::GetClickedOnObject()->name(), "front");
}

TEST_F(RayCastUtilTest, GenericLookupTakesOnlyTheHitObjectsOwnComponent) {
    auto parent = GameObject::Create("parent");
    parent->AddComponent<Marker>();
    auto child = Box("child", {0, 0, 0});
    child->transform()->SetParent(parent->transform());
    PointAtCentre();
    // The marker is on the parent only, and the lookup does not climb to it.
    EXPECT_FALSE(RayCastUtil::GetClickedOnObject<Marker>());
    child->AddComponent<Marker>();
    EXPECT_TRUE(RayCastUtil::GetClickedOnObject<Marker>());
}

TEST_F(RayCastUtilTest, PressOverTheCanvasIsNotAPressButStillAHold) {
    auto canvasObject = GameObject::Create("Canvas", std::make_unique<RectTransform>());
    canvasObject->AddComponent<Canvas>();
    auto button = GameObject::Create("button", std::make_unique<RectTransform>());
    auto* rt = static_cast<RectTransform*>(button->transformPtr());
    rt->SetParent(canvasObject->transformPtr(), false);
    // The button covers 200 by 200 pixels round the centre, so a press at (540, 960) is on it and
    // one at (100, 100) is not.
    rt->SetSizeDelta({200, 200});
    button->AddComponent<Image>();

    bool down = false, hold = false;
    // Samples both states inside a frame's Update and copies them out for the test to check
    // afterwards.
    struct Probe : Behaviour {
        bool* down;
        bool* hold;
        void Update() override {
            *down = RayCastUtil::IsMouseDown();
            *hold = RayCastUtil::IsMouseHold();
        }
    };
    auto probe = GameObject::Create("probe")->AddComponent<Probe>();
    probe->down = &down;
    probe->hold = &hold;
    tw.Step();
    Input::QueueMouseButton(0, true, {540, 960});
    tw.Step();
    EXPECT_FALSE(down);
    EXPECT_TRUE(hold);
    // Released first, so that the next press counts as a new one and not as a continued hold.
    Input::QueueMouseButton(0, false, {540, 960});
    tw.Step();
    Input::QueueMouseButton(0, true, {100, 100});
    tw.Step();
    EXPECT_TRUE(down) << "off the canvas a press is a press";
}

TEST_F(RayCastUtilTest, DragDeltaInScreenHeights) {
    // Created before the input arrives, so that it is there to follow the drag from its start.
    RayCastUtil::Instance();
    tw.Step();
    Input::QueueMouseButton(0, true, {100, 100});
    tw.Step();
    Input::QueueMouseMove({292, 100});
    tw.Step();
    // The pointer moved 192 pixels, and 192 / 1920 = 0.1: horizontal movement is divided by the
    // height as well, not by the width of 1080.
    EXPECT_NEAR(RayCastUtil::mouseDeltaViewportUniform().x, 0.1f, 1e-6f);
    tw.Step();
    EXPECT_EQ(RayCastUtil::mouseDelta(), Vector2(0)) << "no movement, no delta";
}
