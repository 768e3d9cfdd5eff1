#pragma once
// The pointer handler of the garden screen's card strip: a press picks the
// card under it; a drag that sets off upwards, within 45 degrees of
// vertical, lifts the card's portrait, and past the threshold the card's
// Brewling goes into the garden; any other drag scrolls the strip (handed on
// to the scroll view it sits in, so one finger never does both).
#include <cmath>
#include <vector>

#include "engine/ui/PointerEvents.h"
#include "engine/ui/ScrollRect.h"
#include "screens/BrewlingElement.h"

class UI_Garden;

class BrewlingBar : public engine::Behaviour,
                    public engine::IPointerDownHandler,
                    public engine::IInitializePotentialDragHandler,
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
    void OnInitializePotentialDrag(engine::PointerEventData& eventData) override;
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;

    // How far a drag from `from` to `to` (screen pixels) lifts a card: its
    // length while it rises, up to what a 45-degree drag with that rise
    // covers; nothing while it does not rise.
    static float Lift(engine::Vector2 from, engine::Vector2 to);
    // Whether a drag that has gone this far sets off as a lift rather than a scroll.
    static bool StartsALift(engine::Vector2 moved) { return moved.y > 0.0f && std::abs(moved.x) <= moved.y; }

private:
    engine::Ref<engine::ScrollRect> Strip();
    bool scrolling = false;
};
