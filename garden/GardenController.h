#pragma once
// The garden world on show: its record, the site object on each cell and the
// placed Brewlings. Switching its object on loads the current world (from its
// saved text, or seeded from the world's layout), builds the sites and workers,
// catches up the time the garden was closed and stamps the record; switching
// it off, a pause, a focus loss and quitting save it again.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/math/Geometry.h"
#include "engine/storage/KeyValueStore.h"
#include "framework/Singletons.h"
#include "garden/GardenGrid.h"
#include "garden/GardenGridPathFinding.h"
#include "garden/GardenPOIIndex.h"
#include "garden/GardenSave.h"
#include "garden/IdPositions.h"
#include "garden/sites/GardenBuilding.h"
#include "garden/sites/GardenPortal.h"
#include "garden/sites/GardenShrub.h"

class GardenPOI;
class GardenBrewling;
class HiddenBuilding;
class MultiCellPOI;
namespace engine {
class Camera;
}

class GardenController : public SingletonScene<GardenController> {
public:
    using ShrubType = GardenShrub::ShrubType;

    // A row of a per-shrub-kind table: the kinds it covers and their value.
    template <typename V> struct ShrubRow {
        std::vector<ShrubType> shrubTypes;
        V value{};
        void VisitFields(engine::FieldVisitor& v) {
            v("shrubTypes", shrubTypes);
            v("value", value);
        }
        bool operator==(const ShrubRow&) const = default;
        bool Covers(ShrubType kind) const {
            return std::find(shrubTypes.begin(), shrubTypes.end(), kind) != shrubTypes.end();
        }
    };
    using ShrubInt = ShrubRow<int>;
    using ShrubValue = ShrubRow<float>;

    // How long the buildings of some kinds take to build and to work; -1 where
    // the building's own catalogue row decides.
    struct BuildingDurations {
        std::vector<GardenBuilding::BuildingType> buildingTypes;
        float constuctDuration = 260.0f;
        float processDuration = -1.0f;
        float processExecuteDuration = -1.0f;
        void VisitFields(engine::FieldVisitor& v) {
            v("buildingTypes", buildingTypes);
            v("constuctDuration", constuctDuration);
            v("processDuration", processDuration);
            v("processExecuteDuration", processExecuteDuration);
        }
        bool operator==(const BuildingDurations&) const = default;
        // The first row that names the kind; else a row of the defaults for it
        // alone, which the list does not keep.
        static BuildingDurations GetBuildingDuration(const std::vector<BuildingDurations>& rows,
                                                     GardenBuilding::BuildingType type) {
            for (const auto& row : rows)
                if (std::find(row.buildingTypes.begin(), row.buildingTypes.end(), type) != row.buildingTypes.end())
                    return row;
            BuildingDurations fresh;
            fresh.buildingTypes = {type};
            return fresh;
        }
    };

    std::vector<ShrubInt> shrubPrio{
        {{ShrubType::TallGrass}, 5},
        {{ShrubType::Thorns_01, ShrubType::Tree_01}, 4},
        {{ShrubType::Tree_02, ShrubType::Rock_01}, 4},
    };
    std::vector<ShrubValue> shrubExecuteDurations{
        {{ShrubType::TallGrass}, 8.0f},
        {{ShrubType::Rock_01, ShrubType::Tree_03, ShrubType::Rock_02}, 18.0f},
        {{ShrubType::Tree_04, ShrubType::Rock_03_large}, 180.0f},
    };
    float buriedTreasureExecuteDuration = 2.0f;
    float defaultExecuteTime = 10.0f;
    float brewlingMaxStamina = 100.0f;
    float brewlingRegenMultiplier = 10.0f;
    float staminaRechargeSleepingMultiplier = 1.0f;
    engine::Ref<engine::Transform> groundPlane;
    GardenGrid grid;
    // One entry per cell, x outer: the site object standing on it, or none.
    std::vector<engine::Ref<GardenPOI>> pois;
    std::vector<engine::Ref<GardenBrewling>> brewlings;
    // Where each worker lies in brewlings, for FindBrewling.
    IdPositions brewlingPositions;
    std::map<std::pair<int, int>, engine::Ref<engine::GameObject>> decorations;
    bool isInit = false;
    bool loadMesh = true;
    // The world's portal, once one loads its cell.
    engine::Ref<GardenPOI> portalPOI;
    // Gem rocks whose gem is still to be collected; each adds itself while enabled.
    std::vector<engine::Ref<GardenPOI>> uncollectedGems;
    engine::Event<bool> onUpdatedWorkSpeed;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnValueChanged() override {}
    void Awake() override;
    void OnDestroy() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // The controller in the scene, also while its object is inactive; none,
    // with a warning, when the scene has none.
    static engine::Ref<GardenController> Find();
    // The controller of the world on show, or none; never looks or logs.
    static engine::Ref<GardenController> Current() { return instance; }

