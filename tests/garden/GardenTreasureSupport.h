/*
 * Sets up a test world in which chests, portals and gem rocks can be placed and worked. Small
 * helpers make inactive template objects and their children; Build wires these into site, panel
 * and label templates, then overrides the mesh and level catalogues to point at them. The game
 * manager, the screens and lastly the garden follow, so the controller is created with everything
 * else in place. Tests then dig up chests through the fixture and read what was reported from the
 * publisher's recent event lines.
 */
#pragma once
// A garden with the treasure sites' catalogue entries built in code: chests and
// their models, the portal with its looks and repair panel, gem rocks and
// their gems, the tap label, the floating text and the chest reward popup on a
// screen controller, and the advert service with scripted video results.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/fx/ParticleSystem.h"
#include "engine/platform/Publisher.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/GameManager.h"
#include "framework/PlayerData.h"
#include "framework/RoutineHelper.h"
#include "garden/MultiCellPOI.h"
#include "garden/sites/ArrowObject.h"
#include "garden/sites/GardenBuriedTreasure.h"
#include "garden/sites/GardenGemRock.h"
#include "garden/sites/GardenPortal.h"
#include "garden/sites/UpgradePortalCanvas.h"
#include "level/LevelAssets.h"
#include "level/LevelFunnel.h"
#include "level/MeshAssets.h"
#include "screens/CanvasController.h"
#include "screens/FeedbackEffects.h"
#include "screens/UI_ChestReward.h"
#include "tests/garden/GardenTestSupport.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

namespace treasure_test {

using engine::Ref;
using engine::TemplateRef;
using Cell = engine::Vector2Int;
using CellType = GardenGrid::CellType;
using Gem = GardenPortal::PortalGems;

// The object is switched off before it is returned, so callers add components and children to an
// inactive object.
inline Ref<engine::GameObject> Template(const std::string& name) {
    auto go = engine::GameObject::Create(name);
    go->SetActive(false);
    return go;
}

// Pass false for a part that must start hidden; otherwise the child shows whenever its parent
// does.
inline Ref<engine::GameObject> Child(const Ref<engine::GameObject>& parent, const std::string& name,
                                     bool active = true) {
    auto go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent->transform());
    go->SetActive(active);
    return go;
}

// Each entry is a whole event line, not a bare name, so compare by searching within it. The result
// is a copy and does not grow as later events arrive.
inline std::vector<std::string> Events() {
    std::vector<std::string> names;
    for (const auto& line : engine::Publisher::Get().recentEventLines()) names.push_back(line);
    return names;
}

// Counts lines, not occurrences: a line that holds the name twice adds one. The quotes keep a
// longer name from matching, so "chest" does not count a line holding only "chest_open", but a
// quoted value equal to the name does count.
inline int EventCount(const std::string& name) {
    int n = 0;
    for (const auto& line : engine::Publisher::Get().recentEventLines())
        if (line.find("\"" + name + "\"") != std::string::npos) ++n;
    return n;
}

// There is no SetUp override, so a test sets its switches and calls Build itself; until then the
// garden, popup and template references are empty.
class TreasureFixture : public ::testing::Test {
protected:
    // Declared first, so it is constructed before the other members and destroyed after them, the
    // catalogue overrides included.
    testing_support::TestWorld tw;
    std::unique_ptr<testing_support::CatalogueOverride<MeshAssets>> meshes;
    std::unique_ptr<testing_support::CatalogueOverride<LevelAssets>> assets;
    Ref<GardenController> garden;
    Ref<UI_ChestReward> popup;
    Ref<engine::GameObject> rateUs;
    Ref<engine::GameObject> chestSite, multiSite, portalSite, gemRockSite, panel, label, floatText, repairFx,
        activateFx;
    std::vector<Ref<engine::GameObject>> chestModels, gemModels;
    std::vector<Ref<testing_support::StandInIngredient>> loot;
    // When false, Build leaves claimableChest unassigned while the other three chest models are
    // still set.
    bool withOpenChestModel = true;
    bool chestInterstitial = false;
    // Ingredients are named from zero, so 2 gives Loot0 and Loot1, both in a single loot tier.
    int lootCount = 2;

