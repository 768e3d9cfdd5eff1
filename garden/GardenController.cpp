/*
 * Keeps one garden world at a time as two parallel stores: `grid` holds the saved records and
 * `pois` the site objects, both addressed by cell. OnEnable reads the saved text or a seed layout,
 * builds sites and workers from it and only then lets saves through; OnDisable saves and starts
 * clearing up. A large world is built in part at first and finished by BuildSomeSites, and until
 * `worldWhole` is true the work-choice methods answer with nothing. Placing and removing sites
 * goes through AddGardenPOI and RemoveGardenPOI, which change record, object, change notes and
 * work index together.
 */
#include "garden/GardenController.h"
#include "garden/GardenReadAhead.h"
#include "garden/GardenPanelInView.h"

#include "framework/BackgroundController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Json.h"
#include "engine/serial/Resources.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/storage/KeyValueStore.h"
#include "framework/GameManager.h"
#include "framework/PlayerData.h"
#include "framework/PlayerDataUtil.h"
#include "framework/RoutineHelper.h"
#include "framework/SaveCommit.h"
#include "garden/GardenBrewling.h"
#include "garden/GardenGridPathFinding.h"
#include "garden/GardenPool.h"
#include "garden/GardenPOI.h"
#include "garden/GardenWorldChanges.h"
#include "garden/MultiCellPOI.h"
#include "garden/sites/GardenShrub.h"
#include "garden/sites/GardenTargetArrows.h"
#include "garden/sites/HiddenBuilding.h"
#include "level/IngredientBase.h"
#include "level/LevelAssets.h"
#include "level/LevelFunnel.h"
#include "level/MeshAssets.h"
#include "screens/CanvasController.h"

BREW_REGISTER_COMPONENT(GardenController)

using CellType = GardenGrid::CellType;
using engine::Ref;
using engine::Vector2Int;

