#pragma once
// The level catalogue: the brewing levels and their order (through the
// selected funnel), every ingredient template with the ingredient groups, the
// loot tables of garden chests and buildings, and the templates the level, the
// tray and the garden are made from.
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/serial/Field.h"
#include "engine/serial/TemplateRef.h"
#include "framework/GameController.h"
#include "framework/Singletons.h"
#include "garden/sites/GardenBuildingKinds.h"
#include "level/IngredientId.h"
#include "level/LevelFunnel.h"

enum class GardenCellType;
class Level;
class LevelSegment;
class LevelSequence;
class FloatingText;

class LevelAssets : public SingletonAssetCustom<LevelAssets> {
public:
    struct IngredientGroup {
        std::string groupName;
        std::vector<IngredientId> ingredients;

        // Position of the first id of that name; 0 when none has it, the same
        // as for the first ingredient.
        int IndexOfIngredient(const std::string& ingredientName) const;
        void VisitFields(engine::FieldVisitor& v) {
            v("groupName", groupName);
            v("ingredients", ingredients);
        }
    };

    // One tier of ingredients that garden chests unlock.
    struct IngredientLootTier {
        std::vector<IngredientId> ingredients;
        void VisitFields(engine::FieldVisitor& v) { v("ingredients", ingredients); }
    };

    struct BuildingLootTier {
        GardenBuildingKinds::BuildingType buildingType = GardenBuildingKinds::BuildingType::treeWithSwing;
        std::vector<IngredientId> ingredients;
        void VisitFields(engine::FieldVisitor& v) {
            v("buildingType", buildingType);
            v("ingredients", ingredients);
        }
    };

    struct LevelFunnelData {
        std::string funnelName;
        engine::Ref<LevelFunnel> funnel;
        void VisitFields(engine::FieldVisitor& v) {
            v("funnelName", funnelName);
            v("funnel", funnel);
        }
    };

    // Templates whose classes come with the level's later parts and the
    // garden are held as plain templates until those classes exist.
    engine::TemplateRef<Level> cleanLevelPrefab;
    std::vector<engine::TemplateRef<LevelSegment>> levelSegments;
    std::vector<engine::TemplateRef<LevelSequence>> levelSequences;
    // Every level of the folder "Levels", in name order; the tenth is the merge level.
    std::vector<engine::TemplateRef<Level>> levels;
    // An ingredient is known by its template object's name.
    std::vector<engine::TemplateRef<>> ingredients;
    std::vector<IngredientGroup> ingredientGroups;
    std::vector<IngredientLootTier> ingredientLootTable;
    std::vector<BuildingLootTier> buildingLootTable;
    int chestCrystalRewardAmount = 10;
    int chestRVCrystalRewardAmount = 100;
    engine::TemplateRef<> groupedIngredientsPrefab;
    engine::TemplateRef<GameController> gameController;
    engine::Ref<engine::Material> shapeMaterial;
    engine::TemplateRef<> waterPfx;
    engine::TemplateRef<> waterPfxMultiPos;
    engine::TemplateRef<> waterPfxSingle;
    engine::TemplateRef<> gardenBrewling;
    engine::TemplateRef<> shrubPOI, flowerbedPOI, buriedTreasurePOI, hiddenBuildingPOI, buildingPOI,
        multiCellPOI, manaTreePOI, portalPOI, portalGemPOI, cauldronPOI;
    engine::TemplateRef<> lockCanvas, rarityCanvas, newTagCanvas, unlockRVCanvas;
    engine::TemplateRef<> upgradePortalRVCanvas;
    engine::TemplateRef<> buildingCanvas;
    engine::TemplateRef<> manatreeClaimCanvas;
    engine::TemplateRef<> tapGardenCauldronCanvas;
    // The funnel in use; set by the designer, never written by code.
    std::string SelectedLevelFunnelId;
    std::vector<LevelFunnelData> funnelDataList;
    engine::TemplateRef<> gardenProgressBar;
    engine::TemplateRef<> clickArrow;
    engine::TemplateRef<> clickUpgrade;
    engine::TemplateRef<FloatingText> floatingText;
    // The names of the funnel entries that are set, in list order.
    std::vector<std::string> levelFunnelNames;
    engine::Ref<engine::AnimatorController> waveWandAnimController;

    void VisitFields(engine::FieldVisitor& v);

    // Also checks the content once per loaded catalogue (logs what leads nowhere).
    void Init() override;
    // Reloads the level, segment and sequence lists and the current funnel's
    // order. Safe to repeat: the result is the same every time.
    void OnValueChanged() override;

    // The first funnel entry named SelectedLevelFunnelId, or null.
    static const LevelFunnelData* CurrentLevelFunnelData();
    // The funnel whose switches the game reads. Without a current funnel, a
    // stand-in with every switch off and both speed factors 1 (logged once).
    static const LevelFunnel& CurrentFunnel();

    static Level* GetLevel(int aLevelIndex);
    static Level* GetLevel(const std::string& aLevelName);
    static int GetAmountOfLevels();
    static Level* GetLevelFromResources(const std::string& aName);
    static const engine::TemplateRef<Level>* GetLevelRefFromResources(const std::string& aName);
    static std::vector<std::string> levelNames();
    static std::vector<std::string> levelNamesWithGroups();

    // Case-insensitive; a miss answers the first entry (null when the list is empty).
    static LevelSegment* GetLevelSegment(const std::string& segmentName);
    static LevelSequence* GetLevelSequence(const std::string& sequenceName);
    static std::vector<std::string> levelSegmentNames();
    static std::vector<std::string> levelSegmentNamesWithGroups();
    static std::vector<std::string> levelSequenceNames();
    static std::vector<std::string> levelSequenceNamesWithGroups();

    static engine::GameObject* GetIngredient(const std::string& id);
    static const IngredientGroup* GetIngredientGroup(const std::string& id);
    static const IngredientGroup* GetIngredientGroupFromIngredient(const std::string& ingredientId);
    static std::vector<std::string> ingredientNames();
    static std::vector<std::string> ingredientGroupNames();

    // The garden site template for a cell kind; none for Empty.
    static engine::GameObject* GetPOI(GardenCellType cellType);

    // Ingredients still to be won from chests, tier by tier; always at least
    // one when any is left, even for a count of 0.
    static std::vector<IngredientId> GetIngredientLoot(int lootCount);
    static std::vector<IngredientId> GetBuildingLoot(int lootCount,
                                                     GardenBuildingKinds::BuildingType buildingType);
    // Every id of every chest tier, in order, repeats kept.
    static std::vector<std::string> lootTableIngredientNames();

    // The catalogue's template of the level controller.
    static GameController* GameControllerTemplate();

private:
    // Loot walk shared by chests and buildings.
    static bool CollectLoot(const std::vector<IngredientId>& ids, int lootCount,
                            std::vector<IngredientId>& out);
    // The list's names after a reload, as the name-list properties answer them.
    template <typename T>
    static std::vector<std::string> ReloadedNames(std::vector<engine::TemplateRef<T>> LevelAssets::*list,
                                                  bool withGroups);
    void CheckContent() const;
    bool checked = false;
};
