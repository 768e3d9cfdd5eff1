// Where the garden's world panels go on the screen: inside the free view,
// clear of the controls and of each other, as near their own place as they
// can be, moved or drawn smaller but never dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "garden/GardenPanelLayout.h"

namespace {
using engine::Rect;
using engine::Vector2;

// A 540 x 960 screen above a 190-pixel banner, with a counter top left, a
// button top right and a Back button at the foot of the free view.
const Rect kView = Rect::MinMaxRect(0, 190, 540, 960);
const std::vector<Rect> kControls = {Rect::MinMaxRect(15, 855, 195, 935), Rect::MinMaxRect(355, 790, 525, 855),
                                     Rect::MinMaxRect(145, 200, 395, 275)};

WantedPanel At(float x, float y, float w, float h) { return {Rect(x, y, w, h), {x + w / 2, y + h / 2}}; }

std::string Problems(const std::vector<WantedPanel>& panels, const std::vector<PanelPlacement>& placed) {
    std::string out;
    if (placed.size() != panels.size()) return "a panel was dropped";
    std::vector<Rect> rects;
    for (std::size_t i = 0; i < panels.size(); ++i) rects.push_back(PlacedRect(panels[i], placed[i]));
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        const std::string name = "panel " + std::to_string(i);
        if (r.xMin() < kView.xMin() || r.yMin() < kView.yMin() || r.xMax() > kView.xMax() || r.yMax() > kView.yMax())
            out += name + " leaves the free view; ";
        for (const Rect& c : kControls)
            if (c.Overlaps(r)) out += name + " lies over a control; ";
        for (std::size_t j = 0; j < i; ++j)
            if (rects[j].Overlaps(r)) out += name + " lies over panel " + std::to_string(j) + "; ";
        if (!placed[i].clear) out += name + " found no clear place; ";
    }
    return out;
}

float Moved(const PanelPlacement& p) { return std::sqrt(p.shift.x * p.shift.x + p.shift.y * p.shift.y); }

TEST(GardenPanelLayout, APanelKeepsInsideTheFreeViewMovedNoFurtherThanItMust) {
    struct Case {
        const char* what;
        WantedPanel panel;
        float maxMove;  // pixels
        bool smaller;   // drawn smaller than its own size
    } cases[] = {
        {"clear of everything: where it is", At(220, 500, 100, 120), 0.0f, false},
        {"half under the top-right button: just clear of it", At(400, 720, 100, 120), 90.0f, false},
        {"over the Back button: just above or beside it", At(220, 230, 100, 120), 80.0f, false},
        {"half past the left edge: back on the screen", At(-50, 500, 100, 120), 60.0f, false},
        {"down in the banner beside Back: up and clear of it", At(300, 100, 100, 120), 140.0f, false},
        {"above the screen's top: down onto it", At(240, 920, 100, 120), 90.0f, false},
        {"taller than the whole view: drawn smaller", At(200, 150, 120, 900), 1e9f, true},
    };
    for (const Case& c : cases) {
        const auto placed = LayOutPanels({c.panel}, kView, kControls);
        EXPECT_EQ(Problems({c.panel}, placed), "") << c.what;
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_LE(Moved(placed[0]), c.maxMove) << c.what;
        EXPECT_EQ(placed[0].scale < 1.0f, c.smaller) << c.what;
    }
}

// Chests side by side, or two sites' labels on one spot, at a zoom where
// their labels are wider than a cell: each label is read on its own.
TEST(GardenPanelLayout, PanelsThatWouldOverlapAreSetApart) {
    const std::vector<std::vector<WantedPanel>> crowds = {
        {At(200, 500, 100, 120), At(200, 500, 100, 120)},
        {At(100, 500, 110, 120), At(170, 500, 110, 120), At(240, 500, 110, 120), At(310, 500, 110, 120)},
        {At(230, 670, 110, 120), At(260, 690, 110, 120), At(290, 710, 110, 120)}, // by the top-right button
    };
    for (std::size_t k = 0; k < crowds.size(); ++k) {
        const auto placed = LayOutPanels(crowds[k], kView, kControls);
        EXPECT_EQ(Problems(crowds[k], placed), "") << "crowd " << k;
        EXPECT_EQ(Moved(placed[0]), 0.0f) << "crowd " << k << ": the first keeps its place";
    }
}

// More panels than the view can hold apart: none is dropped, each still
// keeps inside the view and off the controls.
TEST(GardenPanelLayout, WithNoRoomLeftAPanelStillShowsClearOfTheControls) {
    std::vector<WantedPanel> many;
    for (int i = 0; i < 60; ++i) many.push_back(At(200, 450, 150, 150));
    const auto placed = LayOutPanels(many, kView, kControls);
    ASSERT_EQ(placed.size(), many.size());
    int crowded = 0;
    for (std::size_t i = 0; i < many.size(); ++i) {
        const Rect r = PlacedRect(many[i], placed[i]);
        EXPECT_TRUE(r.xMin() >= 0 && r.yMin() >= 190 && r.xMax() <= 540 && r.yMax() <= 960) << "panel " << i;
        for (const Rect& c : kControls) EXPECT_FALSE(c.Overlaps(r)) << "panel " << i;
        crowded += !placed[i].clear;
    }
    EXPECT_GT(crowded, 0) << "sixty panels of this size cannot all lie apart";
}

} // namespace