    // Builds the catalogues; a test may change the switches above first.
    void Build() {
        // Old overrides are released before new ones are made. Assigning over them alone would
        // construct the new override while the old one still existed. On a first call both are
        // null and this does nothing.
        meshes.reset();
        assets.reset();
        // A fixed time of day keeps anything that reads the clock the same from run to run.
        tw.SetWallClock(engine::DateTime::FromDate(2026, 12, 18, 12, 0, 0));
        engine::PublisherSettings settings;
        settings.interstitialSeconds = 1;
        engine::Publisher::Get().Configure(settings);
        engine::Publisher::Get().Initialize();
        PlayerData::SetWorldIdx(0);
        // The popup's prizes are copies of the loot ingredients.
        engine::TypeRegistry::RegisterComponent<testing_support::StandInIngredient>("StandInIngredient");

        chestSite = Template("BuriedTreasure");
        chestSite->AddComponent<GardenBuriedTreasure>();
        multiSite = Template("MultiCell");
        multiSite->AddComponent<MultiCellPOI>();
        // The order matters: the mesh catalogue below picks these by index, 0 open, 1 buried, 2 RV
        // and 3 buried RV.
        for (const char* n : {"Chest", "ChestBuried", "ChestRV", "ChestBuriedRV"}) chestModels.push_back(Template(n));
        for (const char* n : {"GemBlue", "GemGreen", "GemPurple"}) gemModels.push_back(Template(n));
        repairFx = Template("RepairFx");
        activateFx = Template("ActivateFx");

        portalSite = Template("Portal");
        auto portal = portalSite->AddComponent<GardenPortal>();
        portal->baseData().size = {2, 2};
        portal->crystalPrice = 10;
        portal->rockPrice = 5;
        portal->woodPrice = 5;
        // The portal starts unrepaired: the broken look is on, while the repaired look, the active
        // part and the three gems are hidden.
        portal->portalObjBroken = Child(portalSite, "Broken");
        portal->portalObjUpgraded = Child(portalSite, "Repaired", false);
        portal->activatedPortalparts.push_back(Child(portalSite, "Active", false));
        for (int i = 0; i < 3; ++i) portal->gems.push_back(Child(portalSite, "Gem" + std::to_string(i), false));
        portal->gemProgress = Child(portalSite, "GemProgress");
        auto slots = Child(portal->gemProgress, "Slots");
        for (int i = 0; i < 5; ++i) Child(slots, "Slot" + std::to_string(i))->AddComponent<engine::Image>();

        gemRockSite = Template("GemRock");
        auto rock = gemRockSite->AddComponent<GardenGemRock>();
        for (int i = 0; i < 3; ++i)
            rock->breakFX.push_back(Child(gemRockSite, "Break" + std::to_string(i), false)
                                        ->AddComponent<engine::ParticleSystem>());

        // Both the price and the restore text sit under the buy button, so hiding that button
        // hides them too. The RV button starts hidden.
        panel = Template("UpgradePortalCanvas");
        auto canvas = panel->AddComponent<UpgradePortalCanvas>();
        canvas->buyBtn = Child(panel, "Buy");
        canvas->buyBtn->AddComponent<engine::Image>();
        canvas->buyText = Child(canvas->buyBtn, "Price")->AddComponent<engine::Text>();
        canvas->restoreText = Child(canvas->buyBtn, "Restore")->AddComponent<engine::Text>();
        canvas->rvBtn = Child(panel, "RV", false);
        canvas->skipText = Child(canvas->rvBtn, "Label")->AddComponent<engine::Text>();

        label = Template("TapLabel");
        auto arrow = label->AddComponent<ArrowObject>();
        arrow->title = Child(label, "Title")->AddComponent<engine::Text>();
        arrow->rvIcon = Child(label, "RV", false);
        arrow->rvText = Child(arrow->rvIcon, "Text")->AddComponent<engine::Text>();
        floatText = Template("FloatingText");
        floatText->AddComponent<FloatingText>()->text = Child(floatText, "Label")->AddComponent<engine::Text>();

        meshes = std::make_unique<testing_support::CatalogueOverride<MeshAssets>>([this](MeshAssets& m) {
            if (withOpenChestModel) m.claimableChest = TemplateRef<>(chestModels[0]);
            m.claimableChestBuried = TemplateRef<>(chestModels[1]);
            m.claimableChestRV = TemplateRef<>(chestModels[2]);
            m.claimableChestBuriedRV = TemplateRef<>(chestModels[3]);
            for (auto& g : gemModels) m.gardenGems.push_back(TemplateRef<>(g));
            m.repairPortalPfx = TemplateRef<>(repairFx);
            m.activatePortalPfx = TemplateRef<>(activateFx);
        });
        assets = std::make_unique<testing_support::CatalogueOverride<LevelAssets>>([this](LevelAssets& a) {
            a.buriedTreasurePOI = TemplateRef<>(chestSite);
            a.multiCellPOI = TemplateRef<>(multiSite);
            a.portalPOI = TemplateRef<>(portalSite);
            a.portalGemPOI = TemplateRef<>(gemRockSite);
            a.upgradePortalRVCanvas = TemplateRef<>(panel);
            a.clickArrow = TemplateRef<>(label);
            a.floatingText = TemplateRef<FloatingText>(floatText);
            LevelAssets::IngredientLootTier tier;
            for (int i = 0; i < lootCount; ++i) {
                const std::string name = "Loot" + std::to_string(i);
                // The tier refers to an ingredient by name, so the same string must go to
                // AddIngredient for the entry to have an ingredient behind it.
                tier.ingredients.push_back({name});
                loot.push_back(testing_support::AddIngredient(a, name));
            }
            // Added after the loop because push_back copies the tier; ingredients put in later
            // would not reach the table.
            a.ingredientLootTable.push_back(tier);
            testing_support::UseFunnel(a, {}).collectChestInterstitial = chestInterstitial;
        });
        // The game manager's start-up pass runs here, before there is a garden
        // for it to switch on and off; unlocking loot reports through it.
        GameManager::Instance();
        BuildScreens();
        // Gives cells 0 to 7 on each axis, so sites placed by a test must fit within that,
        // including the whole of a 2 x 2 portal.
        garden = MakeGarden(8, 8);
    }