namespace {
float GridDistance(Vector2Int a, Vector2Int b) { return GardenPOIIndex::GridDistance(a, b); }
float WorldDistance(engine::Vector3 a, engine::Vector3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
// The first of the candidates nearest by the given distance; none for none.
template <typename T, typename D> T Nearest(const std::vector<T>& candidates, D distance) {
    T best{};
    float bestDist = std::numeric_limits<float>::infinity();
    for (const auto& c : candidates) {
        const float d = distance(c);
        if (d < bestDist) {
            bestDist = d;
            best = c;
        }
    }
    return best;
}
// The game manager already running, never a new one: making one here would
// run its start-up, and with it the garden's start-up pass, inside this load.
engine::Ref<GameManager> RunningGameManager() {
    auto found = engine::World::Get().FindObjectsOfType<GameManager>(false);
    return found.empty() ? engine::Ref<GameManager>{} : found.front();
}
} // namespace

// The quoted names are the keys the stored values are found under, so a renamed key loses its
// value. The values must be in place before OnEnable, which hands `brewlingMaxStamina` to the
// repair and spares `groundPlane` when it clears the children.
void GardenController::VisitFields(engine::FieldVisitor& v) {
    v("shrubPrio", shrubPrio);
    v("shrubExecuteDurations", shrubExecuteDurations);
    v("buriedTreasureExecuteDuration", buriedTreasureExecuteDuration);
    v("defaultExecuteTime", defaultExecuteTime);
    v("brewlingMaxStamina", brewlingMaxStamina);
    v("brewlingRegenMultiplier", brewlingRegenMultiplier);
    v("staminaRechargeSleepingMultiplier", staminaRechargeSleepingMultiplier);
    v("groundPlane", groundPlane);
}

void GardenController::Awake() {
    SingletonScene<GardenController>::Awake();
    // A second controller stops here, before it registers the message or replaces the hooks below.
    // The hooks capture no controller of their own but read `instance` at each call, so with no
    // garden they give null or an empty view.
    if (isDuplicate()) return;
    RegisterMessage("ClickedBackToMain", std::function<void()>([this] { LeaveGarden(); }));
    GardenGrid::currentWorld = [] {
        return instance ? &instance->grid : static_cast<const GardenGrid*>(nullptr);
    };
    GardenGridPathFinding::currentWorld = [] {
        GardenGridPathFinding::WorldView view;
        if (!instance) return view;
        view.width = instance->grid.width;
        view.height = instance->grid.height;
        // The callback holds its own reference and tests it again, because the view may be used
        // after the garden has gone. Cells without a site object are not written, so they keep the
        // value the map started with.
        view.markSites = [c = instance](GardenGridPathFinding::WalkMap& map) {
            if (!c) return;
            GardenPOIIndex::ReadOnly reading(c->workIndex);
            for (const auto& site : c->SiteCells())
                if (site.poi && map.Inside(site.cell)) map.Set(site.cell.x, site.cell.y, site.poi->isWalkable());
        };
        return view;
    };
}

void GardenController::OnDestroy() {
    // Only the registered controller may clear the hooks; a duplicate being destroyed would
    // otherwise cut path finding off from the garden that is still running.
    if (instance.Get() != this) return;
    StopGardenRoutines();
    GardenGrid::currentWorld = nullptr;
    GardenGridPathFinding::currentWorld = nullptr;
}

// ---------------------------------------------------------------- lifecycle

std::string GardenController::Load() {
    // World 1, for example, asks for "initGridLayout1". A missing resource becomes an empty
    // string, which InitGrid takes as having no seed.
    const std::string name = "initGridLayout" + std::to_string(PlayerData::WorldIdx());
    return engine::Resources::LoadText(name).value_or("");
}

// Replaces `grid` only once the seed has been read in full. On false the old `grid` is still in
// place, and OnEnable then falls back to an empty world.
bool GardenController::InitGrid() {
    GardenPool::Ready();
    const std::string seed = Load();
    if (seed.empty()) return false;
    auto read = GardenGrid::FromJson(seed, "initGridLayout");
    if (!read) return false;
    grid = std::move(*read);
    return true;
}

std::string GardenController::SavedWorldText(int world) {
    // Only worlds 0 and 1 have a saved text. Any other index gives an empty string, so OnEnable
    // starts such a world from its seed at each showing.
    switch (world) {
    case 0: return PlayerData::SavedGardenGrid();
    case 1: return PlayerData::SavedGardenGrid2();
    default: return "";
    }
}

void GardenController::SetSavedWorldText(int world, const std::string& data) {
    // SwapSavedWorldText takes its text by non-const reference, so it gets a copy and the caller's
    // string stays as it was.
    std::string text = data;
    SwapSavedWorldText(world, text);
}

namespace {
const char* WorldTextKey(int world) {
    return world == 0 ? PlayerData::gardenGrid : world == 1 ? PlayerData::gardenGrid2 : nullptr;
}
} // namespace

void GardenController::SwapSavedWorldText(int world, std::string& text) {
    const char* key = WorldTextKey(world);
    // A world without a key is passed over silently: nothing is written and its records of
    // finished work are left alone.
    if (!key) return;
    // The text written whole holds what the records of finished work said.
    const engine::SaveStore::Group together;
    engine::SaveStore::SwapString(PlayerDataUtil::FullKey(key), text);
    GardenWorldChanges::Clear(world);
}

// Takes a function that writes the text instead of the text itself. The records of finished work
// are cleared in this same call, so the function has to produce a world that already contains that
// work.
void GardenController::SetSavedWorldTextMadeOnCommit(int world, std::function<void(std::string&)> write) {
    const char* key = WorldTextKey(world);
    if (!key) return;
    const engine::SaveStore::Group together;
    engine::SaveStore::Instance().SetStringMadeOnCommit(PlayerDataUtil::FullKey(key), std::move(write));
    GardenWorldChanges::Clear(world);
}

std::string GardenController::GetSavedGardenGrid() { return SavedWorldText(PlayerData::WorldIdx()); }

void GardenController::SetSavedGardenGrid(const std::string& data) { SetSavedWorldText(PlayerData::WorldIdx(), data); }

void GardenController::RemoveMergedBrewlingsFromWorlds(const std::vector<int>& ids) {
    if (ids.empty()) return;
    auto live = Live();
    for (int world = 0; world < 2; ++world) {
        if (live && world == PlayerData::WorldIdx()) {
            // The world on show would write its workers back at its next save.
            for (int id : ids) {
                // The worker's object goes first, while its record still exists: RemoveBrewling
                // gives up when the id is not in the grid. The erase that follows catches records
                // that have no object or share an id.
                if (auto b = live->FindBrewling(id)) live->RemoveBrewling(b);
                std::erase_if(live->grid.brewlings,
                              [id](const GardenGrid::BrewlingData& r) { return r.brewlingId == id; });
            }
            // Saved even when none of the ids was found here, so the stored text agrees with the
            // world on show before the caller goes on.
            live->SaveEverything(GardenSaveMode::WithCaller);
            continue;
        }
        const std::string text = SavedWorldText(world);
        if (text.empty()) continue;
        // Read as saved, without repairs: the next load repairs it and keeps
        // the original aside, which a rewrite here would hide. The records of
        // finished work go into the rewrite, or a merged worker could come back.
        auto read = GardenGrid::Grid::FromJson(text, "gardenGrid");
        GardenWorldChanges::ApplyTo(world, text, read ? &*read : nullptr, std::nullopt, ids);
        if (!read) {
            engine::Log::Error("GardenController: the saved world " + std::to_string(world) +
                               " does not read as a world; its merged Brewlings stay in it");
            continue;
        }
        std::size_t removed = 0;
        for (int id : ids)
            removed += std::erase_if(read->brewlings, [id](const GardenGrid::BrewlingData& r) { return r.brewlingId == id; });
        // A world that held none of these workers is not rewritten, so its saved text stays
        // exactly as it was.
        if (removed > 0) SetSavedWorldText(world, read->ToJson());
    }
}

// An empty key means the world has no saved text of its own; `keepDamaged` then logs the damage
// without putting a copy aside.
std::string GardenController::DamagedKey() {
    switch (PlayerData::WorldIdx()) {
    case 0: return "gardenGridDamaged";
    case 1: return "gardenGrid2Damaged";
    default: return "";
    }
}

void GardenController::OnEnable() {
    // The destructor lowers the flag on every way out of OnEnable, exceptions included. While it
    // is up, Live() returns none, so a save asked for through SaveWorldOnShow cannot write a world
    // that is only half read. `isInit` alone would not prevent that, as it can still be true from
    // an earlier showing.
    struct Loading {
        bool& flag;
        explicit Loading(bool& f) : flag(f) { flag = true; }
        ~Loading() { flag = false; }
    } loading(loadingWorld);
    BackgroundController::SetSceneShown(GetInstanceID(), true);
    if (auto game = RunningGameManager()) game->EnterIdleGame();
    if (auto arrows = GardenTargetArrows::Current()) arrows->ClearArrows();

    // The world is read afresh below; the record held from its last showing
    // goes first, so a large world is never held twice.
    grid = GardenGrid{};
    std::string text = GetSavedGardenGrid();
    // What a damaged saved text said is kept aside before the first save
    // writes over it, so it can still be looked at.
    auto keepDamaged = [&](const std::string& why) {
        std::string key = DamagedKey();
        if (!key.empty()) key = PlayerDataUtil::KeepAside(key, text);
        engine::Log::Error("GardenController: the saved world " + std::to_string(PlayerData::WorldIdx()) + " " + why +
                           (key.empty() ? std::string() : "; the original is kept under \"" + key + "\""));
    };
    std::optional<GardenGrid> read;
    if (!text.empty()) {
        // A parse prepared earlier for this world and this text is used when there is one;
        // otherwise the text is parsed here, within the enabling call.
        read = GardenReadAhead::Take(PlayerData::WorldIdx(), text);
        if (!read) read = GardenGrid::Grid::FromJson(text, "gardenGrid");
        if (!read) {
            keepDamaged("does not read as a world");
        } else if (read->Repair("gardenGrid", brewlingMaxStamina) > 0) {
            keepDamaged("needed repairs");
        }
        // Then work finished since the text was last written whole: a row
        // that would need repairs is the damage, kept aside in its turn.
        const int world = PlayerData::WorldIdx();
        if (const int laid = GardenWorldChanges::ApplyTo(world, text, read ? &*read : nullptr, brewlingMaxStamina))
            engine::Log::Info("GardenController: " + std::to_string(laid) +
                              " records of finished work laid over world " + std::to_string(world));
    }
    // Reached when there was no saved text or it could not be read. The seed, or failing that an
    // empty world, gets the present tick and is saved at once, so the next showing finds a text to
    // load.
    if (!read) {
        if (!InitGrid()) {
            engine::Log::Error("GardenController: world " + std::to_string(PlayerData::WorldIdx()) +
                               " has no saved text and no seed layout; an empty world is shown");
            grid = GardenGrid{};
            grid.InitGrid();
        }
        grid.lastUpdateTick = engine::DateTime::Now().ticks;
        text = grid.ToJson();
        SetSavedGardenGrid(text);
        // The new world is read back from its own text, so a first showing runs on the same data a
        // later load would give. Should the reading fail, `grid` still holds the world just made.
        read = GardenGrid::FromJson(text);
    }
    if (read) grid = std::move(*read);
    // A large world's text runs to megabytes: it goes before the sites are built.
    std::string().swap(text);
    if (grid.grid.size() != static_cast<std::size_t>(grid.width)) grid.InitGrid();

    // The boost bought earlier in this run goes on; a restart ends it.
    if (auto it = boostEnds.find(PlayerData::WorldIdx()); it != boostEnds.end())
        grid.increaseWorkSpeedTime = it->second;

    if (GameManager::EnableSuperCheat) {
        grid.inventory.rocks(99999);
        grid.inventory.wood(99999);
        PlayerData::SetManaCrystals(99999);
    }
    SetupGridObjs();
    // The tick moves to now only after SetupGridObjs has run each site's TimeCatchup. Moved before
    // it, a catch-up that reckons from the stored tick would find no time gone by.
    grid.lastUpdateTick = engine::DateTime::Now().ticks;
    SetGroundplane();
    SetupCamera();
    CreateDecoration();
    isInit = true;
    save.Loaded(PlayerData::WorldIdx());
}

void GardenController::OnDisable() {
    BackgroundController::SetSceneShown(GetInstanceID(), false);
    StopGardenRoutines();
    // The workers still at a shrub give their effects back first, so none comes back twice when
    // they are switched off after the garden; the rest waited on the routines just stopped.
    for (auto& b : brewlings)
        if (b) b->RemoveShrubPfx(false);
    GardenPool::ReturnAllClearShrubPfx();
    if (auto game = RunningGameManager()) game->ExitIdleGame();
    SaveEverything(GardenSaveMode::Leaving);
    // A world left half built stays so; the next enable builds afresh.
    const bool whole = worldWhole;
    // StopBuilding drops the plan and sets `worldWhole` to true, so the earlier value is put back.
    // A world left half built must go on reading as unfinished, or Unbuilt would call its missing
    // sites open ground.
    StopBuilding();
    worldWhole = whole;
    ClearAwayWhileHidden();
}

void GardenController::ClearAwayWhileHidden() {
    if (clearingAway.valid()) RoutineHelper::StopRoutine(clearingAway);
    clearingAway = {};
    std::size_t standing = 0;
    for (const auto& poi : pois) standing += poi ? 1 : 0;
    // A small world stays standing while hidden; SetupGridObjs clears it in one go at the next
    // showing.
    if (standing <= sitesBuiltAtOnce) return;
    // Only the sites go: the workers and decorations are few, and are looked
    // up while the garden is hidden.
    Ref<GardenController> self(this);
    // Shared by the step and the condition below. It starts true so that the condition lets the
    // first step run.
    auto more = std::make_shared<bool>(true);
    clearingAway = RoutineHelper::Run(
        [self, more] {
            // If the garden has been shown again meanwhile, its children belong to the new showing
            // and must not be touched.
            if (!self || self->gameObject()->activeSelf()) return;
            const engine::Transform* ground = self->groundPlane.Get();
            // The first few sites go; the rest, and all else, are kept for later frames.
            const std::size_t most = std::max<std::size_t>(sitesClearedAFrame, 1);
            std::size_t going = 0;
            // The predicate returns true for a child to keep. With a quota of 50 and 120 sites
            // standing, successive steps remove 50, 50 and 20; the last falls short of the quota,
            // which turns `more` false and ends the routine.
            engine::DestroyChildrenImmediate(*self->transform().Get(), [&](const engine::Transform& t) {
                if (&t == ground || going >= most || !t.owner()->GetComponent<GardenPOI>()) return true;
                ++going;
                return false;
            });
            *more = going == most;
        },
        [self, more] { return self && !self->gameObject()->activeSelf() && *more; }, nullptr);
}

void GardenController::OnApplicationFocus(bool hasFocus) {
    // Losing focus, pausing and quitting all save to disk, since a mobile system may end a
    // background app without another call. A hidden garden is skipped because OnDisable has saved
    // it already.
    if (!hasFocus && gameObject()->activeInHierarchy()) SaveEverything(GardenSaveMode::ToDisk);
}
void GardenController::OnApplicationPause(bool paused) {
    if (paused && gameObject()->activeInHierarchy()) SaveEverything(GardenSaveMode::ToDisk);
}
void GardenController::OnApplicationQuit() {
    if (gameObject()->activeInHierarchy()) SaveEverything(GardenSaveMode::ToDisk);
}

void GardenController::LateUpdate() {
    // Everything has moved for the frame (the camera, the sites, their
    // labels): the world panels are laid out once, here.
    if (Current().Get() == this) GardenPanelInView::LayOutAll();
    save.LateUpdate(*this);
}

void GardenController::SaveEverything(GardenSaveMode mode) {
    save.SaveEverything(*this, mode);
}

Ref<GardenController> GardenController::Live() {
    auto live = instance;
    // What Live() returns has been loaded, is not loading now and is on show. Only then does its
    // `grid` take precedence over the saved text, which is what RemoveMergedBrewlingsFromWorlds
    // relies on.
    if (live && !(live->isInit && !live->loadingWorld && live->gameObject()->activeInHierarchy())) live = {};
    return live;
}

void GardenController::SaveWorldOnShow() {
    if (auto live = Live()) live->SaveEverything(GardenSaveMode::WithCaller);
}

void GardenController::SetupGridObjs() {
    // What the hidden garden has not cleared away yet goes now.
    if (clearingAway.valid()) RoutineHelper::StopRoutine(clearingAway);
    clearingAway = {};
    // While this is false CreatePOIObj makes sites without their visuals. The visuals follow in a
    // second pass, once the neighbouring sites exist.
    loadMesh = false;
    grid.worldOffset = transform()->position();
    const engine::Transform* ground = groundPlane.Get();
    // The sites are gathered into a list first, because handing pooled objects back may change the
    // very child list being walked.
    std::vector<Ref<GardenPOI>> sites;
    for (int i = 0; i < transform()->childCount(); ++i)
        if (engine::Transform* child = transform()->GetChildPtr(i); child && child != ground)
            if (auto poi = child->owner()->GetComponent<GardenPOI>()) sites.push_back(poi);
    // Pooled visuals have to leave before the children are destroyed below, or they would be
    // destroyed along with their sites.
    for (auto& poi : sites)
        if (poi) poi->ReturnPoolObjs();
    engine::DestroyChildrenImmediate(*transform().Get(), [ground](const engine::Transform& t) { return &t == ground; });
    // The old world is gone before the new one is built: the two never take
    // up memory together.
    decorations.clear();
    portalPOI = {};
    uncollectedGems.clear();
    ResetPois();
    StopBuilding();
    std::size_t siteCount = 0;
    // Secondary cells of large sites count too, since each has an object of its own: a 2 by 2 site
    // adds four.
    for (const auto& column : grid.grid)
        for (const auto& cell : column.column) siteCount += cell.cellType != CellType::Empty;
    if (siteCount > sitesBuiltAtOnce) {
        PlanBuild();
    } else {
        for (int x = 0; x < grid.width; ++x)
            for (int y = 0; y < grid.height; ++y)
                if (auto* cell = grid.GetCell(x, y)) CreatePOIObj(*cell);
        loadMesh = true;
        for (auto& poi : pois)
            if (poi) poi->LoadMesh();
    }
    loadMesh = true;

    brewlings.clear();
    // A copy is walked because creating a worker or taking it out of a building can reach into
    // `grid.brewlings`, and a changed list would break the loop.
    const auto records = grid.brewlings;
    for (const auto& record : records) {
        auto b = GardenBrewling::Create(*this, record);
        const auto state = b->brewlingData().brewlingState;
        // Workers at a site or resting in a building keep their saved state. The others start
        // afresh as idle, so a walk cut short by the last save is not resumed; one on its way to a
        // building first gives up its slot.
        if (state != BrewlingState::ExecutingPOI && state != BrewlingState::InBuilding) {
            if (state == BrewlingState::WalkingToBuilding) b->LeaveBuilding();
            b->SetIdle();
            b->ActivateIdleBrewling();
        }
        brewlings.push_back(b);
    }
    // Catch-up waits until the workers stand, so that a site can find the one assigned to it.
    // Sites still to be built get theirs from BuildUnits.
    for (int x = 0; x < grid.width; ++x)
        for (int y = 0; y < grid.height; ++y)
            if (auto poi = GetGardenPOI(x, y)) poi->TimeCatchup();
    // A portal among unbuilt cells would count them as open ground.
    if (worldWhole) CheckPortal();
}

bool GardenController::Unbuilt(Vector2Int cell) const {
    // True only while a build is under way. In a finished world a record without an object, such
    // as one whose kind has no template, is not unbuilt, and GetClosestEmpty may use its cell.
    if (worldWhole || GetGardenPOI(cell)) return false;
    const auto* record = grid.GetCell(cell);
    return record && record->cellType != CellType::Empty;
}

void GardenController::StopBuilding() {
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<std::uint32_t>().swap(unitCells);
    std::vector<BuildUnit>().swap(unbuiltUnits);
    nextUnit = 0;
    // True here means that no plan is pending, not that every site was built. OnDisable therefore
    // saves and restores the flag round this call.
    worldWhole = true;
}

// Marks the cells that must stand at once, groups each site with its secondary cells into a unit,
// builds the units that hold a marked cell and leaves the rest sorted by distance from the camera
// for BuildSomeSites.
void GardenController::PlanBuild() {
    const int w = grid.width, h = grid.height;
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // The same column-by-column order as `pois`: with a height of 10, cell (3, 2) becomes 32.
    // BuildUnits undoes it with a division and a remainder, so the two must change together.
    auto index = [h](Vector2Int c) {
        return static_cast<std::uint32_t>(static_cast<std::size_t>(c.x) * static_cast<std::size_t>(h) +
                                          static_cast<std::size_t>(c.y));
    };
    // What must stand before the catch-up and the first frame.
    std::vector<unsigned char> needed(n, 0);
    auto need = [&](Vector2Int c) {
        if (grid.IsInsideGrid(c)) needed[index(c)] = 1;
    };
    // Marks a footprint widened by r on each side. A 2 by 2 site at (5, 5) with r = 1 marks 4 to 7
    // both ways; a size of 0 counts as 1.
    auto needRound = [&](Vector2Int from, Vector2Int size, int r) {
        for (int x = from.x - r; x < from.x + std::max(size.x, 1) + r; ++x)
            for (int y = from.y - r; y < from.y + std::max(size.y, 1) + r; ++y) need({x, y});
    };
    std::vector<int> workers;
    for (const auto& b : grid.brewlings) {
        workers.push_back(b.brewlingId);
        // These cells may lie off the grid when a worker has no site, target or building; `need`
        // ignores them.
        need(b.position);
        need(b.poiPosition);
        need(b.moveToPosition);
        need(b.buildingPosition);
    }
    // The ground the camera opens on (its saved point, or a new world's start).
    const engine::Vector3 look = grid.hasCameraPos ? grid.cameraPos : transform()->position() + engine::Vector3(3.0f, 0.0f, 2.0f);
    Vector2Int camCell = grid.WorldToGrid(look);
    // The inner max keeps the upper bound from falling below 0 in a world without cells, where
    // std::clamp would have undefined behaviour.
    camCell = {std::clamp(camCell.x, 0, std::max(w - 1, 0)), std::clamp(camCell.y, 0, std::max(h - 1, 0))};
    needRound(camCell, {1, 1}, kBuiltRoundCamera);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const auto* cell = grid.GetCell(x, y);
            if (!cell || cell->cellType == CellType::Empty) continue;
            // A site counts as worked on if its flag says so or if it names a worker that exists
            // in the grid. Either way it must stand before the workers are restored.
            if (cell->isExecuting ||
                std::find(workers.begin(), workers.end(), cell->executingBrewlingId) != workers.end())
                need({x, y});
            // Shrubs, overgrown sites, buildings and secondary cells can wait unless something
            // above marked them. Every other kind is built in the first pass.
            switch (cell->cellType) {
            case CellType::Shrub:
            case CellType::HiddenBuilding:
            case CellType::Building:
            case CellType::MultiCell: break;
            // The portal looks at the ground round it.
            case CellType::Portal: needRound(cell->gridPosition, cell->size, 1); break;
            default: need({x, y}); break;
            }
        }

