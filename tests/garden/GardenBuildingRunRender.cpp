// A seeded building played in the game's own scenes, drawn headless: the
// player opens the garden, buys the building with a tap, a Brewling builds it
// and works a slot, and a tap claims the reward, whose popup shows the won
// ingredient standing still until the Claim button closes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <cmath>
#include <string>
#include <functional>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Publisher.h"
#include "engine/platform/SystemInfo.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/serial/Resources.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScreenCheck.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "framework/FrameworkTypes.h"
#include "framework/PlayerData.h"
#include "framework/Preloader.h"
#include "garden/GardenBrewling.h"
#include "garden/GardenController.h"
#include "garden/GardenPanelInView.h"
#include "garden/sites/GardenBuilding.h"
#include "garden/sites/GardenBuildingCanvas.h"
#include "garden/sites/GardenBuriedTreasure.h"
#include "garden/sites/GardenGemRock.h"
#include "garden/sites/GardenManaTree.h"
#include "garden/sites/GardenPortal.h"
#include "garden/sites/TreeObject.h"
#include "garden/sites/UpgradePortalCanvas.h"
#include "garden/GardenPanelInView.h"
#include "level/IngredientBase.h"
#include "level/LevelAssets.h"
#include "level/LevelTypes.h"
#include "level/PrizeBody.h"
#include "screens/BrewlingElement.h"
#include "screens/CanvasController.h"
#include "screens/FeedbackEffects.h"
#include "screens/ScreensTypes.h"
#include "screens/UI_BuildingProcessReward.h"
#include "screens/UI_ChestReward.h"
#include "screens/UI_Garden.h"
#include "screens/UI_Tutorial.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/GardenTaps.h"

using namespace engine;

namespace render_test {
namespace {

const DateTime kStart = DateTime::FromDate(2026, 12, 18, 12, 0, 0);

class GardenBuildingRun : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Resources::Install();
        RegisterFrameworkTypes();
        RegisterLevelTypes();
        RegisterScreensTypes();
        Resources::RegisterSceneTemplates();
        SystemInfo::SetDeviceModel("Desktop");
        SystemInfo::SetOperatingSystem("Linux");
        SystemInfo::SetGraphicsShaderLevel(30);
        tw.SetWallClock(kStart);
    }
    void TearDown() override {
        Preloader::didPreload = false;
        SystemInfo::ResetToMachine();
        RenderTest::TearDown();
    }

    // Frames with the wall clock running along, closing any advert that comes up.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            tw.AdvanceWallClock(TimeSpan::FromTicks(TimeSpan::kTicksPerSecond / 60));
            tw.Step();
            if (Publisher::Get().isShowingAd()) Publisher::Get().RequestCloseAd();
        }
    }
    template <typename Pred> bool FramesUntil(Pred&& pred, int max) {
        for (int i = 0; i < max; ++i) {
            if (pred()) return true;
            Frames(1);
        }
        return pred();
    }
    // A finger down and up at a screen point, then a frame without touches.
    void TapAt(Vector2 at) {
        Input::QueueMouseButton(0, true, at);
        Frames(1);
        Input::QueueMouseButton(0, false, at);
        Frames(2);
    }
    void TapScreen(const Ref<GameObject>& target) {
        ASSERT_TRUE(target);
        auto controller = CanvasController::Instance();
        const Camera* cam = controller->canvas ? controller->canvas->worldCamera.Get() : nullptr;
        const Rect r = RectTransformUtility::ScreenRect(target->GetComponent<RectTransform>().Get(), cam);
        TapAt({r.x + r.width / 2, r.y + r.height / 2});
    }
    void TapSite(GardenPOI& site) {
        const Vector3 s = Camera::main()->WorldToScreenPoint(site.centerPosition() + Vector3(0, 0.3f, 0));
        TapAt({s.x, s.y});
    }
    void StartTheGame() {
        PlayerData::SetSelectedLevelIdx(1); // past the first level: the garden button shows
        SceneManager::LoadSceneImmediate(0);
        ASSERT_TRUE(tw.StepUntil([] { return SceneManager::GetActiveScene()->buildIndex() == 1; }, 400))
            << tw.log.Dump();
        Frames(5);
    }
    // The main panel's garden button tapped, and the fade that brought the garden in over.
    void OpenTheGarden() {
        auto main = Named(CanvasController::Instance()->panels, "Main");
        ASSERT_TRUE(main);
        TapScreen(main->transform()->Find("Garden")->gameObject());
        auto garden = GardenController::Find();
        auto gardenPanel = Named(CanvasController::Instance()->panels, "Garden");
        ASSERT_TRUE(FramesUntil(
            [&] { return garden->gameObject()->activeInHierarchy() && gardenPanel->activeInHierarchy(); }, 300))
            << tw.log.Dump();
        Frames(60);
    }
    // The game started and the seeded garden opened; its mana tree.
    void OpenTheSeededGarden(Ref<GardenManaTree>& tree) {
        ASSERT_NO_FATAL_FAILURE(StartTheGame());
        ASSERT_NO_FATAL_FAILURE(OpenTheGarden());
        auto trees = World::Get().FindObjectsOfType<GardenManaTree>();
        ASSERT_FALSE(trees.empty()) << "the seed's mana tree";
        tree = trees.front();
    }
    // A saved Brewling of the first body; its id.
    static int SaveABrewling() {
        PlayerData::SavedBrewling saved;
        IngredientPrizeContribution body;
        body.contributionType = IngredientPrizeContribution::ContributionType::Body;
        body.bodyId.name = "Body_Blob";
        saved.contributions.push_back(body);
        return PlayerData::SaveBrewling(saved);
    }
    Ref<GameObject> Named(const std::vector<Ref<GameObject>>& list, const std::string& name) {
        for (const auto& go : list)
            if (go && go->name() == name) return go;
        return {};
    }
};

