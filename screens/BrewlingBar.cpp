/*
 * Decides whether a drag lifts a card or scrolls the strip around the bar. Pressing finds the card
 * under the finger, OnBeginDrag picks one of the two uses, and later drag events go to that one
 * until release. tryDrag marks a live lift and scrolling a live scroll; draggedElement keeps its
 * last card, so it counts only while tryDrag is set.
 */
#include "screens/BrewlingBar.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransformUtility.h"
#include "screens/UI_Garden.h"

BREW_REGISTER_COMPONENT(BrewlingBar)

void BrewlingBar::Awake() { ui_garden = GetComponentInParent<UI_Garden>(); }

// The search starts at the parent, so a scroll rect on the bar itself is passed over.
engine::Ref<engine::ScrollRect> BrewlingBar::Strip() {
    auto t = transform()->parent();
    return t ? t->gameObject()->GetComponentInParent<engine::ScrollRect>() : engine::Ref<engine::ScrollRect>{};
}

// Takes the smaller of the finger's distance and the upward part times the square root of 2; the
// two agree at 45 degrees. A move of (30, 40) gives 50, a flat one of (100, 20) only about 28, and
// downward or level moves give 0.
float BrewlingBar::Lift(engine::Vector2 from, engine::Vector2 to) {
    const engine::Vector2 moved = to - from;
    if (moved.y <= 0.0f) return 0.0f;
    return std::min(glm::length(moved), moved.y * std::sqrt(2.0f));
}

void BrewlingBar::OnPointerDown(engine::PointerEventData& eventData) {
    tryDrag = false;
    scrolling = false;
    startDragPos = eventData.position;
    if (!ui_garden) return;
    for (auto& card : ui_garden->brewlingElements) {
        if (!card || card->disabled || !card->gameObject()->activeInHierarchy()) continue;
        auto rt = card->rt();
        if (!rt) continue;
        auto canvas = card->GetComponentInParent<engine::Canvas>();
        // Overlay canvases work in screen pixels, so the conversion takes no camera for them.
        const bool overlay = !canvas || canvas->renderMode == engine::RenderMode::ScreenSpaceOverlay;
        auto cam = engine::Camera::main();
        engine::Vector2 local;
        if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
                rt.Get(), eventData.position, overlay ? nullptr : cam.Get(), local))
            continue;
        const auto r = rt->rect();
        // Measured from the rectangle's centre, whatever its pivot.
        const engine::Vector2 fromCentre = local - r.center();
        if (std::abs(fromCentre.x) < r.width * 0.5f && std::abs(fromCentre.y) < r.height * 0.5f) {
            draggedElement = card;
            tryDrag = true;
            return;
        }
    }
}

void BrewlingBar::OnInitializePotentialDrag(engine::PointerEventData& eventData) {
    // A finger put down stops a strip still coasting.
    if (auto strip = Strip()) strip->OnInitializePotentialDrag(eventData);
}

void BrewlingBar::OnBeginDrag(engine::PointerEventData& eventData) {
    if (tryDrag && StartsALift(eventData.position - startDragPos)) return;
    if (tryDrag && draggedElement) draggedElement->SetDragDelta({0.0f, 0.0f});
    tryDrag = false;
    if (auto strip = Strip()) {
        scrolling = true;
        strip->OnBeginDrag(eventData);
    }
}

void BrewlingBar::OnDrag(engine::PointerEventData& eventData) {
    if (scrolling) {
        if (auto strip = Strip()) strip->OnDrag(eventData);
        return;
    }
    // SetDragDelta returning true ends the lift here, so OnEndDrag no longer puts the card back to
    // zero.
    if (!tryDrag || !draggedElement) return;
    // Measured along the drag, so a lift at an angle counts as far as the finger went.
    if (draggedElement->SetDragDelta({0.0f, Lift(startDragPos, eventData.position)})) tryDrag = false;
}

void BrewlingBar::OnEndDrag(engine::PointerEventData& eventData) {
    if (scrolling) {
        scrolling = false;
        if (auto strip = Strip()) strip->OnEndDrag(eventData);
    }
    if (!tryDrag) return;
    tryDrag = false;
    if (draggedElement) draggedElement->SetDragDelta({0.0f, 0.0f});
}