    // Units in scan order: a site's lowest corner comes before the rest of its
    // footprint, which it takes with it.
    std::vector<unsigned char> taken(n, 0);
    std::vector<BuildUnit> now, later;
    unitCells.clear();
    unitCells.reserve(n / 2);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const std::uint32_t i = index({x, y});
            const auto* cell = grid.GetCell(x, y);
            if (taken[i] || !cell || cell->cellType == CellType::Empty) continue;
            BuildUnit unit;
            unit.first = static_cast<std::uint32_t>(unitCells.size());
            bool mustNow = false;
            auto add = [&](std::uint32_t at) {
                taken[at] = 1;
                unitCells.push_back(at);
                // One marked cell brings the whole unit forward. If a worker stands on (6, 5)
                // within a site whose lowest corner is (5, 5), the owner is built at once too.
                mustNow = mustNow || needed[at];
            };
            add(i);
            // A secondary cell that starts a unit is one no owner took with it, so it forms a unit
            // of a single cell.
            if (cell->cellType != CellType::MultiCell)
                for (int a = 0; a < cell->size.x; ++a)
                    for (int b = 0; b < cell->size.y; ++b) {
                        const Vector2Int part{x + a, y + b};
                        if ((a == 0 && b == 0) || !grid.IsInsideGrid(part)) continue;
                        const auto* p = grid.GetCell(part);
                        if (p && p->cellType == CellType::MultiCell && !taken[index(part)]) add(index(part));
                    }
            unit.end = static_cast<std::uint32_t>(unitCells.size());
            // The squared distance is enough for sorting and saves a root: 3 cells across and 4 up
            // gives 25. The stable sort below keeps scan order among equals.
            const float dx = static_cast<float>(x - camCell.x), dy = static_cast<float>(y - camCell.y);
            unit.distance = dx * dx + dy * dy;
            (mustNow ? now : later).push_back(unit);
        }
    std::stable_sort(later.begin(), later.end(),
                     [](const BuildUnit& a, const BuildUnit& b) { return a.distance < b.distance; });
    // An infinite time limit builds all of these in one call. Catch-up is off because
    // SetupGridObjs runs it for every standing site once the workers exist.
    BuildUnits(now, 0, std::numeric_limits<float>::infinity(), false);
    unbuiltUnits = std::move(later);
    nextUnit = 0;
    worldWhole = unbuiltUnits.empty();
    if (worldWhole) std::vector<std::uint32_t>().swap(unitCells);
}