TEST_F(GardenBuildingRun, ASeededBuildingIsBoughtBuiltWorkedAndClaimedByTouch) {
    ASSERT_NO_FATAL_FAILURE(StartTheGame());
    // A Brewling of the player's, saved once the game has read its saved ones.
    const int workerId = SaveABrewling();
    ASSERT_NO_FATAL_FAILURE(OpenTheGarden());
    auto garden = GardenController::Find();

    // The seeded first world has a tree with a swing at (3, 4), not bought yet.
    auto building = Ref<GardenBuilding>(dynamic_cast<GardenBuilding*>(garden->GetGardenPOI({3, 4}).Get()));
    ASSERT_TRUE(building) << "the seed's building";
    EXPECT_FALSE(building->data.purchased);
    EXPECT_TRUE(building->clickArrow) << "its buy label";
    garden->grid.inventory.rocks(50);
    garden->grid.inventory.wood(50);
    // The camera shows the building waiting to be shown, clear of the screen's buttons.
    const auto centred = [&] {
        const Vector3 at = Camera::main()->WorldToScreenPoint(building->centerPosition());
        return std::abs(at.x - kWidth / 2.0f) < kWidth / 6.0f && std::abs(at.y - kHeight / 2.0f) < kHeight / 8.0f;
    };
    ASSERT_TRUE(FramesUntil(centred, 900));
    Frames(30);
    // A Brewling of the player's in the garden: placed as a card dragged in
    // places it, and put down on the ground at once (the card drag is not what
    // this run is about).
    auto brewling = garden->AddBrewling(workerId, building->centerPosition() + Vector3(-4, 0, -4));
    ASSERT_TRUE(brewling);
    garden->grabbedBrewling = {};
    garden->inputState = GardenController::InputState::None;
    brewling->DropBrewling();
    Frames(5);
    ASSERT_TRUE(brewling);

    TapSite(*building);
    ASSERT_TRUE(building->data.purchased) << tw.log.Dump();
    EXPECT_EQ(garden->grid.inventory.rocks(), 40);
    EXPECT_EQ(garden->grid.inventory.wood(), 30);
    ASSERT_TRUE(FramesUntil([&] {
        return building && building->baseData().isExecuting; }, 900))
        << "a Brewling came to build it; it is in state " << static_cast<int>(brewling->brewlingData().brewlingState)
        << " at (" << brewling->brewlingData().position.x << ", " << brewling->brewlingData().position.y << ")\n"
        << tw.log.Dump();
    // The video skip shows only where the funnel lets a video finish a construction.
    EXPECT_EQ(building->buildingCanvas->rvSkip->activeSelf(), LevelAssets::CurrentFunnel().finishConstructionRV);

    tw.AdvanceWallClock(TimeSpan::FromSeconds(61));
    ASSERT_TRUE(FramesUntil([&] { return building->data.constructed; }, 60));
    ASSERT_TRUE(building->buildingMesh);
    ASSERT_FALSE(building->data.brewlingsInBuilding.empty());
    const auto working = [&] {
        for (const auto& s : building->data.brewlingsInBuilding)
            if (s.state == GardenBuilding::ProcessState::Processing) return true;
        return false;
    };
    ASSERT_TRUE(FramesUntil(working, 900)) << "the builder takes a slot of its own accord";
    EXPECT_EQ(brewling->brewlingData().brewlingState, BrewlingState::InBuilding);

    tw.AdvanceWallClock(TimeSpan::FromSeconds(170));
    Frames(2);
    ASSERT_EQ(building->data.brewlingsInBuilding.front().state, GardenBuilding::ProcessState::ReadyToClaim);
    EXPECT_TRUE(building->hasArrow);

    // A claim wins the building's ingredient or, on a lost draw, rock and wood;
    // until the ingredient comes, the slot cools down, the Brewling works again
    // and the player claims once more.
    Random::InitState(20261218);
    // The shipped ingredients are not marked as loot yet; the tree's are, for this run.
    for (const char* name : {"FoxTuft", "Butterfly"})
        if (auto* tmpl = LevelAssets::GetIngredient(name)) tmpl->GetComponent<IngredientBase>()->isUnlockable = true;
    auto popupGo = Named(CanvasController::Instance()->popups, "BuildingProcessReward");
    ASSERT_TRUE(popupGo);
    int claims = 0;
    for (; claims < 12 && !popupGo->activeInHierarchy(); ++claims) {
        if (claims > 0) {
            tw.AdvanceWallClock(TimeSpan::FromSeconds(31));
            ASSERT_TRUE(FramesUntil(working, 900)) << "claim " << claims;
            tw.AdvanceWallClock(TimeSpan::FromSeconds(170));
            Frames(2);
        }
        ASSERT_TRUE(building->hasArrow) << "claim " << claims;
        const int rocks = garden->grid.inventory.rocks();
        TapSite(*building);
        FramesUntil([&] { return popupGo->activeInHierarchy() || garden->grid.inventory.rocks() != rocks; }, 300);
        EXPECT_TRUE(building->data.brewlingsInBuilding.front().isDelayed() ||
                    building->data.brewlingsInBuilding.back().isDelayed())
            << "a claim was made";
    }
    ASSERT_TRUE(popupGo->activeInHierarchy()) << claims << " claims\n" << tw.log.Dump();
    auto popup = popupGo->GetComponent<UI_BuildingProcessReward>();
    ASSERT_TRUE(popup->currenRewardIngredient);
    EXPECT_TRUE(PlayerData::IsIngredientUnlocked(popup->unlockedIngredient));
    for (auto& rb : popup->currenRewardIngredient->GetComponentsInChildren<Rigidbody>(true))
        EXPECT_TRUE(rb->isKinematic()) << rb->gameObject()->name();
    Frames(40); // the open clip plays out
    const Vector3 before = popup->currenRewardIngredient->transform()->position();
    Frames(60);
    EXPECT_LT(glm::distance(popup->currenRewardIngredient->transform()->position(), before), 1e-3f)
        << "the ingredient stands still";

    // The picture: the card's paper round a drawn ingredient, the green Claim button below.
    const std::string shot = (std::filesystem::temp_directory_path() / "brewlings-building-reward-popup.png").string();
    ASSERT_TRUE(ScreenCapture::CaptureScreenshot(shot));
    int paper = 0, green = 0, other = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = kWidth / 4; x < 3 * kWidth / 4; ++x) {
            const Color32 p = ScreenPixel(x, y);
            if (ColorNear(p, Color(0.957f, 0.922f, 0.851f, 1), 20)) ++paper;
            else if (ColorNear(p, Color(0.247f, 0.62f, 0.353f, 1), 24)) ++green;
            else if (y > kHeight / 2 && y < kHeight * 3 / 4) ++other;
        }
    EXPECT_GT(paper, kWidth * kHeight / 10) << "the card";
    EXPECT_GT(green, 200) << "the Claim button";
    EXPECT_GT(other, 100) << "the ingredient drawn over the card";

    TapScreen(Ref<GameObject>(popupGo->transform()->Find("Card")->Find("Claim")->gameObject()));
    ASSERT_TRUE(FramesUntil([&] { return !popupGo->activeInHierarchy(); }, 120));
    EXPECT_FALSE(popup->currenRewardIngredient) << "the copy goes with the popup";
    EXPECT_FALSE(building->hasArrow) << "nothing waits to be claimed";
}