    // The chest popup and a stand-in rating popup on a screen controller.
    void BuildScreens() {
        auto screens = CanvasController::Instance();
        auto go = engine::GameObject::Create("ChestReward");
        go->SetActive(false);
        popup = go->AddComponent<UI_ChestReward>();
        for (int i = 0; i < 3; ++i) popup->rewardPivots.push_back(Child(go, "Pivot" + std::to_string(i))->transform());
        popup->openButton = Child(go, "Open");
        popup->collectButton = Child(go, "Collect");
        popup->mainMenuButton = Child(go, "MainMenu");
        popup->rarity = Child(go, "Rarity");
        for (const char* n : {"Common", "Rare", "Epic", "Mythical"}) Child(popup->rarity, n);
        rateUs = engine::GameObject::Create("RateUs");
        rateUs->SetActive(false);
        rateUs->AddComponent<UI_Popup>();
        // Replaces the controller's whole popup list, leaving just these two.
        screens->popups = {go, rateUs};
    }

    // Routines stop before the controller is reset, so none carries on against a garden that has
    // gone. The fixture's members, including the catalogue overrides, still exist at this point.
    void TearDown() override {
        RoutineHelper::StopAllRoutines();
        GardenController::ResetInstance();
    }

    // Gives a null reference when the site at the cell is of another type, so it also serves to
    // check whether a chest is there.
    Ref<GardenBuriedTreasure> ChestAt(Cell at) {
        auto site = garden->GetGardenPOI(at);
        return Ref<GardenBuriedTreasure>(dynamic_cast<GardenBuriedTreasure*>(site.Get()));
    }
    // A chest placed as a cleared shrub leaves one, then dug up.
    Ref<GardenBuriedTreasure> DugChest(Cell at, bool rv = false) {
        // The chest is looked up again by its cell and used without a null check, so the cell must
        // be one where a chest can be placed.
        garden->AddBuriedTreasurePOI(at, true);
        auto chest = ChestAt(at);
        // Set before ExecuteComplete so that the digging up already sees an RV chest.
        if (rv) chest->data.isRV = true;
        chest->ExecuteComplete(nullptr);
        return chest;
    }
    // Stands the popup's 0.65 s reveal out.
    void Reveal() { tw.Step(60); }
};

} // namespace treasure_test
