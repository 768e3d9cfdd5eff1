// The sites a Brewling clears: shrubs, overgrown sites and flowerbeds, with
// their catalogue rows, pooled visuals, rewards and effects.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/fx/ParticleSystem.h"
#include "engine/serial/Json.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "framework/PlayerData.h"
#include "framework/RoutineHelper.h"
#include "garden/GardenPool.h"
#include "garden/MultiCellPOI.h"
#include "garden/sites/GardenFlowerbed.h"
#include "garden/sites/GardenShrub.h"
#include "garden/sites/HiddenBuilding.h"
#include "garden/sites/ShrubObject.h"
#include "level/LevelAssets.h"
#include "level/MeshAssets.h"
#include "screens/FeedbackEffects.h"
#include "tests/garden/GardenTestSupport.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

using engine::DateTime;
using engine::Ref;
using engine::TemplateRef;
using engine::TimeSpan;
using Cell = engine::Vector2Int;
using CellType = GardenGrid::CellType;
using ShrubType = GardenShrub::ShrubType;
using Deco = GardenShrub::DecorationType;

namespace {

// Every test starts at this fixed wall-clock time, so regrowth ticks can be written as offsets
// from it and no result hangs on the real date.
const DateTime kNow = DateTime::FromDate(2026, 12, 18, 12, 0, 0);

// What each kind pays in the test catalogue: rocks for rocks and ice, wood for
// trunks and trees, one of each for the rest.
std::pair<int, int> RockAndWood(ShrubType kind) {
    // The catalogue set up below and the checks on payment both read this table, so a changed
    // amount moves both together. Snow_Packedice_01 and Cauldron have no case of their own and
    // take the default, four wood.
    switch (kind) {
    case ShrubType::Rock_01:
    case ShrubType::Rock_02:
    case ShrubType::Rock_03_large:
    case ShrubType::Snow_Rock_01: return {4, 0};
    case ShrubType::TallGrass: return {1, 1};
    default: return {0, 4};
    }
}

// Builds a prototype that stays inactive. Code that instantiates one directly has to switch the
// copy on itself, as the damaged payload test does.
Ref<engine::GameObject> Template(const std::string& name) {
    auto go = engine::GameObject::Create(name);
    go->SetActive(false);
    return go;
}

// Swaps in a small catalogue, then makes a pool and an 8 by 8 garden on top of it. Tests put sites
// down through Place or Shrub and finish work by calling ExecuteComplete themselves, so no
// Brewling has to walk anywhere. Tests that loop over rows replace the garden for each row but
// keep the catalogue and the pool.
class GardenSitesTest : public ::testing::Test {
protected:
    // Declared first so that it is destroyed last, after the references and catalogue overrides
    // below it.
    testing_support::TestWorld tw;
    // Indexed by the numeric value of ShrubType; the catalogue rows are built from the same index.
    std::vector<Ref<engine::GameObject>> visuals;
    Ref<engine::GameObject> leaves, wood, rock, clover, chest, multi, building, portal, tree, shrubSite, overgrownSite,
        floatText;
    // Held as members because the overrides have to outlast SetUp and serve the whole test body.
    std::unique_ptr<testing_support::CatalogueOverride<MeshAssets>> meshes;
    std::unique_ptr<testing_support::CatalogueOverride<LevelAssets>> assets;
    Ref<GardenController> garden;
    // How many ingredients go into the single loot tier. The chest test counts on two: it places
    // one chest, lets a shrub add the second and expects the third to be refused.
    int lootLeft = 2;

