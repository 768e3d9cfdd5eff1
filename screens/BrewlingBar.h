#pragma once
// The pointer handler of the garden screen's card strip: a press picks the
// card under it, an upward drag lifts its portrait, and past the threshold
// the card's Brewling goes into the garden. Sideways motion is left to the
// strip's scrolling.
#include <vector>

#include "engine/ui/PointerEvents.h"
#include "screens/BrewlingElement.h"

class UI_Garden;

class BrewlingBar : public engine::Behaviour,
                    public engine::IPointerDownHandler,
                    public engine::IBeginDragHandler,
                    public engine::IDragHandler,
                    public engine::IEndDragHandler {
public:
    engine::Ref<UI_Garden> ui_garden;
    std::vector<engine::Ref<BrewlingElement>> brewlings;
    engine::Ref<BrewlingElement> brewlingElementTemplate;
    engine::Vector2 startDragPos{0.0f};
    bool tryDrag = false;
    engine::Ref<BrewlingElement> draggedElement;

    void Awake() override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnBeginDrag(engine::PointerEventData& eventData) override {}
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;
};
