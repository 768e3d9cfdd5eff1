#pragma once
// The base of every garden work site. One site object stands on the lowest
// corner cell of its footprint and keeps its own record as JSON text in that
// cell's data. The controller talks to sites only through the virtual
// operations here; the site classes override them.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/serial/Json.h"
#include "framework/Singletons.h"
#include "framework/TapOffer.h"
#include "garden/GardenGrid.h"
#include "garden/sites/HiddenBuildingKinds.h"
#include "level/IngredientPrizeContribution.h"

class GardenBrewling;
class GardenController;

class GardenPOI : public CustomBehaviour {
public:
    using Callback = std::function<void()>;
    using Cell = engine::Vector2Int;

    // The controller that is an ancestor of this site, found once.
    engine::Ref<GardenController> controller();

    // The site's cell record: the grid's own record once bound by LoadCell,
    // looked up afresh on every use; the site's fresh record before that.
    GardenGrid::CellData& baseData();

    engine::RoutineHandle executeRoutine;
    engine::Ref<engine::GameObject> progressBar;
    engine::Ref<engine::GameObject> clickArrow;
    engine::Ref<engine::GameObject> clickUpgrade;
    bool hasArrow = false;
    // Blueprint pieces by offset from the owner cell, x outer.
    std::vector<std::vector<engine::Ref<engine::GameObject>>> bluePrintParts;

    // --- the virtual table, in order ---
    virtual int pritority() { return 0; }
    virtual bool isOccupied() { return static_cast<bool>(occupant()); }
    virtual bool isWalkable() { return false; }
    virtual engine::Ref<GardenBrewling> occupant();
    virtual bool IsWalkableMultiCell(Cell cell) { return false; }
    virtual int MulticellPriority(Cell cell) { return pritority(); }
    virtual engine::Ref<GardenBrewling> GetOccupant(Cell cell);
    virtual engine::Ref<GardenBrewling> GetMultiCellOccupant(Cell cell) { return GetOccupant(cell); }
    virtual void OnMultiCellExecuteStart(Cell cell, GardenBrewling* brewling, Callback onUpdate, Callback onDone) {}
    virtual void OnMultiCellExecuteResume(Cell cell, GardenBrewling* brewling, Callback onUpdate, Callback onDone) {}
    virtual void OnMultiCellExecuteCancel(Cell cell) {}
    virtual void OnMultiCellExecuteDone(Cell cell) {}
    void Awake() override;
    void LoadCell(Cell cell);
    void LoadCell();
    void SaveCell();
    virtual void LoadMesh() {}
    virtual void ReturnPoolObjs() {}
    void OnDisable() override;
    virtual void LoadCellData(GardenGrid::CellData& cell) = 0;
    virtual void TimeCatchup();
    virtual GardenGrid::CellData SaveCellData() = 0;
    virtual float RarityDurationMultiplier(BrewlingRarity rarity, int tier);
    virtual void ResumeExecute(GardenBrewling* brewling, Callback onUpdate, Callback onDone);
    virtual void Execute(GardenBrewling* brewling, Callback onUpdate, Callback onDone);
    virtual void AddProgressBar();
    virtual void RemoveProgressBar();
    virtual void CancelExecute();
    virtual void ExecuteDone() = 0;
    virtual float GetProgression();
    virtual void WasTapped();
    virtual void MultiCellWasTapped(Cell cell) {}
    // What a tap that sends no Brewling to work here would do now, and at
    // what price, with the panel that shows it (a chest opens, a building is
    // bought or claimed, the tree is harvested...). The tap and the screen
    // both read this one answer.
    virtual TapOffer OfferForTap() { return {}; }
    // Does what the offer says; answers true when the site wants a Brewling
    // sent to one of its slots.
    virtual bool TakeOffer(const TapOffer& offer) { return false; }
    // The site's own answer to a tap, taken as it stands now.
    bool TapAction() { return TakeOffer(OfferForTap()); }
    // The offer with the time its panel first drew it, as last seen.
    TapOffer OfferAsShown() { return offerWatch.Stamped(OfferForTap()); }
    // Once a frame: what the screen shows of the offer, so a tap can tell a
    // price just revealed from one that could be read. Answers whether its
    // panel is drawn; while it is not, the watch holds nothing and needs no
    // look until a panel of the site comes up.
    bool WatchOffer(bool (*drawn)(engine::GameObject&), float now);
    virtual void SetBluePrintMesh(Cell cell);
    virtual HiddenBuildingKinds::Direction CalculateBlueprintType(Cell cell);
    virtual void DeleteBluePrintParts();
    virtual bool IsCellBuilding(Cell cell);
    // The world panels the site shows (its labels, bubbles and price panels):
    // a press on one of them is a press on the site.
    virtual void CollectPanels(std::vector<engine::GameObject*>& out);

