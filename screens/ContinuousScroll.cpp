/*
 * Shows a long list of levels with a small pool of entries. Initialize picks the column count and
 * sets up anchors, content length and pool; after that, each Update checks the orientation and
 * hands over to TryPlaceElements. That turns the scroll position into a first index and binds the
 * entries to the indices from there on. The last index and column count are remembered, so a list
 * at rest is not laid out again. The template, content and total have to be set before Initialize.
 */
#include "screens/ContinuousScroll.h"

#include <climits>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/EditorActions.h"

BREW_REGISTER_COMPONENT(ContinuousScroll)

using engine::Vector2;

void ContinuousScroll::VisitFields(engine::FieldVisitor& v) {
    v("levelElementTemplate", levelElementTemplate);
    v("scrollRect", scrollRect);
    v("content", content);
    v("spacing", spacing);
    v("borderTopBot", borderTopBot);
    v("portraitColumnCount", portraitColumnCount);
    v("landscapeColumnCount", landscapeColumnCount);
    v("columnCount", columnCount);
    v("elementsTotalCount", elementsTotalCount);
}

// Null when there is no template or its transform is not a RectTransform; the callers test for
// this.
engine::RectTransform* ContinuousScroll::TemplateRect() const {
    if (!levelElementTemplate) return nullptr;
    return dynamic_cast<engine::RectTransform*>(levelElementTemplate->transform().Get());
}

// With nothing to measure the result is an empty rectangle, for which the pool still gets its two
// spare rows.
engine::Rect ContinuousScroll::ViewportRect() const {
    if (!scrollRect) return {};
    if (scrollRect->viewport) return scrollRect->viewport->rect();
    if (auto* own = dynamic_cast<engine::RectTransform*>(scrollRect->transform().Get())) return own->rect();
    return {};
}

void ContinuousScroll::CheckOrientation() {
    // A square screen counts as portrait. The column count set here replaces whatever value was
    // loaded.
    isLandscape = engine::Screen::width() > engine::Screen::height();
    columnCount = isLandscape ? landscapeColumnCount : portraitColumnCount;
}

void ContinuousScroll::Initialize() {
    elements.clear();
    // Must come before Init, which uses the column count for the content length and the pool size.
    CheckOrientation();
    lastColumnCount = columnCount;
    Init();
    Update();
}

void ContinuousScroll::Init() {
    if (init) return;
    init = true;
    auto* tmpl = TemplateRect();
    if (content && tmpl) {
        // Pinning the content by its top edge makes it grow downwards and makes its y the distance
        // scrolled. The template is anchored to the top centre, and its copies inherit this, which
        // the placement formulas rely on. The other branch does the same from the left edge.
        if (isVertical()) {
            content->SetPivot(Vector2(0.5f, 1));
            content->SetAnchorMin(Vector2(0, 1));
            content->SetAnchorMax(Vector2(1, 1));
            content->SetAnchoredPosition(Vector2(0, 0));
            tmpl->SetAnchorMin(Vector2(0.5f, 1));
            tmpl->SetAnchorMax(Vector2(0.5f, 1));
        } else {
            content->SetPivot(Vector2(0, 0.5f));
            content->SetAnchorMin(Vector2(0, 0));
            content->SetAnchorMax(Vector2(0, 1));
            content->SetAnchoredPosition(Vector2(0, 0));
            if (auto* parent = dynamic_cast<engine::RectTransform*>(content->parentPtr()))
                content->SetSizeDelta(Vector2(content->sizeDelta().x, parent->sizeDelta().y));
            tmpl->SetAnchorMin(Vector2(0, 0.5f));
            tmpl->SetAnchorMax(Vector2(0, 0.5f));
        }
    }
    lastStartIdx = INT_MIN;
    SetContentSize();
    // Needed here because a forced placement does not fill the pool itself.
    EnsureElementCount();
    TryPlaceElements(true);
}

void ContinuousScroll::SetContentSize() {
    auto* tmpl = TemplateRect();
    if (!content || !tmpl || columnCount <= 0) return;
    const int rows = elementsTotalCount / columnCount;
    const bool vertical = isVertical();
    const float s = vertical ? tmpl->rect().height : tmpl->rect().width;
    const float g = vertical ? spacing.y : spacing.x;
    // With 10 elements in 2 columns, entries of 100, gaps of 20 and borders of 20, rows is 5 and
    // the length is 20 + 5 * 20 + 6 * 100 + 20 = 740.
    const float length = borderTopBot.x + g * static_cast<float>(rows) + s * static_cast<float>(rows + 1) + borderTopBot.y;
    Vector2 size = content->sizeDelta();
    if (vertical)
        size.y = length;
    else
        size.x = length;
    content->SetSizeDelta(size);
}

void ContinuousScroll::EnsureElementCount() {
    auto* tmpl = TemplateRect();
    if (!tmpl) return;
    const engine::Rect view = ViewportRect();
    const float w = tmpl->rect().width, h = tmpl->rect().height;
    if (w <= 0 || h <= 0) return;
    // Takes the larger count of the two axes, which covers either scroll direction. A view of 400
    // by 900 with entries of 150 by 200 needs max(3, 5) = 5, so 2 columns make a pool of 14.
    const int n = static_cast<int>(std::max(std::ceil(view.width / w), std::ceil(view.height / h)));
    auto templateGo = levelElementTemplate->gameObject();
    // Copies take over the active state of their source, so the template is on while it is copied
    // and off again at the end.
    templateGo->SetActive(true);
    const size_t wanted = static_cast<size_t>(std::max(0, columnCount * (n + 2)));
    while (elements.size() < wanted) {
        auto copy = engine::Instantiate(*templateGo, templateGo->transform()->parent());
        elements.push_back(copy ? copy->GetComponent<UI_LevelElementBase>() : engine::Ref<UI_LevelElementBase>());
        // A failed copy ends the loop, so the pool is not filled up with empty entries; placement
        // skips the one just added.
        if (!copy) break;
    }
    while (elements.size() > wanted) {
        // Hidden first, so the entry is off screen whenever its destruction takes effect.
        if (auto last = elements.back()) {
            last->gameObject()->SetActive(false);
            EditorActions::DelayedEditorDestroy(last->gameObject());
        }
        elements.pop_back();
    }
    templateGo->SetActive(false);
}

