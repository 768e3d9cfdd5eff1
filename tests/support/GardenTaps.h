#pragma once
// A finger on the garden: a world cell brought under the camera and tapped
// through the real pointer path (the input queue, the controller's press and
// release), and what the garden made of it: which site the press took, and
// whether the release sent a Brewling there or ran the site's own tap.
#include <string>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Collider.h"
#include "engine/core/Layers.h"
#include "garden/GardenBrewling.h"
#include "garden/GardenController.h"
#include "garden/GardenPOI.h"
#include "garden/MultiCellPOI.h"
#include "tests/support/TestWorld.h"

namespace testing_support {

// Where a world point shows on the screen, in pixels, through the main camera.
inline engine::Vector2 GardenScreenPoint(engine::Vector3 world) {
    auto cam = engine::Camera::main();
    if (!cam) return {-1.0f, -1.0f};
    const engine::Vector3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
}

inline bool OnScreen(engine::Vector2 p) {
    return p.x >= 0.0f && p.y >= 0.0f && p.x < static_cast<float>(engine::Screen::width()) &&
           p.y < static_cast<float>(engine::Screen::height());
}

// Whether a site panel's place, or the ground under it where its site stands,
// shows on the screen: while it does the panel is drawn.
inline bool PanelPlaceOnScreen(engine::Vector3 place) {
    auto cam = engine::Camera::main();
    if (!cam) return false;
    auto garden = GardenController::Current();
    const float ground = garden ? garden->transform()->position().y : 0.0f;
    for (const engine::Vector3& at : {place, engine::Vector3(place.x, ground, place.z)}) {
        const engine::Vector3 s = cam->WorldToScreenPoint(at);
        if (s.z > 0.0f && OnScreen({s.x, s.y})) return true;
    }
    return false;
}

// A player's look at what just came up: a price pays only once it has been
// on the screen long enough to be read.
inline void WaitToRead(TestWorld& tw) {
    const float until = engine::Time::time() + TapOffer::kReadTime + 0.05f;
    tw.StepUntil([&] { return engine::Time::time() >= until; }, 120);
}

// The garden camera put straight over a ground point, without easing and
// without the quiet time that follows a focus.
inline void GardenLookAt(TestWorld& tw, GardenController& garden, engine::Vector3 ground) {
    garden.wantedCamPos = garden.camPos = ground;
    garden.camOffset = garden.wantedCamOffset;
    tw.Step();
}

// What one tap on a cell did.
struct GardenCellTap {
    engine::Vector2 at{0.0f};          // the screen point pressed
    bool pressedSite = false;          // the press took a site rather than panning
    engine::Ref<GardenPOI> pressed;    // the site the press took (a footprint's owner where a tap treats it whole)
    engine::Ref<GardenBrewling> sent;  // the Brewling the release sent to work there, if any
    bool released = false;             // the release ran to its end (the site's own tap) or sent a Brewling
    std::string overUi;                // what of the screen's canvases lay under a press that took no site
};

// The site on a cell as a tap answers it: the cell's own site, or the owner of
// its footprint.
inline engine::Ref<GardenPOI> FootprintOwner(const engine::Ref<GardenPOI>& site) {
    if (auto* multi = dynamic_cast<MultiCellPOI*>(site.Get()))
        if (auto owner = multi->owner()) return owner;
    return site;
}

// Whether a Brewling is on its way to a site's footprint or working there.
inline engine::Ref<GardenBrewling> SentTo(GardenController& garden, const engine::Ref<GardenPOI>& site) {
    if (!site) return {};
    const auto owner = FootprintOwner(site);
    for (auto& b : garden.brewlings) {
        if (!b) continue;
        const auto st = b->brewlingData().brewlingState;
        if (st != BrewlingState::WalkingToPOI && st != BrewlingState::ExecutingPOI &&
            st != BrewlingState::WalkingToBuilding)
            continue;
        auto target = garden.GetGardenPOI(st == BrewlingState::WalkingToBuilding ? b->brewlingData().buildingPosition
                                                                                   : b->brewlingData().poiPosition);
        if (target && FootprintOwner(target) == owner) return b;
    }
    return {};
}

// Taps a cell at the given height over its ground centre, the camera brought
// over it first. The press and the release each take their own frames, as a
// finger's do.
inline GardenCellTap TapGardenCell(TestWorld& tw, GardenController& garden, engine::Vector2Int cell,
                                   float height = 0.5f) {
    GardenCellTap tap;
    const engine::Vector3 ground = garden.grid.GridPosToWorld(cell);
    GardenLookAt(tw, garden, ground);
    tap.at = GardenScreenPoint(ground + engine::Vector3(0.0f, height, 0.0f));
    if (!OnScreen(tap.at)) return tap;
    const auto before = SentTo(garden, garden.GetGardenPOI(cell));
    // The garden ignores the finger for half a second after the camera was
    // moved to show something (a new building): that is waited out.
    tw.StepUntil([&] { return engine::Time::time() - garden.lastFocusTime > 0.55f; }, 60);
    // And what the camera brought into view is read before the finger comes down.
    if (auto site = garden.GetGardenPOI(cell))
        tw.StepUntil(
            [&] {
                const auto owner = FootprintOwner(site);
                return !owner || owner->OfferAsShown().Read(engine::Time::time());
            },
            40);
    engine::Input::QueueMouseButton(0, true, tap.at);
    tw.Step();
    tap.pressedSite = garden.inputState == GardenController::InputState::TouchPOI;
    tap.pressed = garden.touchedPOI;
    if (!tap.pressedSite)
        for (const auto& hit : engine::EventSystem::RaycastAll(tap.at))
            if (hit.gameObject) tap.overUi += (tap.overUi.empty() ? "" : ", ") + hit.gameObject->name();
    if (!tap.pressedSite)
        if (auto cam = engine::Camera::main()) {
            engine::RaycastHit hit;
            if (engine::Physics::Raycast(cam->ScreenPointToRay(engine::Vector3(tap.at, 0.0f)), hit, 999.0f,
                                         engine::LayerMask::GetMask({"Garden"})) &&
                hit.collider)
                tap.overUi += " ray: " + hit.collider->gameObject()->name() + " state " +
                              std::to_string(static_cast<int>(garden.inputState));
        }
    engine::Input::QueueMouseButton(0, false, tap.at);
    tw.Step();
    tw.Step(); // the first frame without pointer activity lets go
    const auto after = SentTo(garden, garden.GetGardenPOI(cell));
    if (after && after != before) tap.sent = after;
    tap.released = tap.pressedSite && (tap.sent || garden.inputState == GardenController::InputState::None);
    // A release that sent a Brewling looks at the site again on later frames; that is let run out.
    for (int i = 0; i < 8 && garden.inputState == GardenController::InputState::TouchPOI; ++i) tw.Step();
    return tap;
}

} // namespace testing_support
