/*
 * Positions and sizes the children of a rectangle as a row, a column or a grid. Both kinds of
 * group gather the participating children, work out sizes and offsets measured from the parent's
 * top-left corner with y down, and hand each child to Place, which converts them to anchors, size
 * delta and anchored position. Rebuild walks a subtree from parent to child, so a group has sized
 * its children before their own groups read those sizes. The groups keep no results between runs;
 * they work from the current rectangles and settings.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/internal/CanvasSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/serial/Field.h"

namespace engine {
namespace {

// Direct children in sibling order. Only the child's own active flag is tested, not that of its
// ancestors.
std::vector<RectTransform*> LayoutChildren(RectTransform& self) {
    std::vector<RectTransform*> out;
    for (int i = 0; i < self.childCount(); ++i) {
        auto* c = RectTransform::Of(self.GetChildPtr(i));
        if (!c || !c->owner()->activeSelf()) continue;
        bool ignored = false;
        for (auto& comp : c->owner()->allComponents())
            if (UiKindOf(*comp) & kUiLayoutElement) {
                auto* le = static_cast<LayoutElement*>(comp.get());
                // A disabled layout element cannot take its child out of the layout.
                ignored = ignored || (le->enabled() && le->ignoreLayout);
            }
        if (ignored) continue;
        out.push_back(c);
    }
    return out;
}

// Takes the first size available: the preferred hint, the minimum hint, the component's natural
// size, then the current rectangle. Zero counts as a set hint; only negative values fall through.
float Preferred(RectTransform& c, int axis) {
    LayoutElement* le = nullptr;
    for (auto& comp : c.owner()->allComponents())
        if (UiKindOf(*comp) & kUiLayoutElement) le = static_cast<LayoutElement*>(comp.get());
    if (le && le->enabled()) {
        float p = axis == 0 ? le->preferredWidth : le->preferredHeight;
        if (p >= 0) return p;
        float m = axis == 0 ? le->minWidth : le->minHeight;
        if (m >= 0) return m;
    }
    for (auto& comp : c.owner()->allComponents())
        if (UiKindOf(*comp) & kUiLayoutSize)
            if (auto* s = dynamic_cast<ILayoutSize*>(comp.get()))
                return axis == 0 ? s->preferredWidth() : s->preferredHeight();
    return c.rect().size()[axis];
}

// Puts a child's rectangle at (x, y) from the parent's top-left corner (y down)
// with the given size, anchored to the top-left so the parent's size does not move it.
void Place(RectTransform& c, float x, float y, Vector2 size, bool setW, bool setH, Vector2 scaleUsed) {
    // Here and below, setters are called only for values that differ, so repeating a settled
    // layout writes nothing.
    if (c.anchorMin() != Vector2(0, 1) || c.anchorMax() != Vector2(0, 1)) {
        c.SetAnchorMin({0, 1});
        c.SetAnchorMax({0, 1});
    }
    Vector2 sd = c.sizeDelta();
    if (setW) sd.x = size.x;
    if (setH) sd.y = size.y;
    if (sd != c.sizeDelta()) c.SetSizeDelta(sd);
    // Read after the size was set, because the pivot offset depends on the new size.
    Vector2 scaled = c.rect().size() * scaleUsed;
    // The anchored position locates the pivot, with y up. A 100 by 40 child with a centred pivot
    // at x 10, y 20 gets (60, -40).
    Vector2 p(x + c.pivot().x * scaled.x, -(y + (1.0f - c.pivot().y) * scaled.y));
    if (p != c.anchoredPosition()) c.SetAnchoredPosition(p);
}

} // namespace

// Serves rows and columns alike by indexing vectors with main and cross. The first pass measures
// all children, since the spare room must be known before the second pass can place any of them.
void HorizontalOrVerticalLayoutGroup::Arrange(RectTransform& self, bool horizontal) {
    auto children = LayoutChildren(self);
    if (reverseArrangement) std::reverse(children.begin(), children.end());
    const int main = horizontal ? 0 : 1, cross = 1 - main;
    const bool controlMain = horizontal ? childControlWidth : childControlHeight;
    const bool controlCross = horizontal ? childControlHeight : childControlWidth;
    const bool expandMain = horizontal ? childForceExpandWidth : childForceExpandHeight;
    const bool expandCross = horizontal ? childForceExpandHeight : childForceExpandWidth;
    const bool scaleMain = horizontal ? childScaleWidth : childScaleHeight;
    const bool scaleCross = horizontal ? childScaleHeight : childScaleWidth;
    Rect r = self.rect();
    Vector2 inner(r.width - padding.horizontal(), r.height - padding.vertical());

    std::vector<Vector2> sizes;
    float total = 0;
    for (RectTransform* c : children) {
        Vector2 s(0.0f);
        s[main] = controlMain ? Preferred(*c, main) : c->rect().size()[main];
        // A controlled child fills the cross axis when expansion is on; without control, expansion
        // leaves its cross size alone.
        s[cross] =
            controlCross ? (expandCross ? inner[cross] : Preferred(*c, cross)) : c->rect().size()[cross];
        sizes.push_back(s);
        float sm = scaleMain ? c->localScale()[main] : 1.0f;
        total += s[main] * sm;
    }
    int n = static_cast<int>(children.size());
    if (n == 0) return;
    // There is one gap fewer than there are children. Three children of 100 with spacing 10 total
    // 320; in 380 of inner room that leaves 60 spare, or 20 extra per slot when expanding.
    total += spacing * static_cast<float>(n - 1);
    float spare = inner[main] - total;
    float slotExtra = 0;
    if (expandMain && spare > 0) {
        slotExtra = spare / static_cast<float>(n);
        // The slots have taken all the spare room, so alignment must not shift the whole row by it
        // as well.
        spare = 0;
    }
    float alignMain = horizontal ? AnchorFractionX(childAlignment) : AnchorFractionY(childAlignment);
    float alignCross = horizontal ? AnchorFractionY(childAlignment) : AnchorFractionX(childAlignment);
    float pos = (horizontal ? padding.left : padding.top) + std::max(0.0f, spare) * alignMain;
    if (spare < 0) pos = horizontal ? padding.left : padding.top; // overflow runs past the far edge
    for (int i = 0; i < n; ++i) {
        RectTransform* c = children[static_cast<size_t>(i)];
        Vector2 s = sizes[static_cast<size_t>(i)];
        float sm = scaleMain ? c->localScale()[main] : 1.0f;
        float sc = scaleCross ? c->localScale()[cross] : 1.0f;
        float slot = s[main] * sm + slotExtra;
        if (controlMain && expandMain) {
            // Divided by the scale so that the scaled child grows by exactly the slot's extra
            // room. At scale 0.5, an extra 20 adds 40 to the unscaled size.
            s[main] += slotExtra / sm;
            slot = s[main] * sm;
        }
        // An uncontrolled child keeps its size and is aligned within its wider slot: 100 in a slot
        // of 120 moves by 10 when centred. A controlled child under expansion fills its slot, so
        // nothing is added.
        float offMain = pos + (slot - s[main] * sm) * alignMain;
        float crossStart = horizontal ? padding.top : padding.left;
        // Unlike the main axis, the difference is not clamped: a child larger than the inner room
        // gets a negative one, and any alignment fraction above 0 moves it back past the starting
        // edge.
        float offCross = crossStart + (inner[cross] - s[cross] * sc) * alignCross;
        float x = horizontal ? offMain : offCross;
        float y = horizontal ? offCross : offMain;
        Vector2 scaleUsed = horizontal ? Vector2(sm, sc) : Vector2(sc, sm);
        Place(*c, x, y, s, horizontal ? controlMain : controlCross, horizontal ? controlCross : controlMain,
              scaleUsed);
        pos += slot + spacing;
    }
}

// Chooses the column and row counts first, then aligns the whole block of cells and places each
// child by its index. Children always take the cell size, whatever their own hints say.
void GridLayoutGroup::SetLayout(RectTransform& self) {
    auto children = LayoutChildren(self);
    int n = static_cast<int>(children.size());
    if (n == 0) return;
    Rect r = self.rect();
    Vector2 inner(r.width - padding.horizontal(), r.height - padding.vertical());
    int cols = 1, rows = 1;
    auto fit = [](float room, float cell, float gap) {
        // The last cell needs no gap after it, so one gap is added to the room: 320 with cells of
        // 100 and gaps of 10 gives 330 / 110 = 3. The small addition keeps rounding from losing an
        // exact fit, and at least one cell is used even if it does not fit.
        return std::max(1, static_cast<int>(std::floor((room + gap + 0.001f) / (cell + gap))));
    };
    // Kept at 1 or more because it is used as a divisor below.
    int k = std::max(1, constraintCount);
    if (constraint == Constraint::FixedColumnCount) {
        // Limited to the number of children, so that a short line is aligned by the cells it
        // really uses.
        cols = std::min(k, n);
        // Division rounded up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
        rows = (n + k - 1) / k;
    } else if (constraint == Constraint::FixedRowCount) {
        rows = std::min(k, n);
        cols = (n + k - 1) / k;
    } else if (startAxis == Axis::Horizontal) {
        cols = std::min(n, fit(inner.x, cellSize.x, spacing.x));
        rows = (n + cols - 1) / cols;
    } else {
        rows = std::min(n, fit(inner.y, cellSize.y, spacing.y));
        cols = (n + rows - 1) / rows;
    }
    Vector2 block(static_cast<float>(cols) * cellSize.x + static_cast<float>(cols - 1) * spacing.x,
                  static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y);
    Vector2 start(padding.left + (inner.x - block.x) * AnchorFractionX(childAlignment),
                  padding.top + (inner.y - block.y) * AnchorFractionY(childAlignment));
    // A fixed count decides the fill order by itself; startAxis matters only for Flexible. By rows
    // with 3 columns, index 4 lands in column 1, row 1.
    bool byRows = constraint == Constraint::FixedColumnCount ||
                  (constraint == Constraint::Flexible && startAxis == Axis::Horizontal);
    for (int i = 0; i < n; ++i) {
        int col = byRows ? i % cols : i / rows;
        int row = byRows ? i / cols : i % rows;
        Place(*children[static_cast<size_t>(i)], start.x + static_cast<float>(col) * (cellSize.x + spacing.x),
              start.y + static_cast<float>(row) * (cellSize.y + spacing.y), cellSize, true, true,
              Vector2(1.0f));
    }
}

} // namespace engine

namespace engine {
namespace {
// Depth first, and the order matters: the rectangle is resolved, its groups then arrange the
// children, and only after that are the children visited. An inactive object ends the walk for its
// whole subtree, while a plain transform is passed through to reach rectangles below it.
void Rebuild(Transform* t) {
    if (!t->owner()->activeInHierarchy()) return;
    if (auto* rt = RectTransform::Of(t)) {
        rt->ApplyLayout();
        for (auto& c : rt->owner()->allComponents())
            if (UiKindOf(*c) & kUiLayoutGroup)
                if (auto* g = static_cast<LayoutGroup*>(c.get()); g->enabled()) g->SetLayout(*rt);
    }
    for (int i = 0; i < t->childCount(); ++i)
        Rebuild(t->GetChildPtr(i));
}
} // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
    if (!root) return;
    // Canvas roots come first because the rectangles below are worked out from their parents down.
    // Groups above the given root are not run, so a size that they assign to it is used as it
    // stands.
    canvas_system::PlaceRoots();
    Rebuild(root);
}

void RectOffset::VisitFields(FieldVisitor& v) {
    v("left", left);
    v("right", right);
    v("top", top);
    v("bottom", bottom);
}

void LayoutElement::VisitFields(FieldVisitor& v) {
    v("ignoreLayout", ignoreLayout);
    v("minWidth", minWidth);
    v("minHeight", minHeight);
    v("preferredWidth", preferredWidth);
    v("preferredHeight", preferredHeight);
    v("flexibleWidth", flexibleWidth);
    v("flexibleHeight", flexibleHeight);
}

void LayoutGroup::VisitFields(FieldVisitor& v) {
    v("padding", padding);
    v("childAlignment", childAlignment);
}

// Rows and columns add no fields of their own, so this covers both.
void HorizontalOrVerticalLayoutGroup::VisitFields(FieldVisitor& v) {
    LayoutGroup::VisitFields(v);
    v("spacing", spacing);
    v("childForceExpandWidth", childForceExpandWidth);
    v("childForceExpandHeight", childForceExpandHeight);
    v("childControlWidth", childControlWidth);
    v("childControlHeight", childControlHeight);
    v("childScaleWidth", childScaleWidth);
    v("childScaleHeight", childScaleHeight);
    v("reverseArrangement", reverseArrangement);
}

void GridLayoutGroup::VisitFields(FieldVisitor& v) {
    LayoutGroup::VisitFields(v);
    v("cellSize", cellSize);
    v("spacing", spacing);
    v("startAxis", startAxis);
    v("constraint", constraint);
    // Visited as it is; SetLayout raises values below 1 when it uses them.
    v("constraintCount", constraintCount);
}

} // namespace engine
