#pragma once
// One order of levels, with the advertising and garden speed switches that go
// with it. The level catalogue holds several and uses the selected one.
#include <string>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/serial/Field.h"
#include "engine/serial/TemplateRef.h"

class Level;

class LevelFunnel : public engine::ScriptableObject {
public:
    struct LevelFnnelClass {
        engine::TemplateRef<> obj;
        void VisitFields(engine::FieldVisitor& v) { v("obj", obj); }
    };

    // The designer's order.
    std::vector<LevelFnnelClass> levels;
    // The order resolved against the catalogue's loaded levels; a name no
    // loaded level has keeps its position, empty.
    std::vector<engine::TemplateRef<Level>> LevelsObjects;
    bool levelsFolded = false;
    bool unlockIngredientsWithRV = false;
    bool finishConstructionRV = false;
    bool upgradeManatreeWithRV = false;
    bool doubleCrystalsOnGameOverRV = false;
    bool increaseWorkSpeedRV = false;
    float increaseWorkerWalkSpeedMultiplier = 3;
    float increaseWorkerSpeedMultiplier = 2;
    bool shrubRemovedInterstitial = false;
    bool collectChestInterstitial = true;
    bool collectBuildingRewardInterstitial = true;

    void VisitFields(engine::FieldVisitor& v);

    void Init() { OnValueChanged(); }
    void OnValueChanged();
    // The entry at that position; null for an empty position or one outside the list.
    Level* GetLevel(int aLevel) const;
    // The first entry whose object name is exactly that name.
    Level* GetLevel(const std::string& aLevelName) const;
    int GetAmountOfLevels() const { return static_cast<int>(LevelsObjects.size()); }
};
