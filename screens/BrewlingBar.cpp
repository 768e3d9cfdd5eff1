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

void BrewlingBar::OnPointerDown(engine::PointerEventData& eventData) {
    tryDrag = false;
    startDragPos = eventData.position;
    if (!ui_garden) return;
    for (auto& card : ui_garden->brewlingElements) {
        if (!card || card->disabled) continue;
        auto rt = card->rt();
        if (!rt) continue;
        auto canvas = card->GetComponentInParent<engine::Canvas>();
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

void BrewlingBar::OnDrag(engine::PointerEventData& eventData) {
    if (!tryDrag || !draggedElement) return;
    const float dy = std::max(eventData.position.y - startDragPos.y, 0.0f);
    if (draggedElement->SetDragDelta({0.0f, dy})) tryDrag = false;
}

void BrewlingBar::OnEndDrag(engine::PointerEventData&) {
    if (!tryDrag) return;
    tryDrag = false;
    if (draggedElement) draggedElement->SetDragDelta({0.0f, 0.0f});
}
