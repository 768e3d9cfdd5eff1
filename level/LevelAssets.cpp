/*
 * Answers lookups by name or kind over one shared catalogue of levels, funnels, ingredients, loot
 * tiers and garden objects. The static lookups reach that catalogue through Instance() and give
 * null, an empty list or 0 without one, except CurrentFunnel, which falls back to a built-in
 * funnel. OnValueChanged reloads segments, sequences and levels from their resource folders, and
 * Init follows its first reload with a content check that logs problems and repairs nothing. A
 * level is reached either through the currently selected funnel or straight from the loaded
 * "Levels" list. Several lookups return pointers into the catalogue's own vectors, so these must
 * not be kept across a reload of that vector.
 */
#include "level/LevelAssets.h"

#include "engine/core/Log.h"
#include "engine/serial/Resources.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/Extensions.h"
#include "framework/PlayerData.h"
#include "garden/GardenGrid.h"
#include "level/CatalogueCheck.h"
#include "level/IngredientBase.h"
#include "level/Level.h"
#include "level/LevelSegment.h"
#include "level/LevelSequence.h"
#include "screens/FeedbackEffects.h"

BREW_REGISTER_DATA_ASSET(LevelAssets)

namespace {
constexpr const char* kFile = "LevelAssets";

// Gives "group/name" for an entry with a group, such as "Forest/Oak" for group "Forest" and name
// "Oak". An entry whose template is missing or whose group is empty keeps its plain name, so the
// result has one string for each entry, in list order.
template <typename T>
std::vector<std::string> NamesWithGroups(const std::vector<engine::TemplateRef<T>>& list) {
    std::vector<std::string> names;
    for (const auto& t : list) {
        T* c = t.Get();
        const std::string name = t.name();
        names.push_back(!c || c->groupName.empty() ? name : c->groupName + "/" + name);
    }
    return names;
}

// A name that matches nothing yields the first entry, not null, so the caller cannot tell a miss
// from a hit on that entry. Null comes back for an empty list, or when the chosen entry has no
// template behind it.
template <typename T>
T* FindIgnoringCase(const std::vector<engine::TemplateRef<T>>& list, const std::string& name) {
    for (const auto& t : list)
        if (StringExtensions::EqualsIgnoreCase(t.name(), name)) return t.Get();
    return list.empty() ? nullptr : list.front().Get();
}
} // namespace

// An unknown name gives 0, the same answer as the first ingredient, and so does an empty group;
// check that the list has entries before indexing with the result.
int LevelAssets::IngredientGroup::IndexOfIngredient(const std::string& ingredientName) const {
    for (size_t i = 0; i < ingredients.size(); ++i)
        if (ingredients[i].name == ingredientName) return static_cast<int>(i);
    return 0;
}

// The quoted keys are what the visitor knows each field by, so renaming a member need not change
// its key, while changing a key changes what visitors see. Values visited into levelSegments,
// levelSequences, levels and levelFunnelNames last only until OnValueChanged rebuilds those lists.
void LevelAssets::VisitFields(engine::FieldVisitor& v) {
    v("cleanLevelPrefab", cleanLevelPrefab);
    v("levelSegments", levelSegments);
    v("levelSequences", levelSequences);
    v("levels", levels);
    v("ingredients", ingredients);
    v("ingredientGroups", ingredientGroups);
    v("ingredientLootTable", ingredientLootTable);
    v("buildingLootTable", buildingLootTable);
    v("chestCrystalRewardAmount", chestCrystalRewardAmount);
    v("chestRVCrystalRewardAmount", chestRVCrystalRewardAmount);
    v("groupedIngredientsPrefab", groupedIngredientsPrefab);
    v("gameController", gameController);
    v("shapeMaterial", shapeMaterial);
    v("waterPfx", waterPfx);
    v("waterPfxMultiPos", waterPfxMultiPos);
    v("waterPfxSingle", waterPfxSingle);
    v("gardenBrewling", gardenBrewling);
    v("shrubPOI", shrubPOI);
    v("flowerbedPOI", flowerbedPOI);
    v("buriedTreasurePOI", buriedTreasurePOI);
    v("hiddenBuildingPOI", hiddenBuildingPOI);
    v("buildingPOI", buildingPOI);
    v("multiCellPOI", multiCellPOI);
    v("manaTreePOI", manaTreePOI);
    v("portalPOI", portalPOI);
    v("portalGemPOI", portalGemPOI);
    v("cauldronPOI", cauldronPOI);
    v("lockCanvas", lockCanvas);
    v("rarityCanvas", rarityCanvas);
    v("newTagCanvas", newTagCanvas);
    v("unlockRVCanvas", unlockRVCanvas);
    v("upgradePortalRVCanvas", upgradePortalRVCanvas);
    v("buildingCanvas", buildingCanvas);
    v("manatreeClaimCanvas", manatreeClaimCanvas);
    v("tapGardenCauldronCanvas", tapGardenCauldronCanvas);
    v("SelectedLevelFunnelId", SelectedLevelFunnelId);
    v("funnelDataList", funnelDataList);
    v("gardenProgressBar", gardenProgressBar);
    v("clickArrow", clickArrow);
    v("clickUpgrade", clickUpgrade);
    v("floatingText", floatingText);
    v("levelFunnelNames", levelFunnelNames);
    v("waveWandAnimController", waveWandAnimController);
}