// Every kind of site panel drawn as the player sees it: the ripe mana tree's
// bubble and, levelled, its countdown and price; the unbought building's buy
// label and, built and at work, its bubble; the portal's repair price; a dug
// chest's tap label. No part of a panel is hidden by its own site's model or
// sinks into the ground under it.
TEST_F(GardenBuildingRun, ASitesPanelsAreReadOverTheirOwnModel) {
    Ref<GardenManaTree> tree;
    ASSERT_NO_FATAL_FAILURE(OpenTheSeededGarden(tree));
    auto garden = GardenController::Find();
    garden->grid.inventory.rocks(999);
    garden->grid.inventory.wood(999);
    auto building = Ref<GardenBuilding>(dynamic_cast<GardenBuilding*>(garden->GetGardenPOI({3, 4}).Get()));
    ASSERT_TRUE(building && building->clickArrow);
    auto portals = World::Get().FindObjectsOfType<GardenPortal>();
    ASSERT_FALSE(portals.empty()) << "the seed's portal";
    Ref<GardenPortal> portal = portals.front();
    auto chests = World::Get().FindObjectsOfType<GardenBuriedTreasure>();
    ASSERT_FALSE(chests.empty()) << "the seed's chest";
    Ref<GardenBuriedTreasure> chest = chests.front();

    const auto check = [&](const std::string& what, GardenPOI& site) {
        SCOPED_TRACE(what);
        // The site a little below the middle of the screen, its panels above it.
        testing_support::GardenLookAt(tw, *garden, site.centerPosition() + Vector3(0, 0, 3));
        Frames(10);
        std::vector<GameObject*> panels;
        site.CollectPanels(panels);
        int checked = 0;
        for (GameObject* panel : panels) {
            if (!panel->activeInHierarchy()) continue;
            auto canvas = panel->GetComponent<Canvas>();
            auto inView = panel->GetComponent<GardenPanelInView>();
            ASSERT_TRUE(canvas) << panel->name();
            if (!canvas->enabled()) {
                // Where a panel may be drawn is the panel-in-view rule's business;
                // here it is what the site's own model hides of it, so a panel
                // that rule leaves undrawn at this pose is held drawn.
                if (inView) inView->SetEnabled(false);
                canvas->SetEnabled(true);
                Frames(1);
            }
            ScreenCheckOptions options;
            options.within = panel;
            for (const auto& f : CheckScreen(options))
                EXPECT_NE(f.kind, "covered") << panel->name() << ": " << f.Describe();
            if (inView) inView->SetEnabled(true);
            ++checked;
        }
        EXPECT_GT(checked, 0) << "a panel on show";
    };

    // The tree collected: it ripens again as the taller second level under its
    // countdown and next price; and ripe once more, with its bubble.
    tree->ProcessComplete();
    tree->ClaimReward();
    tree->UpgradePOI();
    check("the levelled tree's countdown and price", *tree);
    check("the unbought building's buy label", *building);
    building->RemoveClickArrow();
    building->data.purchased = building->data.constructed = true;
    building->DeleteBluePrintParts();
    building->LoadMesh();
    ASSERT_FALSE(building->data.brewlingsInBuilding.empty());
    building->data.brewlingsInBuilding.front().Reserve(77);
    building->data.brewlingsInBuilding.front().Enter(77);
    building->LoadMesh(); // shown again as a world load shows it: its first slot at work
    Frames(2);
    ASSERT_TRUE(building->buildingCanvas && building->buildingCanvas->progressBarPivot->activeSelf());
    check("the working building's bubble", *building);

    // The shrub before the portal cleared: it can be reached, and its repair is priced.
    garden->RemoveGardenPOI(portal->baseData().gridPosition + Vector2Int(-1, 0));
    portal->CheckIfUpgradable();
    ASSERT_TRUE(portal->upgradeRVCanvas);
    check("the portal's repair price", *portal);

    tree->ProcessComplete();
    ASSERT_TRUE(tree->clickClaim);
    check("the ripe tree's bubble", *tree);

    chest->ExecuteDone(); // dug up: it waits to be opened under its tap label
    ASSERT_TRUE(chest->clickArrow);
    check("the dug chest's tap label", *chest);
}

// The camera at the nearest, the usual and the farthest zoom, eased in.
void ZoomTo(GardenController& garden, float zoom, const std::function<void(int)>& frames) {
    garden.currentZoom = zoom;
    garden.wantedCamOffset = glm::normalize(garden.wantedCamOffset) * zoom;
    frames(90);
}

// What a player cannot read or press of one panel, one line each.
std::string PanelFindings(GameObject* panel) {
    ScreenCheckOptions options;
    options.within = panel;
    return DescribeFindings(CheckScreen(options));
}