    // ---- world lifecycle ----
    // Counts a visit and shows the garden.
    void Show();
    // Saves the world on show and shows another; nothing for the current index.
    static void ReloadWorld(int newWorldIdx);
    void RecallAllBrewlings();
    // Writes the world's text whole into the saved data (GardenSave).
    void SaveEverything(GardenSaveMode mode);
    // SaveEverything of the world on show, when one is loaded and shown; a
    // SaveCommit ends with it, so a pay point's site state commits with its values.
    static void SaveWorldOnShow();
    void LateUpdate() override;
    // The seed layout of the current world, or the empty text.
    static std::string Load();
    // Seeds `grid` from the current world's layout; false when there is none.
    bool InitGrid();
    static std::string GetSavedGardenGrid();
    static void SetSavedGardenGrid(const std::string& data);
    // Where the unreadable or repaired saved text of the current world is kept.
    static std::string DamagedKey();
    // Takes the Brewlings a merge used up out of both worlds: out of the world
    // on show, workers and all, and out of each saved world text. A text that
    // does not read is left as it is; a missing world stays missing.
    static void RemoveMergedBrewlingsFromWorlds(const std::vector<int>& ids);
    void SetupGridObjs();
    void CreatePOIObj(const GardenGrid::CellData& cell);
    // A world with more sites than this is built in part when it loads (the
    // sites at work or walked to, the one-off sites, the ground round the
    // camera's start) and the rest over the frames that follow, nearest the
    // camera first, within buildSecondsAFrame of each frame.
    static inline std::size_t sitesBuiltAtOnce = 2500;
    static inline float buildSecondsAFrame = 0.02f;
    static constexpr int kBuiltRoundCamera = 8;
    // A big world put away loses this many site objects a frame while it is
    // hidden, so that the next showing does not destroy them all in one frame.
    static inline std::size_t sitesClearedAFrame = 2000;
    // Whether every site of the world stands. Until then no Brewling chooses
    // work, the periodic save waits, and the cells not yet built are saved as
    // they were loaded.
    bool WorldWhole() const { return worldWhole; }
    // A cell whose site is still to be built.
    bool Unbuilt(engine::Vector2Int cell) const;
    void SetGroundplane();
    // Rebuilds every decoration object from the record.
    void CreateDecoration();
    void AddUncollectedGem(const engine::Ref<GardenPOI>& gem);
    void RemoveUncollectedGem(const engine::Ref<GardenPOI>& gem);
    // Hands a mined gem to the world's portal; nothing in a world without one.
    void CollectedGem(GardenPortal::PortalGems gemType);
    int ChestCount() const;
    // Debug: the wood, rock and chests the world still holds, in the log.
    void PrintStats();
    // A delayed call owned by the garden: stopped when the garden closes or
    // changes world, where the routines of others run on.
    engine::RoutineHandle GardenDelayedCall(float delay, std::function<void()> call);
    void StopGardenRoutines();