void ContinuousScroll::TryPlaceElements(bool force) {
    bool changed = force;
    if (!force) {
        EnsureElementCount();
        // At the top of the list the first index is 0 for any column count, so a change of columns
        // has to be noticed separately.
        changed = lastColumnCount != columnCount;
    }
    lastColumnCount = columnCount;
    auto* tmpl = TemplateRect();
    if (!tmpl || !content || columnCount <= 0) return;
    const float w = tmpl->rect().width, h = tmpl->rect().height;
    const bool vertical = isVertical();
    float offset, step;
    if (vertical) {
        // Measured from the content's anchor at the top of the view, so the
        // list does not depend on where the view's own pivot sits.
        offset = content->anchoredPosition().y - borderTopBot.x;
        step = h + spacing.y;
    } else {
        // Scrolling right makes the content's x negative. Taking off two entry widths starts the
        // pool early: at x = -500 with entries of 100, the offset is 320, which is step 2.
        offset = borderTopBot.x - content->anchoredPosition().x - 2 * w;
        step = w + spacing.x;
    }
    // Scrolled to 470 with a border of 20 and a step of 120, the offset is 450, so 3 whole rows
    // are past and 2 columns start at index 6. Pulling beyond the start gives a negative value,
    // held at 0.
    const int startIdx = std::max(0, static_cast<int>(std::floor(offset / step))) * columnCount;
    if (!changed && startIdx == lastStartIdx) return;
    lastStartIdx = startIdx;
    const float c = static_cast<float>(columnCount);
    for (size_t k = 0; k < elements.size(); ++k) {
        auto& entry = elements[k];
        if (!entry) continue;
        const int index = startIdx + static_cast<int>(k);
        // Entries past the end are hidden but stay in the pool, ready for scrolling back.
        if (index > elementsTotalCount) {
            entry->gameObject()->SetActive(false);
            continue;
        }
        entry->gameObject()->SetActive(true);
        // The click action holds a reference it can test, so a click after the list is gone does
        // nothing. The index is copied, as k moves on.
        engine::Ref<ContinuousScroll> self(this);
        entry->Setup(index, [self, index] {
            if (auto* s = self.Get()) s->ClickedLevel(index);
        });
        const float row = static_cast<float>(index / columnCount);
        const float column = static_cast<float>(index % columnCount);
        Vector2 pos;
        if (vertical) {
            // Centres the columns around x = 0: two of width 100 with a gap of 20 sit at -60 and
            // 60. Rows run downwards from the top, the first at y = -70 for a height of 100 and a
            // border of 20.
            pos.x = (column - (c - 1) / 2) * (w + spacing.x);
            pos.y = -borderTopBot.x - h / 2 - row * (h + spacing.y);
        } else {
            pos.x = borderTopBot.x + w / 2 + row * (w + spacing.x);
            pos.y = ((c - 1) / 2 - column) * (h + spacing.y);
        }
        if (auto* rt = dynamic_cast<engine::RectTransform*>(entry->transform().Get())) {
            // A fresh copy takes up its copied layout on its first read; read it
            // first so that this placement is not overwritten afterwards.
            (void)rt->anchoredPosition();
            rt->SetAnchoredPosition(pos);
        }
        entry->gameObject()->SetName("LevelButton_" + std::to_string(index + 1));
    }
    SetContentSize();
}

void ContinuousScroll::Update() {
    // Kept before CheckOrientation overwrites it; a turn of the screen forces a new layout.
    const bool wasLandscape = isLandscape;
    CheckOrientation();
    const bool force = forceUpdate || wasLandscape != isLandscape || engine::Input::GetKeyDown(engine::KeyCode::Space);
    TryPlaceElements(force);
    forceUpdate = false;
}

void ContinuousScroll::OnEnable() {
    if (!init) return;
    Init();
    // The first index may be unchanged on return, so the force is what gets the entries bound
    // again.
    forceUpdate = true;
    auto* tmpl = TemplateRect();
    if (content && tmpl) {
        const float a = static_cast<float>(getStartElementIdx ? getStartElementIdx() : 0);
        engine::Vector2 p = content->anchoredPosition();
        // In portrait with 2 columns, level 8 gives (8 - 2) / 2 = 3 rows, so with steps of 120 y
        // is 380 and the level's own row comes second in view.
        if (isVertical())
            p.y = borderTopBot.x + ((a - static_cast<float>(portraitColumnCount)) / static_cast<float>(columnCount)) *
                                       (tmpl->rect().height + spacing.y);
        else
            p.x = borderTopBot.x - ((a - static_cast<float>(landscapeColumnCount)) /
                                    static_cast<float>(landscapeColumnCount)) *
                                       (tmpl->rect().width + spacing.x);
        content->SetAnchoredPosition(p);
    }
    Update();
}
