// The garden controller: loading, seeding and saving a world through its
// lifecycle, placing and removing sites and Brewlings, and the work choice.
#include <filesystem>
#include <fstream>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/serial/Resources.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Image.h"
#include "framework/PlayerData.h"
#include "framework/PlayerDataUtil.h"
#include "framework/RoutineHelper.h"
#include "garden/GardenWorldChanges.h"
#include "garden/sites/GardenBuilding.h"
#include "garden/sites/GardenBuriedTreasure.h"
#include "garden/sites/GardenPortal.h"
#include "garden/sites/GardenShrub.h"
#include "level/LevelAssets.h"
#include "level/LevelFunnel.h"
#include "level/MeshAssets.h"
#include "screens/UI_FadeToBlack.h"
#include "tests/support/Catalogues.h"
#include "tests/garden/GardenTestSupport.h"
#include "tests/support/TestWorld.h"

using engine::DateTime;
using engine::Ref;
using engine::TimeSpan;
using engine::Vector2Int;
using CellType = GardenGrid::CellType;
using ShrubType = GardenShrub::ShrubType;

// A site that records what the controller asks of it.
// A portal that counts the controller's reachability checks.
class CountingPortal : public GardenPortal {
public:
    int* checks = nullptr;
    void CheckIfUpgradable() override {
        if (checks) ++*checks;
    }
};

class CountingSite : public GardenPOI {
public:
    inline static int returned = 0;
    inline static int created = 0;
    inline static std::vector<std::int64_t> catchupFrom;
    inline static std::vector<Vector2Int> loadOrder;
    int prio = 0;
    void OnValueChanged() override {}
    int pritority() override { return prio; }
    void LoadCellData(GardenGrid::CellData& cell) override { loadOrder.push_back(cell.gridPosition); }
    GardenGrid::CellData SaveCellData() override { return baseData(); }
    void ExecuteDone() override {}
    void ReturnPoolObjs() override { ++returned; }
    void TimeCatchup() override {
        if (auto* w = GardenGrid::CurrentWorld()) catchupFrom.push_back(w->lastUpdateTick);
    }
    void VisitFields(engine::FieldVisitor& v) override {
        v("prio", prio);
    }
};

namespace {

const DateTime kNow = DateTime::FromDate(2026, 12, 18, 12, 0, 0);

class GardenControllerTest : public ::testing::Test {
protected:
    testing_support::TestWorld tw;
    std::string resDir;
    std::map<CellType, Ref<GardenPOI>> templates;
    int portalChecks = 0;
    std::unique_ptr<testing_support::CatalogueOverride<LevelAssets>> assets;

