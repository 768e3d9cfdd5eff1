/*
 * Looks up the visual templates and data rows for prizes, shrubs, buildings, decorations and gems
 * in the loaded catalogue. Most lookups are static: they fetch the instance, search a list from
 * the front and return a pointer to what the catalogue holds, or null. The size lookups build on
 * the data lookups and fall back to 1 by 1 instead. Init prepares a loaded catalogue once and then
 * passes its template references to the content check.
 */
#include "level/MeshAssets.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/serial/TypeRegistry.h"
#include "garden/sites/ShrubObject.h"
#include "level/CatalogueCheck.h"
#include "level/PrizeBody.h"
#include "level/PrizeFeature.h"

BREW_REGISTER_DATA_ASSET(MeshAssets)

namespace {
constexpr const char* kFile = "MeshAssets";

// keyOf picks the member to compare, so one search serves rows keyed by name or by kind. With
// duplicate keys the first row wins. The result points into the vector and stays valid only until
// that list is changed or reloaded.
template <typename Row, typename Key, typename KeyOf>
const Row* FindRow(const std::vector<Row>& rows, Key key, KeyOf keyOf) {
    for (const auto& row : rows)
        if (keyOf(row) == key) return &row;
    return nullptr;
}

// The index goes into the reported field name, so the third wand is checked as "wands[2]".
template <typename T>
void CheckList(const std::string& field, const std::vector<engine::TemplateRef<T>>& list) {
    for (size_t i = 0; i < list.size(); ++i)
        CatalogueCheck::Template(kFile, field + "[" + std::to_string(i) + "]", list[i]);
}
} // namespace

void MeshAssets::ShrubMesh::VisitFields(engine::FieldVisitor& v) {
    v("name", name);
    v("shrubType", shrubType);
    v("shrubObj", shrubObj);
    v("rockReward", rockReward);
    v("woodReward", woodReward);
}

void MeshAssets::BuildingMesh::VisitFields(engine::FieldVisitor& v) {
    v("buildingType", buildingType);
    v("buildingObj", buildingObj);
    v("size", size);
    v("rockCost", rockCost);
    v("woodCost", woodCost);
    v("staminaRegenMultiplier", staminaRegenMultiplier);
    v("isStaminaRegen", isStaminaRegen);
    v("rockReward", rockReward);
    v("woodReward", woodReward);
    v("crystalReward", crystalReward);
    v("ingredientReward", ingredientReward);
    v("contructDuration", contructDuration);
    v("processDuration", processDuration);
    v("processCooldown", processCooldown);
}

// The strings name the fields in the serialized content, so renaming a member means keeping its
// string or changing the stored data with it.
void MeshAssets::VisitFields(engine::FieldVisitor& v) {
    v("wandSpark", wandSpark);
    v("wandBubbles_firstTap", wandBubbles_firstTap);
    v("wandBubbles_secondTap", wandBubbles_secondTap);
    v("breakShrub_Leaves", breakShrub_Leaves);
    v("breakShrub_Wood", breakShrub_Wood);
    v("breakShrub_Rock", breakShrub_Rock);
    v("noLootChestPfx", noLootChestPfx);
    v("buyBuildingPfx", buyBuildingPfx);
    v("repairPortalPfx", repairPortalPfx);
    v("activatePortalPfx", activatePortalPfx);
    v("cauldrons", cauldrons);
    v("wands", wands);
    v("prizeBodyTypes", prizeBodyTypes);
    v("prizeColors", prizeColors);
    v("prizeFeatures", prizeFeatures);
    v("shrubs", shrubs);
    v("bluePrints", bluePrints);
    v("buildings", buildings);
    v("decorations", decorations);
    v("gardenGems", gardenGems);
    v("claimableChest", claimableChest);
    v("claimableChestBuried", claimableChestBuried);
    v("claimableChestRV", claimableChestRV);
    v("claimableChestBuriedRV", claimableChestBuriedRV);
    v("beastiaryBlack", beastiaryBlack);
}

void MeshAssets::Init() {
    // The flag is set before the work starts, so a call that comes back here during OnValueChanged
    // returns at once.
    if (isInit) return;
    isInit = true;
    OnValueChanged();
    CheckContent();
}