// Each call reloads the lists, but the content check runs once per object. The flag is set before
// the check starts, so a nested Init during it would reload without starting a second check.
void LevelAssets::Init() {
    OnValueChanged();
    if (checked) return;
    checked = true;
    CheckContent();
}

void LevelAssets::OnValueChanged() {
    levelSegments = engine::Resources::LoadAllTemplates<LevelSegment>("LevelSegments");
    levelSequences = engine::Resources::LoadAllTemplates<LevelSequence>("LevelSequences");

    // Cleared first because the loop appends; without this, each reload would add the same names
    // again. Entries with no funnel are left out, so positions here can differ from those in
    // funnelDataList.
    levelFunnelNames.clear();
    for (const auto& entry : funnelDataList)
        if (entry.funnel) levelFunnelNames.push_back(entry.funnelName);

    // Name order, so the merge level's position does not depend on how the
    // file system lists the folder.
    levels = engine::Resources::LoadAllTemplates<Level>("Levels");

    // Runs after the lists above are filled, so a funnel that looks levels up by name while
    // refreshing finds the new ones. Only the selected funnel is refreshed; the others stay as
    // they are.
    if (const LevelFunnelData* current = CurrentLevelFunnelData(); current && current->funnel)
        current->funnel->OnValueChanged();
}