std::size_t GardenController::BuildUnits(const std::vector<BuildUnit>& units, std::size_t from, float seconds,
                                         bool catchUp) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // The clock is read between units, every few of them.
    constexpr std::size_t kFewest = 32, kBetweenLooks = 16;
    // Keeps the division and remainder below from dividing by zero.
    const int h = std::max(grid.height, 1);
    std::vector<Ref<GardenPOI>> made;
    loadMesh = false;
    std::size_t next = from;
    while (next < units.size()) {
        const BuildUnit& unit = units[next++];
        for (std::uint32_t k = unit.first; k < unit.end; ++k) {
            const std::uint32_t i = unitCells[k];
            const Vector2Int at{static_cast<int>(i / static_cast<std::uint32_t>(h)),
                                static_cast<int>(i % static_cast<std::uint32_t>(h))};
            // A site placed there meanwhile stands already.
            if (GetGardenPOI(at)) continue;
            if (auto* cell = grid.GetCell(at)) CreatePOIObj(*cell);
            // The site is looked up again because CreatePOIObj can end without making one, when
            // the kind has no template.
            if (auto poi = GetGardenPOI(at)) made.push_back(poi);
        }
        const std::size_t done = next - from;
        // Most of the time goes to making the objects; their visuals take the rest.
        if (done >= kFewest && done % kBetweenLooks == 0 &&
            std::chrono::duration<float>(Clock::now() - start).count() >= seconds * 0.8f)
            break;
    }
    loadMesh = true;
    // Visuals once the units' sites all exist, as for a world built whole.
    for (auto& poi : made)
        if (poi) poi->LoadMesh();
    // Sites built in later frames missed the catch-up pass in SetupGridObjs, so they get it here,
    // after their visuals.
    if (catchUp)
        for (auto& poi : made)
            if (poi) poi->TimeCatchup();
    return next;
}

void GardenController::BuildSomeSites(float seconds) {
    // The world is taken in whole in a frame of its own, after the last sites.
    if (nextUnit >= unbuiltUnits.size()) {
        WorldBuilt();
        return;
    }
    nextUnit = BuildUnits(unbuiltUnits, nextUnit, seconds, true);
}

// The plan is closed first because that sets `worldWhole`. The portal check left out in
// SetupGridObjs can then count the ground round the portal with every site in place.
void GardenController::WorldBuilt() {
    StopBuilding();
    CheckPortal();
    RefreshMapLimits();
}

void GardenController::CreatePOIObj(const GardenGrid::CellData& cell) {
    engine::GameObject* tmpl = LevelAssets::GetPOI(cell.cellType);
    if (!tmpl) return;
    auto go = engine::Instantiate(*tmpl, transform());
    auto poi = go ? go->GetComponent<GardenPOI>() : Ref<GardenPOI>{};
    if (!poi) return;
    // A site works while it stands in the world, whatever its template's own flag.
    go->SetActive(true);
    const Vector2Int at = cell.gridPosition;
    // The site is entered in `pois` before it loads, so whatever LoadCell looks up by cell already
    // finds it.
    SetGardenPOI(at, poi);
    poi->LoadCell(at);
    if (loadMesh) poi->LoadMesh();
}