    void SetUp() override {
        tw.SetWallClock(kNow);
        engine::TypeRegistry::RegisterComponent<TestSite>("TestSite");
        // The pool instance and its quit flag are static and would otherwise carry over from the
        // test before.
        GardenPool::ResetInstance();
        GardenPool::quit = false;
        // Runs up to and including Cauldron, which makes it the highest kind with a visual here. A
        // kind added after it would get neither a template nor a catalogue row until this bound is
        // moved.
        for (int k = 0; k <= static_cast<int>(ShrubType::Cauldron); ++k) {
            auto go = Template("Visual" + std::to_string(k));
            auto shrub = go->AddComponent<ShrubObject>();
            // The only visual that covers four cells; the others keep the default size of
            // ShrubObject.
            if (static_cast<ShrubType>(k) == ShrubType::Rock_03_large) shrub->size = {2, 2};
            visuals.push_back(go);
        }
        // The object names matter: the clearing test tells the three effects apart by the start of
        // the name.
        for (auto* fx : {&leaves, &wood, &rock}) {
            *fx = Template(fx == &leaves ? "Leaves" : fx == &wood ? "Wood" : "Rock");
            (*fx)->AddComponent<engine::ParticleSystem>();
        }
        clover = Template("Clover");
        chest = Template("Chest");
        chest->AddComponent<TestSite>();
        multi = Template("Multi");
        multi->AddComponent<MultiCellPOI>();
        building = Template("Building");
        building->AddComponent<TestSite>();
        portal = Template("Portal");
        portal->AddComponent<TestSite>();
        tree = Template("ManaTree");
        tree->AddComponent<TestSite>();
        shrubSite = Template("Shrub");
        shrubSite->AddComponent<GardenShrub>();
        overgrownSite = Template("Overgrown");
        overgrownSite->AddComponent<HiddenBuilding>()->destroyFX = leaves->GetComponent<engine::ParticleSystem>();
        floatText = Template("FloatingText");
        floatText->AddComponent<FloatingText>();
        // The text sits on a child, not on the FloatingText object itself, which is why Floated()
        // searches the children for it.
        auto label = engine::GameObject::Create("Label");
        label->transform()->SetParent(floatText->transform());
        label->AddComponent<engine::Text>();

        meshes = std::make_unique<testing_support::CatalogueOverride<MeshAssets>>([this](MeshAssets& m) {
            // The index doubles as the kind, so the order in which visuals was filled must follow
            // the enum.
            for (std::size_t k = 0; k < visuals.size(); ++k) {
                const auto kind = static_cast<ShrubType>(k);
                const auto [r, w] = RockAndWood(kind);
                m.shrubs.push_back({"kind", kind, TemplateRef<ShrubObject>(visuals[k]), r, w});
            }
            m.breakShrub_Leaves = TemplateRef<>(leaves);
            m.breakShrub_Wood = TemplateRef<>(wood);
            m.breakShrub_Rock = TemplateRef<>(rock);
            m.decorations.push_back({Deco::Clover, TemplateRef<>(clover)});
            // The footprint of 2 by 3 is the one the overgrown sites hiding docks are placed with
            // below.
            MeshAssets::BuildingMesh docks;
            docks.buildingType = GardenBuilding::BuildingType::docks;
            docks.size = {2, 3};
            docks.contructDuration = 180;
            m.buildings.push_back(docks);
        });
        assets = std::make_unique<testing_support::CatalogueOverride<LevelAssets>>([this](LevelAssets& a) {
            a.buriedTreasurePOI = TemplateRef<>(chest);
            a.multiCellPOI = TemplateRef<>(multi);
            a.buildingPOI = TemplateRef<>(building);
            a.portalPOI = TemplateRef<>(portal);
            a.manaTreePOI = TemplateRef<>(tree);
            a.shrubPOI = TemplateRef<>(shrubSite);
            a.hiddenBuildingPOI = TemplateRef<>(overgrownSite);
            a.floatingText = TemplateRef<FloatingText>(floatText);
            // One tier holds all the loot, and each ingredient is also added to the catalogue
            // under the same name, so the names in the tier can be resolved.
            LevelAssets::IngredientLootTier tier;
            for (int i = 0; i < lootLeft; ++i) {
                tier.ingredients.push_back({"Loot" + std::to_string(i)});
                testing_support::AddIngredient(a, "Loot" + std::to_string(i));
            }
            a.ingredientLootTable.push_back(tier);
        });
        // The pool has to exist before sites are placed, because shrubs and overgrown sites take
        // their visuals from it and give them back.
        engine::GameObject::Create("GardenPool")->AddComponent<GardenPool>();
        garden = MakeGarden(8, 8);
    }
    void TearDown() override {
        // Routines are stopped first, so none is still running when the pool goes away.
        RoutineHelper::StopAllRoutines();
        GardenPool::ResetInstance();
    }

