#pragma once
// Stands a catalogue built in code in for the one in the resources folder, for
// the life of the object: the singleton is forgotten on both ends, so the next
// use loads the stand-in and, afterwards, the real one again.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/serial/Assets.h"
#include "level/IngredientBase.h"
#include "level/LevelAssets.h"

namespace testing_support {

template <typename T> class CatalogueOverride {
public:
    // Without a fill function the catalogue is missing altogether.
    explicit CatalogueOverride(std::function<void(T&)> fill = nullptr) {
        engine::DataAssets::Register(T::classnameWithoutNamespace(),
                                     [fill]() -> std::shared_ptr<engine::ScriptableObject> {
                                         if (!fill) return nullptr;
                                         auto asset = std::make_shared<T>();
                                         fill(*asset);
                                         return asset;
                                     });
        T::ResetInstance();
    }
    ~CatalogueOverride() {
        engine::DataAssets::Unregister(T::classnameWithoutNamespace());
        T::ResetInstance();
    }
    CatalogueOverride(const CatalogueOverride&) = delete;
    CatalogueOverride& operator=(const CatalogueOverride&) = delete;
};

// Makes the catalogue use a funnel "Main" whose entries are these objects (in
// order); the asset cache keeps the funnel alive. Objects that are not among
// the loaded levels still take a position, empty.
inline LevelFunnel& UseFunnel(LevelAssets& assets,
                              const std::vector<engine::Ref<engine::GameObject>>& entries) {
    auto funnel = std::make_shared<LevelFunnel>();
    for (const auto& e : entries)
        funnel->levels.push_back({engine::TemplateRef<>(e)});
    static int made = 0;
    engine::Assets::Add("Tests/Funnel" + std::to_string(++made), funnel);
    assets.SelectedLevelFunnelId = "Main";
    assets.funnelDataList.push_back({"Main", engine::Ref<LevelFunnel>(funnel.get())});
    return *funnel;
}

// n inactive objects named "Entry_0" .. to stand for funnel entries.
inline std::vector<engine::Ref<engine::GameObject>> FunnelEntries(int n) {
    std::vector<engine::Ref<engine::GameObject>> out;
    for (int i = 0; i < n; ++i) {
        auto go = engine::GameObject::Create("Entry_" + std::to_string(i));
        go->SetActive(false);
        out.push_back(go);
    }
    return out;
}

// The smallest ingredient behaviour: its minigame only counts how often it began.
class StandInIngredient : public IngredientBase {
public:
    int started = 0;
    void StartedIngredient() override { ++started; }
};

// Adds an inactive ingredient template of that name to the catalogue's list.
inline engine::Ref<StandInIngredient> AddIngredient(LevelAssets& assets, const std::string& name,
                                                    bool unlockable = true) {
    auto go = engine::GameObject::Create(name);
    go->SetActive(false);
    auto ingredient = go->AddComponent<StandInIngredient>();
    ingredient->isUnlockable = unlockable;
    assets.ingredients.push_back(engine::TemplateRef<>(go));
    return ingredient;
}

} // namespace testing_support
