/*
 * Builds object pools for one clearing effect and for each shrub kind listed in MeshAssets, and
 * lends from them through static calls. Each static call goes through Ready(), which finds the
 * scene's pool and runs Init() if Awake() has not done so yet. A shrub finds its way back by the
 * shrubType it carries. While the application quits, Ready() gives null, so nothing is lent or
 * taken back.
 */
#include "garden/GardenPool.h"

#include "engine/core/Log.h"
#include "engine/serial/TypeRegistry.h"
#include "level/MeshAssets.h"

BREW_REGISTER_COMPONENT(GardenPool)

namespace {
constexpr int kStartCount = 5;
}

void GardenPool::VisitFields(engine::FieldVisitor& v) { v("clearShrubPfx", clearShrubPfx); }

void GardenPool::Awake() {
    SingletonScene<GardenPool>::Awake();
    // A duplicate stops here, before it can clear the shared quit flag or build a second set of
    // pools.
    if (isDuplicate()) return;
    // The flag is static and outlives any one pool; left true from an earlier quit, it would keep
    // Ready() returning null.
    quit = false;
    Init();
}

void GardenPool::Init() {
    if (isInit) return;
    isInit = true;
    // Effects leave the pool's object when handed out; shrub visuals are
    // parented by the site that borrows them.
    clearShrubsPfxs = std::make_unique<ObjectPoolOf<PooledPS>>(clearShrubPfx, clearShrubPfx ? kStartCount : 0,
                                                                transform(), true);
    MeshAssets* meshes = MeshAssets::Instance();
    if (!meshes) return;
    for (const auto& row : meshes->shrubs) {
        ShrubObject* tmpl = row.shrubObj.Get();
        if (!tmpl) {
            engine::Log::Error("GardenPool: the shrub row \"" + row.name + "\" has no visual with a ShrubObject");
            continue;
        }
        if (shrubs.count(row.shrubType)) {
            engine::Log::Error("GardenPool: the shrub kind " + std::to_string(static_cast<int>(row.shrubType)) +
                               " is listed twice; the first row serves");
            continue;
        }
        // ReturnShrub picks the pool by this field, so the template gets its row's kind before the
        // pool is built from it.
        tmpl->shrubType = row.shrubType;
        shrubs[row.shrubType] =
            std::make_unique<ObjectPoolOf<ShrubObject>>(engine::Ref<ShrubObject>(tmpl), kStartCount, transform(), false);
    }
}

GardenPool* GardenPool::Ready() {
    if (quit) return nullptr;
    if (!instance) {
        // Instance() is asked only once the world is known to hold a pool.
        if (engine::World::Get().FindObjectsOfType<GardenPool>(true).empty()) return nullptr;
        Instance();
    }
    GardenPool* pool = instance.Get();
    if (pool) pool->Init();
    return pool;
}

engine::Ref<ShrubObject> GardenPool::GetShrub(ShrubType shrubType) {
    GardenPool* pool = Ready();
    if (!pool) {
        // Ready() is also null while quitting, which is no error, so only a missing pool is
        // logged.
        if (!quit) engine::Log::Error("GardenPool.GetShrub: there is no garden pool in the scene");
        return {};
    }
    auto it = pool->shrubs.find(shrubType);
    if (it == pool->shrubs.end()) {
        engine::Log::Error("GardenPool.GetShrub: no pool for shrub kind " +
                           std::to_string(static_cast<int>(shrubType)));
        return {};
    }
    return it->second->GetObject();
}

void GardenPool::ReturnShrub(const engine::Ref<ShrubObject>& shrubObject) {
    if (!shrubObject) return;
    GardenPool* pool = Ready();
    if (!pool) return;
    auto it = pool->shrubs.find(shrubObject->shrubType);
    if (it == pool->shrubs.end()) return;
    it->second->ReturnObject(shrubObject);
}

engine::Ref<PooledPS> GardenPool::GetClearShrubPfx() {
    GardenPool* pool = Ready();
    // Without a template the effect pool still exists but starts with 0 objects, so the template
    // is checked too.
    if (!pool || !pool->clearShrubsPfxs || !pool->clearShrubPfx) return {};
    return pool->clearShrubsPfxs->GetObject();
}

void GardenPool::ReturnClearShrubPfx(const engine::Ref<PooledPS>& effect) {
    if (!effect) return;
    GardenPool* pool = Ready();
    if (!pool || !pool->clearShrubsPfxs) return;
    pool->clearShrubsPfxs->ReturnObject(effect);
}

void GardenPool::ReturnAllClearShrubPfx() {
    GardenPool* pool = Ready();
    if (pool && pool->clearShrubsPfxs) pool->clearShrubsPfxs->ForceReturnAllObjects();
}