// While a site is on the screen its panels say what it offers: the ripe
// tree's COLLECT and the unbought building's TAP TO BUY, at every zoom and
// with the site under the counters, the buttons, the Back button or the
// screen's edges, are drawn whole on the screen and readable (moved a short
// way or drawn smaller to keep clear of the controls) most of the time, and
// hidden where no room beside the site is left; a site off the screen has none.
TEST_F(GardenBuildingRun, ASitesPanelsShowWhileTheSiteIsOnTheScreen) {
    Screen::SetResolution(540, 960); // the phone's own size: at the fixture's the prices are a few pixels high
    Ref<GardenManaTree> tree;
    ASSERT_NO_FATAL_FAILURE(OpenTheSeededGarden(tree));
    auto garden = GardenController::Find();
    tree->ProcessComplete();
    ASSERT_TRUE(tree->clickClaim) << "ripe: its COLLECT bubble";
    auto building = Ref<GardenBuilding>(dynamic_cast<GardenBuilding*>(garden->GetGardenPOI({3, 4}).Get()));
    ASSERT_TRUE(building && building->clickArrow);
    const char* keep = std::getenv("BREW_SCREEN_CHECK_PICTURES");
    auto frames = [this](int n) { Frames(n); };
    const float W = static_cast<float>(Screen::width()), H = static_cast<float>(Screen::height());
    int looked = 0, offScreen = 0, drawn = 0;
    for (float zoom : {GardenController::kMinZoom, 18.0f, GardenController::kMaxZoom}) {
        ZoomTo(*garden, zoom, frames);
        for (const Ref<GardenPOI>& site : {Ref<GardenPOI>(tree.Get()), Ref<GardenPOI>(building.Get())}) {
            std::vector<GameObject*> panels;
            site->CollectPanels(panels);
            ASSERT_FALSE(panels.empty());
            // The site's place, where its panels stand when nothing is in their way.
            const Vector3 place = site->centerPosition() + Vector3(0, 2, 0);
            for (Vector2 toward : {Vector2(0, 0), Vector2(0.42f, 0.45f), Vector2(-0.42f, 0.45f), Vector2(-0.4f, -0.3f),
                                   Vector2(0, -0.33f), Vector2(0.45f, 0), Vector2(-0.47f, 0.1f)}) {
                // The camera moved until the place shows at that offset from the screen's middle.
                Vector3 ground = site->centerPosition();
                for (int i = 0; i < 6; ++i) {
                    testing_support::GardenLookAt(tw, *garden, ground);
                    const Vector3 s = Camera::main()->WorldToScreenPoint(place);
                    const Vector3 want(W * (0.5f + toward.x), H * (0.5f + toward.y), s.z);
                    ground += Camera::main()->ScreenToWorldPoint({s.x, s.y, s.z}) -
                              Camera::main()->ScreenToWorldPoint(want);
                    ground.y = site->centerPosition().y;
                }
                testing_support::GardenLookAt(tw, *garden, ground);
                Frames(2);
                const Vector3 s = Camera::main()->WorldToScreenPoint(place);
                const std::string where = site->gameObject()->name() + " at zoom " + std::to_string(zoom) + ", (" +
                                          std::to_string(static_cast<int>(s.x)) + ", " +
                                          std::to_string(static_cast<int>(s.y)) + ")";
                bool findings = false;
                for (GameObject* panel : panels) {
                    if (!panel->activeInHierarchy()) continue;
                    auto canvas = panel->GetComponent<Canvas>();
                    ASSERT_TRUE(canvas);
                    auto inView = panel->GetComponent<GardenPanelInView>();
                    ASSERT_TRUE(inView);
                    const bool panelPlaceOnScreen = testing_support::PanelPlaceOnScreen(inView->place());
                    if (!panelPlaceOnScreen) {
                        ++offScreen;
                        EXPECT_FALSE(canvas->enabled()) << where << ": " << panel->name() << ", off the screen, hidden";
                        continue;
                    }
                    ++looked;
                    // Where it finds no room beside its site (under the
                    // counters, past the edge) it is hidden rather than moved
                    // across the screen; drawn, all of it reads.
                    if (!canvas->enabled()) continue;
                    ++drawn;
                    const std::string found = PanelFindings(panel);
                    EXPECT_EQ(found, "") << where << ": " << panel->name();
                    findings = findings || !found.empty();
                }
                if (findings && keep && *keep) {
                    std::filesystem::create_directories(keep);
                    std::string file = where;
                    for (char& c : file)
                        if (c == ' ' || c == ',' || c == '(' || c == ')') c = '_';
                    ScreenCapture::CaptureScreenshot((std::filesystem::path(keep) / (file + ".png")).string());
                }
            }
        }
    }
    EXPECT_GT(looked, 20) << "the sites were looked at on the screen";
    EXPECT_GT(drawn, looked * 3 / 4) << "most of the time a panel whose site shows is drawn";
}

// Four dug chests side by side, at the nearest, the usual and the farthest
// zoom: their "TAP TO REVEAL" labels never run into one line, and each reads
// whole (the screen check sees labels that overlap).
TEST_F(GardenBuildingRun, TheLabelsOfChestsSideBySideReadApartAtEveryZoom) {
    Screen::SetResolution(540, 960);
    Ref<GardenManaTree> tree;
    ASSERT_NO_FATAL_FAILURE(OpenTheSeededGarden(tree));
    auto garden = GardenController::Find();
    // The first row of four cells each empty or a plain shrub.
    Vector2Int start(-1, -1);
    auto free = [&](int x, int y) {
        if (x >= garden->grid.width || y >= garden->grid.height) return false;
        auto site = garden->GetGardenPOI({x, y});
        return garden->IsEmptyCell(x, y) || (site && site->baseData().cellType == GardenGrid::CellType::Shrub);
    };
    for (int y = 2; y < garden->grid.height && start.x < 0; ++y)
        for (int x = 1; x + 3 < garden->grid.width && start.x < 0; ++x)
            if (free(x, y) && free(x + 1, y) && free(x + 2, y) && free(x + 3, y)) start = {x, y};
    ASSERT_GE(start.x, 0) << "a row of four free cells";
    std::vector<Ref<GardenPOI>> chests;
    for (int i = 0; i < 4; ++i) {
        const Vector2Int at(start.x + i, start.y);
        if (!garden->IsEmptyCell(at.x, at.y)) garden->RemoveGardenPOI(at);
        Frames(1);
        garden->AddBuriedTreasurePOI(at, false);
        auto chest = garden->GetGardenPOI(at);
        ASSERT_TRUE(chest);
        chest->ExecuteDone(); // dug up: its label
        ASSERT_TRUE(chest->clickArrow);
        chests.push_back(chest);
    }
    auto frames = [this](int n) { Frames(n); };
    const Vector3 middle = (chests[1]->centerPosition() + chests[2]->centerPosition()) * 0.5f;
    for (float zoom : {GardenController::kMinZoom, 18.0f, GardenController::kMaxZoom}) {
        ZoomTo(*garden, zoom, frames);
        testing_support::GardenLookAt(tw, *garden, middle);
        Frames(3);
        std::vector<Rect> boxes;
        for (const auto& chest : chests) {
            auto inView = chest->clickArrow->GetComponent<GardenPanelInView>();
            auto canvas = chest->clickArrow->GetComponent<Canvas>();
            ASSERT_TRUE(inView && canvas);
            if (!testing_support::PanelPlaceOnScreen(inView->place())) {
                EXPECT_FALSE(canvas->enabled()) << "zoom " << zoom << ": drawn with its chest off the screen";
            }
            if (!canvas->enabled()) continue;
            EXPECT_EQ(PanelFindings(chest->clickArrow.Get()), "") << "zoom " << zoom;
            if (const auto r = inView->ScreenRect()) boxes.push_back(*r);
        }
        // Close up only the middle ones show; from the usual zoom on, all four.
        EXPECT_GE(boxes.size(), zoom < 10.0f ? 2u : 4u) << "zoom " << zoom;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(boxes[i].Overlaps(boxes[j])) << "zoom " << zoom << ": labels " << j << " and " << i;
    }
}