    // ---- placement and removal ----
    engine::Ref<GardenPOI> GetGardenPOI(engine::Vector2Int cell) const;
    engine::Ref<GardenPOI> GetGardenPOI(int x, int y) const { return GetGardenPOI({x, y}); }
    // Puts a site object on a cell (none clears it); cells outside the grid are ignored.
    void SetGardenPOI(engine::Vector2Int cell, engine::Ref<GardenPOI> poi);
    // Makes `pois` one empty entry per cell of the grid.
    void ResetPois();
    GardenGrid::CellData GetDefaultBaseData(engine::Vector2Int gridPos, GardenGrid::CellType cellType,
                                            engine::Vector2Int size, float executeDuration,
                                            const std::string& data) const;
    GardenGrid::CellData GetDefaultBaseData(engine::Vector2Int gridPos, GardenGrid::CellType cellType,
                                            float executeDuration, const std::string& data) const {
        return GetDefaultBaseData(gridPos, cellType, {1, 1}, executeDuration, data);
    }
    void AddGardenPOI(const GardenGrid::CellData& baseData, bool postProcess);
    void AddBuriedTreasurePOI(engine::Vector2Int pos, bool postProcess);
    void AddBuildingPOI(engine::Vector2Int pos, GardenBuilding::BuildingType buildingType, bool postProcess);
    void AddManaTreePOI(engine::Vector2Int pos, bool postProcess);
    void AddPortalPOI(engine::Vector2Int pos, bool postProcess);
    void AddPortalGemPOI(engine::Vector2Int pos, GardenPortal::PortalGems gemType, bool postProcess);
    // Records a decoration on a cell and shows it.
    void AddDecoration(engine::Vector2Int pos, GardenShrub::DecorationType decorationType);
    void RemoveGardenPOI(engine::Vector2Int cell);
    void PostProcessPOI(int x, int y);
    void MultiCellPostProcess(const GardenGrid::CellData& c, const std::function<void(GardenGrid::CellData&)>& action);
    // Puts a saved Brewling into the garden at a world point, on the nearest cell.
    engine::Ref<GardenBrewling> AddBrewling(int brewlingId, engine::Vector3 position);
    // Debug: saves a test Brewling of the first ingredient of every group, tier 1;
    // the garden itself is not changed.
    static void AddBrewling();
    void RemoveBrewling(const engine::Ref<GardenBrewling>& brewling);
    // The first worker of that Brewling in brewlings, or none.
    engine::Ref<GardenBrewling> FindBrewling(int brewlingId);
    void SetBrewlingName(int brewlingId, const std::string& firstName, const std::string& name);
    bool IsEmptyCell(int x, int y) const;

    // ---- work choice ----
    int GetShrubPriority(ShrubType kind) const;
    float GetShrubExecuteDuration(ShrubType kind) const;
    float GetBuriedTreasureExecuteDuration() const { return buriedTreasureExecuteDuration; }
    static bool IsShrub(GardenPOI& x);
    int GetPOIShrubPriority(GardenPOI& x) const;
    ShrubType GetPOIShrubType(GardenPOI& x) const;
    static bool IsPOICellType(GardenPOI* poi, GardenGrid::CellType cellType);
    engine::Ref<GardenPOI> GetAvailablePOI(engine::Vector2Int gridPos);
    // The nearest reachable working building with a free slot; resting buildings are never offered.
    engine::Ref<GardenBuilding> GetAvailableBuilding(engine::Vector2Int gridPos);
    engine::Ref<GardenPOI> GetAvailablePOINoPrio(engine::Vector2Int gridPos, engine::Vector2 worldPosInGridScale);
    engine::Vector2Int GetClosestEmpty(engine::Vector2Int gp);
    engine::Ref<GardenBrewling> GetBrewlingForTapCommand(GardenPOI& tappedPOI);
    // Whether an idle Brewling whose second is up may look for work in this
    // frame. A world's load or a mass drop leaves many due together; their
    // looks are spread over the frames that follow, a share of the garden's
    // Brewlings a frame, rather than all taken in one.
    bool TakeLookTurn();
    static constexpr int kFewestLooksAFrame = 8;
    // The first Brewling of brewlings walking to or working at the cell, or none.
    engine::Ref<GardenBrewling> WorkerAt(engine::Vector2Int cell);
    // The sites that offer work now, kept from look to look; the sites tell
    // it of their changes.
    GardenPOIIndex workIndex{*this};
    // Sends the Brewling a tap on the site takes (GetBrewlingForTapCommand) when
    // it can walk there: to work the site, or with toSlot to a free slot of a
    // building. Answers whether one set off; one that cannot get there is left
    // at what it was doing, and none is left busy without a walk.
    bool SendBrewlingForTap(const engine::Ref<GardenPOI>& site, bool toSlot);
    // What each site offers a tap and whether its panel is drawn, seen once a
    // frame before the input is read.
    void WatchOffers();
    // The sites whose offer was drawn when last seen: told when it goes.
    std::vector<engine::Ref<GardenPOI>> offersOnShow;
    // Moves the camera to put a site's panel where it can be read (a price
    // not yet on the screen); without a camera, to the fallback point.
    void ShowPanel(engine::GameObject& panel, engine::Vector3 fallback);

