/*
 * Checks where rectangles land on screen once the layout code has run. The tests share one
 * pattern: build rectangles from a spec of anchors, pivot, size delta and position, run a layout
 * pass or a frame step, then compare bottom-left and top-right corners with numbers worked out by
 * hand. They go from a lone rectangle to parents and children, canvas scaling, the safe area with
 * screen-point conversion, and finally row, column and grid groups. Changes to a spec or group are
 * followed by a fresh pass before the corners are read again.
 */
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransformUtility.h"
#include "tests/engine/ui/UiFixture.h"

namespace ui_test {
namespace {

using LayoutTest = UiFixture;

TEST_F(LayoutTest, AnchorsPivotAndOffsetsPlaceRectanglesOnA1080x1920Canvas) {
    struct Case {
        const char* what;
        RectSpec spec;
        // Expected bottom-left and top-right corners, with y growing upward from the bottom of the
        // canvas.
        Vector2 bl, tr;
    };
    // The size is added to the span between the anchors, so with stretched anchors it may be
    // negative. For the bottom strip the span is 1080, and 1080 - 20 gives 1060 wide; centred on
    // 540 that runs from 10 to 1070. Where the anchors coincide, as in the centred case, the size
    // is the whole size: the pivot lands at (540 + 10, 960 + 20), with 100 to either side and 50
    // above and below.
    const Case cases[] = {
        {"centred",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {10, 20}},
         {450, 930},
         {650, 1030}},
        {"top-right corner", {{1, 1}, {1, 1}, {1, 1}, {100, 50}, {-5, -5}}, {975, 1865}, {1075, 1915}},
        {"bottom strip", {{0, 0}, {1, 0}, {0.5f, 0}, {-20, 80}, {0, 10}}, {10, 10}, {1070, 90}},
        {"full stretch inset", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -60}, {-20, 30}}, {0, 60}, {1040, 1920}},
        {"left half, pivot left", {{0, 0}, {0.5f, 1}, {0, 0.5f}, {0, 0}, {0, 0}}, {0, 0}, {540, 1920}},
    };
    for (const auto& c : cases) {
        RectTransform* rt = MakeRect(c.what, nullptr, c.spec);
        Canvas::ForceUpdateCanvases();
        ExpectCorners(rt, c.bl, c.tr, c.what);
        // The pass must leave the position it was given as it was, and only derive the corners
        // from it.
        EXPECT_NEAR(rt->anchoredPosition().x, c.spec.position.x, 1e-4f) << c.what;
        EXPECT_NEAR(rt->rect().width, c.tr.x - c.bl.x, 1e-3f) << c.what;
    }
}

TEST_F(LayoutTest, OffsetsAndSizeDeltaAgree) {
    RectTransform* rt = MakeRect("panel", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    rt->SetOffsetMin({10, 20});
    rt->SetOffsetMax({-30, -40});
    Canvas::ForceUpdateCanvases();
    ExpectCorners(rt, {10, 20}, {1050, 1880}, "offsets");
    // The size delta is offset max minus offset min: -30 - 10 = -40 and -40 - 20 = -60. The
    // anchored position is offset min plus the pivot's share of that: 10 - 20 = -10 and 20 - 30 =
    // -10.
    EXPECT_EQ(rt->sizeDelta(), Vector2(-40, -60));
    EXPECT_EQ(rt->anchoredPosition(), Vector2(-10, -10));
    EXPECT_EQ(rt->offsetMin(), Vector2(10, 20));
    EXPECT_EQ(rt->offsetMax(), Vector2(-30, -40));
    // The anchors still span 1080, so a width of 500 needs a size delta of 500 - 1080 = -580, not
    // 500.
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 500);
    EXPECT_FLOAT_EQ(rt->rect().width, 500);
}