// The pixels of one frame as the screen shows it, drawn afresh: the garden's
// layout is not run again, so a thing hidden for the drawing leaves the rest
// where it was.
std::vector<Color32> DrawnFrame() {
    RenderSystem::Get().DrawNow();
    return ScreenCapture::CaptureScreenshotAsTexture()->GetPixels32();
}

// How many pixels of a thing show in the frame: those that change when it
// alone is hidden.
int PixelsOf(const std::vector<Color32>& with, const std::vector<Color32>& without) {
    int n = 0;
    for (std::size_t i = 0; i < with.size() && i < without.size(); ++i) {
        const Color32 a = with[i], b = without[i];
        if (std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) >= 24) ++n;
    }
    return n;
}

// What draws a garden Brewling's body.
std::vector<Ref<Renderer>> BodyOf(GardenBrewling& brewling) {
    return brewling.prizeBody ? brewling.prizeBody->GetComponentsInChildren<Renderer>() : std::vector<Ref<Renderer>>{};
}

// With a SKIP drawn over a site at work, the working Brewling and the
// site's progress bar each show nearly all they show with no SKIP drawn.
// Both read whole, and the picture is kept under `picture` when asked for.
void ExpectInSightUnderTheSkip(const std::function<void(bool)>& showSkip, GameObject& skipPanel, Canvas& bar,
                               const std::vector<Ref<Renderer>>& brewling, const std::string& where,
                               const std::string& picture) {
    const auto showBrewling = [&](bool shown) {
        for (auto& r : brewling) r->SetEnabled(shown);
    };
    const auto with = DrawnFrame();
    showBrewling(false);
    const auto withoutBrewling = DrawnFrame();
    showBrewling(true);
    bar.SetEnabled(false);
    const auto withoutBar = DrawnFrame();
    // What shows of each with no SKIP drawn at all.
    showSkip(false);
    const auto noSkipWithoutBar = DrawnFrame();
    bar.SetEnabled(true);
    const auto noSkip = DrawnFrame();
    showBrewling(false);
    const auto noSkipWithoutBrewling = DrawnFrame();
    showBrewling(true);
    showSkip(true);
    const int brewlingWhole = PixelsOf(noSkip, noSkipWithoutBrewling);
    const int barWhole = PixelsOf(noSkip, noSkipWithoutBar);
    ASSERT_GT(brewlingWhole, 100) << where << ": the Brewling is on the screen";
    ASSERT_GT(barWhole, 100) << where << ": the bar is on the screen";
    EXPECT_GE(PixelsOf(with, withoutBrewling), 0.9 * brewlingWhole) << where << ": the Brewling shows";
    EXPECT_GE(PixelsOf(with, withoutBar), 0.9 * barWhole) << where << ": the progress bar shows";
    EXPECT_EQ(PanelFindings(&skipPanel), "") << where;
    EXPECT_EQ(PanelFindings(bar.gameObject().Get()), "") << where;
    if (const char* keep = std::getenv("BREW_SCREEN_CHECK_PICTURES"); keep && *keep) {
        std::filesystem::create_directories(keep);
        ScreenCapture::CaptureScreenshot((std::filesystem::path(keep) / (picture + ".png")).string());
    }
}

// A gem rock mined by a Brewling, at the nearest, the usual and the farthest
// zoom with the camera on the rock as a focus puts it: its SKIP leaves the
// working Brewling and the "CLEARING..." bar over the rock in sight, each
// showing nearly all it shows with no SKIP drawn.
TEST_F(GardenBuildingRun, AMinedGemRocksSkipLeavesItsBrewlingAndProgressBarInSight) {
    Screen::SetResolution(540, 960);
    Ref<GardenManaTree> tree;
    ASSERT_NO_FATAL_FAILURE(OpenTheSeededGarden(tree));
    // A Brewling of the player's, saved once the garden is open: its card
    // was dragged into the garden and the strip is gone.
    const int workerId = SaveABrewling();
    auto garden = GardenController::Find();
    auto rocks = World::Get().FindObjectsOfType<GardenGemRock>();
    ASSERT_FALSE(rocks.empty()) << "the seed's gem rocks";
    Ref<GardenGemRock> rock = rocks.front();
    // The cell before the rock cleared, and a Brewling put down there sent to mine it.
    const Vector2Int front = rock->baseData().gridPosition + Vector2Int(0, -1);
    if (!garden->IsEmptyCell(front.x, front.y)) garden->RemoveGardenPOI(front);
    Frames(2);
    auto worker = garden->AddBrewling(workerId, garden->grid.GridPosToWorld(front));
    ASSERT_TRUE(worker);
    garden->grabbedBrewling = {};
    garden->inputState = GardenController::InputState::None;
    worker->DropBrewling();
    Frames(2);
    if (!rock->baseData().isExecuting) {
        worker->SetIdle();
        ASSERT_TRUE(worker->GoToPOI(Ref<GardenPOI>(rock.Get())));
    }
    ASSERT_TRUE(FramesUntil([&] { return rock->baseData().isExecuting; }, 900)) << "the Brewling mines the rock";
    ASSERT_TRUE(rock->rvCompleteCanvas && rock->progressBar);
    auto skip = rock->rvCompleteCanvas->canvas;
    auto bar = rock->progressBar->GetComponent<Canvas>();
    ASSERT_TRUE(skip && bar);
    const auto brewlingRenderers = BodyOf(*worker);
    ASSERT_FALSE(brewlingRenderers.empty()) << "the Brewling's body";
    auto frames = [this](int n) { Frames(n); };
    for (float zoom : {GardenController::kMinZoom, 18.0f, GardenController::kMaxZoom}) {
        ZoomTo(*garden, zoom, frames);
        testing_support::GardenLookAt(tw, *garden, rock->centerPosition());
        Frames(3);
        const std::string where = "zoom " + std::to_string(zoom);
        ASSERT_TRUE(skip->enabled() && bar->enabled()) << where << ": both panels drawn";
        ASSERT_NO_FATAL_FAILURE(ExpectInSightUnderTheSkip(
            [&](bool shown) { skip->SetEnabled(shown); }, *rock->rvCompleteCanvas->gameObject(), *bar,
            brewlingRenderers, where, "gem-rock-skip-" + std::to_string(static_cast<int>(zoom))));
    }
}

