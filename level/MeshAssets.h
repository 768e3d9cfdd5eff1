#pragma once
// The catalogue of visual templates and of the per-kind data of garden
// objects: wand and garden effects, cauldrons and wands by upgrade level,
// Brewling bodies, palettes and features, and one row per shrub, building,
// blueprint piece and decoration kind.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/MathTypes.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/serial/Field.h"
#include "engine/serial/TemplateRef.h"
#include "framework/Singletons.h"
#include "garden/sites/GardenBuildingKinds.h"
#include "garden/sites/GardenPortalKinds.h"
#include "garden/sites/GardenShrubKinds.h"
#include "garden/sites/HiddenBuildingKinds.h"
#include "level/IngredientPrizeContribution.h"

class PrizeBody;
class PrizeFeature;
class ShrubObject;

class MeshAssets : public SingletonAssetCustom<MeshAssets> {
public:
    struct PrizeColor {
        // A label only: tinting reads a palette's colours by position.
        PrizeColorLocation location = PrizeColorLocation::Part1;
        engine::Color color{1, 1, 1, 1};
        void VisitFields(engine::FieldVisitor& v) {
            v("location", location);
            v("color", color);
        }
    };

    // A Brewling colour palette of at least four colours.
    struct PrizeColorList {
        std::string colorName;
        std::vector<PrizeColor> colors;
        void VisitFields(engine::FieldVisitor& v) {
            v("colorName", colorName);
            v("colors", colors);
        }
    };

    struct ShrubMesh {
        // The member name of shrubType (the designer tools keep it so).
        std::string name;
        GardenShrubKinds::ShrubType shrubType = GardenShrubKinds::ShrubType::TallGrass;
        engine::TemplateRef<ShrubObject> shrubObj;
        int rockReward = 0;
        int woodReward = 0;
        void VisitFields(engine::FieldVisitor& v);
    };

    struct BuildingMesh {
        GardenBuildingKinds::BuildingType buildingType = GardenBuildingKinds::BuildingType::treeWithSwing;
        engine::TemplateRef<> buildingObj;
        engine::Vector2Int size{1, 1};
        int rockCost = 0;
        int woodCost = 0;
        float staminaRegenMultiplier = 1;
        bool isStaminaRegen = false;
        int rockReward = 0;
        int woodReward = 0;
        int crystalReward = 0;
        bool ingredientReward = false;
        int contructDuration = 0;
        int processDuration = 160;
        int processCooldown = 30;
        void VisitFields(engine::FieldVisitor& v);
    };

    struct BuildingBlueprinMesh {
        HiddenBuildingKinds::BuildingBlueprintType bluePrinttype =
            HiddenBuildingKinds::BuildingBlueprintType::cornerPiece;
        engine::TemplateRef<> blueprintObj;
        void VisitFields(engine::FieldVisitor& v) {
            v("bluePrinttype", bluePrinttype);
            v("blueprintObj", blueprintObj);
        }
    };

    struct Decoration {
        GardenShrubKinds::DecorationType decorationType = GardenShrubKinds::DecorationType::None;
        engine::TemplateRef<> prefab;
        void VisitFields(engine::FieldVisitor& v) {
            v("decorationType", decorationType);
            v("prefab", prefab);
        }
    };

    engine::TemplateRef<> wandSpark;
    engine::TemplateRef<> wandBubbles_firstTap, wandBubbles_secondTap;
    engine::TemplateRef<> breakShrub_Leaves, breakShrub_Wood, breakShrub_Rock;
    engine::TemplateRef<> noLootChestPfx;
    engine::TemplateRef<> buyBuildingPfx;
    engine::TemplateRef<> repairPortalPfx, activatePortalPfx;
    // Position = cauldron level, resp. wand level.
    std::vector<engine::TemplateRef<>> cauldrons;
    std::vector<engine::TemplateRef<>> wands;
    std::vector<engine::TemplateRef<PrizeBody>> prizeBodyTypes;
    std::vector<PrizeColorList> prizeColors;
    std::vector<engine::TemplateRef<PrizeFeature>> prizeFeatures;
    std::vector<ShrubMesh> shrubs;
    std::vector<BuildingBlueprinMesh> bluePrints;
    std::vector<BuildingMesh> buildings;
    std::vector<Decoration> decorations;
    // Position = GardenPortalKinds::PortalGems value.
    std::vector<engine::TemplateRef<>> gardenGems;
    engine::TemplateRef<> claimableChest;
    engine::TemplateRef<> claimableChestBuried, claimableChestRV, claimableChestBuriedRV;
    engine::Ref<engine::Material> beastiaryBlack;
    bool isInit = false;

    void VisitFields(engine::FieldVisitor& v);

    // The first call runs OnValueChanged and checks the content; later calls do nothing.
    void Init() override;
    void OnValueChanged() override {}

    // Null on a miss, which is logged ("GetBody: " and the name).
    static PrizeBody* GetPrizeBody(const std::string& bodyName);
    static const PrizeColorList* GetPrizeColor(const std::string& colorName);
    static PrizeFeature* GetPrizeFeatures(PrizeFeatureLocation featureLocation, PrizeFeatureTheme theme);
    static std::vector<std::string> prizeBodyNames();
    static std::vector<std::string> prizeColorNames();
    static std::vector<std::string> prizeFeatureNames();

    static const ShrubMesh* GetShrubData(GardenShrubKinds::ShrubType shrubType);
    static ShrubObject* GetShrub(GardenShrubKinds::ShrubType shrubType);
    // The kind's footprint, each axis at least 1; (1, 1), logged, for a kind without a visual.
    static engine::Vector2Int GetShrubSize(GardenShrubKinds::ShrubType shrubType);
    static const BuildingMesh* GetBuildingData(GardenBuildingKinds::BuildingType buldingType);
    static engine::GameObject* GetBuilding(GardenBuildingKinds::BuildingType buldingType);
    // The row's size as set; (1, 1), logged, for a kind without a row.
    static engine::Vector2Int GetBuildingSize(GardenBuildingKinds::BuildingType buldingType);
    static engine::GameObject* GetBuildingBluePrint(HiddenBuildingKinds::BuildingBlueprintType bluePrinttype);
    static engine::GameObject* GetDecoration(GardenShrubKinds::DecorationType decorationType);
    // Null, logged, for a gem the list has no template for.
    static engine::GameObject* GetGardenGemMesh(GardenPortalKinds::PortalGems gemType);

    // The number of cauldron and wand levels; -1 without a catalogue.
    static int CauldronCount();
    static int WandCount();

    // Generated mesh objects and the mesh-data routines (level/MeshAssetsUtility.h).
    struct MeshData;
    struct Utility;
    // The meshes of g's active filters below it: "Mesh" in the object's name
    // for meshes, "Collider" for collider meshes; empty for no object.
    static MeshData GetMeshData(engine::GameObject* g);
    static std::vector<std::shared_ptr<engine::Mesh>>
    GetMeshesFromMeshFilters(const std::string& meshName, const std::vector<engine::Ref<engine::MeshFilter>>& mfs);
    // The entry named meshDataName, else the first, else none.
    template <typename T> static T* GetMeshDataFromList(std::vector<T>& md, const std::string& meshDataName);
    template <typename T> static std::vector<std::string> GetMeshDataNames(const std::vector<T>& data);
    // Every T template in the resources folder path, and getData of each.
    template <typename T, typename T2>
    static void EnsureMeshDataList(std::vector<engine::TemplateRef<T>>& objectsList, std::vector<T2>& meshDataList,
                                   const std::string& path, const std::function<T2(T&)>& getData);

private:
    void CheckContent() const;
};