    void SetUp() override {
        tw.SetWallClock(kNow);
        PlayerData::SetWorldIdx(0);
        resDir = tw.dataPath() + "/res";
        std::filesystem::create_directories(resDir);
        engine::Resources::SetRoot(resDir);
        engine::TypeRegistry::RegisterComponent<CountingSite>("CountingSite");
        CountingSite::returned = CountingSite::created = 0;
        CountingSite::catchupFrom.clear();
        CountingSite::loadOrder.clear();
        for (auto type : {CellType::Shrub, CellType::Building, CellType::MultiCell, CellType::BuriedTreasure}) {
            auto go = engine::GameObject::Create("Template");
            go->SetActive(false);
            templates[type] = go->AddComponent<CountingSite>();
        }
        assets = std::make_unique<testing_support::CatalogueOverride<LevelAssets>>([this](LevelAssets& a) {
            auto ref = [this](CellType t) { return engine::TemplateRef<>(templates[t]->gameObject()); };
            a.shrubPOI = ref(CellType::Shrub);
            a.buildingPOI = ref(CellType::Building);
            a.multiCellPOI = ref(CellType::MultiCell);
            a.buriedTreasurePOI = ref(CellType::BuriedTreasure);
            testing_support::UseFunnel(a, {}).increaseWorkSpeedRV = true;
        });
    }
    void TearDown() override {
        RoutineHelper::StopAllRoutines();
        assets.reset();
        engine::Resources::SetRoot("");
        GardenController::ResetInstance();
    }
    void WriteSeed(int world) {
        GardenGrid g;
        g.width = 4;
        g.height = 4;
        g.InitGrid();
        g.GetCell(1, 1)->cellType = CellType::Shrub;
        g.GetCell(1, 1)->isReadyToExecute = true;
        std::ofstream(resDir + "/initGridLayout" + std::to_string(world) + ".json") << g.ToJson();
    }
    Ref<GardenController> Enabled() {
        GardenController::ResetInstance();
        auto go = engine::GameObject::Create("GardenController");
        return go->AddComponent<GardenController>();
    }
    static int SavedWood(const std::string& text) {
        auto g = GardenGrid::FromJson(text);
        return g ? g->inventory.wood() : -1;
    }
};

TEST_F(GardenControllerTest, FirstRunSeedsSavesAndReadsBack) {
    WriteSeed(0);
    auto c = Enabled();
    ASSERT_FALSE(PlayerData::SavedGardenGrid().empty());
    EXPECT_TRUE(c->isInit);
    EXPECT_EQ(c->grid.width, 4);
    EXPECT_EQ(c->GetGardenPOI(1, 1).Get() != nullptr, true);
    // A second enable reads the saved text, not the layout.
    c->grid.inventory.wood(7);
    c->gameObject()->SetActive(false);
    std::filesystem::remove(resDir + "/initGridLayout0.json");
    c->gameObject()->SetActive(true);
    EXPECT_EQ(c->grid.inventory.wood(), 7);
    EXPECT_TRUE(c->GetGardenPOI(1, 1));
}

TEST_F(GardenControllerTest, LifecycleTable) {
    struct Row {
        const char* what;
        std::function<void(GardenController&)> act;
        bool saved0, saved1;
        int returned;
    };
    const std::vector<Row> rows{
        {"hide", [](GardenController& c) { c.gameObject()->SetActive(false); }, true, false, 1},
        {"pause", [](GardenController& c) { c.OnApplicationPause(true); }, true, false, 0},
        {"resume", [](GardenController& c) { c.OnApplicationPause(false); }, false, false, 0},
        {"focus loss", [](GardenController& c) { c.OnApplicationFocus(false); }, true, false, 0},
        {"quit", [](GardenController& c) { c.OnApplicationQuit(); }, true, false, 0},
        // The old world's sites give their visuals back when it is saved and again
        // when the new world's build clears them away.
        {"world switch", [](GardenController&) { GardenController::ReloadWorld(1); }, true, true, 2},
        {"same world", [](GardenController&) { GardenController::ReloadWorld(0); }, false, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PlayerData::SetWorldIdx(0);
        PlayerData::SetSavedGardenGrid("");
        PlayerData::SetSavedGardenGrid2("");
        WriteSeed(0);
        WriteSeed(1);
        auto c = Enabled();
        c->grid.inventory.wood(42);
        CountingSite::returned = 0;
        row.act(*c);
        EXPECT_EQ(SavedWood(PlayerData::SavedGardenGrid()) == 42, row.saved0);
        EXPECT_EQ(!PlayerData::SavedGardenGrid2().empty(), row.saved1);
        EXPECT_EQ(CountingSite::returned, row.returned);
        engine::DestroyImmediate(c->gameObject());
        tw.Step();
    }
}

TEST_F(GardenControllerTest, SaveBeforeFirstLoadWritesNothing) {
    auto go = engine::GameObject::Create("GardenController");
    go->SetActive(false);
    auto c = go->AddComponent<GardenController>();
    c->SaveEverything(GardenSaveMode::WithCaller);
    EXPECT_EQ(PlayerData::SavedGardenGrid(), "");
}

TEST_F(GardenControllerTest, WorldSwitchStopsOnlyTheGardensRoutines) {
    WriteSeed(0);
    WriteSeed(1);
    auto c = Enabled();
    int garden = 0, other = 0;
    c->GardenDelayedCall(0.1f, [&] { ++garden; });
    RoutineHelper::DelayedCall(0.1f, [&] { ++other; });
    GardenController::ReloadWorld(1);
    EXPECT_EQ(PlayerData::WorldIdx(), 1);
    tw.Step(20);
    EXPECT_EQ(garden, 0);
    EXPECT_EQ(other, 1);
}

TEST_F(GardenControllerTest, WorldChangeThroughAFadeEndsWithTheScreenClear) {
    WriteSeed(0);
    WriteSeed(1);
    auto fadeGo = engine::GameObject::Create("FadeToBlack");
    fadeGo->SetActive(false);
    auto overlayGo = engine::GameObject::Create("Overlay");
    overlayGo->transform()->SetParent(fadeGo->transform(), false);
    auto overlay = overlayGo->AddComponent<engine::Image>();
    auto fade = fadeGo->AddComponent<UI_FadeToBlack>();
    fade->fadeOverlay = overlay;
    fadeGo->SetActive(true);

    auto c = Enabled();
    int done = 0;
    UI_FadeToBlack::Fade([] { GardenController::ReloadWorld(1); }, [&] { ++done; });
    ASSERT_TRUE(tw.StepUntil([&] { return done == 1; }, 200));
    EXPECT_EQ(PlayerData::WorldIdx(), 1);
    EXPECT_TRUE(c->gameObject()->activeSelf());
    EXPECT_FALSE(fadeGo->activeSelf());
    EXPECT_EQ(overlay->color.a, 0.0f);
}

TEST_F(GardenControllerTest, StartUpPassThenVisitCatchesUpSinceThePass) {
    WriteSeed(0);
    auto c = Enabled();
    c->gameObject()->SetActive(false); // the start-up pass
    auto saved = GardenGrid::FromJson(PlayerData::SavedGardenGrid());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->lastUpdateTick, kNow.ticks);
    CountingSite::catchupFrom.clear();
    tw.SetWallClock(kNow + TimeSpan::FromSeconds(60));
    c->gameObject()->SetActive(true);
    ASSERT_EQ(CountingSite::catchupFrom.size(), 1u);
    EXPECT_EQ(CountingSite::catchupFrom[0], kNow.ticks);
    EXPECT_EQ(c->grid.lastUpdateTick, (kNow + TimeSpan::FromSeconds(60)).ticks);
}

TEST_F(GardenControllerTest, DamagedOrMissingSavedText) {
    WriteSeed(0);
    struct Row {
        const char* text;
        bool damaged;
    };
    GardenGrid bad;
    bad.width = 4;
    bad.height = 4;
    bad.InitGrid();
    bad.cellSize = -3.0f; // reads, but needs a repair
    const std::string repaired = bad.ToJson();
    for (const auto& row : {Row{"{not a world", true}, Row{repaired.c_str(), true}}) {
        SCOPED_TRACE(row.text);
        PlayerData::SetSavedGardenGrid(row.text);
        PlayerDataUtil::SetString("gardenGridDamaged", "");
        tw.log.Clear();
        auto c = Enabled();
        EXPECT_GE(tw.log.Count(engine::LogLevel::Error), 1);
        EXPECT_EQ(PlayerDataUtil::GetString("gardenGridDamaged", ""), row.text);
        EXPECT_TRUE(c->isInit);
        EXPECT_TRUE(GardenGrid::FromJson(PlayerData::SavedGardenGrid()));
        engine::DestroyImmediate(c->gameObject());
    }
    // A second damage is kept beside the first, never over it.
    PlayerDataUtil::SetString("gardenGridDamaged", "{an earlier damage");
    PlayerData::SetSavedGardenGrid("{not a world either");
    {
        auto c = Enabled();
        EXPECT_EQ(PlayerDataUtil::GetString("gardenGridDamaged", ""), "{an earlier damage");
        EXPECT_EQ(PlayerDataUtil::GetString("gardenGridDamaged2", ""), "{not a world either");
        EXPECT_TRUE(tw.log.Contains("the original is kept under \"gardenGridDamaged2\"")) << tw.log.Dump();
        engine::DestroyImmediate(c->gameObject());
    }
    // No saved text and no seed: a logged empty world, saved.
    std::filesystem::remove(resDir + "/initGridLayout0.json");
    PlayerData::SetSavedGardenGrid("");
    tw.log.Clear();
    auto c = Enabled();
    EXPECT_GE(tw.log.Count(engine::LogLevel::Error), 1);
    EXPECT_EQ(c->grid.grid.size(), static_cast<std::size_t>(c->grid.width));
    EXPECT_FALSE(PlayerData::SavedGardenGrid().empty());
}

// Work that pays into the stock, readies the site beside it and clears its own cell, as a shrub's does.
class ClearingSite : public CountingSite {
public:
    void ExecuteDone() override {
        AddToStock(1, 2);
        auto c = controller();
        if (auto beside = c->GetGardenPOI(baseData().gridPosition + Vector2Int(1, 0)))
            beside->baseData().isReadyToExecute = true;
        c->RemoveGardenPOI(baseData().gridPosition);
    }
};

std::set<std::string> ChangeRecords(int world) {
    std::set<std::string> names;
    const std::string prefix = GardenWorldChanges::Prefix(world);
    for (const auto& key : engine::SaveStore::KeysStartingWith(prefix)) names.insert(key.substr(prefix.size()));
    return names;
}

// A worker at work at (2, 2), beside a site at (3, 2), with a site far off at (5, 5); the text saved so.
struct WorkUnderWay {
    Ref<GardenController> c;
    Ref<ClearingSite> site;
    Ref<GardenBrewling> worker;
    Ref<CountingSite> far;
    std::string text;
    // earlierBuild: the text as an earlier build left it, with no name for records to give.
    explicit WorkUnderWay(bool earlierBuild = false) {
        c = MakeGarden(6, 6);
        site = AddSite<ClearingSite>(c, {2, 2});
        AddSite<CountingSite>(c, {3, 2});
        far = AddSite<CountingSite>(c, {5, 5});
        worker = AddBrewling(c, 1);
        site->baseData().isReadyToExecute = true;
        site->baseData().executeDuration = 60.0f;
        site->Execute(worker.Get(), nullptr, nullptr);
        worker->brewlingData().brewlingState = BrewlingState::ExecutingPOI;
        c->SaveEverything(GardenSaveMode::WithCaller);
        text = PlayerData::SavedGardenGrid();
        if (earlierBuild) engine::SaveStore::DeleteKey(GardenWorldChanges::Prefix(0) + "base");
    }
};

TEST_F(GardenControllerTest, FinishedWorkCommitsWhatItChangedAndTheNextStartLaysIt) {
    for (const bool earlierBuild : {false, true}) {
        SCOPED_TRACE(earlierBuild ? "a text an earlier build saved" : "a text this build saved");
        WorkUnderWay w(earlierBuild);
        // A change no finished work made waits for the full save.
        w.far->baseData().savedProgress = 0.5f;
        w.site->ExecuteComplete(w.worker.Get());
        EXPECT_EQ(PlayerData::SavedGardenGrid(), w.text) << "finished work wrote the world's text whole";
        const auto records = ChangeRecords(0);
        for (const char* name : {"base", "cell:2,2", "cell:3,2", "cell:2,3", "brewling:1", "inventory"})
            EXPECT_EQ(records.count(name), 1u) << name;
        EXPECT_EQ(records.count("cell:5,5"), 0u) << "a cell the work did not touch was recorded";

        // A start after the game was killed here reads the text and lays the records over it first.
        tw.log.Clear();
        auto again = Enabled();
        ASSERT_TRUE(again->isInit);
        EXPECT_TRUE(tw.log.Contains("records of finished work laid over world 0")) << tw.log.Dump();
        const auto* cleared = again->grid.GetCell(2, 2);
        EXPECT_EQ(cleared->cellType, CellType::Empty);
        EXPECT_TRUE(again->grid.GetCell(3, 2)->isReadyToExecute);
        EXPECT_EQ(again->grid.GetCell(5, 5)->savedProgress, 0.0f);
        EXPECT_EQ(again->grid.inventory.rocks(), 1);
        EXPECT_EQ(again->grid.inventory.wood(), 2);
        // The worker as it was when its work was done (the start has sent it on since).
        auto read = GardenGrid::Grid::FromJson(w.text);
        ASSERT_TRUE(read);
        EXPECT_GE(GardenWorldChanges::ApplyTo(0, w.text, &*read), 6);
        ASSERT_TRUE(read->GetBrewlingData(1));
        EXPECT_EQ(read->GetBrewlingData(1)->brewlingState, BrewlingState::Idle);
        EXPECT_EQ(read->grid, again->grid.grid);

        // The full save writes the text and takes the records away in one commit.
        again->SaveEverything(GardenSaveMode::WithCaller);
        EXPECT_EQ(ChangeRecords(0), std::set<std::string>{"base"});
        auto saved = GardenGrid::FromJson(PlayerData::SavedGardenGrid());
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->GetCell(2, 2)->cellType, CellType::Empty);
        EXPECT_EQ(saved->inventory.wood(), 2);
        engine::DestroyImmediate(again->gameObject());
        engine::DestroyImmediate(w.c->gameObject());
    }
}