// A Brewling dragged from its card and put down in front of the unbought
// building or on its blueprint, at the nearest, the usual and the farthest
// zoom: the building's buy label reads whole over it, and a tap on its BUY
// buys the building rather than picking the Brewling up.
TEST_F(GardenBuildingRun, ABrewlingPutDownAtAnUnboughtBuildingLeavesItsBuyReadableAndPressable) {
    Screen::SetResolution(540, 960);
    ASSERT_NO_FATAL_FAILURE(StartTheGame());
    for (int i = 0; i < 6; ++i) SaveABrewling(); // a card for each put-down
    ASSERT_NO_FATAL_FAILURE(OpenTheGarden());
    auto garden = GardenController::Find();
    auto screen = UI_Garden::panel();
    ASSERT_TRUE(screen);
    const Vector2Int site{3, 4};
    auto frames = [this](int n) { Frames(n); };
    struct PutDown {
        const char* where;
        Vector2Int cell; // the cell let go over, from the building's own
    };
    const PutDown putDowns[] = {{"in front", {0, -1}}, {"on its blueprint", {1, 1}}};
    for (float zoom : {GardenController::kMinZoom, 18.0f, GardenController::kMaxZoom})
        for (const PutDown& at : putDowns) {
            const std::string where = std::string(at.where) + " at zoom " + std::to_string(zoom);
            auto building = Ref<GardenBuilding>(dynamic_cast<GardenBuilding*>(garden->GetGardenPOI(site).Get()));
            ASSERT_TRUE(building && building->clickArrow) << where << ": the seed's unbought building";
            garden->grid.inventory.rocks(50);
            garden->grid.inventory.wood(50);
            ZoomTo(*garden, zoom, frames);
            // The building in the upper half of the screen, far enough above the
            // card strip for a lift that places the Brewling.
            const Vector3 before = garden->grid.GridPosToWorld(site + Vector2Int(0, -1));
            testing_support::GardenLookAt(tw, *garden, before + Vector3(0, 0, -1.5f));
            const Vector3 letGo = garden->grid.GridPosToWorld(site + at.cell);
            Frames(30);
            ASSERT_FALSE(screen->brewlingElements.empty()) << where;
            auto card = screen->brewlingElements.front();
            const Rect r = RectTransformUtility::ScreenRect(card->rt().Get(), nullptr);
            const Vector2 from(r.x + r.width / 2, r.y + r.height / 2);
            const Vector2 to = testing_support::GardenScreenPoint(letGo);
            const std::size_t placed = garden->brewlings.size();
            Input::QueueMouseButton(0, true, from);
            Frames(1);
            for (int i = 1; i <= 20; ++i) {
                Input::QueueMouseMove(from + (to - from) * (i / 20.0f));
                Frames(1);
            }
            Input::QueueMouseButton(0, false, to);
            Frames(2);
            ASSERT_EQ(garden->brewlings.size(), placed + 1) << where << ": the card's Brewling put down";
            auto put = garden->brewlings.back();
            ASSERT_TRUE(put);
            EXPECT_NE(put->brewlingData().brewlingState, BrewlingState::Busy) << where << ": let go";

            auto buy = building->clickArrow->transform()->Find("Buy");
            ASSERT_TRUE(buy && buy->gameObject()->activeInHierarchy()) << where;
            EXPECT_EQ(PanelFindings(building->clickArrow.Get()), "") << where;
            const Rect b =
                RectTransformUtility::ScreenRect(buy->GetComponent<RectTransform>().Get(), Camera::main().Get());
            if (const char* keep = std::getenv("BREW_SCREEN_CHECK_PICTURES"); keep && *keep) {
                std::filesystem::create_directories(keep);
                const std::string file = "put-down-" + std::to_string(at.cell.y) + "-" +
                                         std::to_string(static_cast<int>(zoom)) + ".png";
                ScreenCapture::CaptureScreenshot((std::filesystem::path(keep) / file).string());
            }
            TapAt({b.x + b.width / 2, b.y + b.height / 2});
            EXPECT_TRUE(building->data.purchased) << where << ": the tap on BUY bought it";
            EXPECT_EQ(garden->grid.inventory.rocks(), 40) << where;
            EXPECT_NE(garden->inputState, GardenController::InputState::MoveBrewling)
                << where << ": no Brewling picked up";
            // The building unbought again for the next put-down, its Brewling gone.
            const auto kind = building->data.buildingType;
            garden->RemoveGardenPOI(site);
            Frames(1);
            garden->AddBuildingPOI(site, kind, true);
            GardenBuilding::buildingsToFocusOn.clear(); // a new building the camera would fly to
            for (auto& bw : std::vector(garden->brewlings))
                if (bw) garden->RemoveBrewling(bw);
            Frames(2);
        }
}

// The garden's hint shown on the garden screen lies clear of its buttons, and
// under the reward popups, whose buttons it never hides.
TEST_F(GardenBuildingRun, TheGardensHintLiesClearOfEveryButtonAndUnderThePopups) {
    Screen::SetResolution(540, 960);
    Ref<GardenManaTree> tree;
    ASSERT_NO_FATAL_FAILURE(OpenTheSeededGarden(tree));
    auto hints = UI_Tutorial::Find();
    ASSERT_TRUE(hints);
    auto buttonsHidden = [](const std::vector<ScreenFinding>& found) {
        std::string out;
        for (const auto& f : found)
            if (f.kind == "button-covered" || f.kind == "unpressable") out += f.Describe() + "\n";
        return out;
    };
    hints->ShowTutorial(UI_Tutorial::TutorialID::garden);
    Frames(5);
    EXPECT_EQ(buttonsHidden(CheckScreen()), "") << "the garden screen with its hint";
    auto checkPopup = [&](const std::string& name) {
        auto popup = Named(CanvasController::Instance()->popups, name);
        ASSERT_TRUE(popup && popup->activeInHierarchy()) << name;
        hints->ShowTutorial(UI_Tutorial::TutorialID::garden);
        Frames(2);
        ScreenCheckOptions options;
        options.within = popup.Get();
        EXPECT_EQ(DescribeFindings(CheckScreen(options)), "") << name << " over the hint";
    };
    UI_BuildingProcessReward::Show("Butterfly");
    Frames(60);
    checkPopup("BuildingProcessReward");
    CanvasController::GetPopup<UI_BuildingProcessReward>()->Claim();
    Frames(60);
    auto chest = CanvasController::GetPopup<UI_ChestReward>();
    ASSERT_TRUE(chest);
    chest->QueueReward({{"Butterfly"}}, {}, 0);
    Frames(90); // opened, and its prize shown with the collect and main menu buttons
    checkPopup("ChestReward");
}


// How many pixels of a world canvas show on the screen as it stands.
int InkOf(Canvas& canvas) {
    const auto with = DrawnFrame();
    canvas.SetEnabled(false);
    const auto without = DrawnFrame();
    canvas.SetEnabled(true);
    return PixelsOf(with, without);
}