void MeshAssets::CheckContent() const {
    // Pairs each single reference with the name VisitFields gives it, so that a report leads back
    // to the right field.
    const std::pair<const char*, const engine::TemplateRef<>*> single[] = {
        {"wandSpark", &wandSpark},
        {"wandBubbles_firstTap", &wandBubbles_firstTap},
        {"wandBubbles_secondTap", &wandBubbles_secondTap},
        {"breakShrub_Leaves", &breakShrub_Leaves},
        {"breakShrub_Wood", &breakShrub_Wood},
        {"breakShrub_Rock", &breakShrub_Rock},
        {"noLootChestPfx", &noLootChestPfx},
        {"buyBuildingPfx", &buyBuildingPfx},
        {"repairPortalPfx", &repairPortalPfx},
        {"activatePortalPfx", &activatePortalPfx},
        {"claimableChest", &claimableChest},
        {"claimableChestBuried", &claimableChestBuried},
        {"claimableChestRV", &claimableChestRV},
        {"claimableChestBuriedRV", &claimableChestBuriedRV},
    };
    for (const auto& [field, ref] : single)
        CatalogueCheck::Template(kFile, field, *ref);
    CheckList("cauldrons", cauldrons);
    CheckList("wands", wands);
    CheckList("prizeBodyTypes", prizeBodyTypes);
    CheckList("prizeFeatures", prizeFeatures);
    CheckList("gardenGems", gardenGems);
    // The row lists need their own loops because the reference sits inside a row; the path then
    // names both, as in "shrubs[2].shrubObj".
    for (size_t i = 0; i < shrubs.size(); ++i)
        CatalogueCheck::Template(kFile, "shrubs[" + std::to_string(i) + "].shrubObj", shrubs[i].shrubObj);
    for (size_t i = 0; i < buildings.size(); ++i)
        CatalogueCheck::Template(kFile, "buildings[" + std::to_string(i) + "].buildingObj",
                                 buildings[i].buildingObj);
    for (size_t i = 0; i < bluePrints.size(); ++i)
        CatalogueCheck::Template(kFile, "bluePrints[" + std::to_string(i) + "].blueprintObj",
                                 bluePrints[i].blueprintObj);
    for (size_t i = 0; i < decorations.size(); ++i)
        CatalogueCheck::Template(kFile, "decorations[" + std::to_string(i) + "].prefab",
                                 decorations[i].prefab);
}

// The name has to match the template's name exactly, including case. A merge relies on this: a
// first source of tier 0 asks for its body name followed by "_Level2". Without a catalogue the
// answer is null and nothing is logged.
PrizeBody* MeshAssets::GetPrizeBody(const std::string& bodyName) {
    MeshAssets* self = Instance();
    if (!self) return nullptr;
    for (const auto& body : self->prizeBodyTypes)
        if (body.name() == bodyName) return body.Get();
    // Only a miss is worth a line: the collection and the garden look bodies up every frame they lay out.
    engine::Log::Error("GetBody: " + bodyName + " is not in the mesh catalogue");
    return nullptr;
}

// Answers the catalogue's own row for that exact colour name. A miss is null without a log line,
// so the caller has to test for it.
const MeshAssets::PrizeColorList* MeshAssets::GetPrizeColor(const std::string& colorName) {
    MeshAssets* self = Instance();
    return self ? FindRow(self->prizeColors, colorName, [](const PrizeColorList& p) { return p.colorName; })
                : nullptr;
}

PrizeFeature* MeshAssets::GetPrizeFeatures(PrizeFeatureLocation featureLocation, PrizeFeatureTheme theme) {
    MeshAssets* self = Instance();
    if (!self) return nullptr;
    // Location and theme must both match, and the first such feature wins. The null test comes
    // first in the condition, so a reference that yields no feature is passed over before its
    // members are read.
    for (const auto& ref : self->prizeFeatures)
        if (PrizeFeature* f = ref.Get(); f && f->location == featureLocation && f->theme == theme) return f;
    return nullptr;
}

// Names come in list order with nothing filtered out, so an index into the result is also an index
// into prizeBodyTypes. Without a catalogue the list is empty.
std::vector<std::string> MeshAssets::prizeBodyNames() {
    std::vector<std::string> names;
    if (MeshAssets* self = Instance())
        for (const auto& b : self->prizeBodyTypes)
            names.push_back(b.name());
    return names;
}

// Keeps the same one-to-one order, but takes the name stored in the colour row, which is the one
// GetPrizeColor compares.
std::vector<std::string> MeshAssets::prizeColorNames() {
    std::vector<std::string> names;
    if (MeshAssets* self = Instance())
        for (const auto& p : self->prizeColors)
            names.push_back(p.colorName);
    return names;
}

std::vector<std::string> MeshAssets::prizeFeatureNames() {
    std::vector<std::string> names;
    if (MeshAssets* self = Instance())
        for (const auto& f : self->prizeFeatures)
            names.push_back(f.name());
    return names;
}

