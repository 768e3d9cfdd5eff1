/*
 * Matches the designer's level objects by name against the catalogue's loaded levels, then answers
 * lookups by position or by name from that resolved list. OnValueChanged rebuilds the list from
 * nothing, and both lookups and the count read its result, so it has to run before them and again
 * after the catalogue reloads its levels.
 */
#include "level/LevelFunnel.h"

#include "engine/serial/TypeRegistry.h"
#include "level/Level.h"
#include "level/LevelAssets.h"

BREW_REGISTER_DATA_ASSET(LevelFunnel)

void LevelFunnel::VisitFields(engine::FieldVisitor& v) {
    v("levels", levels);
    v("levelsFolded", levelsFolded);
    v("unlockIngredientsWithRV", unlockIngredientsWithRV);
    v("finishConstructionRV", finishConstructionRV);
    v("upgradeManatreeWithRV", upgradeManatreeWithRV);
    v("doubleCrystalsOnGameOverRV", doubleCrystalsOnGameOverRV);
    v("increaseWorkSpeedRV", increaseWorkSpeedRV);
    v("increaseWorkerWalkSpeedMultiplier", increaseWorkerWalkSpeedMultiplier);
    v("increaseWorkerSpeedMultiplier", increaseWorkerSpeedMultiplier);
    v("shrubRemovedInterstitial", shrubRemovedInterstitial);
    v("collectChestInterstitial", collectChestInterstitial);
    v("collectBuildingRewardInterstitial", collectBuildingRewardInterstitial);
}

void LevelFunnel::OnValueChanged() {
    LevelsObjects.clear();
    for (const auto& entry : levels) {
        // An unset or nameless entry is dropped, so the levels after it move up one position; an
        // unknown name still takes up its own.
        if (!entry.obj.isSet()) continue;
        const std::string name = entry.obj.name();
        if (name.empty()) continue;
        const engine::TemplateRef<Level>* loaded = LevelAssets::GetLevelRefFromResources(name);
        LevelsObjects.push_back(loaded ? *loaded : engine::TemplateRef<Level>{});
    }
}

Level* LevelFunnel::GetLevel(int aLevel) const {
    if (aLevel < 0 || aLevel >= GetAmountOfLevels()) return nullptr;
    return LevelsObjects[static_cast<size_t>(aLevel)].Get();
}

Level* LevelFunnel::GetLevel(const std::string& aLevelName) const {
    for (const auto& level : LevelsObjects)
        if (level.isSet() && level.name() == aLevelName) return level.Get();
    return nullptr;
}