TEST_F(LayoutTest, ChildrenFollowTheirParentsCornersAndKeepAnchoredPositions) {
    RectTransform* panel =
        MakeRect("panel", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {10, 20}});
    // Anchor and pivot are both the top-left corner, so the badge hangs from the panel's (450,
    // 1030).
    RectTransform* badge = MakeRect("badge", panel, {{0, 1}, {0, 1}, {0, 1}, {50, 50}, {0, 0}});
    RectTransform* corner = MakeRect("corner", nullptr, {{1, 1}, {1, 1}, {1, 1}, {100, 100}, {0, 0}});
    Canvas::ForceUpdateCanvases();
    ExpectCorners(badge, {450, 980}, {500, 1030}, "badge at the panel's top-left");
    // A wider screen: the corner element stays in the corner.
    Screen::SetResolution(1440, 2560);
    tw.Step();
    ExpectCorners(corner, {1340, 2460}, {1440, 2560}, "corner after resize");
    EXPECT_EQ(corner->anchoredPosition(), Vector2(0, 0));
    // Moving the local position by hand moves the anchored position with it.
    badge->SetLocalPosition(badge->localPosition() + Vector3(5, 0, 0));
    // The badge started at 0, so the 5 units added locally show up whole.
    EXPECT_FLOAT_EQ(badge->anchoredPosition().x, 5);
}

// The scale is (w / 1080)^(1 - match) x (h / 1920)^match, a blend of logarithms. At 2160x1920 and
// match 0.5 that gives sqrt(2 x 1), about 1.414, where a plain average would give 1.5.
TEST_F(LayoutTest, ScalerMatchesWidthOrHeightOnALogScale) {
    auto scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    struct Case {
        int w, h;
        float match, scale;
    };
    const Case cases[] = {
        {1080, 1920, 0, 1},
        {540, 960, 0.3f, 0.5f},
        {1080, 2340, 0, 1},
        {1080, 2340, 1, 2340.0f / 1920.0f},
        {1080, 2340, 0.5f, std::sqrt(2340.0f / 1920.0f)},
        {2160, 1920, 0.5f, std::sqrt(2.0f)},
    };
    for (const auto& c : cases) {
        Screen::SetResolution(c.w, c.h);
        scaler->matchWidthOrHeight = c.match;
        Canvas::ForceUpdateCanvases();
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << c.w << "x" << c.h << " match " << c.match;
        // The root is measured in canvas units, so pixels are divided by the scale: 540 / 0.5 =
        // 1080.
        EXPECT_NEAR(Root()->rect().width, static_cast<float>(c.w) / c.scale, 1e-2f);
    }
    // Half the reference size: a 100-unit corner element covers 50 pixels.
    Screen::SetResolution(540, 960);
    scaler->matchWidthOrHeight = 0;
    RectTransform* corner = MakeRect("corner", nullptr, {{1, 1}, {1, 1}, {1, 1}, {100, 100}, {0, 0}});
    Canvas::ForceUpdateCanvases();
    ExpectCorners(corner, {490, 910}, {540, 960}, "scaled corner");
}

TEST_F(LayoutTest, SafeAreaAnchorsAndScreenPointConversions) {
    Screen::SetSafeArea(Rect(0, 100, 1080, 1720)); // a notch on top, a bar below
    Rect safe = Screen::safeArea();
    RectTransform* fit = MakeRect("safe", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    // Anchors are fractions of the parent, so the pixel edges are divided by the screen size. With
    // zero size and position the panel then fills exactly the anchored box.
    fit->SetAnchorMin({safe.x / 1080.0f, safe.y / 1920.0f});
    fit->SetAnchorMax({safe.xMax() / 1080.0f, safe.yMax() / 1920.0f});
    Canvas::ForceUpdateCanvases();
    ExpectCorners(fit, {0, 100}, {1080, 1820}, "safe area panel");

    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(fit, {540, 960}, nullptr, local));
    EXPECT_NEAR(local.x, 0, 1e-3f);
    EXPECT_NEAR(local.y, 0, 1e-3f); // the safe area is centred at 960
    // Local points are measured from the pivot, here the centre (540, 960), so the top-right
    // corner reads (1080 - 540, 1820 - 960).
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(fit, {1080, 1820}, nullptr, local));
    EXPECT_NEAR(local.x, 540, 1e-3f);
    EXPECT_NEAR(local.y, 860, 1e-3f);
    // The lower edge counts as inside: y = 100 hits and 99 misses.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(fit, {5, 100}));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(fit, {5, 99}));
    // A rectangle rotated edge-on to the screen cannot be hit.
    fit->SetLocalEulerAngles({0, 90, 0});
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(fit, {540, 960}, nullptr, local));
}