void LevelAssets::CheckContent() const {
    // The size test comes first and shields both uses of index 9: with 7 levels the message says
    // "only 7 levels", while with 12 it names the level found at index 9. The merge level must
    // therefore sort tenth by name, and adding a level whose name sorts before it shifts it out of
    // place.
    if (levels.size() < 10 || !levels[9].Get() || !levels[9].Get()->isBrewlingMergeLevel)
        engine::Log::Error(std::string(kFile) + ": levels[9] is not a merge level (" +
                           (levels.size() < 10 ? "only " + std::to_string(levels.size()) + " levels"
                                               : "\"" + levels[9].name() + "\"") +
                           "); the garden's merge cauldron cannot start one");

    const LevelFunnelData* current = CurrentLevelFunnelData();
    if (!current || !current->funnel)
        CatalogueCheck::Missing(kFile, "SelectedLevelFunnelId", "funnel \"" + SelectedLevelFunnelId + "\"");
    // Covers every funnel in the list, not just the selected one, so a bad entry shows up before
    // its funnel is chosen.
    for (size_t f = 0; f < funnelDataList.size(); ++f) {
        const auto& entry = funnelDataList[f];
        if (!entry.funnel) continue;
        for (size_t i = 0; i < entry.funnel->levels.size(); ++i) {
            const auto& obj = entry.funnel->levels[i].obj;
            const std::string field =
                "funnelDataList[" + std::to_string(f) + "].funnel.levels[" + std::to_string(i) + "].obj";
            // An entry that fails the template check is skipped, so it is not reported a second
            // time as a missing level. The next test ignores unset entries and compares names
            // exactly, including case.
            if (!CatalogueCheck::Template(kFile, field, obj)) continue;
            if (obj.isSet() && !GetLevelRefFromResources(obj.name()))
                CatalogueCheck::Missing(kFile, field, "level \"" + obj.name() + "\" in \"Levels\"");
        }
    }

    CatalogueCheck::Template(kFile, "gameController", gameController);
    for (size_t i = 0; i < ingredients.size(); ++i) {
        const std::string field = "ingredients[" + std::to_string(i) + "]";
        if (!CatalogueCheck::Template(kFile, field, ingredients[i])) continue;
        const engine::GameObject* root = ingredients[i].Get();
        // A missing root or an ingredient without an IngredientBase leaves base empty and so gives
        // no problem text. A non-empty problem thus implies a root, which is why root->name() can
        // be called below without another test.
        const auto base = root ? root->GetComponent<IngredientBase>() : engine::Ref<IngredientBase>();
        if (const std::string problem = base ? base->RigProblem() : std::string(); !problem.empty())
            IngredientBase::SayRigProblemOnce(root->name(), std::string(kFile) + ": " + field + " \"" +
                                                                ingredients[i].name() + "\": " + problem);
    }

    // Shared by the group table and both loot tables. An id counts as missing when no ingredient
    // has that exact name, and also when one does but its template is absent. The first id of the
    // third group is reported as "ingredientGroups[2].ingredients[0]".
    auto checkIds = [](const std::string& field, const std::vector<IngredientId>& ids) {
        for (size_t i = 0; i < ids.size(); ++i)
            if (!GetIngredient(ids[i].name))
                CatalogueCheck::Missing(kFile, field + ".ingredients[" + std::to_string(i) + "]",
                                        "ingredient \"" + ids[i].name + "\"");
    };
    for (size_t g = 0; g < ingredientGroups.size(); ++g)
        checkIds("ingredientGroups[" + std::to_string(g) + "]", ingredientGroups[g].ingredients);
    for (size_t t = 0; t < ingredientLootTable.size(); ++t)
        checkIds("ingredientLootTable[" + std::to_string(t) + "]", ingredientLootTable[t].ingredients);
    for (size_t t = 0; t < buildingLootTable.size(); ++t)
        checkIds("buildingLootTable[" + std::to_string(t) + "]", buildingLootTable[t].ingredients);
}

// Takes the list as a pointer to member so that it is read after the reload, not before. Asking
// for names therefore has a side effect: the three template lists are replaced, and pointers into
// them go stale. Both branches are compiled for every T, so each listed type needs a groupName
// even where withGroups is false.
template <typename T>
std::vector<std::string> LevelAssets::ReloadedNames(std::vector<engine::TemplateRef<T>> LevelAssets::*list,
                                                    bool withGroups) {
    LevelAssets* self = Instance();
    if (!self) return {};
    self->OnValueChanged();
    return withGroups ? NamesWithGroups(self->*list) : CatalogueCheck::NamesOf(self->*list);
}

// Matches the selected id exactly, and the first of several equal names wins. The entry found may
// still have no funnel, so callers test both the entry and its funnel.
const LevelAssets::LevelFunnelData* LevelAssets::CurrentLevelFunnelData() {
    LevelAssets* self = Instance();
    if (!self) return nullptr;
    for (const auto& entry : self->funnelDataList)
        if (entry.funnelName == self->SelectedLevelFunnelId) return &entry;
    return nullptr;
}

// Callers get a usable reference whether or not a funnel is selected. The fallback is built once
// and lives until the program ends; it sets only the four members below and leaves the rest at
// their defaults. It is not remembered as the choice: once a funnel is selected, the next call
// returns that one.
const LevelFunnel& LevelAssets::CurrentFunnel() {
    const LevelFunnelData* current = CurrentLevelFunnelData();
    if (current && current->funnel) return *current->funnel;
    static const LevelFunnel& allOff = *[] {
        static LevelFunnel f;
        f.collectChestInterstitial = false;
        f.collectBuildingRewardInterstitial = false;
        f.increaseWorkerWalkSpeedMultiplier = 1;
        f.increaseWorkerSpeedMultiplier = 1;
        return &f;
    }();
    // Keeps the error to one line per run, however often the fallback is used.
    static bool said = false;
    if (!said) {
        said = true;
        engine::Log::Error("LevelAssets: no current level funnel; its switches read off and its factors 1");
    }
    return allOff;
}