    // A site placed as the controller places it, its record's payload given.
    template <typename T = GardenPOI>
    Ref<T> Place(Cell at, CellType type, Cell size, const std::string& payload, bool ready = false) {
        // Goes through the controller's own record and placement calls, so the cells of a larger
        // footprint are set up as in play. The payload is the saved JSON text; an empty one gives
        // a new site.
        auto record = garden->GetDefaultBaseData(at, type, size, 18.0f, payload);
        garden->AddGardenPOI(record, false);
        // Marks the cells of the footprint ready, not just the first, and writes each back to the
        // grid. Without it a secondary cell could still be waiting while its owner is ready.
        if (ready) garden->MultiCellPostProcess(record, [this](GardenGrid::CellData& c) {
            c.isReadyToExecute = true;
            garden->grid.SetCell(c);
        });
        auto site = garden->GetGardenPOI(at);
        // Gives an empty reference both when nothing stands at the cell and when the site is of
        // another type, so a test's ASSERT_TRUE on the result covers both.
        return site ? Ref<T>(dynamic_cast<T*>(site.Get())) : Ref<T>{};
    }
    Ref<GardenShrub> Shrub(Cell at, ShrubType kind, Cell size = {1, 1}, bool chestToo = false, Deco deco = Deco::None) {
        // Passes the settings as JSON, so each shrub in these tests also goes through the payload
        // reader. The site is left not ready, which the neighbour checks rely on.
        GardenShrub::ShrubCellData d;
        d.shrubType = kind;
        d.spawnChest = chestToo;
        d.decorationType = deco;
        return Place<GardenShrub>(at, CellType::Shrub, size, engine::ToJson(d));
    }
    std::vector<std::string> Floated() {
        // Collects the reward texts in child order. Only direct children of the garden are looked
        // at, so a text parented elsewhere would not be counted.
        std::vector<std::string> out;
        for (int i = 0; i < garden->transform()->childCount(); ++i)
            if (auto ft = garden->transform()->GetChildPtr(i)->gameObject()->GetComponent<FloatingText>())
                out.push_back(ft->GetComponentInChildren<engine::Text>(true)->text());
        return out;
    }
};

TEST_F(GardenSitesTest, ClearingTable) {
    struct Row {
        ShrubType kind;
        const char* effect;
    };
    // The effect is not tied to the payment: Snow_Rock_01 pays four rocks and yet breaks with the
    // wood effect, so the two are checked separately.
    const std::vector<Row> rows{
        {ShrubType::TallGrass, "Leaves"},     {ShrubType::Rock_01, "Rock"},     {ShrubType::Rock_02, "Rock"},
        {ShrubType::Rock_03_large, "Rock"},   {ShrubType::Trunk_01, "Wood"},    {ShrubType::Tree_04, "Wood"},
        {ShrubType::Snow_Rock_01, "Wood"},    {ShrubType::Snow_Packedice_01, "Wood"}, {ShrubType::Cauldron, "Wood"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        // A new garden per row starts with an empty inventory and no floating texts, so the exact
        // amounts and the count of one text below belong to this row alone.
        garden = MakeGarden(8, 8);
        // Away from the edge, so there is a cell on all four sides.
        const Cell at{3, 3};
        auto shrub = Shrub(at, row.kind);
        ASSERT_TRUE(shrub);
        ASSERT_TRUE(shrub->shrubObject);
        EXPECT_EQ(shrub->shrubObject->shrubType, row.kind);
        EXPECT_EQ(shrub->shrubObject->transform()->parent(), shrub->transform());
        // Neighbours: a shrub is readied on every side, an overgrown site is not.
        auto right = Shrub(at + Cell(1, 0), ShrubType::TallGrass);
        auto up = Shrub(at + Cell(0, 1), ShrubType::TallGrass);
        auto left = Shrub(at + Cell(-1, 0), ShrubType::TallGrass);
        // Shows that placing alone does not ready a shrub; otherwise the checks after clearing
        // would pass without clearing having done anything.
        ASSERT_FALSE(up->baseData().isReadyToExecute || left->baseData().isReadyToExecute);
        auto below = Place<HiddenBuilding>(at + Cell(0, -1), CellType::HiddenBuilding, {1, 1}, "");
        // Completes with no worker. Payment, text, effect and the readying of neighbours must not
        // depend on one being given.
        shrub->ExecuteComplete(nullptr);

        const auto [r, w] = RockAndWood(row.kind);
        EXPECT_EQ(garden->grid.inventory.rocks(), r);
        EXPECT_EQ(garden->grid.inventory.wood(), w);
        ASSERT_EQ(Floated().size(), 1u);
        EXPECT_EQ(Floated()[0], GardenPOI::RewardText(r, w));
        // Picks the field the site should have filled: tall grass uses destroyFX, while rock and
        // wood each have a field of their own.
        auto fx = row.kind == ShrubType::TallGrass ? shrub->destroyFX
                  : std::string(row.effect) == "Rock"  ? shrub->destroyFXRock
                                                       : shrub->destroyFXWood;
        ASSERT_TRUE(fx);
        // Tests only that the name begins with the expected word, since an instance may carry more
        // after the template's name.
        EXPECT_EQ(fx->gameObject()->name().rfind(row.effect, 0), 0u) << fx->gameObject()->name();
        // With no parent the effect can play on after the shrub's cell has been emptied.
        EXPECT_EQ(fx->transform()->parent(), nullptr);
        EXPECT_TRUE(fx->gameObject()->activeSelf());
        EXPECT_EQ(garden->grid.GetCell(at)->cellType, CellType::Empty);
        EXPECT_FALSE(garden->GetGardenPOI(at));
        // The visual went back to its pool at once.
        EXPECT_FALSE(shrub->shrubObject);
        EXPECT_TRUE(right->baseData().isReadyToExecute);
        EXPECT_TRUE(up->baseData().isReadyToExecute);
        EXPECT_TRUE(left->baseData().isReadyToExecute);
        EXPECT_FALSE(below->baseData().isReadyToExecute);
    }
}

TEST_F(GardenSitesTest, ClearedShrubLeavesItsDecorationAndAChestWhileLootIsLeft) {
    // Two loot ingredients are left: one chest in the world leaves room for another.
    garden->AddBuriedTreasurePOI({0, 0}, true);
    // Carries both a chest and a decoration, to show that one cell can leave the two at once.
    auto shrub = Shrub({4, 4}, ShrubType::Tree_01, {1, 1}, true, Deco::Clover);
    shrub->ExecuteComplete(nullptr);
    // One chest stands and two ingredients are left, so 1 is below 2 and the shrub's cell becomes
    // a chest that can be opened straight away.
    EXPECT_EQ(garden->grid.GetCell(4, 4)->cellType, CellType::BuriedTreasure);
    EXPECT_TRUE(garden->grid.GetCell(4, 4)->isReadyToExecute);
    EXPECT_EQ(garden->ChestCount(), 2);
    // The decoration is kept twice: as an object in the controller, keyed by cell, and as an entry
    // in the grid's own list. Both have to be there.
    ASSERT_EQ(garden->decorations.count({4, 4}), 1u);
    EXPECT_EQ(garden->decorations[std::make_pair(4, 4)]->transform()->position(), garden->grid.GridPosToWorld(4, 4));
    ASSERT_EQ(garden->grid.decorations.size(), 1u);
    EXPECT_EQ(garden->grid.decorations[0].decorationType, Deco::Clover);

    // As many chests as loot is left: no third.
    auto next = Shrub({6, 6}, ShrubType::Tree_01, {1, 1}, true);
    // Now two chests stand against two ingredients, so the wish for a chest is dropped and the
    // cell is simply emptied.
    next->ExecuteComplete(nullptr);
    EXPECT_EQ(garden->grid.GetCell(6, 6)->cellType, CellType::Empty);
    EXPECT_EQ(garden->ChestCount(), 2);
}

TEST_F(GardenSitesTest, TwoByTwoShrubWorksAsOne) {
    auto shrub = Shrub({2, 2}, ShrubType::Rock_03_large, {2, 2});
    ASSERT_TRUE(shrub);
    // Its visual sits at the centre of the four cells.
    EXPECT_EQ(shrub->shrubObject->transform()->position(), shrub->centerPosition());
    // The Brewling works at {3, 3}, a secondary cell. Asking any of the four cells for its
    // occupant must still find it.
    auto b = AddBrewling(garden, 7);
    b->brewlingData().brewlingState = BrewlingState::ExecutingPOI;
    b->brewlingData().poiPosition = {3, 3};
    for (Cell c : {Cell{2, 2}, Cell{2, 3}, Cell{3, 2}, Cell{3, 3}}) {
        // Shows the cell as two digits in a failure: {3, 2} reads as 32.
        SCOPED_TRACE(c.x * 10 + c.y);
        EXPECT_EQ(garden->GetGardenPOI(c)->occupant(), b);
    }
    // Takes the Brewling off the site again, so the cancel and the work below are started by hand
    // from a known state.
    b->brewlingData().brewlingState = BrewlingState::Idle;

    // A cancel keeps the most progress any cell made, on every cell.
    garden->GetGardenPOI({3, 2})->baseData().savedProgress = 0.4f;
    garden->GetGardenPOI({2, 3})->baseData().savedProgress = 0.2f;
    // Cancelled from a secondary cell: the larger of 0.4 and 0.2 has to reach the owner and the
    // two cells that made no progress, not just the cell that was cancelled.
    garden->GetGardenPOI({3, 2})->CancelExecute();
    for (Cell c : {Cell{2, 2}, Cell{2, 3}, Cell{3, 2}, Cell{3, 3}})
        EXPECT_FLOAT_EQ(garden->GetGardenPOI(c)->baseData().savedProgress, 0.4f);
    EXPECT_TRUE(garden->GetGardenPOI({3, 2})->baseData().isReadyToExecute);

    // Work on a secondary cell runs for the shrub's own time.
    shrub->baseData().executeDuration = 180.0f;
    // A deliberately different time on the secondary cell. If Execute used it, the work would end
    // after 5 seconds instead of the owner's 180.
    garden->grid.GetCell(3, 3)->executeDuration = 5.0f;
    garden->GetGardenPOI({3, 3})->Execute(b.Get(), nullptr, nullptr);
    EXPECT_FLOAT_EQ(garden->grid.GetCell(3, 3)->executeDuration, 180.0f);
    EXPECT_NEAR(garden->grid.GetCell(3, 3)->timeTotal().TotalSeconds(), 180.0, 0.01);
}

TEST_F(GardenSitesTest, OvergrownSiteDrawsKeepsAndPlacesItsBuilding) {
    // No kinds are given, so the site has to draw one for each of its 2 x 3 = 6 cells.
    HiddenBuilding::HiddenBuildingData d;
    d.buildingType = GardenBuilding::BuildingType::docks;
    auto site = Place<HiddenBuilding>({1, 1}, CellType::HiddenBuilding, {2, 3}, engine::ToJson(d), true);
    ASSERT_TRUE(site);
    ASSERT_EQ(site->data.shrubTypes.size(), 6u);
    const std::set<ShrubType> drawable{ShrubType::TallGrass, ShrubType::Trunk_01, ShrubType::Trunk_02};
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 3; ++y) {
            // Kinds are stored column by column with the height as the stride: the cell at x = 1,
            // y = 2 has index 1 * 3 + 2 = 5. Changing this order would shuffle the look of saved
            // sites.
            const ShrubType kind = site->data.shrubTypes[static_cast<std::size_t>(x * 3 + y)];
            EXPECT_TRUE(drawable.count(kind));
            // GetShrubType takes a grid position, not an offset within the site, hence the 1 added
            // for the site's corner.
            EXPECT_EQ(site->GetShrubType({1 + x, 1 + y}), kind);
            // Each cell takes as long as its own kind needs, so the cells of one site can differ.
            EXPECT_FLOAT_EQ(garden->grid.GetCell(1 + x, 1 + y)->executeDuration, garden->GetShrubExecuteDuration(kind));
            ASSERT_TRUE(site->cellMesh[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]);
        }
    // A reload shows the same kinds.
    const auto drawn = site->data.shrubTypes;
    // Saves first, so that LoadCell finds the drawn kinds in the record; the visuals go back to
    // the pool before LoadMesh fetches them again. Kinds that were not saved would be drawn anew
    // and could differ.
    site->SaveCell();
    site->ReturnPoolObjs();
    site->LoadCell();
    site->LoadMesh();
    EXPECT_EQ(site->data.shrubTypes, drawn);

    // Clearing: each cell pays on its own; the sixth places the docks, unbought.
    int cleared = 0;
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 3; ++y) {
            auto cell = garden->GetGardenPOI({1 + x, 1 + y});
            // The first cell cleared is the owner at {1, 1}. It has to stay an overgrown site
            // until the other five are done, because it holds the data for them all, while cleared
            // cells can already be walked on.
            cell->ExecuteComplete(nullptr);
            if (++cleared < 6) {
                EXPECT_EQ(garden->grid.GetCell(1, 1)->cellType, CellType::HiddenBuilding);
                EXPECT_TRUE(cell->isWalkable());
            }
        }
    EXPECT_EQ(Floated().size(), 6u);
    EXPECT_EQ(garden->grid.GetCell(1, 1)->cellType, CellType::Building);
    EXPECT_EQ(garden->grid.GetCell(1, 1)->size, Cell(2, 3));
    // The number 3 is docks as written in the payload, so the hidden building type reached the new
    // record.
    EXPECT_NE(garden->grid.GetCell(1, 1)->data.find("\"buildingType\":3"), std::string::npos)
        << garden->grid.GetCell(1, 1)->data;
    // The far corner of the footprint, 1 + 2 - 1 and 1 + 3 - 1, shows that the building took over
    // the whole area and not just the owner's cell.
    EXPECT_EQ(garden->grid.GetCell(2, 3)->cellType, CellType::MultiCell);
}