// Gives the whole row, rewards included. GetShrub, and through it GetShrubSize, depend on this
// search, so a change to the matching affects all three.
const MeshAssets::ShrubMesh* MeshAssets::GetShrubData(GardenShrubKinds::ShrubType shrubType) {
    MeshAssets* self = Instance();
    return self ? FindRow(self->shrubs, shrubType, [](const ShrubMesh& r) { return r.shrubType; }) : nullptr;
}

// Null can mean that the kind has no row or that its row yields no template; GetShrubData tells
// the two apart.
ShrubObject* MeshAssets::GetShrub(GardenShrubKinds::ShrubType shrubType) {
    const ShrubMesh* row = GetShrubData(shrubType);
    return row ? row->shrubObj.Get() : nullptr;
}

engine::Vector2Int MeshAssets::GetShrubSize(GardenShrubKinds::ShrubType shrubType) {
    const ShrubObject* shrub = GetShrub(shrubType);
    if (!shrub) {
        engine::Log::Error("GetShrubSize: no shrub visual for kind " +
                           std::to_string(static_cast<int>(shrubType)) + "; taking 1 by 1");
        return {1, 1};
    }
    // The size belongs to the shrub template, not to the row, and each axis is raised to at least
    // 1 on its own: 0 by 3 becomes 1 by 3.
    return {std::max(1, shrub->size.x), std::max(1, shrub->size.y)};
}

const MeshAssets::BuildingMesh* MeshAssets::GetBuildingData(GardenBuildingKinds::BuildingType buldingType) {
    MeshAssets* self = Instance();
    return self ? FindRow(self->buildings, buldingType, [](const BuildingMesh& r) { return r.buildingType; })
                : nullptr;
}

engine::GameObject* MeshAssets::GetBuilding(GardenBuildingKinds::BuildingType buldingType) {
    const BuildingMesh* row = GetBuildingData(buldingType);
    return row ? row->buildingObj.Get() : nullptr;
}

// A building's size is stored in its row and returned unchanged, so it can be read even when the
// row's template is not set. Only a kind without a row takes the fallback.
engine::Vector2Int MeshAssets::GetBuildingSize(GardenBuildingKinds::BuildingType buldingType) {
    if (const BuildingMesh* row = GetBuildingData(buldingType)) return row->size;
    engine::Log::Error("GetBuildingSize: no row for building kind " +
                       std::to_string(static_cast<int>(buldingType)) + "; taking 1 by 1");
    return {1, 1};
}

// Blueprints have their own kind and list, so a building kind cannot be used to search here. A
// missing row answers null without a log line.
engine::GameObject* MeshAssets::GetBuildingBluePrint(HiddenBuildingKinds::BuildingBlueprintType bluePrinttype) {
    MeshAssets* self = Instance();
    if (!self) return nullptr;
    const auto* row = FindRow(self->bluePrints, bluePrinttype,
                              [](const BuildingBlueprinMesh& r) { return r.bluePrinttype; });
    return row ? row->blueprintObj.Get() : nullptr;
}

engine::GameObject* MeshAssets::GetDecoration(GardenShrubKinds::DecorationType decorationType) {
    MeshAssets* self = Instance();
    if (!self) return nullptr;
    const auto* row =
        FindRow(self->decorations, decorationType, [](const Decoration& r) { return r.decorationType; });
    return row ? row->prefab.Get() : nullptr;
}

// Gems have no key column: the enum value is the position in gardenGems, so value 2 takes the
// third entry. Reordering that list therefore changes which template a gem gets.
engine::GameObject* MeshAssets::GetGardenGemMesh(GardenPortalKinds::PortalGems gemType) {
    MeshAssets* self = Instance();
    const int i = static_cast<int>(gemType);
    // The range is tested on the signed value, before the cast to size_t would turn a negative one
    // into a huge index.
    if (!self || i < 0 || i >= static_cast<int>(self->gardenGems.size())) {
        engine::Log::Error("GetGardenGemMesh: no gem template for gem " + std::to_string(i));
        return nullptr;
    }
    return self->gardenGems[static_cast<size_t>(i)].Get();
}

// -1 means there is no catalogue, while 0 means a loaded one with an empty list, so a caller must
// rule out -1 before using the result as a size.
int MeshAssets::CauldronCount() {
    MeshAssets* self = Instance();
    return self ? static_cast<int>(self->cauldrons.size()) : -1;
}

// Follows the same convention as CauldronCount, with -1 for no catalogue.
int MeshAssets::WandCount() {
    MeshAssets* self = Instance();
    return self ? static_cast<int>(self->wands.size()) : -1;
}
