#pragma once
// A long run of places along a scroll view's horizontal content, left to
// right, of which only those in view and `ahead` either side have an item
// object. The host keeps the items in a list of its own and says, through
// callbacks, which place an item stands for (none once its place is gone),
// how a place's item is made and how an item is let go; the list knows
// nothing else of them. An item is let go once its place lies `kept` places
// out of view, unless the host holds it (one growing in or flying out).
//
// The content's horizontal layout group pads the places without an item, so
// the content is as wide as every place and each item stands at its own; an
// item's width counts as it is scaled, so one growing in pushes the others.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

template <typename T> class RecyclingList {
public:
    struct Hooks {
        std::function<int(const T&)> placeOf;  // the item's place, or -1 when its place is gone
        std::function<Ref<T>(int place)> make; // a new item for the place (may be none)
        std::function<void(const Ref<T>&)> release;
        std::function<bool(const T&)> held;    // kept whatever its place while this answers true
    };

    Ref<ScrollRect> view;
    Ref<HorizontalLayoutGroup> layout; // on the scroll view's content
    float pitch = 0;                   // a place's width with its spacing
    int ahead = 1;
    int kept = 3;

    // The places in view as the content stands (all of them while there is
    // no laid-out view to scroll).
    struct Window {
        int firstInView = 0, lastInView = -1;
        bool laidOut = false;
    };
    Window InView(int count) {
        Window w;
        RectTransform* content = Content();
        w.laidOut = content && view && layout && pitch > 0.0f;
        if (!w.laidOut) {
            w.lastInView = count - 1;
            return w;
        }
        Remember();
        const Rect shown = view->viewBounds();
        const float scrolled = std::max(0.0f, -content->anchoredPosition().x);
        w.firstInView = static_cast<int>(std::floor((scrolled - padLeft) / pitch));
        w.lastInView = static_cast<int>(std::floor((scrolled + shown.width - padLeft) / pitch));
        return w;
    }

    // Brings `items` to the places round the view of `count`: lets go of
    // those far out of view or without a place, makes those missing, keeps
    // the list and the content's children in place order and pads the rest.
    // Answers the items made; `changedOut`, when given, says whether anything moved.
    std::vector<Ref<T>> Fill(std::vector<Ref<T>>& items, int count, const Hooks& hooks, bool* changedOut = nullptr) {
        // What the host counts as the places in view, so it can ration its own work to them.
        lastWindow = InView(count);
        std::vector<Ref<T>> made;
        const Window w = lastWindow;
        const int wantFrom = std::max(0, w.firstInView - ahead), wantTo = std::min(count - 1, w.lastInView + ahead);
        const int keepFrom = w.firstInView - kept, keepTo = w.lastInView + kept;
        auto placeOf = [&](const Ref<T>& item) { return item ? hooks.placeOf(*item) : -1; };

        bool changed = false;
        std::erase_if(items, [&](const Ref<T>& item) {
            if (!item) return true;
            if (hooks.held && hooks.held(*item)) return false;
            const int at = placeOf(item);
            if (at >= 0 && at >= keepFrom && at <= keepTo) return false;
            hooks.release(item);
            changed = true;
            return true;
        });
        // The items stand for one run of places: those wanted and those kept.
        int from = wantFrom, to = wantTo;
        std::vector<char> carded(static_cast<std::size_t>(std::max(count, 0)), 0);
        for (const auto& item : items) {
            const int at = placeOf(item);
            if (at < 0 || at >= count) continue;
            carded[static_cast<std::size_t>(at)] = 1;
            if (at < keepFrom || at > keepTo) continue;
            from = std::min(from, at);
            to = std::max(to, at);
        }
        for (int i = std::max(from, 0); i <= to && i < count; ++i) {
            if (carded[static_cast<std::size_t>(i)]) continue;
            if (auto item = hooks.make(i)) {
                items.push_back(item);
                made.push_back(item);
            }
        }
        if (!made.empty()) changed = true;

        auto order = [&](const Ref<T>& item) {
            const int at = placeOf(item);
            return at < 0 ? std::numeric_limits<int>::max() : at;
        };
        auto before = [&](const Ref<T>& a, const Ref<T>& b) { return order(a) < order(b); };
        if (!std::is_sorted(items.begin(), items.end(), before)) {
            std::stable_sort(items.begin(), items.end(), before);
            changed = true;
        }
        if (changed)
            for (auto& item : items)
                if (item) item->transform()->SetAsLastSibling();
        if (w.laidOut && Pad(items, count, from, to, placeOf)) changed = true;
        if (changedOut) *changedOut = changed;
        return made;
    }

    Window lastWindow;

private:
    RectTransform* Content() const { return layout ? RectTransform::Of(layout->transform().Get()) : nullptr; }

    // The layout's own padding, taken once: the room before the first place and after the last.
    void Remember() {
        if (padLeft >= 0.0f) return;
        padLeft = layout->padding.left;
        padRight = layout->padding.right;
    }

    template <typename PlaceOf>
    bool Pad(const std::vector<Ref<T>>& items, int count, int from, int to, PlaceOf placeOf) {
        RectTransform* content = Content();
        const float spacing = layout->spacing;
        float width = padLeft + padRight - (count > 0 ? spacing : 0.0f);
        int carded = 0;
        for (const auto& item : items) {
            if (placeOf(item) < 0) continue;
            auto* rt = RectTransform::Of(item->transform().Get());
            width += (rt ? rt->rect().width * std::abs(rt->localScale().x) : 0.0f) + spacing;
            ++carded;
        }
        width += static_cast<float>(count - carded) * pitch;
        const bool any = !items.empty();
        const float left = padLeft + (any ? static_cast<float>(std::max(0, from)) : 0.0f) * pitch;
        const float right =
            padRight + (any ? static_cast<float>(std::max(0, count - 1 - std::min(to, count - 1))) : 0.0f) * pitch;
        const float shownWidth = std::max(width, view->viewBounds().width);
        if (layout->padding.left == left && layout->padding.right == right && content->sizeDelta().x == shownWidth)
            return false;
        layout->padding.left = left;
        layout->padding.right = right;
        content->SetSizeDelta({shownWidth, content->sizeDelta().y});
        return true;
    }

    float padLeft = -1.0f, padRight = 0.0f;
};

} // namespace engine