// What an overgrown site hides is what stands there once its last cell is
// cleared; a cell whose work is cancelled is ready for work again.
TEST_F(GardenSitesTest, ACancelledOvergrownCellIsReadyAgainAndTheClearedSiteShowsWhatItHid) {
    struct Row {
        HiddenBuilding::HiddenBuildingType hidden;
        CellType placed;
    } rows[] = {{HiddenBuilding::HiddenBuildingType::Portal, CellType::Portal},
                {HiddenBuilding::HiddenBuildingType::ManaTree, CellType::ManaTree},
                {HiddenBuilding::HiddenBuildingType::Building, CellType::Building}};
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.placed));
        garden = MakeGarden(8, 8);
        HiddenBuilding::HiddenBuildingData d;
        d.hiddenBuildingType = row.hidden;
        d.buildingType = GardenBuilding::BuildingType::docks;
        // A building needs the footprint of its catalogue row, 2 by 3 for the docks; the portal
        // and the tree are tried on a single cell.
        const Cell size = row.hidden == HiddenBuilding::HiddenBuildingType::Building ? Cell(2, 3) : Cell(1, 1);
        auto site = Place<HiddenBuilding>({1, 1}, CellType::HiddenBuilding, size, engine::ToJson(d), true);
        ASSERT_TRUE(site);
        auto b = AddBrewling(garden, 7);
        // Each cell is started and cancelled in turn by the same Brewling, which only works if the
        // cancel fully ends the work on the cell before.
        for (auto& cell : site->GetMultiCells()) {
            cell->Execute(b.Get(), nullptr, nullptr);
            ASSERT_TRUE(cell->baseData().isExecuting);
            cell->CancelExecute();
            EXPECT_TRUE(cell->baseData().isReadyToExecute) << "cancelled: ready again";
            EXPECT_FALSE(cell->baseData().isExecuting);
        }
        // The hidden thing appears with the last of these calls, so the type at {1, 1} is read
        // only after the loop.
        for (auto& cell : site->GetMultiCells()) cell->ExecuteComplete(nullptr);
        EXPECT_EQ(garden->grid.GetCell(1, 1)->cellType, row.placed);
        EXPECT_TRUE(garden->GetGardenPOI({1, 1}));
        // Loops over a copy, because removing a Brewling changes the list being walked.
        for (auto& w : std::vector(garden->brewlings)) garden->RemoveBrewling(w);
    }
}

