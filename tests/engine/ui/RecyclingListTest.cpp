// A recycling list over a thousand places of a scroll view's row: items only
// round the view, each at its own place, the rest padded.
#include <algorithm>
#include <vector>

#include "engine/ui/RecyclingList.h"
#include "tests/engine/ui/UiFixture.h"

namespace ui_test {
namespace {

// An item standing for one place; the host's own record of which.
class Place : public Behaviour {
public:
    int at = -1;
    bool busy = false;
};

struct RecyclingListTest : UiFixture {
    Ref<ScrollRect> scroll;
    Ref<HorizontalLayoutGroup> row;
    RectTransform* content = nullptr;
    std::vector<Ref<Place>> items;
    std::vector<int> gone; // places of items let go, in order
    std::vector<int> removed; // places no longer on the list
    RecyclingList<Place> list;
    RecyclingList<Place>::Hooks hooks;
    static constexpr int kCount = 1000;

    void SetUp() override {
        UiFixture::SetUp();
        // A 500 wide view over a row of 100 wide items, 10 apart, with 20 of room at each end.
        auto* view = MakeRect("view", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {500, 120}, {0, 0}});
        view->owner()->AddComponent<Image>();
        content = MakeRect("content", view, {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0}});
        row = content->owner()->AddComponent<HorizontalLayoutGroup>();
        row->spacing = 10;
        row->padding = {20, 20, 0, 0};
        scroll = view->owner()->AddComponent<ScrollRect>();
        scroll->content = Ref<RectTransform>(content);
        scroll->vertical = false;
        list.view = scroll;
        list.layout = row;
        list.pitch = 110;
        hooks.placeOf = [this](const Place& p) {
            return std::find(removed.begin(), removed.end(), p.at) != removed.end() ? -1 : p.at;
        };
        hooks.make = [this](int at) -> Ref<Place> {
            if (std::find(removed.begin(), removed.end(), at) != removed.end()) return {};
            auto* rt = MakeRect("item", content, {{0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0}});
            auto p = rt->owner()->AddComponent<Place>();
            p->at = at;
            return p;
        };
        hooks.release = [this](const Ref<Place>& p) {
            gone.push_back(p->at);
            Destroy(p->gameObject());
        };
        hooks.held = [](const Place& p) { return p.busy; };
    }
    std::vector<int> Places() const {
        std::vector<int> out;
        for (const auto& p : items) out.push_back(p->at);
        return out;
    }
    static std::vector<int> Run(int from, int to) {
        std::vector<int> out;
        for (int i = from; i <= to; ++i) out.push_back(i);
        return out;
    }
    // The content scrolled to show from `x` canvas units past its start.
    void ScrollTo(float x) {
        content->SetAnchoredPosition({-x, 0});
        list.Fill(items, kCount, hooks);
        tw.Step();
    }
};

TEST_F(RecyclingListTest, ItemsStandOnlyRoundTheViewAtTheirPlacesAndTheRestIsPadded) {
    ScrollTo(0);
    // Places 0 to 4 show (20 + 5 x 110 > 500), and one more ahead.
    EXPECT_EQ(Places(), Run(0, 5));
    EXPECT_EQ(row->padding.left, 20.0f);
    EXPECT_EQ(row->padding.right, 20.0f + (kCount - 1 - 5) * 110.0f);
    EXPECT_NEAR(content->sizeDelta().x, 20 + 20 + kCount * 110.0f - 10, 0.01f) << "as wide as every place";

    // Far along: the first ones let go, those round the new view made, in place order.
    ScrollTo(20 + 300 * 110.0f);
    EXPECT_EQ(Places(), Run(299, 305));
    EXPECT_EQ(gone, Run(0, 5));
    EXPECT_EQ(row->padding.left, 20.0f + 299 * 110.0f);
    for (size_t i = 0; i + 1 < items.size(); ++i)
        EXPECT_LT(items[i]->transform()->GetSiblingIndex(), items[i + 1]->transform()->GetSiblingIndex());

    // A little on: those behind are kept until three places out of view.
    gone.clear();
    ScrollTo(20 + 302 * 110.0f);
    EXPECT_EQ(Places(), Run(299, 307));
    EXPECT_TRUE(gone.empty());
    ScrollTo(20 + 303 * 110.0f);
    EXPECT_EQ(Places(), Run(300, 308));
    EXPECT_EQ(gone, std::vector<int>{299});

    // One whose place is gone goes at once, in view or not.
    removed.push_back(304);
    gone.clear();
    ScrollTo(20 + 303 * 110.0f);
    EXPECT_EQ(gone, std::vector<int>{304});
    // One held (flying out) stays wherever the view goes.
    items.front()->busy = true;
    ScrollTo(20 + 600 * 110.0f);
    EXPECT_EQ(items.front()->at, 300) << "held";
    items.front()->busy = false;
    ScrollTo(20 + 600 * 110.0f);
    EXPECT_EQ(Places(), Run(599, 605));
}

} // namespace
} // namespace ui_test