// The system putting the game away or taking its focus (the input script's
// commands, as the window sends them) writes the world whole and syncs it to
// the disk before the game may be ended.
TEST_F(GardenControllerTest, APauseOrAFocusLossSyncsTheWholeWorldToTheDisk) {
    WorkUnderWay w;
    auto& store = engine::SaveStore::Instance();
    ASSERT_TRUE(store.hasFile());
    for (const char* command : {"pause", "unfocus"}) {
        SCOPED_TRACE(command);
        w.far->baseData().savedProgress += 0.25f;
        engine::SaveStore::SetInt("PlayerData:manaCrystals", 7);
        ASSERT_TRUE(store.SyncPending());
        ASSERT_TRUE(engine::Input::LoadScriptText(std::string("frame 0 ") + command + "\n"));
        tw.Step(2);
        EXPECT_FALSE(store.SyncPending()) << "committed, not synced";
        auto saved = GardenGrid::FromJson(PlayerData::SavedGardenGrid());
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->GetCell(5, 5)->savedProgress, w.far->baseData().savedProgress);
    }
}

TEST_F(GardenControllerTest, RecordsOfFinishedWorkWaitAFewSecondsForTheWholeText) {
    WorkUnderWay w;
    w.site->ExecuteComplete(w.worker.Get());
    // The worker goes nowhere meanwhile: nothing else is ready, and the site beside is taken out.
    w.c->RemoveGardenPOI({3, 2});
    const int frames = static_cast<int>(GardenController::kFullSaveSeconds * 60.0f);
    tw.Step(frames - 30);
    EXPECT_EQ(PlayerData::SavedGardenGrid(), w.text);
    EXPECT_GT(ChangeRecords(0).size(), 1u);
    tw.Step(60);
    EXPECT_EQ(ChangeRecords(0), std::set<std::string>{"base"});
    auto saved = GardenGrid::FromJson(PlayerData::SavedGardenGrid());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->GetCell(2, 2)->cellType, CellType::Empty);
    EXPECT_EQ(saved->inventory.rocks(), 1);
}

