#pragma once
// The garden's pools: the workers' clearing effects and one pool of shrub
// visuals per shrub kind. Sites and workers borrow from here and give back, so
// a world full of shrubs costs no object churn while the player plays.
#include <map>
#include <memory>

#include "framework/ObjectPool.h"
#include "framework/Singletons.h"
#include "garden/sites/GardenShrub.h"
#include "garden/sites/ShrubObject.h"

class GardenPool : public SingletonScene<GardenPool> {
public:
    using ShrubType = GardenShrub::ShrubType;

    engine::Ref<PooledPS> clearShrubPfx;
    std::unique_ptr<ObjectPoolOf<PooledPS>> clearShrubsPfxs;
    std::map<ShrubType, std::unique_ptr<ObjectPoolOf<ShrubObject>>> shrubs;
    bool isInit = false;
    // Set once the application quits: objects going away then stay where they are.
    inline static bool quit = false;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnValueChanged() override {}
    void Awake() override;
    void OnApplicationQuit() override { quit = true; }

    // Makes the pools, once.
    void Init();

    // A visual of the kind; none, logged, for a kind the catalogue has no row for.
    static engine::Ref<ShrubObject> GetShrub(ShrubType shrubType);
    // Back to the pool of its own kind; nothing while quitting or without a pool.
    static void ReturnShrub(const engine::Ref<ShrubObject>& shrubObject);

    // A clearing effect, emitting; none without a pool or template.
    static engine::Ref<PooledPS> GetClearShrubPfx();
    static void ReturnClearShrubPfx(const engine::Ref<PooledPS>& effect);
    // Every clearing effect handed out comes back (a world closes under them).
    static void ReturnAllClearShrubPfx();

    // The scene's pool with its pools made; null without one, or while quitting.
    static GardenPool* Ready();
};
