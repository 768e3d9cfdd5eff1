/*
 * Gives UI tests a 1080 by 1920 screen, one canvas and short ways to place rectangles, queue
 * pointer input and compare corners. Rectangles go under the canvas unless a parent is given.
 * Input is only queued here, so a test steps the world before it looks for the effect.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestWorld.h"

namespace ui_test {

using namespace engine;

// Left empty, it describes a 100 by 100 rectangle centred in its parent.
struct RectSpec {
    Vector2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, size{100.0f}, position{0.0f};
};

// A portrait screen with one overlay canvas; rectangles are made under it.
struct UiFixture : ::testing::Test {
    // Declared first, so it is destroyed last, after the references below are released.
    testing_support::TestWorld tw;
    Ref<GameObject> canvasObject;
    Ref<Canvas> canvas;

    void SetUp() override {
        Screen::SetResolution(1080, 1920);
        Screen::ClearSafeArea();
        canvasObject = GameObject::Create("Canvas", std::make_unique<RectTransform>());
        canvas = canvasObject->AddComponent<Canvas>();
    }
    // The resolution is static state that a later test would inherit.
    void TearDown() override { Screen::SetResolution(1080, 1920); }

    // The cast holds because SetUp creates the canvas object with a RectTransform.
    RectTransform* Root() const { return static_cast<RectTransform*>(canvasObject->transformPtr()); }

    RectTransform* MakeRect(const std::string& name, Transform* parent, const RectSpec& s) {
        auto go = GameObject::Create(name, std::make_unique<RectTransform>());
        auto* rt = static_cast<RectTransform*>(go->transformPtr());
        rt->SetParent(parent ? parent : Root(), false);
        rt->SetAnchorMin(s.anchorMin);
        rt->SetAnchorMax(s.anchorMax);
        rt->SetPivot(s.pivot);
        rt->SetSizeDelta(s.size);
        rt->SetAnchoredPosition(s.position);
        return rt;
    }
    // A raycast-target image filling the given rectangle.
    Ref<Image> MakeImage(const std::string& name, Transform* parent, const RectSpec& s) {
        return MakeRect(name, parent, s)->owner()->AddComponent<Image>();
    }

    void Press(Vector2 p) { Input::QueueMouseButton(0, true, p); }
    void MoveTo(Vector2 p) { Input::QueueMouseMove(p); }
    void ReleaseAt(Vector2 p) { Input::QueueMouseButton(0, false, p); }
};

// Compares corner 0, the bottom left, and corner 2, the top right, in world units.
inline void ExpectCorners(const RectTransform* rt, Vector2 bl, Vector2 tr, const char* what) {
    auto c = rt->GetWorldCorners();
    EXPECT_NEAR(c[0].x, bl.x, 1e-3f) << what;
    EXPECT_NEAR(c[0].y, bl.y, 1e-3f) << what;
    EXPECT_NEAR(c[2].x, tr.x, 1e-3f) << what;
    EXPECT_NEAR(c[2].y, tr.y, 1e-3f) << what;
}

} // namespace ui_test