// Records are laid only over the text they were made for; others are logged
// and kept aside, and the world reads as its text says.
TEST_F(GardenControllerTest, RecordsThatDoNotFitTheirTextAreKeptAside) {
    struct Row {
        const char* what;
        std::function<void(const std::string& text)> spoil;
        int rocks; // what the start finds in stock
    };
    const std::string prefix = GardenWorldChanges::Prefix(0);
    const std::vector<Row> rows{
        {"the text written by something else (an older build)",
         [](const std::string& text) {
             auto other = GardenGrid::FromJson(text);
             other->inventory.rocks(7);
             PlayerData::SetSavedGardenGrid(other->ToJson());
         },
         7},
        {"a text that no longer reads", [](const std::string&) { PlayerData::SetSavedGardenGrid("{not a world"); },
         0},
        {"a record that does not read",
         [&](const std::string&) { engine::SaveStore::SetString(prefix + "cell:2,2", "{\"cellType\": "); }, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        WorkUnderWay w;
        w.site->ExecuteComplete(w.worker.Get());
        row.spoil(w.text);
        PlayerDataUtil::SetString("gardenGridChangesDamaged", "");
        tw.log.Clear();
        auto again = Enabled();
        EXPECT_TRUE(tw.log.Contains("\"PlayerData:gardenGridChangesDamaged\"")) << tw.log.Dump();
        EXPECT_NE(PlayerDataUtil::GetString("gardenGridChangesDamaged", "").find(prefix), std::string::npos);
        EXPECT_EQ(again->grid.inventory.rocks(), row.rocks);
        EXPECT_EQ(ChangeRecords(0).count("cell:2,2"), 0u) << "kept aside, a record is no longer laid";
        engine::DestroyImmediate(again->gameObject());
        engine::DestroyImmediate(w.c->gameObject());
    }
}

TEST_F(GardenControllerTest, PlacingAndRemovingATwoByTwoBuilding) {
    auto c = MakeGarden(8, 8);
    auto portal = AddSite<CountingPortal>(c, {7, 7}, CellType::Portal);
    portal->checks = &portalChecks;
    c->portalPOI = portal;
    CountingSite::loadOrder.clear();
    c->AddGardenPOI(c->GetDefaultBaseData({3, 3}, CellType::Building, {2, 2}, 30.0f, ""), true);
    EXPECT_EQ(c->grid.GetCell(3, 3)->cellType, CellType::Building);
    for (Vector2Int p : {Vector2Int{3, 4}, Vector2Int{4, 3}, Vector2Int{4, 4}}) {
        const auto* cell = c->grid.GetCell(p);
        EXPECT_EQ(cell->cellType, CellType::MultiCell);
        EXPECT_EQ(cell->executeDuration, 30.0f);
        EXPECT_NE(cell->data.find("\"x\":3"), std::string::npos) << cell->data;
        EXPECT_TRUE(c->GetGardenPOI(p));
    }
    ASSERT_EQ(CountingSite::loadOrder.size(), 4u);
    EXPECT_EQ(CountingSite::loadOrder.back(), (Vector2Int{3, 3}));
    EXPECT_TRUE(c->IsEmptyCell(3, 3));

    portalChecks = 0;
    c->RemoveGardenPOI({3, 3});
    for (int x = 3; x <= 4; ++x)
        for (int y = 3; y <= 4; ++y) {
            EXPECT_EQ(c->grid.GetCell(x, y)->cellType, CellType::Empty);
            EXPECT_EQ(c->grid.GetCell(x, y)->executingBrewlingId, -1);
            EXPECT_FALSE(c->GetGardenPOI(x, y));
        }
    EXPECT_EQ(portalChecks, 3);
    EXPECT_EQ(c->grid.GetCell(3, 3)->size, (Vector2Int{2, 2}));
}

TEST_F(GardenControllerTest, DefaultRecordsAndCellQueries) {
    auto c = MakeGarden(8, 8);
    c->AddBuriedTreasurePOI({2, 2}, true);
    const auto* chest = c->grid.GetCell(2, 2);
    EXPECT_TRUE(chest->isReadyToExecute);
    EXPECT_EQ(chest->executeDuration, 2.0f);
    EXPECT_EQ(c->ChestCount(), 1);
    EXPECT_TRUE(c->GetDefaultBaseData({0, 0}, CellType::Portal, -1.0f, "").isExecuteCompleted);
    EXPECT_EQ(c->GetDefaultBaseData({0, 0}, CellType::Portal, -1.0f, "").executeDuration, 10.0f);
    AddSite(c, {5, 5});
    EXPECT_FALSE(c->IsEmptyCell(5, 5));
    EXPECT_FALSE(c->IsEmptyCell(-1, 0));
    EXPECT_EQ(c->GetShrubPriority(ShrubType::Snow_Rock_01), 4);
    EXPECT_EQ(c->GetShrubExecuteDuration(ShrubType::Snow_Rock_01), 10.0f);
    EXPECT_EQ(c->GetShrubExecuteDuration(ShrubType::Rock_03_large), 180.0f);
}

TEST_F(GardenControllerTest, AddedBrewlingIsClampedIntoTheGridAndRemovedAgain) {
    auto c = MakeGarden(6, 6);
    auto b = c->AddBrewling(5, c->grid.GridPosToWorld(2, 5));
    ASSERT_EQ(c->grid.brewlings.size(), 1u);
    EXPECT_EQ(c->grid.brewlings[0].position, (Vector2Int{2, 5}));
    EXPECT_EQ(c->grid.brewlings[0].stamina, 100.0f);
    auto far = c->AddBrewling(6, c->grid.GridPosToWorld(40, -9));
    EXPECT_EQ(c->grid.brewlings[1].position, (Vector2Int{5, 0}));
    c->SetBrewlingName(5, "Ada", "Ada Moss");
    EXPECT_EQ(c->grid.brewlings[0].name, "Ada Moss");
    c->RemoveBrewling(b);
    ASSERT_EQ(c->grid.brewlings.size(), 1u);
    EXPECT_EQ(c->brewlings.size(), 1u);
    c->RecallAllBrewlings();
    EXPECT_TRUE(c->grid.brewlings.empty());
}

// The free cell nearest to where a worker stands, ties to the first with x
// outer, (0, 0) when none is free: the same answer as the scan of every cell,
// for every point in and round worlds of each shape and crowding, with sites
// that are walkable (a finished hidden building) and sites that are not.
TEST_F(GardenControllerTest, ClosestEmptyCellIsTheNearestFreeCellOfTheWholeWorld) {
    struct Row {
        int width, height, sitePercent;
    };
    const std::vector<Row> rows{{1, 1, 0}, {1, 1, 100}, {7, 5, 30}, {12, 12, 85}, {9, 16, 100}, {20, 20, 97}};
    std::mt19937 rng(3);
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height) + ", " +
                     std::to_string(row.sitePercent) + "% sites");
        auto c = MakeGarden(row.width, row.height);
        for (int x = 0; x < row.width; ++x)
            for (int y = 0; y < row.height; ++y)
                if (static_cast<int>(rng() % 100) < row.sitePercent) AddSite(c, {x, y})->walkable = rng() % 5 == 0;
        auto scanned = [&](Vector2Int gp) {
            Vector2Int best{0, 0};
            float bestDist = std::numeric_limits<float>::infinity();
            for (int x = 0; x < row.width; ++x)
                for (int y = 0; y < row.height; ++y) {
                    auto poi = c->GetGardenPOI(x, y);
                    if (poi && !poi->isWalkable()) continue;
                    const float dx = static_cast<float>(x - gp.x), dy = static_cast<float>(y - gp.y);
                    const float d = std::sqrt(dx * dx + dy * dy);
                    if (d < bestDist) {
                        bestDist = d;
                        best = {x, y};
                    }
                }
            return best;
        };
        for (int x = -4; x < row.width + 4; ++x)
            for (int y = -4; y < row.height + 4; ++y)
                ASSERT_EQ(c->GetClosestEmpty({x, y}), scanned({x, y})) << "from (" << x << ", " << y << ")";
        engine::DestroyImmediate(c->gameObject());
    }
}

