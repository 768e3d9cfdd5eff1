#pragma once
// Automatic arrangement of a rectangle's children in a row, a column or a grid.
// The canvas layout pass runs a group before its children's own layout.
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class RectTransform;

class FieldVisitor;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    void VisitFields(FieldVisitor& visitor);
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

// Per-child sizing hints; a negative value is "not set".
class LayoutElement : public Behaviour {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    void VisitFields(FieldVisitor& visitor) override;
};

// Anything that knows its natural size (texts).
class ILayoutSize {
public:
    virtual ~ILayoutSize() = default;
    virtual float preferredWidth() const = 0;
    virtual float preferredHeight() const = 0;
};

class LayoutGroup : public Behaviour {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    void VisitFields(FieldVisitor& visitor) override;
    // Places (and sizes) the direct children that take part.
    virtual void SetLayout(RectTransform& self) = 0;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    // Controlled children get their preferred size (or the whole cross axis
    // with force expand); others keep their size.
    bool childControlWidth = false;
    bool childControlHeight = false;
    // Spreads spare room among the children's slots along the main axis, or
    // stretches controlled children across the cross axis.
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;
    // Children take their scaled size (cards growing in make room as they grow).
    bool childScaleWidth = false;
    bool childScaleHeight = false;
    bool reverseArrangement = false;
    void VisitFields(FieldVisitor& visitor) override;

protected:
    void Arrange(RectTransform& self, bool horizontal);
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void SetLayout(RectTransform& self) override { Arrange(self, true); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void SetLayout(RectTransform& self) override { Arrange(self, false); }
};

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{0.0f};
    Axis startAxis = Axis::Horizontal; // fill rows first, from the upper left
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;
    void VisitFields(FieldVisitor& visitor) override;

    void SetLayout(RectTransform& self) override;
};

class LayoutRebuilder {
public:
    // Runs the layout groups and rectangles below (and on) this one now.
    static void ForceRebuildLayoutImmediate(RectTransform* root);
};

} // namespace engine