TEST_F(GardenSitesTest, TappingOneOvergrownCellFlashesThatCellOnly) {
    auto site = Place<HiddenBuilding>({1, 1}, CellType::HiddenBuilding, {2, 3}, "", true);
    ASSERT_TRUE(site);
    // A cell counts as flashed only when its visual carries both effects. Cells are listed by x
    // and then y, so the order of the result does not depend on the order of the taps.
    auto flashed = [&] {
        std::vector<Cell> out;
        for (int x = 0; x < 2; ++x)
            for (int y = 0; y < 3; ++y) {
                auto& visual = site->cellMesh[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
                if (visual && visual->GetComponent<FlashEffect>() && visual->GetComponent<ScaleEffect>())
                    out.push_back({1 + x, 1 + y});
            }
        return out;
    };
    // The tap reaches the site as a worker is chosen for it.
    garden->GetBrewlingForTapCommand(*garden->GetGardenPOI({2, 2}));
    // The tap fell on a secondary cell, and the owner's visual stays still. No Brewling was added,
    // so the flash does not wait for a worker to be found.
    EXPECT_EQ(flashed(), std::vector<Cell>{Cell(2, 2)});
    garden->GetBrewlingForTapCommand(*site);
    // Tapping the owner adds {1, 1}; {2, 2} is still listed because its effects from the first tap
    // remain on the visual.
    EXPECT_EQ(flashed(), (std::vector<Cell>{Cell(1, 1), Cell(2, 2)}));
}

TEST_F(GardenSitesTest, OvergrownKindsStayByCellIndex) {
    // Saved: two kinds; the second cell was cleared before the site was first shown.
    HiddenBuilding::HiddenBuildingData d;
    // Only two kinds for six cells: the saved ones must keep indexes 0 and 1 and the other four
    // are filled in behind them.
    d.shrubTypes = {ShrubType::Tree_02, ShrubType::Rock_01};
    auto record = garden->GetDefaultBaseData({1, 1}, CellType::HiddenBuilding, {2, 3}, 18.0f, engine::ToJson(d));
    // Keeps placement from showing the site, so that the cell can be marked as cleared before
    // LoadMesh runs for the first time.
    garden->loadMesh = false;
    garden->AddGardenPOI(record, false);
    // Cell {1, 2} is x = 0, y = 1 within the site, which is index 1, the Rock_01 entry.
    garden->grid.GetCell(1, 2)->isExecuteCompleted = true;
    auto site = Ref<HiddenBuilding>(dynamic_cast<HiddenBuilding*>(garden->GetGardenPOI({1, 1}).Get()));
    site->LoadMesh();
    ASSERT_EQ(site->data.shrubTypes.size(), 6u);
    EXPECT_EQ(site->data.shrubTypes[0], ShrubType::Tree_02);
    EXPECT_EQ(site->data.shrubTypes[1], ShrubType::Rock_01);
    // The cleared cell shows nothing, yet its kind stays in the list. Dropping the entry would
    // move the kinds of all later cells by one.
    EXPECT_FALSE(site->cellMesh[0][1]);
    EXPECT_EQ(site->cellMesh[0][0]->GetComponent<ShrubObject>()->shrubType, ShrubType::Tree_02);
    // Outside the footprint nothing is read past the list.
    EXPECT_EQ(site->GetShrubType({5, 5}), ShrubType::TallGrass);
}

TEST_F(GardenSitesTest, DamagedPayloadsLoadWithALogLine) {
    struct Row {
        const char* what;
        CellType type;
        std::string payload;
        // Text that must appear in the log, or null when loading must log no error at all.
        const char* logged;
    };
    const std::vector<Row> rows{
        {"unknown shrub kind", CellType::Shrub, R"({"spawnChest":false,"shrubType":99,"decorationType":0})",
         "GardenShrub at (2, 2): unknown shrub kind 99"},
        {"shrub text that does not read", CellType::Shrub, "{not json", "GardenShrub at (2, 2)"},
        {"unknown overgrown kind", CellType::HiddenBuilding, R"({"shrubTypes":[99]})",
         "HiddenBuilding at (2, 2): unknown shrub kind 99"},
        {"flowerbed text that does not read", CellType::FlowerBed, "[1,2", "GardenFlowerbed at (2, 2)"},
        {"empty shrub", CellType::Shrub, "", nullptr},
        {"empty overgrown site", CellType::HiddenBuilding, "", nullptr},
    };
    // The fixture has no flowerbed template, so the test makes its own.
    auto bed = Template("Bed");
    bed->AddComponent<GardenFlowerbed>();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        garden = MakeGarden(6, 6);
        // Cleared after the garden is made, so that only lines from loading this payload are
        // judged.
        tw.log.Clear();
        auto record = garden->GetDefaultBaseData({2, 2}, row.type, {1, 1}, 10.0f, row.payload);
        // The record goes into the grid before the site loads, since LoadCell is given only the
        // position and reads the payload from there.
        garden->grid.SetCell(record);
        auto go = engine::Instantiate(row.type == CellType::FlowerBed ? *bed
                                      : row.type == CellType::Shrub   ? *shrubSite
                                                                      : *overgrownSite,
                                      garden->transform());
        // Copies of the inactive templates start out inactive too.
        go->SetActive(true);
        auto site = go->GetComponent<GardenPOI>();
        garden->SetGardenPOI({2, 2}, site);
        site->LoadCell({2, 2});
        site->LoadMesh();
        if (row.logged)
            EXPECT_TRUE(tw.log.Contains(row.logged)) << tw.log.Dump();
        else
            EXPECT_EQ(tw.log.Count(engine::LogLevel::Error), 0) << tw.log.Dump();
        if (auto* shrub = dynamic_cast<GardenShrub*>(site.Get())) {
            // Holds for damaged and empty payloads alike: the shrub falls back to tall grass and
            // still gets a visual, so the cell can be seen and cleared.
            EXPECT_EQ(shrub->data.shrubType, ShrubType::TallGrass);
            EXPECT_TRUE(shrub->shrubObject);
        }
        if (auto* overgrown = dynamic_cast<HiddenBuilding*>(site.Get())) {
            // One kind for the one cell, whether the list was missing or held the unknown 99.
            ASSERT_EQ(overgrown->data.shrubTypes.size(), 1u);
            EXPECT_TRUE(overgrown->cellMesh[0][0]);
        }
    }
}

