/*
 * Answers the "ClickedBack" message by closing the object's own UI element, with the opening of
 * the main panel passed along as the callback.
 */
#include "screens/PlaceholderBack.h"

#include <functional>

#include "engine/serial/TypeRegistry.h"
#include "screens/CanvasController.h"
#include "screens/UI_ElementBase.h"

BREW_REGISTER_COMPONENT(PlaceholderBack)

void PlaceholderBack::Awake() {
    RegisterMessage("ClickedBack", std::function<void()>([this] { ClickedBack(); }));
}

void PlaceholderBack::ClickedBack() {
    auto open = [] { CanvasController::Open(CanvasController::Panels::Main); };
    // With no element to close, the panel is opened directly.
    if (auto element = GetComponent<UI_ElementBase>())
        element->Close(open);
    else
        open();
}
