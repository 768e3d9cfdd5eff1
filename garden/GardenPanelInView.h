#pragma once
// Keeps a site's world panel where the player can read and press it, beside
// its own site: while its site is on the screen the panel stands inside the
// part of the screen the garden screen leaves free (above the banner, clear of
// the counters, the buttons, the card bar and the off-screen pointers), clear
// of the other panels and of the models of the other sites that show panels,
// moved at most a short way from its place, else drawn smaller, else hidden:
// a panel far from its site would be read, and pressed, as another site's.
//
// The panel's pose has one writer, this component, and one formula:
//     position = place + layout shift
//     scale    = own size x zoom size (with a GardenUIScaler) x layout scale
// Its owner (the site, a label, a rising text) sets the place with
// PlacePanel; the garden's zoom size is read from the camera whenever the
// pose is composed; the layout shift and scale come from LayOutAll, which
// the garden runs once a frame after everything has moved.
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/math/Geometry.h"

class GardenPOI;
class GardenUIScaler;

class GardenPanelInView : public engine::Behaviour {
public:
    void OnEnable() override;
    void OnDisable() override;
    // The screen box (pixels, y up) of the panel's parts as they are drawn
    // (or would be, its canvas switched on) seen through its canvas's
    // camera; none without a camera or anything drawn.
    std::optional<engine::Rect> ScreenRect() const;
    // Lays out every enabled panel for the frame as it stands.
    static void LayOutAll();
    // Where its owner put it (world), before the layout moved it.
    engine::Vector3 place() const;
    // The size the layout draws it at, 1 its own.
    float layoutScale() const { return layoutScaleBy; }
    // Its owner's place for it; the pose follows at once.
    void SetPlace(engine::Vector3 at);
    // Writes the pose from its parts (the zoom read now).
    void Compose();
    // The sites whose panels have their canvases on (drawn, or waiting for
    // something to draw), each once: only these can show an offer now.
    static std::vector<GardenPOI*> SitesWithPanelsUp();

private:
    engine::Ref<engine::Canvas> canvas; // its own, found once
    engine::Ref<GardenUIScaler> scaler; // its zoom size, found once
    engine::Ref<GardenPOI> site;        // whose panel it is, once found
    // Its site, looked up again while none holds it.
    GardenPOI* Site();
    engine::Vector3 home{0.0f};
    engine::Vector3 ownScale{1.0f};
    engine::Vector3 shift{0.0f}; // world, from the layout
    float layoutScaleBy = 1.0f;
    // Until it is first composed the panel stands where it was made (and
    // moved while being set up); from then on its place is its owner's word.
    bool placed = false;
    void TakePlaceAsMade();

    inline static std::vector<engine::Ref<GardenPanelInView>> panels;
};

// Puts a world panel (or any object) at `at`: through its panel's one pose
// when it has one, else straight.
void PlacePanel(engine::GameObject& panel, engine::Vector3 at);
