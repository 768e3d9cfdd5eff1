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
#include "garden/GardenReadAhead.h"
#include "garden/GardenPOIIndex.h"
#include "garden/GardenWorldChanges.h"
#include "garden/MultiCellPOI.h"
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
        PlayerData::ResetCachedRecords();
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

// A world read ahead stands only for the text it was read from: a text
// written since, or the other world's, is read afresh by the enable, and a
// damaged text is still said once and kept aside. A world put away is read
// ahead from the text its leaving save wrote.
TEST_F(GardenControllerTest, AWorldReadAheadStandsOnlyForTheTextItWasReadFrom) {
    auto savedWith = [](int wood) {
        GardenGrid g;
        g.width = 4;
        g.height = 4;
        g.InitGrid();
        g.inventory.wood(wood);
        return g.ToJson();
    };
    struct Row {
        const char* what;
        std::function<void()> after;
        int wood;
    };
    const Row rows[] = {
        {"unchanged", [] {}, 5},
        {"written since", [&] { PlayerData::SetSavedGardenGrid(savedWith(9)); }, 9},
        {"the other world shown", [] { PlayerData::SetWorldIdx(1); }, 11},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PlayerData::SetWorldIdx(0);
        PlayerData::SetSavedGardenGrid(savedWith(5));
        PlayerData::SetSavedGardenGrid2(savedWith(11));
        GardenReadAhead::Start(0);
        row.after();
        auto c = Enabled();
        EXPECT_EQ(c->grid.inventory.wood(), row.wood);
        engine::DestroyImmediate(c->gameObject());
    }
    // A world put away is read ahead from the text its leaving save wrote.
    {
        PlayerData::SetWorldIdx(0);
        PlayerData::SetSavedGardenGrid(savedWith(5));
        auto c = Enabled();
        c->grid.inventory.wood(21);
        c->gameObject()->SetActive(false);
        const std::string saved = PlayerData::SavedGardenGrid();
        const auto ahead = GardenReadAhead::Take(0, saved);
        ASSERT_TRUE(ahead) << "the leaving save reads its world ahead";
        EXPECT_EQ(ahead->inventory.wood(), 21);
        EXPECT_EQ(ahead->ToJson(), saved);
        engine::DestroyImmediate(c->gameObject());
    }
    PlayerData::SetWorldIdx(0);
    PlayerData::SetSavedGardenGrid("{not a world");
    PlayerDataUtil::SetString("gardenGridDamaged", "");
    GardenReadAhead::Start(0);
    tw.log.Clear();
    auto c = Enabled();
    EXPECT_EQ(tw.log.CountContaining("JSON read failed"), 1) << tw.log.Dump();
    EXPECT_EQ(PlayerDataUtil::GetString("gardenGridDamaged", ""), "{not a world");
    EXPECT_TRUE(c->isInit);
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
        c->AddDecoration(baseData().gridPosition, GardenGrid::DecorationType::Flowers);
    }
};