// A worker and its record are found by id however the lists changed: workers
// added after a lookup, one taken out before the others, one whose object is
// gone, and the world built again from its records.
TEST_F(GardenControllerTest, WorkersAndRecordsAreFoundByIdThroughAddsRemovalsAndAReload) {
    auto c = MakeGarden(6, 6);
    std::vector<Ref<GardenBrewling>> added;
    auto expectFound = [&](const std::vector<int>& ids) {
        for (int id : ids) {
            SCOPED_TRACE("Brewling " + std::to_string(id));
            auto b = c->FindBrewling(id);
            ASSERT_TRUE(b);
            EXPECT_EQ(b->brewlingId(), id);
            ASSERT_NE(c->grid.GetBrewlingData(id), nullptr);
            EXPECT_EQ(c->grid.GetBrewlingData(id)->brewlingId, id);
            EXPECT_EQ(&b->brewlingData(), c->grid.GetBrewlingData(id));
        }
    };
    for (int id = 1; id <= 3; ++id) added.push_back(AddBrewling(c, id));
    expectFound({1, 2, 3});
    for (int id = 4; id <= 6; ++id) added.push_back(AddBrewling(c, id));
    expectFound({1, 2, 3, 4, 5, 6});
    c->RemoveBrewling(added[0]);
    expectFound({2, 3, 4, 5, 6});
    EXPECT_FALSE(c->FindBrewling(1));
    EXPECT_EQ(c->grid.GetBrewlingData(1), nullptr);
    engine::DestroyImmediate(added[3]->gameObject());
    EXPECT_FALSE(c->FindBrewling(4));
    expectFound({2, 3, 5, 6});
    EXPECT_FALSE(c->FindBrewling(7));

    // The world read again in another order, without Brewling 5.
    std::erase_if(c->brewlings, [](const Ref<GardenBrewling>& b) { return !b; });
    std::vector<GardenGrid::BrewlingData> records;
    for (int id : {6, 4, 2, 3})
        if (auto* r = c->grid.GetBrewlingData(id)) records.push_back(*r);
    c->grid.brewlings = records;
    c->SetupGridObjs();
    expectFound({6, 4, 2, 3});
    EXPECT_FALSE(c->FindBrewling(5));
    EXPECT_EQ(c->grid.GetBrewlingData(5), nullptr);
}