TEST_F(GardenSitesTest, FlowerbedRegrowsOnTheWallClock) {
    auto bed = Template("Bed");
    bed->AddComponent<GardenFlowerbed>();
    // Placement through the controller looks the template up here, so it has to be set before
    // Place is called.
    LevelAssets::Instance()->flowerbedPOI = TemplateRef<>(bed);
    auto site = Place<GardenFlowerbed>({1, 1}, CellType::FlowerBed, {1, 1}, "");
    ASSERT_TRUE(site);
    // New: it first regrows.
    tw.Step();
    EXPECT_TRUE(site->data.isProcessing);
    EXPECT_FALSE(site->baseData().isReadyToExecute);
    // One regrowth lasts 10 seconds. At exactly 10 the bed still waits and at 10.1 it is ready, so
    // the end time itself does not count as over.
    tw.AdvanceWallClock(TimeSpan::FromSeconds(10));
    tw.Step();
    EXPECT_FALSE(site->baseData().isReadyToExecute) << "exactly one regrowth is not yet over";
    tw.AdvanceWallClock(TimeSpan::FromSeconds(0.1));
    tw.Step();
    EXPECT_TRUE(site->baseData().isReadyToExecute);
    EXPECT_TRUE(site->data.isProcessingComplete);

    // A cancelled tending leaves it ready; a finished one starts the next regrowth.
    auto b = AddBrewling(garden, 3);
    // Cancelling must not use up the flowers: regrowth starts again only through ExecuteComplete.
    site->Execute(b.Get(), nullptr, nullptr);
    site->CancelExecute();
    EXPECT_TRUE(site->baseData().isReadyToExecute);
    site->ExecuteComplete(nullptr);
    EXPECT_FALSE(site->baseData().isReadyToExecute);
    EXPECT_TRUE(site->data.isProcessing);

    // The clock put back an hour: the wait is still one regrowth at most.
    tw.SetWallClock(engine::DateTime::Now() - TimeSpan::FromSeconds(3600));
    tw.Step();
    EXPECT_LE(site->data.remainingProcessTime().TotalSeconds(), 10.0);
    tw.AdvanceWallClock(TimeSpan::FromSeconds(10.5));
    tw.Step();
    EXPECT_TRUE(site->baseData().isReadyToExecute);
}