// The world's records of finished work by what they change ("cell:2,2",
// "brewling:1", "inventory", "decoration:2,2"), with "base" for the name of
// their text; a row that does not read by its own name.
std::set<std::string> ChangeRecords(int world) {
    std::set<std::string> names;
    const std::string prefix = GardenWorldChanges::Prefix(world);
    auto at = [](Vector2Int p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
    for (const auto& key : engine::SaveStore::KeysStartingWith(prefix)) {
        const std::string name = key.substr(prefix.size());
        GardenWorldChanges::Records r;
        if (name.rfind("work:", 0) != 0 || !engine::FromJson(engine::SaveStore::GetString(key), r, key)) {
            names.insert(name);
            continue;
        }
        for (const auto& c : r.cells) names.insert("cell:" + at(c.gridPosition));
        for (const auto& b : r.brewlings) names.insert("brewling:" + std::to_string(b.brewlingId));
        if (!r.inventory.empty()) names.insert("inventory");
        for (const auto& d : r.decorations) names.insert("decoration:" + at(d.pos));
    }
    return names;
}

// The rows the world's finished work wrote, in order.
std::vector<std::string> WorkRows(int world) {
    std::vector<std::string> rows;
    for (const auto& key : engine::SaveStore::KeysStartingWith(GardenWorldChanges::Prefix(world) + "work:"))
        rows.push_back(key);
    return rows;
}

// The saved list holds these Brewlings, as a start reads it.
void SaveBrewlings(std::initializer_list<int> ids) {
    PlayerData::SavedBrewlings list;
    for (int id : ids) {
        PlayerData::SavedBrewling b;
        b.brewlingId = id;
        b.firstName = "Brewling" + std::to_string(id);
        list.brewlings.push_back(b);
    }
    PlayerData::SetSavedBrewlings(list);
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
        SaveBrewlings({1});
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
        for (const char* name :
             {"base", "cell:2,2", "cell:3,2", "cell:2,3", "brewling:1", "inventory", "decoration:2,2"})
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
        ASSERT_EQ(again->grid.decorations.size(), 1u) << "the decoration the work left was not recorded";
        EXPECT_EQ(again->grid.decorations[0].pos, (Vector2Int{2, 2}));
        EXPECT_EQ(again->grid.decorations[0].decorationType, GardenGrid::DecorationType::Flowers);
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
    const int frames = static_cast<int>(GardenSave::kFullSaveSeconds * 60.0f);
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
         [&](const std::string&) {
             const auto rows = WorkRows(0);
             ASSERT_EQ(rows.size(), 1u);
             const std::string row = engine::SaveStore::GetString(rows[0]);
             engine::SaveStore::SetString(rows[0], row.substr(0, row.size() / 2));
         },
         0},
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

// The rows of finished work as today's saved stores hold them, written by
// earlier builds: one row per record, each named by what it changes.
std::vector<std::string> AsEarlierBuildsWroteThem(int world) {
    const std::string prefix = GardenWorldChanges::Prefix(world);
    auto at = [](Vector2Int p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
    std::vector<std::string> keys;
    for (const auto& row : WorkRows(world)) {
        GardenWorldChanges::Records r;
        EXPECT_TRUE(engine::FromJson(engine::SaveStore::GetString(row), r, row));
        engine::SaveStore::DeleteKey(row);
        auto put = [&](const std::string& name, const std::string& value) {
            engine::SaveStore::SetString(prefix + name, value);
            keys.push_back(prefix + name);
        };
        for (const auto& c : r.cells) put("cell:" + at(c.gridPosition), engine::ToJson(c));
        for (const auto& b : r.brewlings) put("brewling:" + std::to_string(b.brewlingId), engine::ToJson(b));
        for (const auto& i : r.inventory) put("inventory", engine::ToJson(i));
        for (const auto& d : r.decorations) put("decoration:" + at(d.pos), engine::ToJson(d));
    }
    return keys;
}

void CutInHalf(const std::string& key) {
    const std::string text = engine::SaveStore::GetString(key);
    engine::SaveStore::SetString(key, text.substr(0, text.size() / 2));
}

// A start lays the records of one piece of finished work together or keeps them aside together: the
// cleared site with its reward and its decoration, or none of them, whichever record does not read, and
// for today's stores (a row per record) as for this build's (a row per piece of work).
TEST_F(GardenControllerTest, TheRecordsOfOnePieceOfWorkAreLaidTogetherOrKeptAsideTogether) {
    // The cut record's key; empty for none. Every record of today's rows is cut in its turn.
    std::vector<std::pair<bool, std::string>> cases{{false, ""}, {false, "row"}, {true, ""}};
    {
        WorkUnderWay w;
        w.site->ExecuteComplete(w.worker.Get());
        for (const auto& key : AsEarlierBuildsWroteThem(0)) cases.push_back({true, key});
        engine::DestroyImmediate(w.c->gameObject());
    }
    ASSERT_GE(cases.size(), 9u);
    for (const auto& [earlier, cut] : cases) {
        SCOPED_TRACE((earlier ? "today's rows, " : "this build's row, ") + (cut.empty() ? "sound" : "cut " + cut));
        WorkUnderWay w;
        w.site->ExecuteComplete(w.worker.Get());
        if (earlier) AsEarlierBuildsWroteThem(0);
        if (cut == "row") CutInHalf(WorkRows(0).at(0));
        else if (!cut.empty()) CutInHalf(cut);
        PlayerDataUtil::SetString("gardenGridChangesDamaged", "");
        auto again = Enabled();
        const bool laid = cut.empty();
        EXPECT_EQ(again->grid.GetCell(2, 2)->cellType == CellType::Empty, laid);
        EXPECT_EQ(again->grid.inventory.rocks(), laid ? 1 : 0);
        EXPECT_EQ(again->grid.inventory.wood(), laid ? 2 : 0);
        EXPECT_EQ(again->grid.decorations.size(), laid ? 1u : 0u);
        EXPECT_EQ(again->grid.GetCell(3, 2)->isReadyToExecute, laid);
        EXPECT_EQ(PlayerDataUtil::GetString("gardenGridChangesDamaged", "").empty(), laid);
        EXPECT_EQ(ChangeRecords(0), laid ? ChangeRecords(0) : std::set<std::string>{"base"})
            << "kept aside, records are no longer laid";
        engine::DestroyImmediate(again->gameObject());
        engine::DestroyImmediate(w.c->gameObject());
    }

    // Each piece of work was written over the world the one before it left: a piece that does not read is
    // kept aside with every piece after it, and those before it are laid.
    for (const int cut : {0, 1}) {
        SCOPED_TRACE("two pieces of work, piece " + std::to_string(cut + 1) + " cut");
        WorkUnderWay w;
        w.site->ExecuteComplete(w.worker.Get());
        GardenWorldChanges::Work later(0);
        GardenGrid::Inventory stock;
        stock.rocks(5);
        stock.wood(6);
        later.Inventory(stock);
        later.Write();
        const auto rows = WorkRows(0);
        ASSERT_EQ(rows.size(), 2u);
        CutInHalf(rows[static_cast<std::size_t>(cut)]);
        auto again = Enabled();
        EXPECT_EQ(again->grid.inventory.rocks(), cut == 0 ? 0 : 1);
        EXPECT_EQ(again->grid.GetCell(2, 2)->cellType == CellType::Empty, cut == 1);
        EXPECT_EQ(WorkRows(0).size(), static_cast<std::size_t>(cut));
        engine::DestroyImmediate(again->gameObject());
        engine::DestroyImmediate(w.c->gameObject());
    }
}

// Records a start must not lay, though they read: workers of Brewlings the saved list does not hold (300
// of them on one cell once took a start five times as long, and stayed in the world for good), and
// decorations outside the world (5,000 of them grew the world's text sixfold). The rest of their work is
// laid; they are kept aside, said once.
TEST_F(GardenControllerTest, RecordsOfNoSavedBrewlingOrOutsideTheWorldAreNotLaid) {
    struct Row {
        const char* what;
        int count;
        std::function<std::pair<std::string, std::string>(int)> record; // key name and value of the nth
        const char* said;
    };
    const std::vector<Row> rows{
        {"Brewlings no saved list holds", 300,
         [](int n) {
             GardenGrid::BrewlingData b;
             b.brewlingId = 1000 + n;
             b.position = {1, 1};
             b.stamina = 50.0f;
             return std::pair{"brewling:" + std::to_string(b.brewlingId), engine::ToJson(b)};
         },
         "place 300 Brewlings the saved list does not hold"},
        {"decorations outside the world", 5000,
         [](int n) {
             GardenGrid::Decoration d{{6 + n % 100, -1 - n / 100}, GardenGrid::DecorationType::Clover};
             return std::pair{"decoration:" + std::to_string(d.pos.x) + "," + std::to_string(d.pos.y),
                              engine::ToJson(d)};
         },
         "place 5000 decorations outside the world"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        WorkUnderWay w;
        w.site->ExecuteComplete(w.worker.Get());
        const std::string prefix = GardenWorldChanges::Prefix(0);
        {
            const engine::SaveStore::Group together;
            for (int n = 0; n < row.count; ++n) {
                const auto [name, value] = row.record(n);
                engine::SaveStore::SetString(prefix + name, value);
            }
        }
        PlayerDataUtil::SetString("gardenGridChangesDamaged", "");
        tw.log.Clear();
        auto again = Enabled();
        EXPECT_EQ(again->brewlings.size(), 1u) << "a worker was placed for a Brewling the player does not have";
        EXPECT_EQ(again->grid.brewlings.size(), 1u);
        EXPECT_EQ(again->grid.decorations.size(), 1u) << "a decoration outside the world was laid";
        EXPECT_EQ(again->grid.inventory.rocks(), 1) << "the work beside them was not laid";
        EXPECT_EQ(tw.log.CountContaining(row.said), 1) << tw.log.Dump();
        const auto kept = PlayerDataUtil::GetString("gardenGridChangesDamaged", "");
        const std::string kind = row.record(0).first.substr(0, row.record(0).first.find(':') + 1);
        EXPECT_NE(kept.find(prefix + kind), std::string::npos) << kept.substr(0, 300);
        again->SaveEverything(GardenSaveMode::WithCaller);
        EXPECT_LT(PlayerData::SavedGardenGrid().size(), w.text.size() + 1000) << "the world's text carries them";
        engine::DestroyImmediate(again->gameObject());
        engine::DestroyImmediate(w.c->gameObject());
    }
}

// A record that reads but would need repairs is the damage: it is what is kept aside, with the rest of
// its work, and the sound world text is not filed as damaged.
TEST_F(GardenControllerTest, ARecordThatNeedsRepairsIsWhatIsKeptAside) {
    WorkUnderWay w;
    w.site->ExecuteComplete(w.worker.Get());
    const auto row = WorkRows(0).at(0);
    GardenWorldChanges::Records r;
    ASSERT_TRUE(engine::FromJson(engine::SaveStore::GetString(row), r, row));
    ASSERT_FALSE(r.brewlings.empty());
    r.brewlings[0].stamina = 1e9f; // past any Brewling's stamina
    engine::SaveStore::SetString(row, engine::ToJson(r));
    PlayerDataUtil::SetString("gardenGridDamaged", "");
    PlayerDataUtil::SetString("gardenGridChangesDamaged", "");
    auto again = Enabled();
    EXPECT_EQ(PlayerDataUtil::GetString("gardenGridDamaged", ""), "") << "the sound world text was kept as damaged";
    const auto kept = PlayerDataUtil::GetString("gardenGridChangesDamaged", "");
    EXPECT_NE(kept.find("1000000000"), std::string::npos) << kept.substr(0, 300);
    EXPECT_EQ(again->grid.inventory.rocks(), 0) << "the work's reward was laid without its record";
    EXPECT_NE(again->grid.GetCell(2, 2)->cellType, CellType::Empty);
    EXPECT_TRUE(WorkRows(0).empty());
}

// What is kept aside is bounded: each damaged start keeps its own damage (the first ones and the latest),
// not every earlier one again, and a huge record is cut, the log saying so.
TEST_F(GardenControllerTest, WhatIsKeptAsideIsBounded) {
    const std::string aside = "gardenGridChangesDamaged";
    std::vector<std::size_t> sizes;
    for (const std::size_t bytes : {100'000u, 100'000u, 100'000u, 20u << 20}) {
        SCOPED_TRACE(std::to_string(bytes) + " bytes of damage");
        WorkUnderWay w;
        w.site->ExecuteComplete(w.worker.Get());
        const auto row = WorkRows(0).at(0);
        engine::SaveStore::SetString(row, "{\"cells\":[\"" + std::string(bytes, 'a' + sizes.size() % 26));
        tw.log.Clear();
        auto again = Enabled();
        engine::DestroyImmediate(again->gameObject());
        engine::DestroyImmediate(w.c->gameObject());
        sizes.push_back(0);
        for (int copy = 1; copy <= PlayerDataUtil::kDamagedCopies; ++copy) {
            const auto kept = PlayerDataUtil::GetString(copy == 1 ? aside : aside + std::to_string(copy), "");
            EXPECT_LE(kept.size(), engine::kKeptAsideBytes) << copy;
            sizes.back() = std::max(sizes.back(), kept.size());
        }
        if (bytes > engine::kKeptAsideBytes) {
            EXPECT_EQ(tw.log.CountContaining("is cut to its first " + std::to_string(engine::kKeptAsideBytes) + " of"), 1)
                << tw.log.Dump();
        }
    }
    // Three damaged starts keep three damages of one size, not 100, 200 and 300 kB.
    EXPECT_LT(sizes[2], 110'000u);
    EXPECT_EQ(PlayerDataUtil::GetString(aside + "4", "").size(), engine::kKeptAsideBytes);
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

// The work choice as it was made before anything was kept between looks:
// the reachable set flooded afresh, every cell scanned, every occupant looked
// for among all the Brewlings.
Ref<GardenPOI> ChoiceAfresh(GardenController& c, Vector2Int gridPos) {
    if (auto here = c.GetGardenPOI(gridPos); here && !here->isWalkable()) return {};
    const auto reachable = GardenGridPathFinding::GetAccessablePositions(gridPos, true);
    std::vector<Ref<GardenPOI>> candidates;
    for (int x = 0; x < c.grid.width; ++x)
        for (int y = 0; y < c.grid.height; ++y) {
            auto poi = c.GetGardenPOI(x, y);
            if (poi && reachable.count(poi->baseData().gridPosition) && poi->baseData().isReadyToExecute &&
                !poi->isOccupied())
                candidates.push_back(poi);
        }
    if (candidates.empty()) return {};
    auto nearest = [&](const std::vector<Ref<GardenPOI>>& among) {
        Ref<GardenPOI> best;
        float bestDist = std::numeric_limits<float>::infinity();
        for (auto& p : among) {
            const Vector2Int d = p->baseData().gridPosition - gridPos;
            const float dist = std::sqrt(static_cast<float>(d.x * d.x + d.y * d.y));
            if (dist < bestDist) {
                bestDist = dist;
                best = p;
            }
        }
        return best;
    };
    int maxPrio = -1;
    Ref<GardenPOI> best;
    for (auto& p : candidates)
        if (p->pritority() > maxPrio) {
            maxPrio = p->pritority();
            best = p;
        }
    maxPrio = std::max(maxPrio, 0);
    if (GardenController::IsShrub(*best)) {
        int top = 0;
        for (auto& p : candidates)
            if (GardenController::IsShrub(*p)) top = std::max(top, c.GetPOIShrubPriority(*p));
        std::vector<Ref<GardenPOI>> tops;
        for (auto& p : candidates)
            if (GardenController::IsShrub(*p) && c.GetPOIShrubPriority(*p) == top) tops.push_back(p);
        return nearest(tops);
    }
    std::vector<Ref<GardenPOI>> same;
    for (auto& p : candidates)
        if (p->pritority() == maxPrio) same.push_back(p);
    return nearest(same.empty() ? candidates : same);
}

// The drop's choice made afresh: the nearest ready free site the area
// reaches, whatever its priority.
Ref<GardenPOI> DropAfresh(GardenController& c, Vector2Int at, engine::Vector2 point) {
    const auto reachable = GardenGridPathFinding::GetAccessablePositions(at, true);
    Ref<GardenPOI> drop;
    float bestDist = std::numeric_limits<float>::infinity();
    for (const auto& cell : reachable)
        if (auto poi = c.GetGardenPOI(cell); poi && poi->baseData().isReadyToExecute && !poi->isOccupied()) {
            const auto g = poi->baseData().gridPosition;
            const float dx = static_cast<float>(g.x) - point.x, dy = static_cast<float>(g.y) - point.y;
            if (const float d = std::sqrt(dx * dx + dy * dy); d < bestDist) {
                bestDist = d;
                drop = poi;
            }
        }
    return drop;
}

// A randomized world: walls (some of which open), shrubs of several kinds,
// sites of every priority, ready or not, and Brewlings walking to, working at
// or resting away from them. Its choices, and the drop's, from every free
// cell are those made afresh, through a run of changes to the world.
TEST_F(GardenControllerTest, WorkChoiceMatchesTheChoiceMadeAfreshThroughChangesToARandomWorld) {
    std::mt19937 rng(2024);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const ShrubType kinds[] = {ShrubType::TallGrass, ShrubType::Rock_01, ShrubType::Tree_02, ShrubType::Tree_04};
    auto c = MakeGarden(14, 11);
    auto place = [&](Vector2Int at) {
        if (c->GetGardenPOI(at)) return;
        switch (pick(4)) {
        case 0: {
            auto wall = AddSite(c, at, CellType::Shrub);
            wall->walkable = pick(3) == 0;
            break;
        }
        case 1: {
            auto shrub = AddSite<GardenShrub>(c, at, CellType::Shrub);
            shrub->data.shrubType = kinds[pick(4)];
            shrub->baseData().isReadyToExecute = pick(4) != 0;
            break;
        }
        default: {
            const int prios[] = {0, 1, 99, 999, 1};
            auto site = AddSite<CountingSite>(c, at, pick(2) ? CellType::BuriedTreasure : CellType::FlowerBed);
            site->prio = prios[pick(5)];
            site->baseData().isReadyToExecute = pick(3) != 0;
        }
        }
    };
    for (int i = 0; i < 60; ++i) place({pick(14), pick(11)});
    const BrewlingState states[] = {BrewlingState::Idle, BrewlingState::WalkingToPOI, BrewlingState::ExecutingPOI,
                                    BrewlingState::InBuilding};
    auto moveBrewling = [&](GardenBrewling& b) {
        auto& d = b.brewlingData();
        d.brewlingState = states[pick(4)];
        d.poiPosition = {pick(14), pick(11)};
        d.position = {pick(14), pick(11)};
    };
    for (int id = 1; id <= 12; ++id) moveBrewling(*AddBrewling(c, id));

    int compared = 0, chosen = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (int x = 0; x < c->grid.width; ++x)
            for (int y = 0; y < c->grid.height; ++y) {
                const Vector2Int at{x, y};
                const auto expected = ChoiceAfresh(*c, at);
                const auto got = c->GetAvailablePOI(at);
                ASSERT_EQ(got.Get(), expected.Get()) << "from (" << x << ", " << y << ")";
                chosen += expected ? 1 : 0;
                ++compared;
                const engine::Vector2 point{static_cast<float>(x) + 0.3f, static_cast<float>(y) - 0.2f};
                const auto drop = DropAfresh(*c, at, point);
                ASSERT_EQ(c->GetAvailablePOINoPrio(at, point).Get(), drop.Get()) << "drop at (" << x << ", " << y << ")";
            }
        // A few changes of every kind before the next round.
        for (int k = 0; k < 4; ++k) {
            switch (pick(6)) {
            case 0: place({pick(14), pick(11)}); break;
            case 1: {
                const Vector2Int at{pick(14), pick(11)};
                if (auto site = c->GetGardenPOI(at)) {
                    c->SetGardenPOI(at, {});
                    engine::DestroyImmediate(site->gameObject());
                }
                break;
            }
            case 2:
                if (auto site = c->GetGardenPOI({pick(14), pick(11)}))
                    site->baseData().isReadyToExecute = !site->baseData().isReadyToExecute;
                break;
            case 3:
                if (auto* wall = dynamic_cast<TestSite*>(c->GetGardenPOI({pick(14), pick(11)}).Get()))
                    wall->walkable = !wall->walkable;
                break;
            case 4: moveBrewling(*c->brewlings[static_cast<std::size_t>(pick(static_cast<int>(c->brewlings.size())))]); break;
            default: moveBrewling(*AddBrewling(c, 100 + round * 4 + k)); break;
            }
        }
    }
    EXPECT_GT(chosen, compared / 4) << "the world offered too little work to compare";
    EXPECT_LT(chosen, compared) << "every look found work";
}

// Each change of the world is seen by the next look, in the same frame.
TEST_F(GardenControllerTest, TheNextLookSeesEveryChangeOfTheWorld) {
    auto c = MakeGarden(8, 3);
    // A wall down column 3 with a gate at (3, 1); a chest beyond it, a flowerbed before it.
    std::vector<Ref<TestSite>> wall;
    for (int y = 0; y < 3; ++y) wall.push_back(AddSite(c, {3, y}, CellType::Shrub));
    auto ready = [](const Ref<CountingSite>& s, int prio) {
        s->prio = prio;
        s->baseData().isReadyToExecute = true;
        return s;
    };
    auto flowerbed = ready(AddSite<CountingSite>(c, {1, 0}, CellType::FlowerBed), 1);
    auto chest = ready(AddSite<CountingSite>(c, {6, 1}, CellType::BuriedTreasure), 1);
    auto at = [&] { return c->GetAvailablePOI({0, 1}); };
    ASSERT_EQ(at(), Ref<GardenPOI>(flowerbed));

    // A Brewling added on its way to the flowerbed takes it: nothing is left on this side.
    auto walker = AddBrewling(c, 1);
    walker->brewlingData().brewlingState = BrewlingState::WalkingToPOI;
    walker->brewlingData().poiPosition = {1, 0};
    EXPECT_FALSE(at()) << "a Brewling added";
    // The gate is cleared: the chest beyond is in reach.
    wall[1]->walkable = true;
    EXPECT_EQ(at(), Ref<GardenPOI>(chest)) << "a cell cleared";
    // The walker moves on to the chest; the flowerbed is free again and nearer.
    walker->brewlingData().poiPosition = {6, 1};
    EXPECT_EQ(at(), Ref<GardenPOI>(flowerbed)) << "a Brewling moving between sites";
    // A gem rock placed beyond the gate goes first.
    auto gem = ready(AddSite<CountingSite>(c, {7, 2}, CellType::PortalGem), 99);
    EXPECT_EQ(at(), Ref<GardenPOI>(gem)) << "a site placed";
    // Removed again.
    c->SetGardenPOI({7, 2}, {});
    engine::DestroyImmediate(gem->gameObject());
    EXPECT_EQ(at(), Ref<GardenPOI>(flowerbed)) << "a site removed";
    // Another Brewling set to work at the flowerbed: both sites are taken.
    auto second = AddBrewling(c, 2);
    second->brewlingData().brewlingState = BrewlingState::ExecutingPOI;
    second->brewlingData().poiPosition = {1, 0};
    EXPECT_FALSE(at()) << "a second Brewling added";
    // The walker leaves the garden: the chest is free again.
    c->RemoveBrewling(walker);
    EXPECT_EQ(at(), Ref<GardenPOI>(chest)) << "a Brewling removed";

    // Another world in its place: same controller, another size and layout.
    for (auto& poi : c->pois)
        if (poi) engine::DestroyImmediate(poi->gameObject());
    c->grid = GardenGrid{};
    c->grid.width = 4;
    c->grid.height = 9;
    c->grid.InitGrid();
    c->ResetPois();
    EXPECT_FALSE(at()) << "a world switch leaves no site of the old world";
    auto other = ready(AddSite<CountingSite>(c, {0, 8}, CellType::FlowerBed), 1);
    EXPECT_EQ(at(), Ref<GardenPOI>(other)) << "a world switch";
}

// A site of the living world below: a short piece of work, after which it
// grows back, leaves the grid, or waits until something makes it ready again.
class LivingSite : public GardenPOI {
public:
    enum class Then { GrowBack, Leave, Wait };
    int prio = 0;
    Then then = Then::GrowBack;
    void OnValueChanged() override {}
    int pritority() override { return prio; }
    void LoadCellData(GardenGrid::CellData&) override {}
    GardenGrid::CellData SaveCellData() override { return baseData(); }
    void ExecuteDone() override {
        if (then == Then::GrowBack) baseData().isReadyToExecute = true;
        if (auto c = then == Then::Leave ? controller() : Ref<GardenController>{}) c->RemoveGardenPOI(baseData().gridPosition);
    }
};

// Worlds that run: Brewlings look for work, walk, work and finish, shrubs
// (some of them 2 x 2) clear and wake their neighbours, sites grow back or
// leave, and between the frames the player opens walls, readies sites,
// places and removes them and picks Brewlings up. Every so often the choice
// from every cell, and the drop's, is the one made afresh over the whole
// world. The choices the game makes in between are its own, so each seed
// runs a different history.
TEST_F(GardenControllerTest, WorkChoiceKeptFromLookToLookMatchesAFullScanWhileWorldsRun) {
    const ShrubType kinds[] = {ShrubType::TallGrass, ShrubType::Rock_01, ShrubType::Tree_02, ShrubType::Tree_04};
    const int prios[] = {0, 0, 1, 99, 999, -1};
    for (unsigned seed : {1u, 7u, 42u, 2024u, 31337u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        const int w = 12, h = 9;
        auto c = MakeGarden(w, h);
        auto freeCell = [&](Vector2Int at) { return at.x < w - 1 && at.y < h - 1 && !c->GetGardenPOI(at); };
        auto addLiving = [&](Vector2Int at) {
            auto site = AddSite<LivingSite>(c, at, pick(2) ? CellType::BuriedTreasure : CellType::FlowerBed);
            site->prio = prios[pick(6)];
            site->then = static_cast<LivingSite::Then>(pick(3));
            site->baseData().executeDuration = 0.5f;
            site->baseData().isReadyToExecute = pick(4) != 0;
        };
        for (int i = 0; i < 40; ++i) {
            const Vector2Int at{pick(w), pick(h)};
            if (!freeCell(at)) continue;
            switch (pick(5)) {
            case 0: AddSite(c, at, CellType::Shrub)->walkable = pick(4) == 0; break;
            case 1: addLiving(at); break;
            case 2: {
                // A 2 x 2 shrub: one worker on any of its cells holds all of it.
                if (!freeCell(at + Vector2Int{1, 0}) || !freeCell(at + Vector2Int{0, 1}) ||
                    !freeCell(at + Vector2Int{1, 1}))
                    break;
                auto owner = AddSite<GardenShrub>(c, at, CellType::Shrub, {2, 2});
                owner->data.shrubType = kinds[pick(4)];
                owner->baseData().executeDuration = 0.5f;
                owner->baseData().isReadyToExecute = pick(2) != 0;
                for (const Vector2Int& d : {Vector2Int{1, 0}, Vector2Int{0, 1}, Vector2Int{1, 1}}) {
                    MultiCellPOI::MultiCellData part;
                    part.ownerGridPosition = at;
                    c->grid.GetCell(at + d)->data = engine::ToJson(part);
                    auto cell = AddSite<MultiCellPOI>(c, at + d, CellType::MultiCell);
                    cell->baseData().executeDuration = 0.5f;
                    cell->baseData().isReadyToExecute = pick(2) != 0;
                }
                break;
            }
            default: {
                auto shrub = AddSite<GardenShrub>(c, at, CellType::Shrub);
                shrub->data.shrubType = kinds[pick(4)];
                shrub->baseData().executeDuration = 0.5f;
                // Most wait for a neighbour to be cleared.
                shrub->baseData().isReadyToExecute = pick(3) == 0;
            }
            }
        }
        for (int id = 1; id <= 5; ++id) {
            auto b = AddBrewling(c, id);
            b->brewlingData().position = {pick(w), pick(h)};
            b->SetIdle();
        }

        int compared = 0, chosen = 0;
        for (int check = 0; check < 30; ++check) {
            for (int f = 0; f < 20; ++f) {
                tw.AdvanceWallClock(TimeSpan::FromSeconds(1.0 / 60.0));
                tw.Step();
            }
            // The looks first: what the game's own frames changed must already be known.
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y) {
                    const Vector2Int at{x, y};
                    const engine::Vector2 point{static_cast<float>(x) - 0.4f, static_cast<float>(y) + 0.3f};
                    const auto got = c->GetAvailablePOI(at);
                    const auto dropped = c->GetAvailablePOINoPrio(at, point);
                    // The whole-world scans only read.
                    GardenPOIIndex::ReadOnly reading(c->workIndex);
                    const auto expected = ChoiceAfresh(*c, at);
                    ASSERT_EQ(got.Get(), expected.Get()) << "check " << check << ", from (" << x << ", " << y << ")";
                    ASSERT_EQ(dropped.Get(), DropAfresh(*c, at, point).Get())
                        << "check " << check << ", drop at (" << x << ", " << y << ")";
                    chosen += expected ? 1 : 0;
                    ++compared;
                }
            // What the player does between frames.
            const Vector2Int at{pick(w), pick(h)};
            auto site = c->GetGardenPOI(at);
            switch (pick(5)) {
            case 0:
                if (auto* wall = dynamic_cast<TestSite*>(site.Get())) wall->walkable = !wall->walkable;
                break;
            case 1:
                if (site) site->baseData().isReadyToExecute = true;
                break;
            case 2:
                if (site)
                    c->RemoveGardenPOI(at);
                else if (freeCell(at))
                    addLiving(at);
                break;
            default: {
                auto& b = c->brewlings[static_cast<std::size_t>(pick(static_cast<int>(c->brewlings.size())))];
                b->SetBusy();
                b->brewlingData().position = {pick(w), pick(h)};
                b->SetIdle();
            }
            }
        }
        EXPECT_GT(chosen, compared / 10) << "the world offered too little work to compare";
        EXPECT_LT(chosen, compared) << "every look found work";
        engine::DestroyImmediate(c->gameObject());
    }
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

    // Finished work recorded for the merged Brewlings, which the saved list no longer holds, goes with
    // them, and is no damage to keep aside; the rest of the work is folded into the world.
    SaveBrewlings({6});
    PlayerData::SetSavedGardenGrid("");
    PlayerData::SetSavedGardenGrid2(WorldWith({2, 6}));
    engine::SaveStore::DeleteKey(GardenWorldChanges::Prefix(1) + "base"); // the records name this text
    GardenWorldChanges::Work work(1);
    for (const int id : {2, 6}) {
        GardenGrid::BrewlingData b;
        b.brewlingId = id;
        b.stamina = 42.0f;
        work.Brewling(b);
    }
    work.Write();
    tw.log.Clear();
    GardenController::RemoveMergedBrewlingsFromWorlds({1, 2, 3});
    auto second = GardenGrid::FromJson(PlayerData::SavedGardenGrid2());
    ASSERT_TRUE(second);
    ASSERT_EQ(SavedIds(PlayerData::SavedGardenGrid2()), std::vector<int>{6});
    EXPECT_EQ(second->brewlings[0].stamina, 42.0f);
    EXPECT_EQ(tw.log.Count(engine::LogLevel::Error), 0) << tw.log.Dump();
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

// ---------------------------------------------------------------- a world too big to build in one frame

namespace {
// A side x side world of ready shrubs, saved as the current world, with a
// 2 x 2 building (and its secondary cells) and a chest far from the camera's
// start, an empty cell in the middle (with idleBrewlings, two idle Brewlings
// on it), and Brewling 1 at work on a far shrub.
constexpr int kBigSide = 51;
const Vector2Int kWorked{kBigSide - 2, 1}, kBuilding{kBigSide - 4, kBigSide - 4}, kChest{kBigSide - 1, kBigSide / 2},
    kMiddle{kBigSide / 2, kBigSide / 2};

std::string BigWorldText(bool idleBrewlings) {
    GardenGrid g = ReadyShrubWorld(kBigSide, 5.0f, kNow.ticks);
    g.GetCell(kMiddle)->cellType = CellType::Empty;
    g.GetCell(kChest)->cellType = CellType::BuriedTreasure;
    g.GetCell(kBuilding)->cellType = CellType::Building;
    g.GetCell(kBuilding)->size = {2, 2};
    MultiCellPOI::MultiCellData part;
    part.ownerGridPosition = kBuilding;
    for (const Vector2Int& d : {Vector2Int{1, 0}, Vector2Int{0, 1}, Vector2Int{1, 1}}) {
        g.GetCell(kBuilding + d)->cellType = CellType::MultiCell;
        g.GetCell(kBuilding + d)->data = engine::ToJson(part);
    }
    auto* worked = g.GetCell(kWorked);
    worked->isReadyToExecute = false;
    worked->isExecuting = true;
    worked->executingBrewlingId = 1;
    worked->executeStartTick = (kNow - TimeSpan::FromSeconds(10)).ticks;
    worked->executeEndTick = (kNow + TimeSpan::FromHours(1)).ticks;
    GardenGrid::BrewlingData b;
    b.brewlingId = 1;
    b.brewlingState = BrewlingState::ExecutingPOI;
    b.position = b.moveToPosition = kWorked - Vector2Int{0, 1};
    b.poiPosition = kWorked;
    b.stamina = 10000.0f;
    g.brewlings.push_back(b);
    for (int id : {2, 3}) {
        if (!idleBrewlings) break;
        GardenGrid::BrewlingData idle;
        idle.brewlingId = id;
        idle.position = idle.moveToPosition = idle.poiPosition = kMiddle;
        idle.stamina = 100.0f;
        g.brewlings.push_back(idle);
    }
    return g.ToJson();
}

// The cells that hold a site object.
std::set<std::pair<int, int>> Built(GardenController& c) {
    std::set<std::pair<int, int>> out;
    for (int x = 0; x < c.grid.width; ++x)
        for (int y = 0; y < c.grid.height; ++y)
            if (c.GetGardenPOI(x, y)) out.insert({x, y});
    return out;
}

std::vector<GardenGrid::CellData> CellsOf(const std::string& text) {
    std::vector<GardenGrid::CellData> cells;
    auto g = GardenGrid::FromJson(text);
    if (!g) return cells;
    for (int x = 0; x < g->width; ++x)
        for (int y = 0; y < g->height; ++y) cells.push_back(*g->GetCell(x, y));
    return cells;
}

// The build's tuning as the test sets it, put back after.
struct BuildTuning {
    std::size_t atOnce = GardenController::sitesBuiltAtOnce;
    float aFrame = GardenController::buildSecondsAFrame;
    std::size_t cleared = GardenController::sitesClearedAFrame;
    ~BuildTuning() {
        GardenController::sitesBuiltAtOnce = atOnce;
        GardenController::buildSecondsAFrame = aFrame;
        GardenController::sitesClearedAFrame = cleared;
    }
};
} // namespace

TEST_F(GardenControllerTest, ABigWorldIsBuiltOverFramesNearestTheCameraFirstAndEndsAsIfBuiltAtOnce) {
    BuildTuning tuning;
    ASSERT_GT(static_cast<std::size_t>(kBigSide * kBigSide) - 1, GardenController::sitesBuiltAtOnce)
        << "the world must be just over the budget";
    SaveBrewlings({1});
    const std::string text = BigWorldText(false);

    // The same world built whole inside the enable, for comparison.
    GardenController::sitesBuiltAtOnce = std::numeric_limits<std::size_t>::max();
    PlayerData::SetSavedGardenGrid(text);
    auto whole = Enabled();
    ASSERT_TRUE(whole->WorldWhole());
    tw.Step();
    const auto wholeSites = Built(*whole);
    whole->SaveEverything(GardenSaveMode::WithCaller);
    const std::string wholeText = PlayerData::SavedGardenGrid();
    engine::DestroyImmediate(whole->gameObject());
    tw.Step();

    GardenController::sitesBuiltAtOnce = tuning.atOnce;
    // The fewest units a frame, so that the build takes many frames.
    GardenController::buildSecondsAFrame = 0.0f;
    PlayerData::SetSavedGardenGrid(text);
    CountingSite::loadOrder.clear();
    auto c = Enabled();
    ASSERT_FALSE(c->WorldWhole()) << "the whole world was built inside the enable";
    // What matters at once stands at once: the worked shrub, the chest, the
    // ground the camera opens on.
    for (const Vector2Int& at : {kWorked, kChest})
        EXPECT_TRUE(c->GetGardenPOI(at)) << at.x << ", " << at.y;
    const Vector2Int camCell = c->grid.WorldToGrid(c->transform()->position() + engine::Vector3(3.0f, 0.0f, 2.0f));
    EXPECT_TRUE(c->GetGardenPOI(camCell));
    // A cell not built yet answers no site, and a look at it fails nothing.
    const Vector2Int far{kBigSide - 1, kBigSide - 1};
    EXPECT_FALSE(c->GetGardenPOI(far));
    EXPECT_TRUE(c->Unbuilt(far));
    EXPECT_FALSE(c->GetAvailablePOI(kMiddle));

    const std::set<std::pair<int, int>> atOnce = Built(*c);
    auto distance = [camCell](std::pair<int, int> p) {
        const float dx = static_cast<float>(p.first - camCell.x), dy = static_cast<float>(p.second - camCell.y);
        return dx * dx + dy * dy;
    };
    int frames = 0;
    while (!c->WorldWhole() && frames < 1000) {
        tw.Step();
        ++frames;
        const auto built = Built(*c);
        // A site's footprint stands whole or not at all.
        EXPECT_EQ(built.count({kBuilding.x, kBuilding.y}), built.count({kBuilding.x + 1, kBuilding.y + 1}));
        // Nearest the camera first: no site built later stands nearer than one still to come.
        float farthestBuilt = -1.0f, nearestUnbuilt = std::numeric_limits<float>::infinity();
        for (int x = 0; x < kBigSide; ++x)
            for (int y = 0; y < kBigSide; ++y) {
                const std::pair<int, int> p{x, y};
                // A site's other cells come with it, however far they lie.
                if (atOnce.count(p) || c->grid.GetCell(x, y)->cellType == CellType::MultiCell) continue;
                if (built.count(p))
                    farthestBuilt = std::max(farthestBuilt, distance(p));
                else if (c->Unbuilt({x, y}))
                    nearestUnbuilt = std::min(nearestUnbuilt, distance(p));
            }
        ASSERT_LE(farthestBuilt, nearestUnbuilt) << "frame " << frames;
    }
    ASSERT_TRUE(c->WorldWhole());
    EXPECT_GT(frames, 10) << "built in too few frames to be over frames";
    EXPECT_EQ(Built(*c), wholeSites);
    c->SaveEverything(GardenSaveMode::WithCaller);
    // Every cell saved as the world built at once saves it (the worker has
    // since walked its few frames, as it would have there).
    EXPECT_TRUE(CellsOf(PlayerData::SavedGardenGrid()) == CellsOf(wholeText));
}

TEST_F(GardenControllerTest, NoSaveOfAHalfBuiltWorldLosesOrChangesACell) {
    BuildTuning tuning;
    GardenController::buildSecondsAFrame = 0.0f;
    SaveBrewlings({1, 2, 3});
    const std::string text = BigWorldText(true);
    const auto loaded = CellsOf(text);
    struct Row {
        const char* what;
        int frames;
        std::function<void(GardenController&)> save;
    };
    const std::vector<Row> rows{
        {"the start-up pass: on and at once off", 0, [](GardenController& g) { g.gameObject()->SetActive(false); }},
        {"left a few frames in", 3, [](GardenController& g) { g.gameObject()->SetActive(false); }},
        {"paused", 3, [](GardenController& g) { g.OnApplicationPause(true); }},
        {"with a pay point's values", 3, [](GardenController&) { GardenController::SaveWorldOnShow(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PlayerData::SetSavedGardenGrid(text);
        auto c = Enabled();
        tw.Step(row.frames);
        ASSERT_FALSE(c->WorldWhole());
        const auto builtBefore = Built(*c);
        row.save(*c);
        engine::SaveStore::Instance().WaitForWrites();
        const auto saved = CellsOf(PlayerData::SavedGardenGrid());
        ASSERT_EQ(saved.size(), loaded.size());
        for (std::size_t i = 0; i < saved.size(); ++i)
            ASSERT_EQ(saved[i], loaded[i]) << "cell (" << loaded[i].gridPosition.x << ", " << loaded[i].gridPosition.y
                                           << ")";
        if (!c->gameObject()->activeSelf()) {
            // A world left half built builds no more; the next enable starts afresh.
            tw.Step(3);
            EXPECT_EQ(Built(*c), builtBefore);
            c->gameObject()->SetActive(true);
            EXPECT_FALSE(c->WorldWhole());
            for (int f = 0; f < 1000 && !c->WorldWhole(); ++f) tw.Step();
            EXPECT_TRUE(c->WorldWhole());
        }
        engine::DestroyImmediate(c->gameObject());
        tw.Step();
    }
}

TEST_F(GardenControllerTest, NoBrewlingChoosesWorkBeforeTheBigWorldIsWhole) {
    BuildTuning tuning;
    GardenController::buildSecondsAFrame = 0.0f;
    SaveBrewlings({1, 2, 3});
    PlayerData::SetSavedGardenGrid(BigWorldText(true));
    auto c = Enabled();
    ASSERT_FALSE(c->WorldWhole());
    ASSERT_EQ(c->brewlings.size(), 3u);
    auto state = [&](int id) { return c->FindBrewling(id)->brewlingData().brewlingState; };
    int frames = 0;
    while (!c->WorldWhole() && frames < 1000) {
        for (int id : {2, 3}) ASSERT_EQ(state(id), BrewlingState::Idle) << "Brewling " << id << ", frame " << frames;
        ASSERT_EQ(state(1), BrewlingState::ExecutingPOI) << "the work under way was not caught up";
        tw.AdvanceWallClock(TimeSpan::FromSeconds(1.0 / 60.0));
        tw.Step();
        ++frames;
    }
    ASSERT_TRUE(c->WorldWhole());
    for (int f = 0; f < 120 && (state(2) == BrewlingState::Idle || state(3) == BrewlingState::Idle); ++f) {
        tw.AdvanceWallClock(TimeSpan::FromSeconds(1.0 / 60.0));
        tw.Step();
    }
    for (int id : {2, 3}) EXPECT_NE(state(id), BrewlingState::Idle) << "Brewling " << id << " found no work once whole";
}

TEST_F(GardenControllerTest, ABigWorldPutAwayLosesItsSitesOverFramesWhileHiddenAndComesBackWhole) {
    BuildTuning tuning;
    SaveBrewlings({1});
    PlayerData::SetSavedGardenGrid(BigWorldText(false));
    auto c = Enabled();
    tw.StepUntil([&] { return c->WorldWhole(); }, 1000);
    ASSERT_TRUE(c->WorldWhole());
    const std::size_t sites = Built(*c).size();
    GardenController::sitesClearedAFrame = 600;
    c->gameObject()->SetActive(false);
    const std::string saved = PlayerData::SavedGardenGrid();
    std::vector<std::size_t> left{Built(*c).size()};
    EXPECT_GE(left.front(), sites - 600) << "more than a share went with the garden";
    for (int f = 0; f < 20 && left.back() > 0; ++f) {
        tw.Step();
        left.push_back(Built(*c).size());
        EXPECT_LE(left[left.size() - 2] - left.back(), 600u) << "more than a share went in frame " << f;
    }
    EXPECT_GT(left.size(), 3u) << "not over frames";
    EXPECT_EQ(left.back(), 0u) << "sites were left standing in the hidden garden";
    // The worker stays, and the world's text is the one saved as it was put away.
    EXPECT_TRUE(c->FindBrewling(1));
    EXPECT_EQ(PlayerData::SavedGardenGrid(), saved);

    c->gameObject()->SetActive(true);
    tw.StepUntil([&] { return c->WorldWhole(); }, 1000);
    ASSERT_TRUE(c->WorldWhole());
    EXPECT_EQ(Built(*c).size(), sites);
    c->SaveEverything(GardenSaveMode::WithCaller);
    EXPECT_TRUE(CellsOf(PlayerData::SavedGardenGrid()) == CellsOf(saved));
}