// A ripe mana tree collected, at the nearest, the usual and the
// farthest zoom: its "+N" crystals rise drawn over it while the levelled
// tree's price and buy button come up beside them, the reward readable and
// covering none of the tree's buttons.
TEST_F(GardenBuildingRun, ACollectedTreesRewardRisesOnTheScreenClearOfItsPanels) {
    Screen::SetResolution(540, 960);
    Ref<GardenManaTree> tree;
    ASSERT_NO_FATAL_FAILURE(OpenTheSeededGarden(tree));
    auto garden = GardenController::Find();
    garden->grid.inventory.rocks(999);
    garden->grid.inventory.wood(999);
    auto frames = [this](int n) { Frames(n); };
    for (float zoom : {GardenController::kMinZoom, 18.0f, GardenController::kMaxZoom}) {
        const std::string where = "zoom " + std::to_string(zoom);
        ZoomTo(*garden, zoom, frames);
        testing_support::GardenLookAt(tw, *garden, tree->centerPosition());
        Frames(3);
        if (zoom == GardenController::kMinZoom) {
            // Ripe and collected as its tap does; from then on the levelled
            // tree shows its price, and its model pays a crop again.
            tree->ProcessComplete();
            ASSERT_TRUE(tree->clickClaim) << where << ": ripe";
            const int crystals = PlayerData::ManaCrystals();
            tree->ClaimReward();
            ASSERT_GT(PlayerData::ManaCrystals(), crystals) << where << ": collected";
        } else {
            ASSERT_TRUE(tree->Model());
            tree->Model()->Collect(25);
        }
        auto texts = World::Get().FindObjectsOfType<FloatingText>();
        ASSERT_EQ(texts.size(), 1u) << where << ": the reward rises";
        Ref<FloatingText> reward = texts.front();
        auto canvas = reward->GetComponent<Canvas>();
        ASSERT_TRUE(canvas);
        for (int at : {10, 40}) { // a moment after the tap, and risen most of its way
            Frames(at == 10 ? 8 : 30);
            ASSERT_TRUE(reward) << where;
            const std::string when = where + ", frame " + std::to_string(at);
            ASSERT_TRUE(canvas->enabled()) << when << ": drawn while the tree is on the screen";
            EXPECT_GT(InkOf(*canvas), 40) << when << ": the reward's ink on the screen";
            EXPECT_EQ(PanelFindings(reward->gameObject().Get()), "") << when << ": the reward";
            std::vector<GameObject*> panels;
            tree->CollectPanels(panels);
            EXPECT_FALSE(panels.empty()) << when << ": the levelled tree's price";
            // What the tree's own model hides of its panels close up is not the reward's doing.
            for (GameObject* panel : panels) {
                if (!panel->activeInHierarchy()) continue;
                EXPECT_EQ(PanelFindings(panel).find("FloatingText"), std::string::npos)
                    << when << ": " << panel->name() << ": " << PanelFindings(panel);
            }
            if (const char* keep = std::getenv("BREW_SCREEN_CHECK_PICTURES"); keep && *keep) {
                std::filesystem::create_directories(keep);
                ScreenCapture::CaptureScreenshot((std::filesystem::path(keep) / ("tree-reward-" +
                    std::to_string(static_cast<int>(zoom)) + "-" + std::to_string(at) + ".png")).string());
            }
        }
        Frames(90); // risen and gone
        EXPECT_TRUE(World::Get().FindObjectsOfType<FloatingText>().empty()) << where;
    }
}


// The repaired portal, at the nearest, the usual and the farthest zoom: its
// gem slots above it are drawn on the screen and readable, and a press on
// them is a press on the portal.
TEST_F(GardenBuildingRun, ARepairedPortalsGemSlotsAreDrawnAndPressedAsThePortal) {
    Screen::SetResolution(540, 960);
    Ref<GardenManaTree> tree;
    ASSERT_NO_FATAL_FAILURE(OpenTheSeededGarden(tree));
    auto garden = GardenController::Find();
    auto portals = World::Get().FindObjectsOfType<GardenPortal>();
    ASSERT_FALSE(portals.empty()) << "the seed's portal";
    Ref<GardenPortal> portal = portals.front();
    portal->data.purchased = true; // repaired, as a paid repair leaves it
    portal->UpdateMesh();
    ASSERT_TRUE(portal->gemProgress && portal->gemProgress->activeInHierarchy());
    auto canvas = portal->gemProgress->GetComponent<Canvas>();
    ASSERT_TRUE(canvas);
    auto frames = [this](int n) { Frames(n); };
    int looked = 0;
    for (float zoom : {GardenController::kMinZoom, 18.0f, GardenController::kMaxZoom}) {
        const std::string where = "zoom " + std::to_string(zoom);
        ZoomTo(*garden, zoom, frames);
        testing_support::GardenLookAt(tw, *garden, portal->centerPosition() + Vector3(0, 0, 2));
        Frames(3);
        auto inView = portal->gemProgress->GetComponent<GardenPanelInView>();
        ASSERT_TRUE(inView);
        if (!testing_support::PanelPlaceOnScreen(inView->place())) {
            EXPECT_FALSE(canvas->enabled()) << where << ": hidden with its place off the screen";
            continue;
        }
        ++looked;
        ASSERT_TRUE(canvas->enabled()) << where << ": drawn while the portal is on the screen";
        EXPECT_GT(InkOf(*canvas), 100) << where << ": the slots' ink on the screen";
        EXPECT_EQ(PanelFindings(portal->gemProgress.Get()), "") << where;
        if (const char* keep = std::getenv("BREW_SCREEN_CHECK_PICTURES"); keep && *keep) {
            std::filesystem::create_directories(keep);
            ScreenCapture::CaptureScreenshot(
                (std::filesystem::path(keep) / ("portal-gems-" + std::to_string(static_cast<int>(zoom)) + ".png"))
                    .string());
        }
        // The middle slot pressed: the press takes the portal.
        auto slot = portal->gemProgress->transform()->GetChild(0)->GetChild(1);
        ASSERT_TRUE(slot);
        const Rect r = RectTransformUtility::ScreenRect(slot->gameObject()->GetComponent<RectTransform>().Get(),
                                                        Camera::main().Get());
        const Vector2 at{r.x + r.width / 2, r.y + r.height / 2};
        FramesUntil([&] { return Time::time() - garden->lastFocusTime > 0.55f; }, 60);
        Input::QueueMouseButton(0, true, at);
        Frames(1);
        EXPECT_EQ(garden->touchedPOI.Get(), static_cast<GardenPOI*>(portal.Get())) << where << ": the press took the portal";
        garden->touchedPOI = {};
        garden->inputState = GardenController::InputState::None; // let go without a tap: only the press is looked at
        Input::QueueMouseButton(0, false, at);
        Frames(3);
    }
    EXPECT_GE(looked, 2) << "the slots were looked at on the screen";
}


