/*
 * Checks a scrolling grid of level buttons that keeps a small pool of entries and binds them to
 * other levels as the content moves. The fixture builds a 400 by 400 scroll view around one 100 by
 * 100 template, and each test calls Initialize before it scrolls, turns the screen or re-enables
 * the scroller. CountingEntry records what Setup hands it, so index, rebinding and click callback
 * can be read back. The expected distances rest on a step of 120, an entry's 100 plus a gap of 20.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Screen.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "screens/ContinuousScroll.h"
#include "screens/ScreensTypes.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {
// An entry that remembers what it was bound to.
class CountingEntry : public UI_LevelElementBase {
public:
    int levelIdx = -1;
    // Tells a rebinding to the same level from no rebinding, which levelIdx alone can't show.
    int setups = 0;
    std::function<void()> onClicked;
    void Setup(int idx, std::function<void()> clicked) override {
        levelIdx = idx;
        ++setups;
        onClicked = std::move(clicked);
    }
};

// The plain transform is swapped for a RectTransform before parenting and sizing; a null parent
// leaves the object a root.
Ref<RectTransform> RectObject(const std::string& name, Transform* parent, Vector2 size) {
    auto go = GameObject::Create(name);
    go->ReplaceTransform(std::make_unique<RectTransform>());
    auto rt = Ref<RectTransform>(dynamic_cast<RectTransform*>(go->transform().Get()));
    if (parent) rt->SetParent(parent, false);
    rt->SetSizeDelta(size);
    return rt;
}

class ContinuousScrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterScreensTypes();
        TypeRegistry::RegisterComponent<CountingEntry>("CountingEntry");
        // Portrait gives two columns; the test that turns the screen expects six in landscape.
        Screen::SetResolution(1080, 1920);
        auto view = RectObject("Scroll", nullptr, Vector2(400, 400));
        auto scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->horizontal = false;
        auto content = RectObject("Content", view.Get(), Vector2(400, 400));
        scroll->content = content;
        auto entry = RectObject("Template", content.Get(), Vector2(100, 100));
        auto tmpl = entry->gameObject()->AddComponent<CountingEntry>();
        scroller = view->gameObject()->AddComponent<ContinuousScroll>();
        scroller->scrollRect = scroll;
        scroller->content = content;
        scroller->levelElementTemplate = Ref<UI_LevelElementBase>(tmpl.Get());
        // Works as the highest index: 10 shows eleven entries, 0 to 10.
        scroller->elementsTotalCount = 10;
    }
    // Lists the active entries in pool order. Of 12 pooled entries the one beyond index 10 is
    // switched off and so left out.
    std::vector<CountingEntry*> Shown() const {
        std::vector<CountingEntry*> out;
        for (auto& e : scroller->elements)
            if (e && e->gameObject()->activeSelf()) out.push_back(dynamic_cast<CountingEntry*>(e.Get()));
        return out;
    }
    testing_support::TestWorld tw{0.02f};
    Ref<ContinuousScroll> scroller;
};
} // namespace

TEST_F(ContinuousScrollTest, ShowsTotalPlusOneEntriesAndSizesTheContent) {
    scroller->Initialize();
    // 400 / 120 rounds up to 4 rows; with 2 spare rows that is 6, times 2 columns is 12.
    EXPECT_EQ(scroller->elements.size(), 12u) << "a viewport four entries high, 2 columns, two spare rows";
    auto shown = Shown();
    ASSERT_EQ(shown.size(), 11u);
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i]->levelIdx, static_cast<int>(i));
        EXPECT_EQ(shown[i]->gameObject()->name(), "LevelButton_" + std::to_string(i + 1));
    }
    EXPECT_FLOAT_EQ(scroller->content->sizeDelta().y, 20 + 20 * 5 + 100 * 6 + 20) << "six rows";
    auto rt = dynamic_cast<RectTransform*>(shown[3]->transform().Get());
    // Entry 3 is row 1, column 1: half a step right of the centre, and down by the margin 20, half
    // an entry 50 and one step 120.
    EXPECT_EQ(rt->anchoredPosition(), Vector2(60, -20 - 50 - 120));
    int clicked = -1;
    scroller->clickedLevel.AddListener([&](int idx) { clicked = idx; });
    shown[7]->onClicked();
    EXPECT_EQ(clicked, 7);
}

TEST_F(ContinuousScrollTest, ScrollingRebindsOnlyPastARowStep) {
    scroller->elementsTotalCount = 100;
    scroller->Initialize();
    auto* first = dynamic_cast<CountingEntry*>(scroller->elements[0].Get());
    const int setups = first->setups;
    Vector2 p = scroller->content->anchoredPosition();
    scroller->content->SetAnchoredPosition(p + Vector2(0, 50));
    tw.Step(1);
    EXPECT_EQ(first->setups, setups) << "less than one row step moves nothing";
    // 270 lies between two steps (240) and three (360), and two rows of two columns make level 4
    // the first.
    scroller->content->SetAnchoredPosition(p + Vector2(0, 20 + 250));
    tw.Step(1);
    EXPECT_EQ(first->levelIdx, 4) << "two rows scrolled: the first entry now shows level 4";
}

TEST_F(ContinuousScrollTest, TurningTheScreenSwitchesColumnsInTheSameFrame) {
    scroller->Initialize();
    Screen::SetResolution(1920, 1080);
    tw.Step(1);
    EXPECT_EQ(scroller->columnCount, 6);
    EXPECT_EQ(scroller->elements.size(), 12u) << "the entries there are are re-placed at once";
    auto shown = Shown();
    ASSERT_EQ(shown.size(), 11u);
    auto rt = dynamic_cast<RectTransform*>(shown[7]->transform().Get());
    // Six columns are centred on 2.5, so column 1 lies at -180.
    EXPECT_NEAR(rt->anchoredPosition().x, (1 - 2.5f) * 120, 1e-3f) << "level 7 sits in row 1, column 1";
    tw.Step(1);
    EXPECT_EQ(scroller->elements.size(), 36u) << "and the pool grows to six columns in the next frame";
}

TEST_F(ContinuousScrollTest, ReEnablingWithoutAStartProviderStartsAtTheTop) {
    scroller->Initialize();
    scroller->gameObject()->SetActive(false);
    scroller->gameObject()->SetActive(true);
    // Index 0 gives 20 - 120 = -100. Index 6 is in row 3 and gives 20 + 240 = 260, which keeps one
    // row above the starting one.
    EXPECT_FLOAT_EQ(scroller->content->anchoredPosition().y, 20 + (-2.0f / 2) * 120);
    EXPECT_EQ(dynamic_cast<CountingEntry*>(scroller->elements[0].Get())->levelIdx, 0);
    scroller->getStartElementIdx = [] { return 6; };
    scroller->gameObject()->SetActive(false);
    scroller->gameObject()->SetActive(true);
    EXPECT_FLOAT_EQ(scroller->content->anchoredPosition().y, 20 + (4.0f / 2) * 120);
}