// Without a selected funnel this gives null and does not ask the fallback of CurrentFunnel, so
// callers must be ready for no level.
Level* LevelAssets::GetLevel(int aLevelIndex) {
    const LevelFunnelData* current = CurrentLevelFunnelData();
    return current && current->funnel ? current->funnel->GetLevel(aLevelIndex) : nullptr;
}

Level* LevelAssets::GetLevel(const std::string& aLevelName) {
    const LevelFunnelData* current = CurrentLevelFunnelData();
    return current && current->funnel ? current->funnel->GetLevel(aLevelName) : nullptr;
}

int LevelAssets::GetAmountOfLevels() {
    const LevelFunnelData* current = CurrentLevelFunnelData();
    return current && current->funnel ? current->funnel->GetAmountOfLevels() : 0;
}

// Returns the list's own entry, so the pointer is good only until levels is next reloaded, which a
// call such as levelNames() also does. Take the template or copy the reference to keep it longer.
const engine::TemplateRef<Level>* LevelAssets::GetLevelRefFromResources(const std::string& aName) {
    LevelAssets* self = Instance();
    if (!self) return nullptr;
    for (const auto& level : self->levels)
        if (level.name() == aName) return &level;
    return nullptr;
}

// Null means either that no level has this name or that the entry found has no template;
// GetLevelRefFromResources tells the two apart.
Level* LevelAssets::GetLevelFromResources(const std::string& aName) {
    const auto* ref = GetLevelRefFromResources(aName);
    return ref ? ref->Get() : nullptr;
}

std::vector<std::string> LevelAssets::levelNames() {
    return ReloadedNames(&LevelAssets::levels, false);
}

std::vector<std::string> LevelAssets::levelNamesWithGroups() {
    return ReloadedNames(&LevelAssets::levels, true);
}

// Ignores case and falls back to the first segment for an unknown name, unlike the exact lookups
// for levels and ingredients.
LevelSegment* LevelAssets::GetLevelSegment(const std::string& segmentName) {
    LevelAssets* self = Instance();
    return self ? FindIgnoringCase(self->levelSegments, segmentName) : nullptr;
}

LevelSequence* LevelAssets::GetLevelSequence(const std::string& sequenceName) {
    LevelAssets* self = Instance();
    return self ? FindIgnoringCase(self->levelSequences, sequenceName) : nullptr;
}

std::vector<std::string> LevelAssets::levelSegmentNames() {
    return ReloadedNames(&LevelAssets::levelSegments, false);
}

std::vector<std::string> LevelAssets::levelSegmentNamesWithGroups() {
    return ReloadedNames(&LevelAssets::levelSegments, true);
}

std::vector<std::string> LevelAssets::levelSequenceNames() {
    return ReloadedNames(&LevelAssets::levelSequences, false);
}

std::vector<std::string> LevelAssets::levelSequenceNamesWithGroups() {
    return ReloadedNames(&LevelAssets::levelSequences, true);
}

// The search stops at the first exact match, so if two entries share a name and the first has no
// template, the result is null and the second is not tried.
engine::GameObject* LevelAssets::GetIngredient(const std::string& id) {
    LevelAssets* self = Instance();
    if (!self) return nullptr;
    for (const auto& ingredient : self->ingredients)
        if (ingredient.name() == id) return ingredient.Get();
    return nullptr;
}

const LevelAssets::IngredientGroup* LevelAssets::GetIngredientGroup(const std::string& id) {
    LevelAssets* self = Instance();
    if (!self) return nullptr;
    for (const auto& group : self->ingredientGroups)
        if (group.groupName == id) return &group;
    return nullptr;
}

// An ingredient listed in several groups belongs, for this lookup, to the earliest of them in
// ingredientGroups.
const LevelAssets::IngredientGroup*
LevelAssets::GetIngredientGroupFromIngredient(const std::string& ingredientId) {
    LevelAssets* self = Instance();
    if (!self) return nullptr;
    for (const auto& group : self->ingredientGroups)
        for (const auto& id : group.ingredients)
            if (id.name == ingredientId) return &group;
    return nullptr;
}

