// The saved fields of the canvas components, for templates, copies and the
// debug menu, and their registration by class name. Pictures, fonts, sprite
// sheets and materials are shared assets the code hands over; they are not
// fields here, so a copy keeps none of them until its code sets them.
#include "engine/render/Camera.h"
#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypesRegistry.h"

namespace engine {

void RectTransform::VisitFields(FieldVisitor& v) {
    // The anchored position lives in the local position; the visitor gets a
    // stored copy, and what it writes there is taken up afterwards.
    if (fieldsVisited) {
        // Values still pending from an earlier visit are taken up first; the assignments below
        // would overwrite anchoredField and the remembered state, and that write would be lost.
        TakeVisitedFields();
        fieldsVisited = false;
    }
    // The field and its remembered twin start out equal, so a later difference shows that the
    // visitor wrote a new position. The anchors, pivot and size are remembered for the same
    // reason, and this must happen before the visitor runs because it gets those members
    // themselves and may change them in place.
    anchoredField = anchoredSeen = anchoredPosition();
    seenMin = aMin;
    seenMax = aMax;
    seenPivot = pivotPoint;
    seenSize = size;
    fieldsVisited = true;
    v("anchorMin", aMin);
    v("anchorMax", aMax);
    v("anchoredPosition", anchoredField);
    v("sizeDelta", size);
    v("pivot", pivotPoint);
    // Comes after all five fields, since a visitor that loads data may have replaced the anchors,
    // size and pivot together with the position, and the position only has meaning relative to
    // them.
    TakeVisitedFields();
}

// The quoted names identify the fields to the visitor and are independent of the member names. A
// member can be renamed freely, but changing a string breaks the match with data stored under the
// old one.
void Canvas::VisitFields(FieldVisitor& v) {
    v("renderMode", renderMode);
    v("worldCamera", worldCamera);
    v("planeDistance", planeDistance);
    v("overrideSorting", overrideSorting);
    v("sortingOrder", sortingOrder);
}

void CanvasScaler::VisitFields(FieldVisitor& v) {
    v("uiScaleMode", uiScaleMode);
    v("scaleFactor", scaleFactor);
    v("referenceResolution", referenceResolution);
    v("screenMatchMode", screenMatchMode);
    v("matchWidthOrHeight", matchWidthOrHeight);
}

void CanvasGroup::VisitFields(FieldVisitor& v) {
    v("alpha", alpha);
    v("interactable", interactable);
    v("blocksRaycasts", blocksRaycasts);
    v("ignoreParentGroups", ignoreParentGroups);
}

// Image and Text call this first, so both carry the colour and raycast flag under the same names.
// A field added here reaches both.
void Graphic::VisitFields(FieldVisitor& v) {
    v("color", color);
    v("raycastTarget", raycastTarget);
}

void Image::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v("type", type);
    v("preserveAspect", preserveAspect);
    v("fillMethod", fillMethod);
    // Stored as "fillAmount" although the member is called fill.
    v("fillAmount", fill);
    v("fillClockwise", fillClockwise);
    v("fillOrigin", fillOrigin);
    // The visitor writes fill directly, so the value is passed through the setter afterwards, and
    // a loaded amount is treated like one set by code. With a visitor that only reads, this hands
    // the setter the value it already has.
    SetFillAmount(fill);
}

void Text::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    // The string is visited in place as content, under the name "text", and SetText is not called
    // for it.
    v("text", content);
    v("fontSize", fontSize);
    v("alignment", alignment);
    v("enableWordWrapping", enableWordWrapping);
    v("richText", richText);
    v("lineSpacing", lineSpacing);
}

// Shared by Button, Toggle and InputField, which visit these fields before their own. The member
// isInteractable is stored as "interactable", the same name CanvasGroup uses for its own separate
// flag.
void Selectable::VisitFields(FieldVisitor& v) {
    v("interactable", isInteractable);
    v("transition", transition);
    v("targetGraphic", targetGraphic);
}

// One stored call is a target together with the name of a method; both are needed to describe it,
// so they are visited as a pair.
void PersistentCall::VisitFields(FieldVisitor& v) {
    v("target", target);
    v("method", method);
}

void Button::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v("onClickCalls", onClickCalls);
}

void Toggle::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    // The state is written straight into on; this method runs no setter and raises no change of
    // its own.
    v("isOn", on);
    v("graphic", graphic);
}

void ScrollRect::VisitFields(FieldVisitor& v) {
    // Here "content" is the ScrollRect's own member, unrelated to the content string that Text
    // stores as "text".
    v("content", content);
    v("horizontal", horizontal);
    v("vertical", vertical);
    v("movementType", movementType);
    v("elasticity", elasticity);
    v("inertia", inertia);
    v("decelerationRate", decelerationRate);
    v("viewport", viewport);
}

void InputField::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v("textComponent", textComponent);
    v("placeholder", placeholder);
    // The typed text is the member value, stored as "text". It is visited separately from
    // textComponent, which is a field of its own, and characterLimit comes after it, so this
    // method does not shorten a loaded text to the limit.
    v("text", value);
    v("characterLimit", characterLimit);
    v("multiLine", multiLine);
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

// The base part of every group below: padding and child alignment come first, then the fields of
// the particular layout.
void LayoutGroup::VisitFields(FieldVisitor& v) {
    v("padding", padding);
    v("childAlignment", childAlignment);
}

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
    // Grid and line layouts each visit a spacing of their own; it is not part of LayoutGroup, so a
    // change to one leaves the other alone.
    v("spacing", spacing);
    v("startAxis", startAxis);
    v("constraint", constraint);
    v("constraintCount", constraintCount);
}

// Lists the classes that can be attached by name. Shared bases such as Graphic, Selectable and
// LayoutGroup are left out, as are PersistentCall and RectOffset, which describe parts of a
// component. A new component needs its own line here as well as its VisitFields.
void RegisterUiTypes() {
    TypeRegistry::RegisterComponent<RectTransform>();
    TypeRegistry::RegisterComponent<Canvas>();
    TypeRegistry::RegisterComponent<CanvasScaler>();
    TypeRegistry::RegisterComponent<CanvasGroup>();
    TypeRegistry::RegisterComponent<Image>();
    TypeRegistry::RegisterComponent<EmptyGraphic>();
    TypeRegistry::RegisterComponent<Text>();
    TypeRegistry::RegisterComponent<Button>();
    TypeRegistry::RegisterComponent<Toggle>();
    TypeRegistry::RegisterComponent<ScrollRect>();
    TypeRegistry::RegisterComponent<RectMask2D>();
    TypeRegistry::RegisterComponent<InputField>();
    TypeRegistry::RegisterComponent<LayoutElement>();
    TypeRegistry::RegisterComponent<HorizontalLayoutGroup>();
    TypeRegistry::RegisterComponent<VerticalLayoutGroup>();
    TypeRegistry::RegisterComponent<GridLayoutGroup>();
}

} // namespace engine
