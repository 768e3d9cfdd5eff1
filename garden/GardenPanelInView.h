#pragma once
// Shows a site's world panel only while the whole of it lies in the part of
// the screen the garden screen leaves free: a panel half past the screen's
// edge, or under the counters, the buttons or the card bar, could be neither
// read nor pressed, so it waits until the camera brings it into view.
#include <optional>

#include "engine/core/Component.h"
#include "engine/math/Geometry.h"

class GardenPanelInView : public engine::Behaviour {
public:
    void LateUpdate() override;
    // The screen box (pixels, y up) of the panel's drawn parts seen through
    // its canvas's camera; none without a camera or anything drawn.
    std::optional<engine::Rect> ScreenRect() const;
};
