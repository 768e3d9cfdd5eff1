#pragma once
// Keeps a site's world panel where the player can read and press it: while
// its site is on the screen the panel stands inside the part of the screen the
// garden screen leaves free (above the banner, clear of the counters, the
// buttons and the card bar) and clear of the other panels, moved from its
// place or drawn smaller when it has to be; only a panel whose site is off the
// screen is hidden. All panels are laid out together once a frame, by the
// first of them whose late update runs.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Geometry.h"

class GardenPanelInView : public engine::Behaviour {
public:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    // The screen box (pixels, y up) of the panel's drawn parts seen through
    // its canvas's camera; none without a camera or anything drawn.
    std::optional<engine::Rect> ScreenRect() const;
    // Lays out every enabled panel for the frame as it stands (the late
    // update does it once a frame).
    static void LayOutAll();
    // Where its owner put it (world), before the layout moved it.
    engine::Vector3 place() const;

private:
    // Where the panel's owner put it and at what size; the layout moves and
    // scales it from there, and takes a change it did not make as the owner's.
    engine::Vector3 home{0.0f}, placedAt{0.0f};
    engine::Vector3 homeScale{1.0f}, placedScale{1.0f};
    bool placed = false;
    void TakeHome();
    void Place(engine::Vector3 at, engine::Vector3 scale);

    inline static std::vector<engine::Ref<GardenPanelInView>> panels;
    inline static std::uint64_t laidOutFrame = ~std::uint64_t{0};
};