TEST_F(GardenControllerTest, WorkChoiceTable) {
    struct Site {
        Vector2Int at;
        CellType type;
        int prio;
        ShrubType kind;
    };
    struct Row {
        const char* what;
        std::vector<Site> sites;
        Vector2Int expected;
    };
    const std::vector<Row> rows{
        {"same priority, nearer wins",
         {{{0, 5}, CellType::BuriedTreasure, 1, {}}, {{2, 0}, CellType::FlowerBed, 1, {}}},
         {2, 0}},
        {"tall grass over a nearer rock",
         {{{0, 6}, CellType::Shrub, 0, ShrubType::TallGrass}, {{1, 0}, CellType::Shrub, 0, ShrubType::Rock_01}},
         {0, 6}},
        {"first is no shrub: nearest of all",
         {{{0, 1}, CellType::MultiCell, 0, {}}, {{0, 6}, CellType::Shrub, 0, ShrubType::TallGrass}},
         {0, 1}},
        {"a building before all",
         {{{1, 0}, CellType::Shrub, 0, ShrubType::TallGrass}, {{6, 6}, CellType::Building, 999, {}}},
         {6, 6}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto c = MakeGarden(8, 8);
        for (const auto& s : row.sites) {
            if (s.type == CellType::Shrub) {
                auto shrub = AddSite<GardenShrub>(c, s.at, s.type);
                shrub->data.shrubType = s.kind;
                shrub->baseData().isReadyToExecute = true;
                continue;
            }
            auto site = AddSite<CountingSite>(c, s.at, s.type);
            site->prio = s.prio;
            site->baseData().isReadyToExecute = true;
        }
        auto chosen = c->GetAvailablePOI({0, 0});
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->baseData().gridPosition, row.expected);
        engine::DestroyImmediate(c->gameObject());
    }
    auto c = MakeGarden(4, 4);
    EXPECT_EQ(c->GetClosestEmpty({2, 3}), (Vector2Int{2, 3}));
    EXPECT_FALSE(c->GetAvailablePOI({0, 0}));
}