// A building under construction where the funnel sells the skip, at the
// nearest, the usual and the farthest zoom with the camera on the building:
// its SKIP leaves the Brewling at work and the "BUILDING..." bar in sight,
// each showing nearly all it shows with no SKIP drawn.
TEST_F(GardenBuildingRun, ABuildingsConstructionSkipLeavesItsBrewlingAndProgressBarInSight) {
    Screen::SetResolution(540, 960);
    ASSERT_NO_FATAL_FAILURE(StartTheGame());
    const int workerId = SaveABrewling();
    ASSERT_NO_FATAL_FAILURE(OpenTheGarden());
    auto garden = GardenController::Find();
    auto& funnel = const_cast<LevelFunnel&>(LevelAssets::CurrentFunnel());
    const bool sold = funnel.finishConstructionRV;
    funnel.finishConstructionRV = true;
    auto building = Ref<GardenBuilding>(dynamic_cast<GardenBuilding*>(garden->GetGardenPOI({3, 4}).Get()));
    ASSERT_TRUE(building) << "the seed's building";
    garden->grid.inventory.rocks(50);
    garden->grid.inventory.wood(50);
    auto worker = garden->AddBrewling(workerId, building->centerPosition() + Vector3(-4, 0, -4));
    ASSERT_TRUE(worker);
    garden->grabbedBrewling = {};
    garden->inputState = GardenController::InputState::None;
    worker->DropBrewling();
    testing_support::GardenLookAt(tw, *garden, building->centerPosition());
    Frames(40);
    TapSite(*building);
    ASSERT_TRUE(building->data.purchased);
    ASSERT_TRUE(FramesUntil([&] { return building->baseData().isExecuting; }, 900)) << "a Brewling builds it";
    ASSERT_TRUE(building->buildingCanvas && building->buildingCanvas->rvSkip && building->progressBar);
    auto skip = building->buildingCanvas->rvSkip;
    auto bar = building->progressBar->GetComponent<Canvas>();
    ASSERT_TRUE(bar);
    const auto brewlingRenderers = BodyOf(*worker);
    ASSERT_FALSE(brewlingRenderers.empty()) << "the Brewling's body";
    auto frames = [this](int n) { Frames(n); };
    for (float zoom : {GardenController::kMinZoom, 18.0f, GardenController::kMaxZoom}) {
        ZoomTo(*garden, zoom, frames);
        // Between the building and its Brewling, as a player watching the work puts it.
        const Vector3 brewlingAt = worker->transform()->position();
        testing_support::GardenLookAt(tw, *garden, (building->centerPosition() + brewlingAt) * 0.5f);
        Frames(3);
        const std::string where = "zoom " + std::to_string(zoom);
        ASSERT_TRUE(skip->activeInHierarchy() && bar->enabled()) << where << ": the SKIP and the bar drawn";
        ASSERT_NO_FATAL_FAILURE(ExpectInSightUnderTheSkip(
            [&](bool shown) { skip->SetActive(shown); }, *building->buildingCanvas->gameObject(), *bar,
            brewlingRenderers, where, "building-skip-" + std::to_string(static_cast<int>(zoom))));
    }
    funnel.finishConstructionRV = sold;
}

// The seeded garden with every site's panel up (the ripe tree's COLLECT, the
// dug chests' TAP TO REVEAL, the unbought building's TAP TO BUY, the portal's
// REPAIR), pictured close up and far over the tree and over the portal:
// every drawn panel reads whole. With $BREW_SCREEN_CHECK_PICTURES
// naming a folder each picture is kept there, to be looked at.
TEST_F(GardenBuildingRun, EverySitesPanelIsDrawnBesideItsSiteAndReadsWhole) {
    Screen::SetResolution(540, 960);
    Ref<GardenManaTree> tree;
    ASSERT_NO_FATAL_FAILURE(OpenTheSeededGarden(tree));
    auto garden = GardenController::Find();
    tree->ProcessComplete();
    auto portals = World::Get().FindObjectsOfType<GardenPortal>();
    ASSERT_FALSE(portals.empty());
    auto portal = portals.front();
    // Prices the player can pay, drawn in full colour.
    garden->grid.inventory.rocks(999);
    garden->grid.inventory.wood(999);
    PlayerData::SetManaCrystals(999);
    garden->RemoveGardenPOI(portal->baseData().gridPosition + Vector2Int(-1, 0));
    portal->CheckIfUpgradable();
    Frames(1);
    for (auto& chest : World::Get().FindObjectsOfType<GardenBuriedTreasure>()) chest->ExecuteComplete(nullptr);
    Frames(2);
    const char* keep = std::getenv("BREW_SCREEN_CHECK_PICTURES");
    auto frames = [this](int n) { Frames(n); };
    int drawn = 0;
    const std::pair<const char*, Vector3> over[] = {{"tree", tree->centerPosition()},
                                                    {"portal", portal->centerPosition()}};
    for (float zoom : {8.0f, 30.0f})
        for (const auto& [name, ground] : over) {
            ZoomTo(*garden, zoom, frames);
            testing_support::GardenLookAt(tw, *garden, ground);
            Frames(2);
            const std::string where = std::string("over the ") + name + " at zoom " + std::to_string(static_cast<int>(zoom));
            for (auto& site : garden->pois) {
                if (!site) continue;
                std::vector<GameObject*> panels;
                site->CollectPanels(panels);
                for (GameObject* panel : panels) {
                    auto canvas = panel->GetComponent<Canvas>();
                    if (!panel->activeInHierarchy() || !canvas || !canvas->enabled()) continue;
                    ++drawn;
                    EXPECT_EQ(PanelFindings(panel), "") << where << ": " << panel->name();
                }
            }
            if (keep && *keep) {
                std::filesystem::create_directories(keep);
                ScreenCapture::CaptureScreenshot(
                    (std::filesystem::path(keep) / ("panels-" + std::string(name) + "-" +
                                                    std::to_string(static_cast<int>(zoom)) + ".png"))
                        .string());
            }
        }
    EXPECT_GT(drawn, 4);
}

} // namespace
} // namespace render_test