void GardenController::SetGroundplane() {
    if (!groundPlane) return;
    const auto a = grid.GridPosToWorld(0, 0), b = grid.GridPosToWorld(grid.width - 1, grid.height - 1);
    // The midpoint of the first and the last cell is the middle of the grid.
    groundPlane->SetPosition({(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f});
    // A tenth of the grid's extent, which suits a mesh ten units wide at scale 1: 40 cells of size
    // 1 give a scale of 4.
    groundPlane->SetLocalScale({grid.cellSize * grid.width * 0.1f, 1.0f, grid.cellSize * grid.height * 0.1f});
}

// A chest counts only if its object stands as well as its record, so a record without a template
// is left out.
int GardenController::ChestCount() const {
    int n = 0;
    for (int x = 0; x < grid.width; ++x)
        for (int y = 0; y < grid.height; ++y)
            if (GetGardenPOI(x, y))
                if (const auto* c = grid.GetCell(x, y); c && c->cellType == CellType::BuriedTreasure) ++n;
    return n;
}

void GardenController::PrintStats() {
    // What a chest's record says of its video; the rest of it is the chest's own.
    struct ChestKind {
        bool isRV = false;
        void VisitFields(engine::FieldVisitor& v) { v("isRV", isRV); }
    };
    long long wood = 0, rock = 0;
    int chests = 0, rvChests = 0;
    for (int x = 0; x < grid.width; ++x)
        for (int y = 0; y < grid.height; ++y) {
            auto poi = GetGardenPOI(x, y);
            if (!poi) continue;
            if (auto* shrub = dynamic_cast<GardenShrub*>(poi.Get())) {
                if (const auto* row = MeshAssets::GetShrubData(shrub->data.shrubType)) {
                    wood += row->woodReward;
                    rock += row->rockReward;
                }
            } else if (poi->baseData().cellType == CellType::BuriedTreasure) {
                ChestKind kind;
                const std::string& text = poi->baseData().data;
                // A failed read may have set the field already, so the record goes back to its
                // default and the chest counts as a plain one.
                if (!text.empty() && !engine::FromJson(text, kind, "BuriedTreasureData")) kind = ChestKind{};
                ++(kind.isRV ? rvChests : chests);
            }
        }
    engine::Log::Info("WOOD" + std::to_string(wood));
    engine::Log::Info("ROCK" + std::to_string(rock));
    engine::Log::Info("CHESTS" + std::to_string(chests));
    engine::Log::Info("RV_CHESTS" + std::to_string(rvChests));
}

engine::Ref<GardenController> GardenController::Find() {
    // May return none, so callers have to test the result. Instance() is reached only when the
    // scene does hold a garden.
    if (instance) return instance;
    if (engine::World::Get().FindObjectsOfType<GardenController>(true).empty()) {
        engine::Log::Warning("GardenController: there is no garden in the scene");
        return {};
    }
    return Instance();
}

void GardenController::Show() {
    PlayerData::CountGardenVisit();
    // Activating a hidden garden runs OnEnable, so the world is loaded and built before the panel
    // opens on it.
    gameObject()->SetActive(true);
    CanvasController::Open(CanvasController::Panels::Garden);
}

void GardenController::ReloadWorld(int newWorldIdx) {
    if (newWorldIdx == PlayerData::WorldIdx()) return;
    auto self = instance;
    if (!self) return;
    // Deactivating runs OnDisable, which saves under the current world index. The index may change
    // only after this, or the old world would be written over the new one's text.
    self->gameObject()->SetActive(false);
    CanvasController::ClosePanel(CanvasController::Panels::Garden);
    // Only the garden's own routines stop here: a screen fade or an effect
    // on its way back to its pool belongs to someone else.
    self->StopGardenRoutines();
    GardenPool::ReturnAllClearShrubPfx();
    PlayerData::SetWorldIdx(newWorldIdx);
    self->gameObject()->SetActive(true);
    CanvasController::Open(CanvasController::Panels::Garden);
}

void GardenController::RecallAllBrewlings() {
    const auto copy = brewlings;
    // RemoveBrewling erases from `brewlings`, so the loop runs over a copy, which also keeps each
    // reference valid throughout the call.
    for (const auto& b : copy) RemoveBrewling(b);
}

// Delayed calls that belong to the garden should go through here: the handle is kept, so hiding
// the garden or changing worlds cancels the call before it can run against another world.
engine::RoutineHandle GardenController::GardenDelayedCall(float delay, std::function<void()> call) {
    auto handle = RoutineHelper::DelayedCall(delay, std::move(call));
    gardenRoutines.push_back(handle);
    return handle;
}

void GardenController::StopGardenRoutines() {
    for (auto& r : gardenRoutines) RoutineHelper::StopRoutine(r);
    gardenRoutines.clear();
}

void GardenController::CheckPortal() {
    if (auto* portal = dynamic_cast<GardenPortal*>(portalPOI.Get())) portal->CheckIfUpgradable();
}

void GardenController::CollectedGem(GardenPortal::PortalGems gemType) {
    if (auto* portal = dynamic_cast<GardenPortal*>(portalPOI.Get())) portal->CollectedGem(gemType);
}

// ---------------------------------------------------------------- placement

engine::Ref<GardenPOI> GardenController::GetGardenPOI(engine::Vector2Int cell) const {
    if (!grid.IsInsideGrid(cell)) return {};
    const std::size_t i = static_cast<std::size_t>(cell.x) * static_cast<std::size_t>(grid.height) +
                          static_cast<std::size_t>(cell.y);
    // `pois` may not match the grid's size, as in OnEnable between the reading of a new `grid` and
    // ResetPois. The real length is tested too, and the answer is then none.
    return i < pois.size() ? pois[i] : engine::Ref<GardenPOI>{};
}

void GardenController::SetGardenPOI(engine::Vector2Int cell, engine::Ref<GardenPOI> poi) {
    if (!grid.IsInsideGrid(cell)) return;
    const std::size_t n = static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(grid.height);
    if (pois.size() != n) pois.resize(n);
    pois[static_cast<std::size_t>(cell.x) * static_cast<std::size_t>(grid.height) + static_cast<std::size_t>(cell.y)] =
        std::move(poi);
    // Every change of an entry has to pass through here. Writing to `pois` directly would leave
    // the site list and the work index describing the old site.
    siteCellsStale = true;
    workIndex.Touch(cell);
}

void GardenController::ResetPois() {
    pois.assign(static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(grid.height), {});
    siteCellsStale = true;
    // A new grid may differ in size and in every cell, so the index drops all it knows rather than
    // single cells.
    workIndex.Forget();
}

const std::vector<GardenController::SiteCell>& GardenController::SiteCells() {
    // The height is compared as well as the length: grids of 6 by 4 and 4 by 6 both have 24
    // entries, but the same entry stands for different cells. The casts to each site type are made
    // once here, so queries need not repeat them. The returned list holds only until the next
    // rebuild.
    if (siteCellsStale || siteCellsFor != pois.size() || siteCellsHeight != grid.height) {
        siteCells.clear();
        buildingSites.clear();
        const int h = std::max(grid.height, 1);
        for (std::size_t i = 0; i < pois.size(); ++i) {
            GardenPOI* poi = pois[i].Get();
            if (!poi) continue;
            SiteCell site;
            site.cell = {static_cast<int>(i / static_cast<std::size_t>(h)), static_cast<int>(i % static_cast<std::size_t>(h))};
            site.poi = pois[i];
            if (auto* shrub = dynamic_cast<GardenShrub*>(poi)) site.shrub = Ref<GardenShrub>(shrub);
            if (auto* overgrown = dynamic_cast<HiddenBuilding*>(poi)) site.overgrown = Ref<HiddenBuilding>(overgrown);
            if (auto* multi = dynamic_cast<MultiCellPOI*>(poi)) site.multi = Ref<MultiCellPOI>(multi);
            if (auto* building = dynamic_cast<GardenBuilding*>(poi)) {
                site.building = Ref<GardenBuilding>(building);
                // These are positions in `siteCells`, not cell indices, so both lists must be
                // rebuilt together.
                buildingSites.push_back(siteCells.size());
            }
            siteCells.push_back(std::move(site));
        }
        siteCellsStale = false;
        siteCellsFor = pois.size();
        siteCellsHeight = grid.height;
    }
    return siteCells;
}

GardenGrid::CellData GardenController::GetDefaultBaseData(Vector2Int gridPos, CellType cellType, Vector2Int size,
                                                          float executeDuration, const std::string& data) const {
    GardenGrid::CellData c;
    c.data = data;
    c.cellType = cellType;
    c.gridPosition = gridPos;
    c.size = size;
    // A negative duration asks for the default, as the mana tree and portal additions do with -1;
    // 0 is kept as 0.
    c.executeDuration = executeDuration >= 0.0f ? executeDuration : defaultExecuteTime;
    // A buried treasure can be worked at once, and the three kinds below count as already
    // finished. Shrubs and overgrown sites become ready only in PostProcessPOI.
    switch (cellType) {
    case CellType::BuriedTreasure: c.isReadyToExecute = true; break;
    case CellType::ManaTree:
    case CellType::Portal:
    case CellType::Cauldron: c.isExecuteCompleted = true; break;
    default: break;
    }
    return c;
}

void GardenController::AddGardenPOI(const GardenGrid::CellData& baseData, bool postProcess) {
    const Vector2Int at = baseData.gridPosition;
    if (!grid.IsInsideGrid(at)) return;
    NoteChangedCell(at);
    // Whatever stands here is removed completely, secondary cells included, before the new record
    // goes in. A leftover object would lose its entry in `pois` and stay in the scene.
    if (GetGardenPOI(at)) RemoveGardenPOI(at);
    grid.SetCell(baseData);
    if (baseData.size.x > 1 || baseData.size.y > 1) {
        // Each secondary cell carries its owner's position as its data. A 2 by 2 site at (5, 5)
        // adds (5, 6), (6, 5) and (6, 6), all naming (5, 5). Parts that fall off the grid are
        // dropped by the test at the top.
        MultiCellPOI::MultiCellData owner;
        owner.ownerGridPosition = at;
        const std::string ownerText = engine::ToJson(owner);
        for (int i = 0; i < baseData.size.x; ++i)
            for (int j = 0; j < baseData.size.y; ++j) {
                if (i == 0 && j == 0) continue;
                AddGardenPOI(GetDefaultBaseData({at.x + i, at.y + j}, CellType::MultiCell, baseData.executeDuration,
                                                ownerText),
                             false);
            }
    }
    CreatePOIObj(baseData);
    // Secondary cells are added without this step, since the owner's own call covers the whole
    // footprint.
    if (postProcess) PostProcessPOI(at.x, at.y);
}

void GardenController::AddBuriedTreasurePOI(Vector2Int pos, bool postProcess) {
    AddGardenPOI(GetDefaultBaseData(pos, CellType::BuriedTreasure, buriedTreasureExecuteDuration, ""), postProcess);
}

namespace {
// The records the typed additions start a site with: only the field they set,
// the rest reads as the site's defaults.
struct NewBuildingRecord {
    GardenBuilding::BuildingType buildingType = GardenBuilding::BuildingType::treeWithSwing;
    void VisitFields(engine::FieldVisitor& v) { v("buildingType", buildingType); }
};
struct NewGemRockRecord {
    GardenPortal::PortalGems gemType = GardenPortal::PortalGems::Blue;
    void VisitFields(engine::FieldVisitor& v) { v("gemType", gemType); }
};
// A site template's footprint, from the cell record it carries; 1 by 1 without one.
Vector2Int TemplateFootprint(CellType type) {
    engine::GameObject* tmpl = LevelAssets::GetPOI(type);
    auto poi = tmpl ? tmpl->GetComponent<GardenPOI>() : Ref<GardenPOI>{};
    if (!poi) return {1, 1};
    const Vector2Int s = poi->baseData().size;
    return {std::max(1, s.x), std::max(1, s.y)};
}
} // namespace

void GardenController::AddBuildingPOI(Vector2Int pos, GardenBuilding::BuildingType buildingType, bool postProcess) {
    const auto* row = MeshAssets::GetBuildingData(buildingType);
    NewBuildingRecord record;
    record.buildingType = buildingType;
    // A building kind missing from the table passes -1, which GetDefaultBaseData turns into the
    // default duration.
    AddGardenPOI(GetDefaultBaseData(pos, CellType::Building, MeshAssets::GetBuildingSize(buildingType),
                                    row ? static_cast<float>(row->contructDuration) : -1.0f, engine::ToJson(record)),
                 postProcess);
}

void GardenController::AddManaTreePOI(Vector2Int pos, bool postProcess) {
    AddGardenPOI(GetDefaultBaseData(pos, CellType::ManaTree, TemplateFootprint(CellType::ManaTree), -1.0f, ""),
                 postProcess);
}

void GardenController::AddPortalPOI(Vector2Int pos, bool postProcess) {
    AddGardenPOI(GetDefaultBaseData(pos, CellType::Portal, TemplateFootprint(CellType::Portal), -1.0f, ""),
                 postProcess);
    // Set after the site is added, because replacing an older portal on the cell clears
    // `portalPOI` on the way. Off the grid it becomes none.
    portalPOI = GetGardenPOI(pos);
}

void GardenController::AddPortalGemPOI(Vector2Int pos, GardenPortal::PortalGems gemType, bool postProcess) {
    NewGemRockRecord record;
    record.gemType = gemType;
    AddGardenPOI(GetDefaultBaseData(pos, CellType::PortalGem, TemplateFootprint(CellType::PortalGem), -1.0f,
                                    engine::ToJson(record)),
                 postProcess);
}

void GardenController::AddDecoration(Vector2Int pos, GardenShrub::DecorationType decorationType) {
    grid.SetDecoration(pos, decorationType);
    save.NoteChangedDecoration(pos);
    // One object per cell: an earlier decoration is destroyed before the new one takes its entry.
    // The record set above stays even if the new kind has no template to show.
    if (auto it = decorations.find({pos.x, pos.y}); it != decorations.end()) {
        if (it->second) engine::Destroy(it->second);
        decorations.erase(it);
    }
    engine::GameObject* tmpl = MeshAssets::GetDecoration(decorationType);
    if (!tmpl) return;
    decorations[{pos.x, pos.y}] =
        engine::Instantiate(*tmpl, grid.GridPosToWorld(pos), tmpl->transform()->rotation(), transform());
}

void GardenController::CreateDecoration() {
    for (auto& [cell, go] : decorations)
        if (go) engine::Destroy(go);
    decorations.clear();
    for (const auto& d : grid.decorations) {
        engine::GameObject* tmpl = MeshAssets::GetDecoration(d.decorationType);
        if (!tmpl) continue;
        decorations[{d.pos.x, d.pos.y}] =
            engine::Instantiate(*tmpl, grid.GridPosToWorld(d.pos), tmpl->transform()->rotation(), transform());
    }
}

void GardenController::AddUncollectedGem(const Ref<GardenPOI>& gem) {
    if (gem && std::find(uncollectedGems.begin(), uncollectedGems.end(), gem) == uncollectedGems.end())
        uncollectedGems.push_back(gem);
}

void GardenController::RemoveUncollectedGem(const Ref<GardenPOI>& gem) { std::erase(uncollectedGems, gem); }

void GardenController::RemoveGardenPOI(Vector2Int cell) {
    auto* record = grid.GetCell(cell);
    if (!record) return;
    NoteChangedCell(cell);
    // A copy, because the recursive calls and SetCell below write to the grid. The kind is kept
    // apart for the portal check, since the record is blanked before it.
    GardenGrid::CellData r = *record;
    const CellType t = r.cellType;
    if (r.size.x > 1 || r.size.y > 1)
        for (int i = 0; i < r.size.x; ++i)
            for (int j = 0; j < r.size.y; ++j)
                if (i != 0 || j != 0) RemoveGardenPOI({r.gridPosition.x + i, r.gridPosition.y + j});
    r.data.clear();
    r.isReadyToExecute = false;
    r.isExecuting = false;
    r.cellType = CellType::Empty;
    r.executingBrewlingId = -1;
    grid.SetCell(r);
    if (auto poi = GetGardenPOI(cell)) {
        // The entry is cleared first. The object lives on until the end of the frame, and nothing
        // should find it by its cell in the meantime.
        SetGardenPOI(cell, {});
        // Visuals go home now; the object itself goes at the end of the frame.
        poi->ReturnPoolObjs();
        if (poi == portalPOI) portalPOI = {};
        engine::Destroy(poi->gameObject());
    }
    // Removing one of these kinds can open ground round the portal, so it looks again whether it
    // can be upgraded. A large shrub triggers this for each secondary cell and once for itself.
    if (t == CellType::Shrub || t == CellType::BuriedTreasure || t == CellType::MultiCell || t == CellType::PortalGem)
        CheckPortal();
}

void GardenController::PostProcessPOI(int x, int y) {
    auto* c = grid.GetCell(x, y);
    if (!c) return;
    // Works on the copy it is given, writes it back with SetCell and notes the cell as changed so
    // that the next save includes it.
    auto ready = [this](GardenGrid::CellData& cell) {
        cell.isReadyToExecute = true;
        grid.SetCell(cell);
        NoteChangedCell(cell.gridPosition);
    };
    switch (c->cellType) {
    case CellType::Building: grid.SetCell(*c); break;
    case CellType::HiddenBuilding: {
        GardenGrid::CellData copy = *c;
        ready(copy);
        MultiCellPostProcess(copy, ready);
        break;
    }
    case CellType::Shrub: MultiCellPostProcess(GardenGrid::CellData(*c), ready); break;
    default: break;
    }
}

void GardenController::MultiCellPostProcess(const GardenGrid::CellData& c,
                                            const std::function<void(GardenGrid::CellData&)>& action) {
    if (!action) return;
    for (int i = 0; i < c.size.x; ++i)
        for (int j = 0; j < c.size.y; ++j)
            if (auto* cell = grid.GetCell(c.gridPosition.x + i, c.gridPosition.y + j)) {
                // The action receives a copy, so its changes last only if it stores them itself,
                // as `ready` does. Cells of the footprint that lie off the grid are skipped.
                GardenGrid::CellData copy = *cell;
                action(copy);
            }
}

Ref<GardenBrewling> GardenController::AddBrewling(int brewlingId, engine::Vector3 position) {
    GardenGrid::BrewlingData record;
    record.brewlingId = brewlingId;
    // An id the player's data does not know still gets a worker, with the record's default name,
    // tier and rarity.
    if (auto saved = PlayerData::GetSavedBrewling(brewlingId)) {
        record.firstName = saved->firstName;
        record.name = saved->name;
        record.tier = saved->tier;
        record.rarity = saved->GetContributionRarity();
    }
    record.brewlingState = BrewlingState::Idle;
    // A point off the grid stands on the nearest edge cell, as a drop does.
    const Vector2Int cell = grid.WorldToGrid(position);
    record.position = {std::clamp(cell.x, 0, std::max(grid.width - 1, 0)),
                       std::clamp(cell.y, 0, std::max(grid.height - 1, 0))};
    record.stamina = brewlingMaxStamina;
    // The record must be in the grid before the worker is made: brewlingData() looks it up there
    // by id and falls back to the worker's own copy if it is missing.
    grid.brewlings.push_back(record);

    auto b = GardenBrewling::Create(*this, record);
    brewlings.push_back(b);
    // The body goes to the exact point given, raised by `zeroY`, rather than to the clamped cell
    // in the record, because it is being held and not standing yet.
    b->transform()->SetPosition(position + engine::Vector3(0.0f, b->zeroY, 0.0f));
    // The finger that dragged the card now carries the Brewling.
    inputState = InputState::MoveBrewling;
    grabbedBrewling = b;
    b->SetBusy();
    b->Emerge();
    return b;
}

// Saves a tier 1 Brewling made of the first ingredient of each group to the player's data. No
// worker appears in the garden.
void GardenController::AddBrewling() {
    PlayerData::SavedBrewling record;
    for (const auto& groupName : LevelAssets::ingredientGroupNames()) {
        const auto* group = LevelAssets::GetIngredientGroup(groupName);
        if (!group || group->ingredients.empty()) continue;
        const IngredientId& first = group->ingredients.front();
        engine::GameObject* go = first.Ingredient();
        IngredientBase* ingredient = go ? go->GetComponent<IngredientBase>().Get() : nullptr;
        if (!ingredient) {
            engine::Log::Error("GardenController.AddBrewling: no ingredient \"" + first.name + "\" for group \"" +
                               groupName + "\"");
            continue;
        }
        // The two lists run side by side, so a group whose ingredient cannot be found is left out
        // of both.
        record.ingredients.push_back(first.name);
        record.contributions.push_back(ingredient->prizeContribution);
    }
    record.tier = 1;
    PlayerData::SaveBrewling(record);
}

void GardenController::RemoveBrewling(const Ref<GardenBrewling>& brewling) {
    if (!brewling) return;
    const int id = brewling->brewlingId();
    const auto* record = grid.GetBrewlingData(id);
    // A worker without a record in the grid is left as it is, object included.
    if (!record) return;
    const BrewlingState state = record->brewlingState;
    // The site is cancelled and the building slot freed while the record still exists, since
    // finding the current site depends on the worker's state. Removed first, the worker would
    // leave its site marked as being worked on.
    if (state == BrewlingState::ExecutingPOI)
        if (auto poi = brewling->currentPOI()) poi->CancelExecute();
    if (state == BrewlingState::InBuilding || state == BrewlingState::WalkingToBuilding) brewling->LeaveBuilding();
    // Leaving may have changed the list; the record is looked up again.
    if (const auto* left = grid.GetBrewlingData(id))
        grid.brewlings.erase(grid.brewlings.begin() + (left - grid.brewlings.data()));
    // The argument must not be a reference into `brewlings` itself: erasing shifts the elements,
    // and the next line would then read another worker. The callers here pass a copy.
    std::erase(brewlings, brewling);
    engine::Destroy(brewling->gameObject());
}

Ref<GardenBrewling> GardenController::FindBrewling(int brewlingId) {
    const std::size_t at = brewlingPositions.Find(brewlings, brewlingId, [](const Ref<GardenBrewling>& b) {
        return b ? std::optional<int>(b->brewlingId()) : std::nullopt;
    });
    return at == IdPositions::npos ? Ref<GardenBrewling>{} : brewlings[at];
}

void GardenController::SetBrewlingName(int brewlingId, const std::string& firstName, const std::string& name) {
    if (auto b = FindBrewling(brewlingId)) {
        auto& r = b->brewlingData();
        r.firstName = firstName;
        r.name = name;
    }
    // For a worker in the grid this is the entry just written through brewlingData(). It matters
    // when the id has a record but no worker object.
    if (auto* r = grid.GetBrewlingData(brewlingId)) {
        r->firstName = firstName;
        r->name = name;
    }
}

bool GardenController::IsEmptyCell(int x, int y) const {
    const auto* c = grid.GetCell(x, y);
    // Empty here means only that no shrub's main cell is there: a building or a chest passes too,
    // while a cell off the grid does not.
    return c && c->cellType != CellType::Shrub;
}

// ---------------------------------------------------------------- work choice

int GardenController::GetShrubPriority(ShrubType kind) const {
    // The first entry that covers the kind wins, so the order of the list matters. A kind in no
    // entry gets the lowest value listed: with 5, 3 and 1 it gets 1. An empty list gives 0.
    for (const auto& e : shrubPrio)
        if (e.Covers(kind)) return e.value;
    if (shrubPrio.empty()) return 0;
    int lowest = shrubPrio.front().value;
    for (const auto& e : shrubPrio) lowest = std::min(lowest, e.value);
    return lowest;
}

float GardenController::GetShrubExecuteDuration(ShrubType kind) const {
    // As with the priorities, the first covering entry wins; a kind in none takes the default
    // duration.
    for (const auto& e : shrubExecuteDurations)
        if (e.Covers(kind)) return e.value;
    return defaultExecuteTime;
}

bool GardenController::IsShrub(GardenPOI& x) { return IsShrub(x.baseData().cellType, dynamic_cast<MultiCellPOI*>(&x)); }

bool GardenController::IsShrub(CellType type, MultiCellPOI* multi) {
    if (type == CellType::Shrub || type == CellType::HiddenBuilding) return true;
    // A secondary cell of an overgrown site is cleared like a shrub; one of a
    // large shrub is not a shrub of its own.
    if (multi)
        if (auto owner = multi->owner()) return owner->baseData().cellType == CellType::HiddenBuilding;
    return false;
}

bool GardenController::ShrubKindOf(GardenPOI& x, ShrubType& kind) const {
    return ShrubKindOf(x, dynamic_cast<GardenShrub*>(&x), dynamic_cast<HiddenBuilding*>(&x),
                       dynamic_cast<MultiCellPOI*>(&x), kind);
}

bool GardenController::ShrubKindOf(GardenPOI& x, GardenShrub* shrub, HiddenBuilding* overgrown, MultiCellPOI* multi,
                                   ShrubType& kind) {
    if (shrub) {
        kind = shrub->data.shrubType;
        return true;
    }
    // A secondary cell of an overgrown site is traced to its owner, which is then asked for the
    // growth on that very cell, so one site can hold different kinds. When the answer is false
    // `kind` is left unchanged.
    if (!overgrown && multi)
        if (auto owner = multi->owner()) overgrown = dynamic_cast<HiddenBuilding*>(owner.Get());
    if (!overgrown) return false;
    kind = overgrown->GetShrubType(x.baseData().gridPosition);
    return true;
}

int GardenController::GetPOIShrubPriority(GardenPOI& x) const {
    ShrubType kind{};
    return ShrubKindOf(x, kind) ? GetShrubPriority(kind) : 0;
}

GardenController::ShrubType GardenController::GetPOIShrubType(GardenPOI& x) const {
    ShrubType kind{};
    // A site that is no shrub also answers TallGrass, so a caller that has to tell the two apart
    // needs ShrubKindOf.
    return ShrubKindOf(x, kind) ? kind : ShrubType::TallGrass;
}

bool GardenController::IsPOICellType(GardenPOI* poi, CellType cellType) {
    // No site counts as Empty. A secondary cell matches both its own type and that of its owner,
    // so any part of a large shrub passes as Shrub.
    if (!poi) return cellType == CellType::Empty;
    const auto type = poi->baseData().cellType;
    if (type == cellType) return true;
    if (type == CellType::MultiCell)
        if (auto* multi = dynamic_cast<MultiCellPOI*>(poi))
            if (auto owner = multi->owner()) return owner->baseData().cellType == cellType;
    return false;
}

// While a work-choice query runs nothing walks or works anew, so who works
// where is worked out once for the query, on the first ask.
Ref<GardenBrewling> GardenController::WorkerAt(Vector2Int cell) {
    // Within a look the index answers from what it saw of the Brewlings as the
    // look began (nothing moves while one runs).
    if (workIndex.Looking() && grid.IsInsideGrid(cell)) return workIndex.WorkerAt(cell);
    for (auto& b : brewlings)
        if (b && b->WalksToOrWorksAt(cell)) return b;
    return {};
}

bool GardenController::TakeLookTurn() {
    // A look must not choose from a world half made.
    if (!worldWhole) return false;
    const std::uint64_t frame = engine::Time::frameCount();
    if (frame != lookFrame) {
        lookFrame = frame;
        looksThisFrame = 0;
    }
    // Each Brewling looks once a second: a thirtieth of them a frame gets
    // through the whole garden in half of one.
    const int share = static_cast<int>((brewlings.size() + 29) / 30);
    // The share rounds up: 301 Brewlings give (301 + 29) / 30 = 11 looks a frame, and small
    // gardens get the fixed minimum. A granted call uses up a turn, so it should be asked only
    // when a look will follow.
    if (looksThisFrame >= std::max(kFewestLooksAFrame, share)) return false;
    ++looksThisFrame;
    return true;
}

Ref<GardenPOI> GardenController::GetAvailablePOI(Vector2Int gridPos) {
    if (!worldWhole) return {};
    // A worker standing on a cell that cannot be walked has no ground to set out from, so it is
    // offered nothing.
    if (auto here = GetGardenPOI(gridPos); here && !here->isWalkable()) return {};
    // Cells of one region can reach each other on foot, so comparing regions replaces a path
    // search per site. A negative number means the cell belongs to none.
    const int region = GardenGridPathFinding::RegionOf(gridPos, true);
    if (region < 0) return {};
    // The look has to stay alive until the choice is made: while it does, WorkerAt answers from
    // the index instead of asking every worker.
    GardenPOIIndex::Look look(workIndex);
    return workIndex.Choose(gridPos, region);
}

Ref<GardenBuilding> GardenController::GetAvailableBuilding(Vector2Int gridPos) {
    if (!worldWhole) return {};
    if (auto here = GetGardenPOI(gridPos); here && !here->isWalkable()) return {};
    const int region = GardenGridPathFinding::RegionOf(gridPos, true);
    if (region < 0) return {};
    std::vector<Ref<GardenPOI>> candidates;
    const auto& sites = SiteCells();
    GardenPOIIndex::ReadOnly reading(workIndex);
    for (std::size_t at : buildingSites) {
        const auto& site = sites[at];
        GardenBuilding* building = site.building.Get();
        // Resting buildings take only the Brewlings the player sends there.
        if (building && !building->data.isStaminaRegen &&
            GardenGridPathFinding::BordersRegion(building->baseData().gridPosition, region) &&
            building->HasEmptyBrewlingSlot())
            candidates.push_back(site.poi);
    }
    auto nearest = Nearest(candidates, [gridPos](const Ref<GardenPOI>& p) {
        return GridDistance(p->baseData().gridPosition, gridPos);
    });
    // The static cast holds because the candidates come only from `buildingSites`, whose entries
    // passed the dynamic cast in SiteCells.
    return nearest ? Ref<GardenBuilding>(static_cast<GardenBuilding*>(nearest.Get())) : Ref<GardenBuilding>{};
}

Ref<GardenPOI> GardenController::GetAvailablePOINoPrio(Vector2Int gridPos, engine::Vector2 worldPosInGridScale) {
    if (!worldWhole) return {};
    // Reach is judged from the worker's cell but nearness from the point passed in, so the two may
    // lie apart.
    const int region = GardenGridPathFinding::RegionOf(gridPos, true);
    if (region < 0) return {};
    GardenPOIIndex::Look look(workIndex);
    return workIndex.NearestTo(worldPosInGridScale, region);
}

Vector2Int GardenController::GetClosestEmpty(Vector2Int gp) {
    // Square rings of cells round gp, nearest first, so a worker freed among
    // free cells looks at a few of them rather than the whole world. A cell on
    // ring r lies at least r away: once the best is nearer than the next ring,
    // no cell beyond can beat it. The answer is the free cell nearest to gp,
    // ties to the first with x outer and y inner; (0, 0) when none is free.
    const int w = grid.width, h = grid.height;
    const auto isFree = [this](int x, int y) {
        auto poi = GetGardenPOI(x, y);
        // A cell with a site is free if it can be walked on. One without is free unless its site
        // is still waiting to be built, so a worker is not sent where a shrub is about to appear.
        return poi ? poi->isWalkable() : !Unbuilt({x, y});
    };
    Vector2Int best{0, 0};
    float bestDist = std::numeric_limits<float>::infinity();
    const auto consider = [&](int x, int y) {
        if (!isFree(x, y)) return;
        const float d = GridDistance({x, y}, gp);
        if (d < bestDist || (d == bestDist && (x < best.x || (x == best.x && y < best.y)))) {
            bestDist = d;
            best = {x, y};
        }
    };
    // The first ring that meets the grid, and the last.
    const int first = std::max({0, -gp.x, gp.x - (w - 1), -gp.y, gp.y - (h - 1)});
    // On a 10 by 10 grid with gp at (12, 4), rings 0 to 2 miss the grid, so the search starts at 3
    // and ends at 12, which reaches the far column.
    const int last = std::max({gp.x, w - 1 - gp.x, gp.y, h - 1 - gp.y});
    // The test lets r equal the best distance, because a cell on that ring can still tie and win
    // by its lower x or y.
    for (int r = first; r <= last && static_cast<float>(r) <= bestDist; ++r) {
        const int x0 = std::max(0, gp.x - r), x1 = std::min(w - 1, gp.x + r);
        const int y0 = std::max(0, gp.y - r), y1 = std::min(h - 1, gp.y + r);
        // The ring's two outer columns are walked in full, those between only at their ends. For
        // gp (4, 4) and r = 2 that is columns 2 and 6 whole and columns 3 to 5 at y 2 and 6, 16
        // cells in all.
        for (int x = x0; x <= x1; ++x) {
            if (x == gp.x - r || x == gp.x + r) {
                for (int y = y0; y <= y1; ++y) consider(x, y);
            } else {
                if (gp.y - r >= 0 && gp.y - r < h) consider(x, gp.y - r);
                if (r > 0 && gp.y + r >= 0 && gp.y + r < h) consider(x, gp.y + r);
            }
        }
    }
    return best;
}

Ref<GardenBrewling> GardenController::GetBrewlingForTapCommand(GardenPOI& tappedPOI) {
    tappedPOI.WasTapped();
    const auto at = tappedPOI.transform()->position();
    auto byWorld = [at](const Ref<GardenBrewling>& b) { return WorldDistance(b->transform()->position(), at); };
    // Idle and walking workers come first; those clearing a shrub are called only if there are
    // none. Workers at other sites or resting in a building are not called away, so the result can
    // be none.
    std::vector<Ref<GardenBrewling>> free, clearing;
    for (auto& b : brewlings) {
        if (!b) continue;
        const auto state = b->brewlingData().brewlingState;
        if (state == BrewlingState::Idle || state == BrewlingState::WalkingToPOI) free.push_back(b);
        else if (state == BrewlingState::ExecutingPOI) {
            auto site = b->currentPOI();
            if (site && IsPOICellType(site.Get(), CellType::Shrub)) clearing.push_back(b);
        }
    }
    if (!free.empty()) return Nearest(free, byWorld);
    return Nearest(clearing, byWorld);
}

// ---------------------------------------------------------------- boost

bool GardenController::increasedWorkSpeed() { return instance && instance->grid.increasedWorkSpeed; }

void GardenController::WatchRVIncreaseWorkSpeedRV(std::function<void(bool)> onComplete) {
    const bool offered = LevelAssets::CurrentFunnel().increaseWorkSpeedRV;
    // A refusal answers false at once, so the caller hears back here too. A boost that is already
    // running is not extended.
    if (!offered || increasedWorkSpeed() || !instance) {
        if (onComplete) onComplete(false);
        return;
    }
    GameManager::ShowRV("2xWorkSpeed_RV", [onComplete](bool result) {
        if (auto c = instance) {
            c->grid.increasedWorkSpeed = true;
            c->grid.increaseWorkSpeedTime = engine::DateTime::Now().AddSeconds(60.0);
            // Kept outside `grid`, which OnEnable reads afresh, so the end time outlives a change
            // to the other world and back.
            c->boostEnds[PlayerData::WorldIdx()] = c->grid.increaseWorkSpeedTime;
            c->onUpdatedWorkSpeed.Invoke(true);
        }
        if (onComplete) onComplete(result);
    });
}

void GardenController::UpdateIncreaseWorkspeed() {
    if (!grid.increasedWorkSpeed || !(grid.increaseWorkSpeedTime < engine::DateTime::Now())) return;
    // The flag falls before the listeners are told, so one that asks increasedWorkSpeed() already
    // gets false.
    grid.increasedWorkSpeed = false;
    boostEnds.erase(PlayerData::WorldIdx());
    onUpdatedWorkSpeed.Invoke(false);
}

