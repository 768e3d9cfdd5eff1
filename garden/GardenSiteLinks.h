#pragma once
// What the work sites show over themselves and take from the catalogues. The
// garden screen (progress bars, tap labels, upgrade panels, off-screen
// pointers, floating texts) and the catalogues (site templates, blueprint
// pieces, the level funnel's switches) fill these hooks; until they do, a site
// shows nothing there and works on, and a lookup finds nothing.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/math/MathTypes.h"
#include "garden/GardenGrid.h"
#include "garden/sites/GardenShrub.h"
#include "garden/sites/HiddenBuilding.h"

class GardenPOI;

struct GardenSiteLinks {
    // World progress bar under `parent`, captioned, at `position`; its fill, its removal.
    inline static std::function<engine::Ref<engine::GameObject>(const engine::Ref<engine::Transform>& parent,
                                                                const std::string& caption, engine::Vector3 position)>
        addProgressBar;
    inline static std::function<void(engine::GameObject& bar, float fill)> setProgressFill;
    inline static std::function<void(engine::GameObject& bar)> removeProgressBar;

    // A rising reward text (rich text with inline sprites) under `parent` at `position`.
    inline static std::function<void(const engine::Ref<engine::Transform>& parent, engine::Vector3 position,
                                     const std::string& text)>
        floatingText;

    // Tap label: text, building type (as its integer), buy button, video mark, grey text.
    inline static std::function<engine::Ref<engine::GameObject>(const engine::Ref<engine::Transform>& parent,
                                                                engine::Vector3 position, const std::string& text,
                                                                int buildingType, bool showBuyButton, bool rv,
                                                                bool greyText)>
        addClickArrow;
    // Upgrade panel for `site`.
    inline static std::function<engine::Ref<engine::GameObject>(const engine::Ref<engine::Transform>& parent,
                                                                GardenPOI& site, engine::Vector3 position,
                                                                const std::string& text)>
        addClickUpgrade;
    // Off-screen pointer to a site's object.
    inline static std::function<void(engine::GameObject& site, engine::Vector3 position, bool isMana, int gemrockIdx)>
        addArrow;
    inline static std::function<void(engine::GameObject& site)> removeArrow;

    // The mesh catalogue's blueprint piece template of a kind, or none.
    inline static std::function<engine::Ref<engine::GameObject>(HiddenBuilding::BuildingBlueprintType)>
        getBuildingBluePrint;
    // The level catalogue's site template for a cell kind, or none.
    inline static std::function<engine::Ref<GardenPOI>(GardenGrid::CellType)> getPOI;

    // The level funnel: how much faster work runs while the boost is on
    // (default 2), and whether a cleared site may be followed by an interstitial.
    inline static std::function<float()> increaseWorkerSpeedMultiplier;
    inline static std::function<bool()> shrubRemovedInterstitial;
    // Whether the building or chest reward popup is open.
    inline static std::function<bool()> rewardPopupOpen;

    // The portal's check whether a freed neighbour makes it repairable.
    inline static std::function<void(GardenPOI& portal)> checkIfUpgradable;
    // The shrub kind a shrub or overgrown site shows on the site's cell.
    inline static std::function<std::optional<GardenShrub::ShrubType>(GardenPOI& site)> shrubTypeOf;
    // The level funnel's switch for the work-speed video (default on).
    inline static std::function<bool()> increaseWorkSpeedRV;
    // The garden screen's off-screen pointers are cleared.
    inline static std::function<void()> clearArrows;

    static void ClearArrows() {
        if (clearArrows) clearArrows();
    }
    static float IncreaseWorkerSpeedMultiplier() {
        return increaseWorkerSpeedMultiplier ? increaseWorkerSpeedMultiplier() : 2.0f;
    }
    static engine::Ref<engine::GameObject> GetBuildingBluePrint(HiddenBuilding::BuildingBlueprintType type) {
        return getBuildingBluePrint ? getBuildingBluePrint(type) : engine::Ref<engine::GameObject>{};
    }
};