// Reads the list as it stands; ingredients are not among the lists OnValueChanged reloads, so a
// refresh would change nothing here.
std::vector<std::string> LevelAssets::ingredientNames() {
    LevelAssets* self = Instance();
    return self ? CatalogueCheck::NamesOf(self->ingredients) : std::vector<std::string>{};
}

std::vector<std::string> LevelAssets::ingredientGroupNames() {
    std::vector<std::string> names;
    if (LevelAssets* self = Instance())
        for (const auto& group : self->ingredientGroups)
            names.push_back(group.groupName);
    return names;
}

// Null stands for an empty cell, a cell type without a template, or no catalogue. The switch has
// no default label, so a new cell type also yields null until it gets a case.
engine::GameObject* LevelAssets::GetPOI(GardenCellType cellType) {
    LevelAssets* self = Instance();
    if (!self) return nullptr;
    using CT = GardenGrid::CellType;
    switch (cellType) {
    case CT::Shrub:
        return self->shrubPOI.Get();
    case CT::FlowerBed:
        return self->flowerbedPOI.Get();
    case CT::BuriedTreasure:
        return self->buriedTreasurePOI.Get();
    case CT::HiddenBuilding:
        return self->hiddenBuildingPOI.Get();
    case CT::Building:
        return self->buildingPOI.Get();
    case CT::MultiCell:
        return self->multiCellPOI.Get();
    case CT::ManaTree:
        return self->manaTreePOI.Get();
    case CT::Portal:
        return self->portalPOI.Get();
    case CT::PortalGem:
        return self->portalGemPOI.Get();
    case CT::Cauldron:
        return self->cauldronPOI.Get();
    case CT::Empty:
        break;
    }
    return nullptr;
}

// Appends locked ingredients in list order and returns true once out has reached lootCount. The
// count includes what out already held, which lets one request run over several tiers. False means
// the list ran out first. An id listed twice is added twice, as nothing here removes repeats.
bool LevelAssets::CollectLoot(const std::vector<IngredientId>& ids, int lootCount,
                              std::vector<IngredientId>& out) {
    for (const auto& id : ids) {
        // The unlocked test also answers yes for ingredients that cannot be
        // unlocked at all, so those are never loot.
        if (PlayerData::IsIngredientUnlocked(id.name)) continue;
        out.push_back(id);
        // Tested only after an append: a count of 0 still gives one.
        if (static_cast<int>(out.size()) >= lootCount) return true;
    }
    return false;
}

// Works down the tiers in table order and moves on only when one runs out. With lootCount 2, a
// first tier holding one locked ingredient and a second holding three, the first gives one and
// returns false, then the second gives one and ends the loop. The result is shorter than asked
// when too few locked ingredients remain, and can be empty.
std::vector<IngredientId> LevelAssets::GetIngredientLoot(int lootCount) {
    std::vector<IngredientId> loot;
    if (LevelAssets* self = Instance())
        for (const auto& tier : self->ingredientLootTable)
            if (CollectLoot(tier.ingredients, lootCount, loot)) break;
    return loot;
}

std::vector<IngredientId> LevelAssets::GetBuildingLoot(int lootCount,
                                                       GardenBuildingKinds::BuildingType buildingType) {
    std::vector<IngredientId> loot;
    LevelAssets* self = Instance();
    if (!self) return loot;
    for (const auto& tier : self->buildingLootTable)
        if (tier.buildingType == buildingType) {
            // The result is ignored because there is no further tier to try: only the first tier
            // of this building type is used, so loot may come back short or empty.
            CollectLoot(tier.ingredients, lootCount, loot);
            break;
        }
    return loot;
}

// Lists the table as written, tier by tier: unlocked ingredients are included, and one that
// appears in two tiers appears twice.
std::vector<std::string> LevelAssets::lootTableIngredientNames() {
    std::vector<std::string> names;
    if (LevelAssets* self = Instance())
        for (const auto& tier : self->ingredientLootTable)
            for (const auto& id : tier.ingredients)
                names.push_back(id.name);
    return names;
}

// Hands out the template itself, not a new instance, and null when there is no catalogue or the
// field has no template.
GameController* LevelAssets::GameControllerTemplate() {
    LevelAssets* self = Instance();
    return self ? self->gameController.Get() : nullptr;
}