TEST_F(LayoutTest, RowAndColumnGroupsUsePaddingSpacingAndAlignment) {
    RectTransform* bar = MakeRect("bar", nullptr, {{0, 0}, {0, 0}, {0, 0}, {500, 200}, {0, 0}});
    auto row = bar->owner()->AddComponent<HorizontalLayoutGroup>();
    // The order is left, right, top, bottom.
    row->padding = {10, 20, 30, 40};
    row->spacing = 5;
    row->childAlignment = TextAnchor::MiddleCenter;
    // The children are anchored to the bar's middle at zero offset, so the places expected below
    // can come only from the group.
    RectTransform* a = MakeRect("a", bar, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}});
    RectTransform* b = MakeRect("b", bar, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {60, 100}, {0, 0}});
    RectTransform* hidden =
        MakeRect("hidden", bar, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {60, 100}, {0, 0}});
    // An inactive child takes neither a slot nor spacing; counted, it would widen the content from
    // 165 to 230 and shift the other two.
    hidden->owner()->SetActive(false);
    LayoutRebuilder::ForceRebuildLayoutImmediate(bar);
    // Inner box x 10..480, y 40..170 (bottom 40, top 30). Content 165 wide, centred: starts at 10 +
    // (470-165)/2.
    float x0 = 10 + (470 - 165) / 2.0f;
    ExpectCorners(a, {x0, 40 + (130 - 50) / 2.0f}, {x0 + 100, 40 + (130 - 50) / 2.0f + 50}, "first in row");
    ExpectCorners(b, {x0 + 105, 40 + 15}, {x0 + 165, 40 + 115}, "second in row");

    row->childAlignment = TextAnchor::UpperLeft;
    // Height is now set by the group, so the child's own 50 gives way to the inner 130; its width
    // is not controlled and stays 100.
    row->childControlHeight = true;
    row->childForceExpandHeight = true;
    LayoutRebuilder::ForceRebuildLayoutImmediate(bar);
    ExpectCorners(a, {10, 40}, {110, 170}, "stretched to the row's height");

    RectTransform* column = MakeRect("column", nullptr, {{0, 0}, {0, 0}, {0, 0}, {300, 400}, {500, 0}});
    auto col = column->owner()->AddComponent<VerticalLayoutGroup>();
    col->spacing = 10;
    // The content is 100 + 10 + 50 = 160 high and sits on the bottom edge; the right edge is 500 +
    // 300 = 800.
    col->childAlignment = TextAnchor::LowerRight;
    RectTransform* c1 =
        MakeRect("c1", column, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0}});
    RectTransform* c2 = MakeRect("c2", column, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 50}, {0, 0}});
    Canvas::ForceUpdateCanvases(); // the frame's pass runs groups too
    ExpectCorners(c2, {750, 0}, {800, 50}, "last in column sits at the bottom right");
    ExpectCorners(c1, {700, 60}, {800, 160}, "first above it");
}

TEST_F(LayoutTest, GridFillsRowsFromTheUpperLeft) {
    RectTransform* grid = MakeRect("grid", nullptr, {{0, 1}, {0, 1}, {0, 1}, {330, 1000}, {0, 0}});
    auto g = grid->owner()->AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 80};
    g->spacing = {15, 10};
    g->padding = {0, 0, 5, 0};
    std::vector<RectTransform*> cells;
    // An empty spec will do, as the grid sets both the size and the place of its cells.
    for (int i = 0; i < 5; ++i)
        cells.push_back(MakeRect("cell", grid, {}));
    Canvas::ForceUpdateCanvases();
    // 330 wide fits three 100-wide cells with 15 between.
    ExpectCorners(cells[0], {0, 1920 - 5 - 80}, {100, 1920 - 5}, "cell 0");
    ExpectCorners(cells[2], {230, 1920 - 85}, {330, 1915}, "cell 2");
    // Rows are 80 + 10 = 90 apart, going down from the top padding of 5.
    ExpectCorners(cells[3], {0, 1920 - 5 - 80 - 90}, {100, 1920 - 5 - 90}, "cell 3 starts row 2");
    // A fixed count replaces the fit by width: the third cell no longer follows on row 1 though
    // there is room for it.
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 2;
    Canvas::ForceUpdateCanvases();
    ExpectCorners(cells[2], {0, 1920 - 5 - 170}, {100, 1920 - 5 - 90}, "two columns: cell 2 on row 2");
}

} // namespace
} // namespace ui_test