TEST_F(GardenSitesTest, FlowerbedThatRegrewOfflineIsReadyAfterTheCatchUp) {
    GardenFlowerbed::FlowerbedCellData d;
    d.isProcessing = true;
    // Began 30 and ended 20 seconds before the current time: a full regrowth of 10 seconds that
    // passed while the game was closed.
    d.startProcessTick = (kNow - TimeSpan::FromSeconds(30)).ticks;
    d.endProcessTick = (kNow - TimeSpan::FromSeconds(20)).ticks;
    auto bed = Template("Bed");
    bed->AddComponent<GardenFlowerbed>();
    LevelAssets::Instance()->flowerbedPOI = TemplateRef<>(bed);
    auto site = Place<GardenFlowerbed>({1, 1}, CellType::FlowerBed, {1, 1}, engine::ToJson(d));
    // Loading alone does not finish the regrowth; it takes TimeCatchup, with no Step in between.
    EXPECT_FALSE(site->baseData().isReadyToExecute);
    site->TimeCatchup();
    EXPECT_TRUE(site->baseData().isReadyToExecute);
    EXPECT_TRUE(site->data.isProcessingComplete);
    EXPECT_EQ(site->pritority(), 1);
}

TEST_F(GardenSitesTest, WorkChoiceReadsTheKindsTheSitesShow) {
    HiddenBuilding::HiddenBuildingData d;
    // For a footprint of 1 by 2, index 0 is the owner at {4, 4} and index 1 the secondary cell at
    // {4, 5}.
    d.shrubTypes = {ShrubType::Rock_01, ShrubType::TallGrass};
    auto overgrown = Place<HiddenBuilding>({4, 4}, CellType::HiddenBuilding, {1, 2}, engine::ToJson(d), true);
    auto shrub = Shrub({0, 3}, ShrubType::Tree_01);
    auto secondary = garden->GetGardenPOI({4, 5});
    EXPECT_TRUE(GardenController::IsShrub(*overgrown));
    EXPECT_TRUE(GardenController::IsShrub(*secondary));
    EXPECT_TRUE(GardenController::IsShrub(*shrub));
    // The secondary cell answers with its own kind, not the owner's rock, so the choice of work
    // weighs each cell by what is seen there.
    EXPECT_EQ(garden->GetPOIShrubType(*secondary), ShrubType::TallGrass);
    EXPECT_EQ(garden->GetPOIShrubType(*overgrown), ShrubType::Rock_01);
    EXPECT_EQ(garden->GetPOIShrubPriority(*secondary), 5);
    EXPECT_EQ(garden->GetPOIShrubType(*shrub), ShrubType::Tree_01);
    // A secondary cell of a large shrub is no shrub of its own.
    auto large = Shrub({0, 0}, ShrubType::Rock_03_large, {2, 2});
    // Unlike an overgrown site, the large rock is a single piece of work held by its owner.
    // Counting its other cells would offer the same rock several times.
    EXPECT_FALSE(GardenController::IsShrub(*garden->GetGardenPOI({1, 1})));
}

} // namespace