    // --- non-virtual members ---
    engine::Vector3 centerPosition();
    bool isMultiCell();
    std::vector<engine::Ref<GardenPOI>> GetMultiCells();
    void ExecuteComplete(GardenBrewling* brewling);
    void GiveReward(int rockReward, int woodReward);
    // Rock and wood into the garden's stock, through the inventory setters.
    void AddToStock(int rock, int wood);
    // The catalogue's floating text at a world point, under the controller.
    void FloatText(const std::string& text, engine::Vector3 position, bool scaleUp);
    // The same under a given garden (none: nothing floats), for what pays a
    // reward without being a site itself.
    static void FloatText(const engine::Ref<GardenController>& garden, const std::string& text,
                          engine::Vector3 position, bool scaleUp);
    // A site's payload read from its cell: an empty text gives the record's
    // defaults; a text that does not read logs a line naming the site, its cell
    // and what is shown instead, and gives the defaults too.
    template <typename T>
    static T ReadCellRecord(const GardenGrid::CellData& cell, const std::string& site, const std::string& instead) {
        T read{};
        if (!cell.data.empty() && !engine::FromJson(cell.data, read, site)) {
            engine::Log::Error(site + " at (" + std::to_string(cell.gridPosition.x) + ", " +
                               std::to_string(cell.gridPosition.y) + "): the saved record does not read; " + instead);
            read = T{};
        }
        return read;
    }
    // The text the reward floats: rock first, wood after a line break.
    static std::string RewardText(int rockReward, int woodReward);
    void AddClickArrow(const std::string& text, int buildingType, bool showBuyButton, bool rv, bool greyText);
    void RemoveClickArrow();
    void AddClickUpgrade(GardenPOI& site, const std::string& text);
    void RemoveClickUpgrade();
    void AddArrow(bool isMana, int gemrockIdx);
    void RemoveArrow();
    static void ShowExecuteCompleteIntersitial(const std::string& location, Callback onComplete);

    // Why the blueprint pieces turn as they do: the rotation of each kind.
    static HiddenBuildingKinds::BuildingBlueprintType BlueprintPiece(HiddenBuildingKinds::Direction d);
    // Degrees about the vertical axis, or nothing where the template keeps its own.
    static std::optional<float> BlueprintTurn(HiddenBuildingKinds::Direction d);

protected:
    // A template's own footprint, which the controller sizes new cells by.
    void SetTemplateSize(engine::Vector2Int size) {
        if (!bound) freshData.size = size;
    }
    // The running work routine is stopped and forgotten.
    void StopExecuteRoutine();
    // The occupant's clearing effect ends; with fade, over its particles' lifetime.
    void EndOccupantEffect(bool fade);
    // A new empty array of blueprint pieces for a footprint.
    void MakeBluePrintParts(engine::Vector2Int size);

private:
    engine::Ref<GardenController> _controller;
    engine::Ref<GardenBrewling> _occupant;
    GardenGrid::CellData freshData;
    bool bound = false;
    TapOfferWatch offerWatch;
};