    // The current world's work-speed boost.
    static bool increasedWorkSpeed();
    // Offers the boost's video; the boost starts whatever the video's result.
    static void WatchRVIncreaseWorkSpeedRV(std::function<void(bool)> onComplete);
    // Ends an expired boost.
    void UpdateIncreaseWorkspeed();
    // ---- camera and touch input (GardenControllerInput.cpp) ----
    enum class InputState { None = 0, Pinch = 1, Drag = 2, MoveBrewling = 3, TouchPOI = 4 };
    enum class GardenState { Wait = 0, DragBrewling = 1 };
    struct IntRect {
        int x = 0, y = 0, width = 0, height = 0;
    };
    static constexpr float kMinZoom = 5.0f, kMaxZoom = 40.0f;

    float zoomSensitivity = 2.0f;
    bool showDragBrewlingInTutorial = false;
    engine::Ref<GardenBrewling> grabbedBrewling;
    // A carried Brewling follows the pointer on the horizontal plane at height 1.
    engine::Plane plane{engine::Vector3(0.0f, 1.0f, 0.0f), -1.0f};
    engine::Vector3 lastMousePos{0.0f}, inputStartPos{0.0f};
    engine::Ref<engine::Camera> cam;
    engine::Vector3 wantedCamPos{0.0f}, camOffset{0.0f}, wantedCamOffset{0.0f}, camPos{0.0f};
    engine::Ref<GardenPOI> touchedPOI;
    IntRect mapLimits;
    float downTime = 0.0f;
    std::array<engine::Vector2, 2> pinchLast{}, pinchCurrent{};
    float pinchLastDist = 0.0f;
    InputState inputState = InputState::None;
    float currentZoom = 0.0f;
    float lastFocusTime = 0.0f;
    // When a gesture last held the garden (a press on it, a pan, a pinch, a
    // carry): the camera shows new buildings only once the player has left it
    // alone a while.
    float lastPointerTime = -1000.0f;