namespace {
// The shipped seed layouts with the shipped catalogue: every site kind that has
// a template stands on each cell of its footprint, so secondary cells answer
// for their owner (an overgrown site's are each ready to clear) and a seeded flowerbed regrows and is then ready for work.
TEST(GardenSeededWorlds, SitesStandOnEveryCellOfTheirFootprint) {
    // Uses the plain TEST form, without the fixture, so none of its catalogue overrides apply.
    // Each world gets its own TestWorld.
    for (int world : {0, 1}) {
        SCOPED_TRACE(world);
        testing_support::TestWorld tw;
        tw.SetWallClock(kNow);
        // The world is chosen before the controller is added, because the controller is already
        // initialised with its layout once AddComponent returns.
        PlayerData::SetWorldIdx(world);
        GardenPool::ResetInstance();
        GardenController::ResetInstance();
        engine::GameObject::Create("GardenPool")->AddComponent<GardenPool>();
        auto garden = engine::GameObject::Create("GardenController")->AddComponent<GardenController>();
        ASSERT_TRUE(garden->isInit);
        ASSERT_EQ(garden->grid.width, 12);

        int multiCells = 0, overgrownCells = 0;
        Ref<GardenFlowerbed> bed;
        for (int x = 0; x < garden->grid.width; ++x)
            for (int y = 0; y < garden->grid.height; ++y) {
                const auto& cell = *garden->grid.GetCell(x, y);
                auto site = garden->GetGardenPOI(x, y);
                if (cell.cellType == CellType::MultiCell) {
                    auto* multi = dynamic_cast<MultiCellPOI*>(site.Get());
                    ASSERT_TRUE(multi) << x << ", " << y;
                    // Counted before the template check below, so cells whose owner kind has no
                    // template are part of this total too.
                    ++multiCells;
                    const auto ownerType = garden->grid.GetCell(multi->data.ownerGridPosition)->cellType;
                    // With no template for the owner's kind there is no owner site to compare
                    // with, so the cell is passed over.
                    if (!LevelAssets::GetPOI(ownerType)) continue;
                    EXPECT_EQ(multi->owner(), garden->GetGardenPOI(multi->data.ownerGridPosition));
                    if (ownerType == CellType::HiddenBuilding) {
                        ++overgrownCells;
                        EXPECT_TRUE(GardenController::IsShrub(*multi));
                        EXPECT_TRUE(multi->baseData().isReadyToExecute);
                    }
                } else if (cell.cellType == CellType::FlowerBed) {
                    bed = Ref<GardenFlowerbed>(dynamic_cast<GardenFlowerbed*>(site.Get()));
                    ASSERT_TRUE(bed);
                } else if (cell.cellType == CellType::Shrub || cell.cellType == CellType::HiddenBuilding) {
                    EXPECT_TRUE(site) << x << ", " << y;
                }
            }
        EXPECT_GE(multiCells, 9);
        // Four cells less the owner's own leave three of type MultiCell.
        EXPECT_EQ(overgrownCells, 3) << "the 2 x 2 overgrown site's secondary cells";
        ASSERT_TRUE(bed);
        tw.Step();
        EXPECT_FALSE(bed->baseData().isReadyToExecute) << "a new bed regrows first";
        // Goes half a second beyond the bed's own duration, because a bed is not yet ready at the
        // exact end of its regrowth.
        tw.AdvanceWallClock(TimeSpan::FromSeconds(bed->processDuration + 0.5));
        tw.Step();
        EXPECT_TRUE(bed->baseData().isReadyToExecute);
        // The controller goes before the pool its sites take visuals from, and both go before this
        // round's TestWorld ends.
        GardenController::ResetInstance();
        GardenPool::ResetInstance();
    }
}
} // namespace