TEST_F(GardenControllerTest, TapChoosesIdleBeforeClearing) {
    auto c = MakeGarden(30, 30);
    auto shrub = AddSite(c, {0, 0}, CellType::Shrub);
    auto gem = AddSite(c, {5, 5}, CellType::PortalGem);
    auto idle = AddBrewling(c, 1);
    idle->transform()->SetPosition(shrub->transform()->position() + engine::Vector3{20.0f, 0.0f, 0.0f});
    auto clearing = AddBrewling(c, 2);
    clearing->transform()->SetPosition(shrub->transform()->position() + engine::Vector3{2.0f, 0.0f, 0.0f});
    clearing->brewlingData().brewlingState = BrewlingState::ExecutingPOI;
    clearing->brewlingData().poiPosition = {0, 0};
    EXPECT_EQ(c->GetBrewlingForTapCommand(*shrub), idle);
    idle->brewlingData().brewlingState = BrewlingState::InBuilding;
    EXPECT_EQ(c->GetBrewlingForTapCommand(*shrub), clearing);
    clearing->brewlingData().poiPosition = {5, 5};
    EXPECT_FALSE(c->GetBrewlingForTapCommand(*gem));
}

TEST_F(GardenControllerTest, BoostLastsSixtySecondsAndSurvivesAHide) {
    WriteSeed(0);
    auto c = Enabled();
    std::vector<bool> raised;
    c->onUpdatedWorkSpeed.AddListener([&](bool on) { raised.push_back(on); });
    GardenController::WatchRVIncreaseWorkSpeedRV(nullptr);
    tw.StepUntil([] { return GardenController::increasedWorkSpeed(); }, 600);
    ASSERT_TRUE(GardenController::increasedWorkSpeed());
    bool second = true;
    GardenController::WatchRVIncreaseWorkSpeedRV([&](bool r) { second = r; });
    EXPECT_FALSE(second);
    c->gameObject()->SetActive(false);
    c->gameObject()->SetActive(true);
    tw.AdvanceWallClock(TimeSpan::FromSeconds(30));
    tw.Step();
    EXPECT_TRUE(GardenController::increasedWorkSpeed());
    tw.AdvanceWallClock(TimeSpan::FromSeconds(31));
    tw.Step();
    EXPECT_FALSE(GardenController::increasedWorkSpeed());
    EXPECT_EQ(raised, (std::vector<bool>{true, false}));
}

// A world text holding the given Brewlings, nothing else.
std::string WorldWith(std::vector<int> ids) {
    GardenGrid g;
    g.width = g.height = 3;
    g.InitGrid();
    for (int id : ids) {
        GardenGrid::BrewlingData b;
        b.brewlingId = id;
        g.brewlings.push_back(b);
    }
    return g.ToJson();
}
std::vector<int> SavedIds(const std::string& text) {
    std::vector<int> ids;
    if (auto g = GardenGrid::FromJson(text))
        for (const auto& b : g->brewlings) ids.push_back(b.brewlingId);
    return ids;
}

TEST_F(GardenControllerTest, MergedBrewlingsLeaveBothSavedWorlds) {
    struct Row {
        const char* what;
        std::string world0, world1;
        std::vector<int> left0, left1;
    };
    const std::vector<Row> rows{
        {"both worlds", WorldWith({1, 4, 2}), WorldWith({3, 5}), {4}, {5}},
        {"no second world", WorldWith({1, 2, 3}), "", {}, {}},
        {"ids in neither world", WorldWith({7}), WorldWith({8}), {7}, {8}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PlayerData::SetSavedGardenGrid(row.world0);
        PlayerData::SetSavedGardenGrid2(row.world1);
        GardenController::RemoveMergedBrewlingsFromWorlds({1, 2, 3});
        EXPECT_EQ(SavedIds(PlayerData::SavedGardenGrid()), row.left0);
        if (row.world1.empty())
            EXPECT_EQ(PlayerData::SavedGardenGrid2(), "");
        else
            EXPECT_EQ(SavedIds(PlayerData::SavedGardenGrid2()), row.left1);
    }
    // An unreadable world is left for its next load to keep aside and repair.
    PlayerData::SetSavedGardenGrid("{not a world");
    PlayerData::SetSavedGardenGrid2(WorldWith({2, 6}));
    GardenController::RemoveMergedBrewlingsFromWorlds({1, 2, 3});
    EXPECT_EQ(PlayerData::SavedGardenGrid(), "{not a world");
    EXPECT_EQ(SavedIds(PlayerData::SavedGardenGrid2()), std::vector<int>{6});
}

TEST_F(GardenControllerTest, MergedBrewlingsLeaveTheWorldOnShowAndDoNotComeBackWithItsSave) {
    PlayerData::SetSavedGardenGrid2(WorldWith({3, 5}));
    auto c = MakeGarden(6, 6);
    auto site = AddSite(c, {2, 2});
    site->baseData().isReadyToExecute = true;
    auto working = AddBrewling(c, 1);
    site->Execute(working.Get(), nullptr, nullptr);
    working->brewlingData().brewlingState = BrewlingState::ExecutingPOI;
    AddBrewling(c, 4);
    ASSERT_TRUE(c->isInit);

    GardenController::RemoveMergedBrewlingsFromWorlds({1, 2, 3});
    ASSERT_EQ(c->brewlings.size(), 1u);
    EXPECT_EQ(c->brewlings[0]->brewlingId(), 4);
    EXPECT_FALSE(site->baseData().isExecuting);
    EXPECT_EQ(SavedIds(PlayerData::SavedGardenGrid()), std::vector<int>{4});
    EXPECT_EQ(SavedIds(PlayerData::SavedGardenGrid2()), std::vector<int>{5});
    c->gameObject()->SetActive(false);
    EXPECT_EQ(SavedIds(PlayerData::SavedGardenGrid()), std::vector<int>{4});
}

} // namespace