    void Update() override;
    void FixedUpdate() override;
    void UpdateInput();
    void MouseDown();
    void UpdatePinch();
    engine::Vector3 GetDragPos(engine::Vector2 screenPoint);
    void StartDrag(engine::Vector2 screenPoint);
    void UpdateDrag(engine::Vector2 screenPoint);
    void UpdateDragBrewlingScreenEdge(engine::Vector2 screenPoint);
    void ClampCameraWantedPosition();
    void ClampCameraWantedPositionStrict();
    void FocusOnPosition(engine::Vector3 position);
    float currentZoomNormalized() const;
    int GetLimitX(const GardenGridPathFinding::WalkMap& walkable) const;
    int GetY(const GardenGridPathFinding::WalkMap& walkable) const;
    engine::Vector2Int GetGridLimit(const GardenGridPathFinding::WalkMap& walkable) const;
    void UpdateInputFixed();
    // Camera set-up when a world loads: the saved or a new pose, then the
    // first-visit focus, left to the first frame so that the start-up pass,
    // which no one sees, does not use it up.
    void SetupCamera();
    // The way back to the main screen: the garden is put away and the camera
    // goes back to the start shot.
    void LeaveGarden();

private:
    // The cells that hold a site object, in scan order, each with its object:
    // made again when a site is placed or removed or the grid changes size.
    struct SiteCell {
        engine::Vector2Int cell;
        engine::Ref<GardenPOI> poi;
        // What the object is, asked of it once rather than at every look.
        engine::Ref<GardenShrub> shrub;
        engine::Ref<HiddenBuilding> overgrown;
        engine::Ref<MultiCellPOI> multi;
        engine::Ref<GardenBuilding> building;
    };
    const std::vector<SiteCell>& SiteCells();
    std::vector<SiteCell> siteCells;
    // The buildings among them, by their place in siteCells.
    std::vector<std::size_t> buildingSites;
    bool siteCellsStale = true;
    std::size_t siteCellsFor = 0;
    int siteCellsHeight = 0;
    friend class GardenPOIIndex;
    std::uint64_t lookFrame = 0;
    int looksThisFrame = 0;

    // The controller while its world is loaded and shown, else none.
    static engine::Ref<GardenController> Live();
    static std::string SavedWorldText(int world);
    static void SetSavedWorldText(int world, const std::string& data);
    // Writes `text` as the world's text and hands back the buffer of the text before.
    static void SwapSavedWorldText(int world, std::string& text);
    // The same for a text written as the open group commits (off the frame
    // when the group finishes there) by `write`, which owns what it reads.
    static void SetSavedWorldTextMadeOnCommit(int world, std::function<void(std::string&)> write);
    // The boost end of each world, kept over a hide and show within a run.
    std::map<int, engine::DateTime> boostEnds;
    std::vector<engine::RoutineHandle> gardenRoutines;
    // The shrub kind a shrub or overgrown site shows on x's cell, if any.
    bool ShrubKindOf(GardenPOI& x, ShrubType& kind) const;
    // The same, and IsShrub, for a site whose class is known: shrub, overgrown
    // and multi are x as those classes, each none where it is not one.
    static bool ShrubKindOf(GardenPOI& x, GardenShrub* shrub, HiddenBuilding* overgrown, MultiCellPOI* multi,
                            ShrubType& kind);
    static bool IsShrub(GardenGrid::CellType type, MultiCellPOI* multi);
    bool firstVisitPending = false;
    // The sites still to build, a site with the parts of its footprint at a
    // time (cells x outer, indices into `pois`), in the order they are built.
    struct BuildUnit {
        std::uint32_t first = 0, end = 0;
        float distance = 0.0f;
    };
    std::vector<std::uint32_t> unitCells;
    std::vector<BuildUnit> unbuiltUnits;
    std::size_t nextUnit = 0;
    bool worldWhole = true;
    // Builds the units from `from` on until about `seconds` have gone (a few
    // at least), their visuals once all their sites exist, then, with
    // catchUp, their catch-up; answers the first unit left.
    std::size_t BuildUnits(const std::vector<BuildUnit>& units, std::size_t from, float seconds, bool catchUp);
    // Sorts the world's sites into units: those needed at once are built, the
    // rest wait in unbuiltUnits.
    void PlanBuild();
    // Builds waiting units for up to that many seconds (at least a few).
    void BuildSomeSites(float seconds);
    void WorldBuilt();
    void StopBuilding();
    engine::RoutineHandle clearingAway;
    void ClearAwayWhileHidden();
    // While a world loads, its half-built sites are not written.
    bool loadingWorld = false;
    void RefreshMapLimits();
    void FirstVisitFocus();
    void ReleaseOnPOI();
    void PlaceCamera();
    void CheckPortal();

    friend class GardenSave;
    friend class GardenReadAhead;
    GardenSave save;
    void NoteChangedCell(engine::Vector2Int cell) {
        save.NoteChangedCell(cell);
        workIndex.Touch(cell);
    }
};