namespace {
// The shipped seed layouts read as worlds that need no repair.
TEST(GardenSeedLayouts, ReadWithoutRepairs) {
    testing_support::TestWorld tw;
    for (int world : {0, 1}) {
        SCOPED_TRACE(world);
        auto text = engine::Resources::LoadText("initGridLayout" + std::to_string(world));
        ASSERT_TRUE(text);
        auto read = GardenGrid::Grid::FromJson(*text, "initGridLayout");
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Repair("initGridLayout"), 0);
        EXPECT_EQ(read->width, 12);
    }
    // The shipped game reaches a video chest: the second world seeds one.
    auto second = GardenGrid::Grid::FromJson(*engine::Resources::LoadText("initGridLayout1"), "initGridLayout");
    ASSERT_TRUE(second);
    int videoChests = 0;
    for (int x = 0; x < second->width; ++x)
        for (int y = 0; y < second->height; ++y)
            if (const auto* c = second->GetCell(x, y); c && c->cellType == GardenGrid::CellType::BuriedTreasure) {
                GardenBuriedTreasure::GardenBuriedTreasureCellData d;
                ASSERT_TRUE(engine::FromJson(c->data, d, "chest"));
                videoChests += d.isRV ? 1 : 0;
            }
    EXPECT_EQ(videoChests, 1);
}

// A seeded building stands as placement would put it: its record's work time is
// its catalogue row's construction time.
TEST(GardenSeedLayouts, EveryBuildingTakesItsRowsConstructionTime) {
    testing_support::TestWorld tw;
    int buildings = 0;
    for (int world : {0, 1}) {
        auto read = GardenGrid::Grid::FromJson(*engine::Resources::LoadText("initGridLayout" + std::to_string(world)),
                                               "initGridLayout");
        ASSERT_TRUE(read);
        for (int x = 0; x < read->width; ++x)
            for (int y = 0; y < read->height; ++y) {
                const auto* c = read->GetCell(x, y);
                if (!c || c->cellType != GardenGrid::CellType::Building) continue;
                GardenBuilding::BuildingData d;
                if (!c->data.empty()) {
                    ASSERT_TRUE(engine::FromJson(c->data, d, "building"));
                }
                const auto* row = MeshAssets::GetBuildingData(d.buildingType);
                ASSERT_TRUE(row);
                EXPECT_FLOAT_EQ(c->executeDuration, static_cast<float>(row->contructDuration))
                    << "world " << world << ", (" << x << ", " << y << ")";
                ++buildings;
            }
    }
    EXPECT_EQ(buildings, 2) << "the first world's tree with a swing and the second world's hammock";
}
} // namespace

// A kind's durations come from the first row naming it, a row may name several
// kinds, and a kind no row names gets the defaults for itself alone without
// the list growing.
TEST(GardenBuildingDurations, TheFirstRowNamingAKindDecidesElseTheDefaults) {
    using Type = GardenBuilding::BuildingType;
    using Row = GardenController::BuildingDurations;
    const std::vector<Row> rows{
        {{Type::rainbowCastle, Type::docks}, 120.0f, 30.0f, 12.0f},
        {{Type::docks}, 999.0f, 1.0f, 1.0f},
        {{Type::hammock}, 45.0f, -1.0f, 8.0f},
    };
    const auto copy = rows;
    struct Case {
        Type type;
        Row want;
    };
    const Case cases[] = {
        {Type::rainbowCastle, rows[0]},
        {Type::docks, rows[0]}, // not the later row that names it too
        {Type::hammock, rows[2]},
        {Type::treeWithSwing, Row{{Type::treeWithSwing}, 260.0f, -1.0f, -1.0f}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Row::GetBuildingDuration(rows, c.type), c.want) << "kind " << static_cast<int>(c.type);
    EXPECT_EQ(rows, copy) << "the defaults are not kept in the list";
    EXPECT_EQ(Row::GetBuildingDuration({}, Type::candyFactory), (Row{{Type::candyFactory}, 260.0f, -1.0f, -1.0f}));
}
