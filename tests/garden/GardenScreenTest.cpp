// The garden screen of the shipped game scene, played through the real
// pointer path: the card bar's lift threshold and filters, cards growing in
// and flying out, the counters, and its buttons.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/platform/Publisher.h"
#include "engine/platform/SystemInfo.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Mesh.h"
#include "engine/render/Screen.h"
#include "engine/render/Graphics.h"
#include "engine/serial/Instantiate.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/serial/Resources.h"
#include "engine/storage/DataFiles.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/DrawnOnScreen.h"
#include "framework/PlayerData.h"
#include "framework/Preloader.h"
#include "framework/RoutineHelper.h"
#include "garden/GardenBrewling.h"
#include "garden/GardenController.h"
#include "garden/GardenPanelInView.h"
#include "garden/GardenUIScaler.h"
#include "engine/physics/BoxCollider.h"
#include "garden/sites/GardenManaTree.h"
#include "engine/ui/RectTransform.h"
#include "garden/sites/GardenManaTreeCanvas.h"
#include "garden/sites/GardenBuilding.h"
#include "garden/sites/GardenCauldron.h"
#include "garden/sites/ArrowObject.h"
#include "garden/sites/GardenPortal.h"
#include "garden/sites/GardenGemRock.h"
#include "garden/sites/GardenBuildingCanvas.h"
#include "level/LevelFunnel.h"
#include "garden/sites/UpgradePortalCanvas.h"
#include "garden/sites/GardenBuriedTreasure.h"
#include "garden/sites/HiddenBuilding.h"
#include "garden/sites/GardenTargetArrows.h"
#include "level/BrewlingImages.h"
#include "level/CurveManager.h"
#include "screens/BrewlingBar.h"
#include "screens/BrewlingElement.h"
#include "screens/CanvasController.h"
#include "screens/DebugMenuBase.h"
#include "screens/GardenInventory.h"
#include "screens/OpenDroppedChestTutorial.h"
#include "screens/UI_Garden.h"
#include "screens/UI_BuildingProcessReward.h"
#include "level/IngredientBase.h"
#include "engine/render/Renderer.h"
#include "level/LevelAssets.h"
#include "screens/UI_FadeToBlack.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "screens/UI_ManacrystalCollected.h"
#include "screens/UI_Tutorial.h"
#include "tests/garden/GardenTestSupport.h"
#include "tests/support/GardenTaps.h"
#include "tests/support/TestWorld.h"

using engine::Input;
using engine::Ref;
using engine::Vector2;
using engine::Vector2Int;

namespace {

class GardenScreenTest : public ::testing::Test {
protected:
    testing_support::TestWorld tw;
    Ref<GardenController> garden;
    Ref<UI_Garden> screen;

    GardenScreenTest() {
        engine::Resources::Install();
        engine::Resources::RegisterSceneTemplates();
        engine::SystemInfo::SetDeviceModel("Desktop");
        engine::SystemInfo::SetOperatingSystem("Linux");
        engine::Screen::SetResolution(540, 960);
    }
    ~GardenScreenTest() override {
        Preloader::didPreload = false;
        engine::SystemInfo::ResetToMachine();
        RoutineHelper::StopAllRoutines();
    }

    // Three saved Brewlings, none placed; the first level is behind the player.
    static void SaveThree() { SaveMany(3); }
    static void SaveMany(int count) {
        PlayerData::SavedBrewlings saved;
        const char* bodies[] = {"Body_Blob", "Body_Bunny", "Body_Drake"};
        for (int i = 1; i <= count; ++i) {
            PlayerData::SavedBrewling b;
            b.brewlingId = i;
            b.firstName = "Pip";
            IngredientPrizeContribution body;
            body.contributionType = IngredientPrizeContribution::ContributionType::Body;
            body.bodyId.name = bodies[(i - 1) % 3];
            b.contributions.push_back(body);
            saved.brewlings.push_back(b);
        }
        PlayerData::SetSavedBrewlings(saved);
        PlayerData::SetSelectedLevelIdx(1);
    }

    // Scene 1 booted, the garden shown the way the main screen shows it.
    void OpenGarden() {
        Preloader::didPreload = true;
        engine::SceneManager::LoadSceneImmediate(1);
        tw.Step(3);
        garden = GardenController::Find();
        ASSERT_TRUE(garden);
        garden->Show();
        tw.Step(30);
        screen = UI_Garden::panel();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(screen->gameObject()->activeInHierarchy());
    }

    std::vector<int> CardIds() const {
        std::vector<int> ids;
        for (auto& c : screen->brewlingElements)
            if (c) ids.push_back(c->savedBrewling.brewlingId);
        return ids;
    }
    Ref<BrewlingElement> Card(int id) const {
        for (auto& c : screen->brewlingElements)
            if (c && c->savedBrewling.brewlingId == id) return c;
        return {};
    }
    static Vector2 Middle(const Ref<engine::GameObject>& go) {
        const auto r = engine::RectTransformUtility::ScreenRect(go->GetComponent<engine::RectTransform>().Get(), nullptr);
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    void Press(Vector2 at) { garden_pointer::Press(tw, at); }
    void MoveTo(Vector2 from, Vector2 to, int frames = 10) { garden_pointer::MoveTo(tw, from, to, frames); }
    void Release(Vector2 at) { garden_pointer::Release(tw, at); }
    void Tap(const Ref<engine::GameObject>& go) {
        ASSERT_TRUE(go && go->activeInHierarchy()) << (go ? go->name() : "none");
        const Vector2 at = Middle(go);
        Press(at);
        Release(at);
    }
    bool Placed(int id) const {
        return std::any_of(garden->brewlings.begin(), garden->brewlings.end(),
                           [id](const Ref<GardenBrewling>& b) { return b && b->brewlingId() == id; });
    }
    // The second world shown after a merge, its cauldron (and unless asked
    // otherwise its portal) already shown once.
    void OpenSecondWorld(bool portalShown = true) {
        SaveThree();
        PlayerData::SetWorldIdx(1);
        PlayerData::SetHasMergedBrewling(true);
        PlayerData::SetHasFocusedPortal(1, portalShown);
        PlayerData::SetHasFocusedCauldron(1, true);
        OpenGarden();
    }
    // A worker on a free cell beside a site's footprint, placed as a dragged card
    // places it and put down at once.
    Ref<GardenBrewling> WorkerBeside(GardenPOI& site) { return WorkerBeside(site, 1); }
    template <typename T> Ref<T> SiteOf() const {
        for (auto& poi : garden->pois)
            if (auto* t = dynamic_cast<T*>(poi.Get())) return Ref<T>(t);
        return {};
    }
    // The camera put near a site where its panel is drawn whole (a panel that
    // is not drawn takes no press).
    // Then the player reads it (read), or taps at once.
    void LookWherePanelIsDrawn(GardenPOI& site, engine::GameObject& panel, bool read = true) {
        auto canvas = panel.GetComponent<engine::Canvas>();
        ASSERT_TRUE(canvas);
        for (float dz : {-4.0f, -2.0f, -6.0f})
            for (float dx : {0.0f, 2.0f, -2.0f, 4.0f}) {
                testing_support::GardenLookAt(tw, *garden, site.centerPosition() + engine::Vector3(dx, 0, dz));
                tw.Step();
                if (!canvas->enabled()) continue;
                if (read) testing_support::WaitToRead(tw);
                return;
            }
        FAIL() << panel.name() << " is drawn from no pose near its site";
    }
    // The middle of a world panel's largest drawn part, on the screen.
    static Vector2 PanelMiddle(engine::GameObject& panel) {
        Vector2 at{-1, -1};
        float area = 0.0f;
        for (auto& g : panel.GetComponentsInChildren<engine::Graphic>()) {
            if (!g->isActiveAndEnabled() || g->color.a <= 0.01f) continue;
            const auto r = engine::RectTransformUtility::ScreenRect(engine::RectTransform::Of(g->transform().Get()),
                                                                    engine::Camera::main().Get());
            if (r.width * r.height > area) area = r.width * r.height, at = r.center();
        }
        return at;
    }
    // The tree ripe as a live ripening leaves it, its "COLLECT" bubble up.
    static void RipeOnShow(GardenManaTree& tree) {
        tree.data.state = GardenManaTree::ManaTreeState::ReadyToClaim;
        tree.ProcessComplete();
    }
    // A saved Brewling put down beside a site, as a dragged card puts it.
    Ref<GardenBrewling> WorkerBeside(GardenPOI& site, int id) {
        const Vector2Int origin = site.baseData().gridPosition, size = site.baseData().size;
        for (int x = origin.x - 1; x <= origin.x + size.x; ++x)
            for (int y = origin.y - 1; y <= origin.y + size.y; ++y)
                if (garden->grid.GetCell(x, y) && !garden->GetGardenPOI({x, y})) {
                    auto worker = garden->AddBrewling(id, garden->grid.GridPosToWorld(x, y));
                    garden->grabbedBrewling = {};
                    garden->inputState = GardenController::InputState::None;
                    worker->DropBrewling();
                    tw.Step(2);
                    return worker;
                }
        return {};
    }
    // A press and release at the middle of a world panel's part.
    // The garden shown with stock for any price: its first unbought building,
    // "TAP TO BUY" label up; none when the world has no such building.
    Ref<GardenBuilding> OpenAtAnUnboughtBuilding() {
        SaveThree();
        OpenGarden();
        garden->grid.inventory.rocks(999);
        garden->grid.inventory.wood(999);
        auto building = SiteOf<GardenBuilding>();
        return building && building->clickArrow && !building->data.purchased ? building : Ref<GardenBuilding>{};
    }
    void TapPanel(const Ref<engine::GameObject>& part) {
        ASSERT_TRUE(part && part->activeInHierarchy());
        const auto r = engine::RectTransformUtility::ScreenRect(engine::RectTransform::Of(part->transform().Get()),
                                                                engine::Camera::main().Get());
        Press({r.x + r.width / 2, r.y + r.height / 2});
        Release({r.x + r.width / 2, r.y + r.height / 2});
    }
    Ref<engine::GameObject> Child(const std::string& path) const {
        auto t = screen->transform()->Find(path);
        return t ? t->gameObject() : Ref<engine::GameObject>{};
    }
};

// The canvas is 1920 units high on a 960-pixel screen: 2 units a pixel, so
// the 300-unit lift is 150 pixels.
TEST_F(GardenScreenTest, ACardLiftedExactly300UnitsStaysAndOneUnitMorePlacesItsBrewling) {
    SaveThree();
    OpenGarden();
    ASSERT_EQ(CardIds(), (std::vector<int>{1, 2, 3}));
    EXPECT_FLOAT_EQ(BrewlingElement::CanvasUnitsPerPixel(), 2.0f);
    auto card = Card(1);
    const auto rest = card->brewlingImgRt->anchoredPosition();
    const auto ease = CurveManager::GetCurve("EaseOut");
    const Vector2 from = Middle(card->gameObject());

    Press(from);
    MoveTo(from, from + Vector2(0, 150.0f));
    EXPECT_FALSE(Placed(1)) << "t = 0 is not past the threshold";
    EXPECT_FLOAT_EQ(card->brewlingImgRt->anchoredPosition().y, rest.y + 300.0f);
    EXPECT_NEAR(card->brewlingImgRt->localScale().x, ease.Evaluate(0.0f), 1e-4f);
    Release(from + Vector2(0, 150.0f));
    EXPECT_EQ(card->brewlingImgRt->anchoredPosition(), rest) << "let go below the threshold: back at rest";
    EXPECT_NEAR(card->brewlingImgRt->localScale().x, ease.Evaluate(1.0f), 1e-4f);

    Press(from);
    MoveTo(from, from + Vector2(0, 150.5f));
    EXPECT_TRUE(Placed(1)) << "one unit more places it where the pointer meets the ground";
    EXPECT_TRUE(card->disabled);
    Release(from + Vector2(0, 150.5f));
    tw.Step(15);
    EXPECT_FALSE(card) << "the card flew out and is gone";
    EXPECT_EQ(CardIds(), (std::vector<int>{2, 3}));
    ASSERT_TRUE(PlayerData::GetSavedBrewling(1));
    EXPECT_TRUE(PlayerData::GetSavedBrewling(1)->hideNewTag) << "a used card shows no \"new\" tag again";
}

// Every Brewling not placed has its place on the strip, which scrolls under a
// sideways drag, coasts on when flung and stops at both ends; cards (and
// their portraits) are made only round the part in view and let go far from it.
TEST_F(GardenScreenTest, TheStripScrollsOverEveryBrewlingMakingCardsOnlyRoundTheView) {
    SaveMany(40);
    OpenGarden();
    ASSERT_EQ(screen->StripBrewlings().size(), 40u);
    auto stripRect = [&] {
        return engine::RectTransformUtility::ScreenRect(screen->scrollRect->GetComponent<engine::RectTransform>().Get(),
                                                        nullptr);
    };
    auto cardRect = [&](const Ref<BrewlingElement>& c) {
        return engine::RectTransformUtility::ScreenRect(c->GetComponent<engine::RectTransform>().Get(), nullptr);
    };
    const auto strip = stripRect();
    const float pitchPx = screen->CardPitch() / BrewlingElement::CanvasUnitsPerPixel();
    const int inView = static_cast<int>(strip.width / pitchPx) + 2;
    const size_t mostCards = static_cast<size_t>(inView + 2 * UI_Garden::kCardsKept);
    // Each card stands at its own place: in strip order, one pitch apart, and
    // every place that shows on the strip has its card.
    auto expectCardsAtTheirPlaces = [&](const std::string& when) {
        ASSERT_FALSE(screen->brewlingElements.empty()) << when;
        EXPECT_LE(screen->brewlingElements.size(), mostCards) << when;
        const auto first = screen->brewlingElements.front();
        const int firstAt = screen->StripIndexOf(first->savedBrewling.brewlingId);
        for (size_t i = 0; i < screen->brewlingElements.size(); ++i) {
            const auto& c = screen->brewlingElements[i];
            ASSERT_EQ(screen->StripIndexOf(c->savedBrewling.brewlingId), firstAt + static_cast<int>(i)) << when;
            EXPECT_NEAR(cardRect(c).x, cardRect(first).x + pitchPx * static_cast<float>(i), 1.0f) << when;
        }
        const auto lastRect = cardRect(screen->brewlingElements.back());
        EXPECT_TRUE(cardRect(first).x <= strip.x || firstAt == 0)
            << when << ": a place left of the first card shows (first " << firstAt << " at " << cardRect(first).x
            << ", strip from " << strip.x << ")";
        EXPECT_TRUE(lastRect.x + lastRect.width >= strip.x + strip.width ||
                    screen->StripIndexOf(screen->brewlingElements.back()->savedBrewling.brewlingId) == 39)
            << when << ": a place right of the last card shows";
    };
    auto portraits = [] {
        int n = 0;
        for (int id = 1; id <= 40; ++id) n += engine::DataFiles::Exists(BrewlingImages::GetPath(id)) ? 1 : 0;
        return n;
    };
    expectCardsAtTheirPlaces("opened");
    EXPECT_EQ(CardIds().front(), 1);
    EXPECT_EQ(portraits(), static_cast<int>(screen->brewlingElements.size())) << "a portrait for each card made only";

    // Sideways drags, a little off the horizontal, scroll the strip to its far end.
    const float y = strip.y + strip.height / 2;
    auto dragSideways = [&](float fromX, float toX, int frames) {
        Press({fromX, y});
        MoveTo({fromX, y}, {toX, y + 12.0f}, frames);
        Release({toX, y + 12.0f});
    };
    const Ref<BrewlingElement> firstCard = Card(1);
    for (int i = 0; i < 12 && !Card(40); ++i) {
        dragSideways(strip.x + strip.width - 20, strip.x + 20, 10);
        tw.Step(30);
        expectCardsAtTheirPlaces("scrolled " + std::to_string(i + 1) + " times");
        EXPECT_FALSE(Placed(CardIds().front())) << "a sideways drag lifts no card";
    }
    ASSERT_TRUE(Card(40)) << "the last Brewling's card came into view";
    EXPECT_FALSE(firstCard) << "the first card, far out of view, was let go";
    tw.Step(60);
    const auto end = cardRect(Card(40));
    EXPECT_NEAR(end.x + end.width, strip.x + strip.width - 20.0f / BrewlingElement::CanvasUnitsPerPixel(), 1.5f)
        << "the strip stops with its last card at the far end";
    dragSideways(strip.x + strip.width - 20, strip.x + 20, 10);
    tw.Step(60);
    EXPECT_NEAR(cardRect(Card(40)).x, end.x, 0.5f) << "and goes no further";

    // A fling back coasts on after the finger lifts, and stops at the start.
    Press({strip.x + 20, y});
    MoveTo({strip.x + 20, y}, {strip.x + strip.width - 20, y}, 4);
    // Where the strip's first place stands, made or not.
    auto stripStart = [&] {
        const auto& front = screen->brewlingElements.front();
        return cardRect(front).x - pitchPx * static_cast<float>(screen->StripIndexOf(front->savedBrewling.brewlingId));
    };
    const float atRelease = stripStart();
    Release({strip.x + strip.width - 20, y});
    tw.Step(5);
    EXPECT_GT(stripStart(), atRelease + 5.0f) << "the strip coasts on";
    // A finger put down on a card, still coasting, holds the strip where it stands.
    const Vector2 onACard = Middle(screen->brewlingElements[screen->brewlingElements.size() / 2]->gameObject());
    Press(onACard);
    const float held = stripStart();
    tw.Step(5);
    EXPECT_NEAR(stripStart(), held, 0.5f) << "the strip coasts on under a finger";
    Release(onACard);
    for (int i = 0; i < 10 && !Card(1); ++i) {
        dragSideways(strip.x + 20, strip.x + strip.width - 20, 4);
        tw.Step(40);
    }
    tw.Step(120);
    ASSERT_TRUE(Card(1));
    expectCardsAtTheirPlaces("back at the start");
    EXPECT_NEAR(cardRect(Card(1)).x, strip.x + 20.0f / BrewlingElement::CanvasUnitsPerPixel(), 1.5f)
        << "the strip stops with its first card at the start";

    // A card scrolled into view is lifted into the garden like any other.
    for (int i = 0; i < 2; ++i) {
        dragSideways(strip.x + strip.width - 20, strip.x + 20, 10);
        tw.Step(60);
    }
    auto card = screen->brewlingElements[screen->brewlingElements.size() / 2];
    const int id = card->savedBrewling.brewlingId;
    ASSERT_GT(id, inView) << "a card that was out of view when the garden opened";
    const Vector2 from = Middle(card->gameObject());
    Press(from);
    MoveTo(from, from + Vector2(0, 200.0f));
    Release(from + Vector2(0, 200.0f));
    tw.Step(15);
    EXPECT_TRUE(Placed(id));
    EXPECT_EQ(screen->StripBrewlings().size(), 39u);
    EXPECT_EQ(screen->StripIndexOf(id), -1);
    expectCardsAtTheirPlaces("after the lift");
}

// Each card shows its own Brewling's portrait: the one stored for it, or the
// studio's picture of it taken on the spot, also on the cards the scrolling
// brings into view; Brewlings of different bodies look different.
TEST_F(GardenScreenTest, EachCardShowsItsOwnBrewlingsPortrait) {
    // The studio's pictures drawn for real (headless), the screen itself not.
    engine::GraphicsOptions options;
    options.backend = engine::GraphicsBackend::Headless;
    ASSERT_TRUE(engine::Graphics::Initialize(options));
    struct Shutdown {
        ~Shutdown() { engine::Graphics::Shutdown(); }
    } shutdown;
    engine::RenderSystem::Get().SetDrawInterval(1 << 30);
    SaveMany(30);
    OpenGarden();
    // The last few were pictured before (as a brew pictures its Brewling).
    for (int id = 26; id <= 30; ++id) ASSERT_TRUE(BrewlingImages::Portray(id)) << id;
    auto picture = [](int id) {
        auto bytes = engine::DataFiles::ReadBytes(BrewlingImages::GetPath(id));
        engine::Texture2D png(2, 2);
        EXPECT_TRUE(bytes && png.LoadImage(*bytes)) << id;
        return png.GetPixels32();
    };
    auto shown = [](const Ref<BrewlingElement>& c) -> std::vector<engine::Color32> {
        if (!c->brewlingImg || !c->brewlingImg->enabled() || !c->brewlingImg->sprite) return {};
        auto* tex = dynamic_cast<engine::Texture2D*>(c->brewlingImg->sprite->texture().get());
        return tex ? tex->GetPixels32() : std::vector<engine::Color32>{};
    };
    auto expectOwnPortraits = [&](const std::string& when) {
        const auto strip = engine::RectTransformUtility::ScreenRect(
            screen->scrollRect->GetComponent<engine::RectTransform>().Get(), nullptr);
        int inView = 0;
        for (auto& c : screen->brewlingElements) {
            const auto r = engine::RectTransformUtility::ScreenRect(c->GetComponent<engine::RectTransform>().Get(), nullptr);
            if (r.x + r.width <= strip.x || r.x >= strip.x + strip.width) continue;
            ++inView;
            const int id = c->savedBrewling.brewlingId;
            const auto pixels = shown(c);
            ASSERT_FALSE(pixels.empty()) << when << ": card " << id << " shows no portrait";
            EXPECT_TRUE(pixels == picture(id)) << when << ": card " << id << " shows another picture than its own";
        }
        EXPECT_GT(inView, 3) << when;
    };
    expectOwnPortraits("opened");
    EXPECT_FALSE(shown(Card(1)) == shown(Card(2))) << "a blob and a bunny look different";
    EXPECT_FALSE(shown(Card(2)) == shown(Card(3))) << "a bunny and a drake look different";

    const auto strip = engine::RectTransformUtility::ScreenRect(
        screen->scrollRect->GetComponent<engine::RectTransform>().Get(), nullptr);
    const float y = strip.y + strip.height / 2;
    for (int i = 0; i < 10 && !Card(30); ++i) {
        Press({strip.x + strip.width - 20, y});
        MoveTo({strip.x + strip.width - 20, y}, {strip.x + 20, y}, 10);
        Release({strip.x + 20, y});
        tw.Step(20);
    }
    ASSERT_TRUE(Card(30));
    tw.Step(10);
    expectOwnPortraits("scrolled to the end");
}

// Ten cards lifted by hand, each from its own point of the card, at its own
// length and angle within 45 degrees of vertical, on a screen where the
// threshold is 200 pixels along the drag: all ten Brewlings go into the
// garden. A drag that sets off flatter than 45 degrees scrolls instead.
TEST_F(GardenScreenTest, TenCardsLiftedAtAnglesWithin45DegreesAllGoIntoTheGarden) {
    engine::Screen::SetResolution(720, 1280);
    SaveMany(12);
    OpenGarden();
    const float k = BrewlingElement::CanvasUnitsPerPixel();
    ASSERT_FLOAT_EQ(k, 1.5f);
    const auto strip = engine::RectTransformUtility::ScreenRect(
        screen->scrollRect->GetComponent<engine::RectTransform>().Get(), nullptr);
    struct Lift {
        float degrees, pixels; // from vertical, clockwise; along the drag
        Vector2 at;            // where on the card, as fractions of its size
    };
    // Half of them rise less than 200 pixels: a lift counted by its rise alone left those behind.
    const Lift lifts[] = {{0, 270, {0.5f, 0.5f}},    {-44, 300, {0.1f, 0.1f}}, {44, 270, {0.9f, 0.9f}},
                          {30, 280, {0.2f, 0.8f}},   {-43, 270, {0.8f, 0.2f}}, {15, 205, {0.5f, 0.05f}},
                          {-40, 285, {0.05f, 0.5f}}, {41, 262, {0.95f, 0.5f}}, {-10, 210, {0.5f, 0.95f}},
                          {-38, 250, {0.3f, 0.4f}}};
    int placed = 0;
    for (const Lift& lift : lifts) {
        // The first whole card in view that is not flying out.
        Ref<BrewlingElement> card;
        for (auto& c : screen->brewlingElements) {
            const auto r = engine::RectTransformUtility::ScreenRect(c->GetComponent<engine::RectTransform>().Get(), nullptr);
            if (!c->disabled && r.x >= strip.x && r.x + r.width <= strip.x + strip.width) {
                card = c;
                break;
            }
        }
        ASSERT_TRUE(card);
        const int id = card->savedBrewling.brewlingId;
        const auto r = engine::RectTransformUtility::ScreenRect(card->GetComponent<engine::RectTransform>().Get(), nullptr);
        const Vector2 from{r.x + r.width * lift.at.x, r.y + r.height * lift.at.y};
        const float a = glm::radians(lift.degrees);
        const Vector2 to = from + lift.pixels * Vector2(std::sin(a), std::cos(a));
        Press(from);
        MoveTo(from, to, 12);
        Release(to);
        tw.Step(20);
        EXPECT_TRUE(Placed(id)) << lift.pixels << " pixels at " << lift.degrees << " degrees from vertical";
        placed += Placed(id) ? 1 : 0;
    }
    EXPECT_EQ(placed, 10);
    EXPECT_EQ(screen->StripBrewlings().size(), 2u);

    auto card = screen->brewlingElements.front();
    const Vector2 from = Middle(card->gameObject());
    const float a = glm::radians(60.0f);
    Press(from);
    MoveTo(from, from + 300.0f * Vector2(std::sin(a), std::cos(a)), 12);
    EXPECT_EQ(card->brewlingImgRt->anchoredPosition(), card->brewlingImgPos) << "60 degrees from vertical lifts nothing";
    Release(from + 300.0f * Vector2(std::sin(a), std::cos(a)));
    EXPECT_FALSE(Placed(card->savedBrewling.brewlingId));
}

TEST_F(GardenScreenTest, DownwardOrSidewaysDragsNeverMoveThePortrait) {
    SaveThree();
    OpenGarden();
    auto card = Card(2);
    const auto rest = card->brewlingImgRt->anchoredPosition();
    const Vector2 from = Middle(card->gameObject());
    struct Move {
        const char* what;
        Vector2 by;
    };
    for (const Move& m : {Move{"down", {0, -120}}, Move{"sideways", {90, 0}}, Move{"down and sideways", {-70, -60}}}) {
        Press(from);
        MoveTo(from, from + m.by);
        EXPECT_EQ(card->brewlingImgRt->anchoredPosition(), rest) << m.what;
        Release(from + m.by);
        EXPECT_FALSE(Placed(2)) << m.what;
    }
}

TEST_F(GardenScreenTest, CardsComingBackGrowInUnpickableAndTheStripIsSortedById) {
    SaveThree();
    OpenGarden();
    // Two Brewlings go into the garden and come back in the other order.
    for (int id : {3, 1}) garden->AddBrewling(id, garden->transform()->position());
    screen->OnEnable();
    ASSERT_EQ(CardIds(), (std::vector<int>{2}));
    for (int id : {3, 1})
        for (auto& b : std::vector<Ref<GardenBrewling>>(garden->brewlings))
            if (b && b->brewlingId() == id) garden->RemoveBrewling(b);
    screen->AddMissingBrewlings();
    EXPECT_EQ(CardIds(), (std::vector<int>{1, 2, 3}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(screen->brewlingElements[i]->transform()->GetSiblingIndex(),
                  screen->brewlingElements[0]->transform()->GetSiblingIndex() + i)
            << "the strip shows them by id";
    auto growing = Card(3);
    ASSERT_TRUE(growing->disabled);
    tw.Step();
    auto bar = screen->scrollGroup->gameObject()->GetComponent<BrewlingBar>();
    ASSERT_TRUE(bar);
    Press(Middle(growing->gameObject()));
    EXPECT_FALSE(bar->tryDrag) << "a card growing in is not picked";
    Release(Middle(growing->gameObject()));
    tw.Step(15);
    EXPECT_FALSE(growing->disabled);
    EXPECT_EQ(growing->transform()->localScale().x, 1.0f);
    Press(Middle(growing->gameObject()));
    EXPECT_TRUE(bar->tryDrag) << "grown, it is picked";
    EXPECT_EQ(bar->draggedElement, growing);
    Release(Middle(growing->gameObject()));
}

TEST_F(GardenScreenTest, ABrewlingPlacedInEitherWorldGetsNoCardAndUnreadableTextLosesNothing) {
    SaveThree();
    nlohmann::json other = {{"width", 2}, {"height", 2}, {"brewlings", {{{"brewlingId", 2}}}}};
    PlayerData::SetSavedGardenGrid2(other.dump());
    OpenGarden();
    garden->AddBrewling(1, garden->transform()->position());
    screen->OnEnable();
    EXPECT_EQ(CardIds(), (std::vector<int>{3})) << "1 is in this world, 2 in the other";
    screen->AddMissingBrewlings();
    EXPECT_EQ(CardIds(), (std::vector<int>{3})) << "nor when a worker is dropped back";

    PlayerData::SetSavedGardenGrid2("{\"brewlings\": [{\"brewlingId\": ");
    screen->OnEnable();
    EXPECT_EQ(CardIds(), (std::vector<int>{2, 3}));
    EXPECT_TRUE(tw.log.Contains("the other garden world's saved text does not read"));
    EXPECT_EQ(PlayerData::SavedGardenGrid2(), "{\"brewlings\": [{\"brewlingId\": ") << "the text itself is kept";
}

TEST_F(GardenScreenTest, TheSecondWorldBeforeAMergeHidesTheBarAndTheWorldButton) {
    SaveThree();
    PlayerData::SetWorldIdx(1);
    PlayerData::SetHasMergedBrewling(false);
    OpenGarden();
    EXPECT_EQ(CardIds().size(), 3u);
    EXPECT_FALSE(screen->scrollRect->gameObject()->activeSelf());
    EXPECT_FALSE(screen->newWorldButton->activeSelf());
    auto hints = CanvasController::GetOverlay<UI_Tutorial>();
    ASSERT_TRUE(hints);
    for (auto& t : hints->tutorials)
        if (t.tutorialId == UI_Tutorial::TutorialID::garden) {
            EXPECT_FALSE(t.tutorial->activeSelf());
        }

    PlayerData::SetHasMergedBrewling(true);
    // The seeded world's gem rocks mined.
    for (auto rock : std::vector(garden->uncollectedGems))
        if (rock) garden->RemoveGardenPOI(rock->baseData().gridPosition);
    tw.Step();
    screen->OnEnable();
    EXPECT_TRUE(screen->scrollRect->gameObject()->activeSelf());
    EXPECT_TRUE(screen->newWorldButton->activeSelf()) << "no gem rock is left";
    garden->uncollectedGems.push_back(garden->GetGardenPOI(0, 0));
    screen->OnEnable();
    EXPECT_FALSE(screen->newWorldButton->activeSelf()) << "hidden while a gem rock exists";
    PlayerData::SetWorldIdx(0);
}

// The second visit shows the portal: its objective plays while the camera is
// there and is put away when the camera comes back.
TEST_F(GardenScreenTest, ThePortalsObjectiveShowsOnlyWhileTheCameraIsThere) {
    SaveThree();
    PlayerData::SetTimesEnteredGarden(1);
    OpenGarden();
    ASSERT_EQ(PlayerData::TimesEnteredGarden(), 2);
    auto* portal = dynamic_cast<GardenPortal*>(garden->portalPOI.Get());
    ASSERT_TRUE(portal && portal->objectiveAnim);
    tw.Step(60 * 2); // 2.5 s in
    EXPECT_TRUE(portal->objectiveAnim->gameObject()->activeSelf()) << "playing from 1.75 s";
    tw.Step(60 * 2); // 4.5 s in
    EXPECT_FALSE(portal->objectiveAnim->gameObject()->activeSelf()) << "put away at 3.75 s";
}

// The first visit of the second world after a merge shows the portal with the
// card strip put away; the strip is back when the camera comes back.
TEST_F(GardenScreenTest, TheCardStripReturnsAfterTheSecondWorldsPortalIsShown) {
    OpenSecondWorld(false);
    ASSERT_TRUE(PlayerData::HasFocusedPortal(1)) << "the portal was shown";
    EXPECT_FALSE(screen->scrollRect->gameObject()->activeSelf()) << "put away meanwhile";
    tw.Step(60 * 4);
    EXPECT_TRUE(screen->scrollRect->gameObject()->activeSelf()) << "back with the camera";
    PlayerData::SetWorldIdx(0);
}

// Every ingredient a building can give is shown on the reward popup's card:
// under its title, over its rarity badge and inside its edges.
TEST_F(GardenScreenTest, TheBuildingRewardPrizeStaysOnItsCardBetweenTitleAndBadge) {
    SaveThree();
    OpenGarden();
    auto popupGo = CanvasController::Instance()->popups[static_cast<int>(CanvasController::Popups::BuildingProcessReward)];
    auto popup = popupGo->GetComponent<UI_BuildingProcessReward>();
    auto rectOf = [&](const char* path) {
        auto t = popupGo->transform()->Find(path);
        return engine::RectTransformUtility::ScreenRect(engine::RectTransform::Of(t.Get()), nullptr);
    };
    std::set<std::string> names;
    for (const auto& tier : LevelAssets::Instance()->buildingLootTable)
        for (const auto& id : tier.ingredients) names.insert(id.name);
    ASSERT_FALSE(names.empty());
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        UI_BuildingProcessReward::Show(name);
        ASSERT_TRUE(tw.StepUntil([&] { return popupGo->activeInHierarchy() && CanvasController::AnimationCount() == 0; },
                                 120));
        ASSERT_TRUE(popup->currenRewardIngredient);
        const auto card = rectOf("Card"), title = rectOf("Card/Title"), badge = rectOf("Card/Rarity");
        int drawn = 0;
        for (auto& r : popup->currenRewardIngredient->GetComponentsInChildren<engine::MeshRenderer>()) {
            const auto b = r->bounds();
            const auto lo = b.center - b.extents, hi = b.center + b.extents;
            ++drawn;
            EXPECT_GE(lo.x, card.x) << r->gameObject()->name();
            EXPECT_LE(hi.x, card.x + card.width) << r->gameObject()->name();
            EXPECT_LE(hi.y, title.y) << r->gameObject()->name() << " reaches the title";
            EXPECT_GE(lo.y, badge.y + badge.height) << r->gameObject()->name() << " covers the badge";
        }
        EXPECT_GT(drawn, 0);
        CanvasController::ClosePopup(CanvasController::Popups::BuildingProcessReward);
        tw.StepUntil([&] { return !popupGo->activeInHierarchy(); }, 120);
    }
}

// The rocks of the world just left go with it: arriving in a world whose gems
// are all mined shows the world button at once, and the portal there points
// at no rock of the other world.
TEST_F(GardenScreenTest, ArrivingInAWorldWithoutGemRocksShowsTheWorldButtonAtOnce) {
    SaveThree();
    PlayerData::SetWorldIdx(1);
    PlayerData::SetHasMergedBrewling(true);
    OpenGarden();
    for (auto rock : std::vector(garden->uncollectedGems))
        if (rock) garden->RemoveGardenPOI(rock->baseData().gridPosition);
    tw.Step();
    ASSERT_TRUE(garden->uncollectedGems.empty());

    GardenController::ReloadWorld(0);
    ASSERT_EQ(garden->uncollectedGems.size(), 3u) << "the first world's seeded rocks, and only they";
    for (auto& g : garden->uncollectedGems) EXPECT_EQ(g, garden->GetGardenPOI(g->baseData().gridPosition));
    EXPECT_FALSE(screen->newWorldButton->activeSelf());
    tw.Step(2);

    GardenController::ReloadWorld(1);
    EXPECT_TRUE(garden->uncollectedGems.empty()) << "none of the first world's rocks is left listed";
    EXPECT_TRUE(screen->newWorldButton->activeSelf()) << "shown in the same frame as the world";
    PlayerData::SetWorldIdx(0);
}

TEST_F(GardenScreenTest, CountersFollowTheStockAndTheCrystalsCountUpAfterTheFirstHit) {
    SaveThree();
    PlayerData::SetManaCrystals(100);
    OpenGarden();
    auto stock = Child("Stock/Text")->GetComponent<engine::Text>();
    garden->grid.inventory.rocks(7);
    garden->grid.inventory.wood(12);
    EXPECT_EQ(stock->text(), "7<sprite=6>\n12<sprite=2>");

    // The tree pays 25 and its crystals fly to the counter.
    GardenManaTree* tree = nullptr;
    for (auto& poi : garden->pois)
        if (auto* t = dynamic_cast<GardenManaTree*>(poi.Get())) tree = t;
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->data.state, GardenManaTree::ManaTreeState::ReadyToClaim);
    auto counter = screen->ManaCrystalCollectPfx;
    // The tap goes through the pointer onto the tree.
    auto cam = engine::Camera::main();
    const auto s = cam->WorldToScreenPoint(tree->centerPosition() + engine::Vector3(0, 0.5f, 0));
    Press({s.x, s.y});
    Release({s.x, s.y});
    EXPECT_EQ(PlayerData::ManaCrystals(), 125);
    EXPECT_EQ(counter->text->text(), "<sprite=0>100") << "the old balance while the crystals fly";
    ASSERT_TRUE(tw.StepUntil([&] { return counter->firstParticleHit; }, 120)) << "the crystals arrive";
    int frames = 0;
    while (counter->text->text() != "<sprite=0>125" && frames < 120) {
        tw.Step();
        ++frames;
    }
    EXPECT_EQ(counter->text->text(), "<sprite=0>125");
    EXPECT_LE(frames, 40) << "0.65 s after the first hit";
}

TEST_F(GardenScreenTest, TheButtonsAnswerTapsAndBackLeavesTheGarden) {
    SaveThree();
    OpenGarden();
    Tap(Child("Beastiary"));
    tw.Step(30);
    auto beastiary = CanvasController::Instance()->popups[static_cast<int>(CanvasController::Popups::Beastiary)];
    EXPECT_TRUE(beastiary->activeSelf());
    CanvasController::ClosePopup(CanvasController::Popups::Beastiary);
    tw.Step(30);
    EXPECT_TRUE(screen->backButton->GetBool("NoTasks") || !screen->targetArrows->targetArrows.empty());
    Tap(Child("Back"));
    tw.Step(90);
    EXPECT_FALSE(garden->gameObject()->activeSelf()) << "the garden is put away";
    EXPECT_FALSE(screen->gameObject()->activeSelf());
    auto main = CanvasController::Instance()->panels[0];
    EXPECT_TRUE(main->activeSelf());
    // And the level behind the main panel plays again.
    tw.Step(30);
    Tap(main->transform()->Find("Play")->gameObject());
    tw.Step(30);
    EXPECT_TRUE(CanvasController::Instance()->panels[1]->activeSelf()) << "the in-level panel";
}

TEST_F(GardenScreenTest, TheSpeedUpCaptionCountsDownAndWithoutBrewlingsThereIsNoStripOrTag) {
    PlayerData::SetSavedBrewlings({});
    PlayerData::SetSelectedLevelIdx(1);
    engine::Publisher::Get().Initialize(); // the boost's video on offer
    OpenGarden();
    EXPECT_FALSE(screen->scrollRect->gameObject()->activeSelf()) << "no cards: no strip";
    EXPECT_FALSE(screen->beastiaryNewTag->activeSelf()) << "nothing new to show";

    garden->grid.increasedWorkSpeed = true;
    garden->grid.increaseWorkSpeedTime = engine::DateTime::Now() + engine::TimeSpan::FromSeconds(90);
    screen->UpdatedWorkerSpeed(true);
    EXPECT_EQ(screen->increaseWorkerSpeedBtnTxt->text(), "01:30");
    EXPECT_FALSE(screen->increaseWorkerSpeedBtn->interactable()) << "no second boost while one runs";
    tw.AdvanceWallClock(engine::TimeSpan::FromSeconds(25));
    tw.Step(12); // past the tint's fade
    EXPECT_EQ(screen->increaseWorkerSpeedBtnTxt->text(), "01:05");
    // Greyed as the player sees it, whatever lies behind: a solid grey, not a
    // paler green that over the meadow still reads as an offer.
    const auto drawn = [&] {
        auto* image = screen->increaseWorkerSpeedBtn->targetGraphic.Get();
        return image ? image->color * image->tint : engine::Color::clear();
    };
    const auto greyed = drawn();
    EXPECT_GT(greyed.a, 0.99f) << "the greyed button is solid";
    EXPECT_LT(std::max({greyed.r, greyed.g, greyed.b}) - std::min({greyed.r, greyed.g, greyed.b}), 0.08f)
        << "the greyed button is grey: " << greyed.r << " " << greyed.g << " " << greyed.b;
    garden->grid.increasedWorkSpeed = false;
    screen->UpdatedWorkerSpeed(false);
    tw.Step(12);
    EXPECT_EQ(screen->increaseWorkerSpeedBtnTxt->text(), "SPEED UP");
    const auto offered = drawn();
    EXPECT_GT(offered.g, offered.r + 0.2f) << "offered again, green";
    EXPECT_GT(offered.a, 0.99f);
}


// ---------------------------------------------------------------- taps on the sites

using CellType = GardenGrid::CellType;

const char* KindName(CellType t) {
    switch (t) {
    case CellType::Shrub: return "shrub";
    case CellType::FlowerBed: return "flowerbed";
    case CellType::BuriedTreasure: return "chest";
    case CellType::HiddenBuilding: return "overgrown site";
    case CellType::Building: return "building";
    case CellType::MultiCell: return "footprint cell";
    case CellType::ManaTree: return "mana tree";
    case CellType::Portal: return "portal";
    case CellType::PortalGem: return "gem rock";
    case CellType::Cauldron: return "cauldron";
    default: return "site";
    }
}

// Every site of both seeded worlds takes a tap on each of its cells through the
// real pointer path: the press takes that site (it does not pan the camera)
// and the release answers it. No Brewling is placed: a worker walking about
// would take the presses meant for the sites behind it.
class GardenScreenSiteTaps : public GardenScreenTest, public ::testing::WithParamInterface<int> {};

TEST_P(GardenScreenSiteTaps, EveryCellOfEverySiteTakesATapThroughThePointer) {
    SaveThree();
    {
        // Two first-tier Brewlings only: a tap on the cauldron would otherwise
        // leave the garden for the merge level.
        auto saved = PlayerData::GetSavedBrewlings();
        saved.brewlings.back().tier = 1;
        PlayerData::SetSavedBrewlings(saved);
    }
    PlayerData::SetWorldIdx(GetParam());
    PlayerData::SetHasMergedBrewling(true);
    // No first-visit showing of the portal or the cauldron moves the camera meanwhile.
    PlayerData::SetHasFocusedPortal(GetParam(), true);
    PlayerData::SetHasFocusedCauldron(1, true);
    OpenGarden();

    int cells = 0;
    for (int x = 0; x < garden->grid.width; ++x)
        for (int y = 0; y < garden->grid.height; ++y) {
            const Vector2Int cell(x, y);
            auto site = garden->GetGardenPOI(cell);
            if (!site) continue;
            ++cells;
            const auto owner = testing_support::FootprintOwner(site);
            const std::string what = std::string(KindName(owner->baseData().cellType)) + " at (" +
                                     std::to_string(x) + ", " + std::to_string(y) + ")";
            // A panel another site keeps in view may be drawn over this cell:
            // the press is then that site's, as the player sees it.
            testing_support::GardenLookAt(tw, *garden, garden->grid.GridPosToWorld(cell));
            const Vector2 at = testing_support::GardenScreenPoint(garden->grid.GridPosToWorld(cell) +
                                                                  engine::Vector3(0.0f, 0.5f, 0.0f));
            auto expected = owner;
            for (const auto& other : engine::World::Get().FindObjectsOfType<GardenPOI>()) {
                std::vector<engine::GameObject*> panels;
                other->CollectPanels(panels);
                for (auto* panel : panels) {
                    auto inView = panel->GetComponent<GardenPanelInView>();
                    auto canvas = panel->GetComponent<engine::Canvas>();
                    if (!panel->activeInHierarchy() || !inView || !canvas || !canvas->enabled()) continue;
                    if (const auto r = inView->ScreenRect(); r && r->Contains(at))
                        expected = testing_support::FootprintOwner(other);
                }
            }
            const auto tap = testing_support::TapGardenCell(tw, *garden, cell);
            ASSERT_TRUE(testing_support::OnScreen(tap.at)) << what;
            EXPECT_TRUE(tap.pressedSite) << what << ": the press took no site; under it: " << tap.overUi;
            EXPECT_EQ(testing_support::FootprintOwner(tap.pressed), expected) << what << ": another site took the press: "
                << (tap.pressed ? KindName(testing_support::FootprintOwner(tap.pressed)->baseData().cellType) : "none")
                << " at (" << (tap.pressed ? tap.pressed->baseData().gridPosition.x : -1) << ", "
                << (tap.pressed ? tap.pressed->baseData().gridPosition.y : -1) << ")";
            EXPECT_TRUE(tap.released) << what;
        }
    EXPECT_GT(cells, 40);
    PlayerData::SetWorldIdx(0);
}

// A press on a site's panel is the site's: the tree's "COLLECT" bubble pays the
// tree (whatever stands behind it), and the unbought building's label buys it.
TEST_F(GardenScreenTest, APressOnASitesPanelGoesToThatSite) {
    SaveThree();
    OpenGarden();
    auto tree = SiteOf<GardenManaTree>();
    ASSERT_TRUE(tree);
    tree->ProcessComplete(); // ripe on show: its "COLLECT" bubble up
    ASSERT_TRUE(tree->clickClaim);
    testing_support::GardenLookAt(tw, *garden, tree->centerPosition() + engine::Vector3(0, 0, -4));
    // Held drawn: where a panel is drawn is the panel-in-view rule's business,
    // tested on its own; a panel not drawn takes no press.
    tree->clickClaim->GetComponent<GardenPanelInView>()->SetEnabled(false);
    tree->clickClaim->GetComponent<engine::Canvas>()->SetEnabled(true);
    testing_support::WaitToRead(tw);
    const int crystals = PlayerData::ManaCrystals();
    TapPanel(tree->clickClaim->tapToCollectPivot);
    EXPECT_GT(PlayerData::ManaCrystals(), crystals) << "the tree paid";

    auto building = SiteOf<GardenBuilding>();
    ASSERT_TRUE(building && building->clickArrow && !building->data.purchased);
    garden->grid.inventory.rocks(999);
    garden->grid.inventory.wood(999);
    ASSERT_NO_FATAL_FAILURE(LookWherePanelIsDrawn(*building, *building->clickArrow));
    TapPanel(building->clickArrow->GetComponent<ArrowObject>()->title->gameObject());
    EXPECT_TRUE(building->data.purchased) << "the label bought its building";
}

// A panel that is not drawn is not on the screen, and takes no press: with the
// unbought building's "TAP TO BUY" label switched off, a press where it would
// be goes to what lies under it, and buys nothing; drawn again, the label buys.
TEST_F(GardenScreenTest, APanelThatIsNotDrawnTakesNoPress) {
    auto building = OpenAtAnUnboughtBuilding();
    ASSERT_TRUE(building);
    testing_support::GardenLookAt(tw, *garden, building->centerPosition() + engine::Vector3(0, 0, -4));
    tw.Step();
    auto canvas = building->clickArrow->GetComponent<engine::Canvas>();
    auto inView = building->clickArrow->GetComponent<GardenPanelInView>();
    ASSERT_TRUE(canvas && canvas->enabled() && inView);
    // The label's middle, where no button lies and the ray meets no site.
    const auto title = building->clickArrow->GetComponent<ArrowObject>()->title;
    const auto r = engine::RectTransformUtility::ScreenRect(engine::RectTransform::Of(title->transform().Get()),
                                                            engine::Camera::main().Get());
    const Vector2 at{r.x + r.width / 2, r.y + r.height / 2};
    ASSERT_TRUE(engine::EventSystem::RaycastAll(at).empty()) << "over the screen's own controls";
    // What lies under the label: the press goes there instead.
    engine::RaycastHit hit;
    Ref<GardenPOI> under;
    if (engine::Physics::Raycast(engine::Camera::main()->ScreenPointToRay(engine::Vector3(at, 0.0f)), hit, 999.0f,
                                 engine::LayerMask::GetMask({"Garden"})) &&
        hit.collider)
        under = testing_support::FootprintOwner(hit.collider->gameObject()->GetComponentInParent<GardenPOI>());
    ASSERT_NE(under, Ref<GardenPOI>(building.Get())) << "the label lies over its own building";

    inView->SetEnabled(false); // held undrawn, as a panel waiting to come into view is
    canvas->SetEnabled(false);
    Press(at);
    if (under)
        EXPECT_EQ(testing_support::FootprintOwner(garden->touchedPOI), under) << "the site under the label takes it";
    else
        EXPECT_EQ(garden->inputState, GardenController::InputState::Drag) << "a press on the ground pans";
    Release(at);
    tw.Step(40); // whatever that tap did, the quiet time after it is over
    EXPECT_FALSE(building->data.purchased);
    EXPECT_EQ(garden->grid.inventory.rocks(), 999);
    EXPECT_EQ(garden->grid.inventory.wood(), 999);

    inView->SetEnabled(true);
    testing_support::WaitToRead(tw);
    ASSERT_TRUE(canvas->enabled());
    Press(at);
    Release(at);
    EXPECT_TRUE(building->data.purchased) << "drawn, the label buys its building";
}

// A price read, then off the screen for a moment, is new to the player when
// it comes back: the unbought building's "TAP TO BUY", read, the camera looks
// away for a frame and back; a tap at once buys nothing, and a tap once the
// price could be read again buys.
TEST_F(GardenScreenTest, APriceThatLeftTheScreenIsReadAgainBeforeATapPays) {
    auto building = OpenAtAnUnboughtBuilding();
    ASSERT_TRUE(building);
    ASSERT_NO_FATAL_FAILURE(LookWherePanelIsDrawn(*building, *building->clickArrow));
    const engine::Vector3 looking = garden->wantedCamPos;
    auto canvas = building->clickArrow->GetComponent<engine::Canvas>();
    testing_support::GardenLookAt(tw, *garden, looking + engine::Vector3(60, 0, 60));
    tw.Step();
    ASSERT_FALSE(canvas->enabled()) << "looking away, the price waits off the screen";
    testing_support::GardenLookAt(tw, *garden, looking);
    ASSERT_TRUE(canvas->enabled()) << "and is drawn again looking back";
    const auto title = building->clickArrow->GetComponent<ArrowObject>()->title->gameObject();
    TapPanel(title);
    EXPECT_FALSE(building->data.purchased) << "a tap on the price just back buys nothing";
    EXPECT_EQ(garden->grid.inventory.wood(), 999);
    testing_support::WaitToRead(tw);
    TapPanel(title);
    EXPECT_TRUE(building->data.purchased) << "read again, it buys";
}

// A site whose price is not on the screen takes a first tap as "show me": the
// camera brings it into view with its price, and nothing is paid; the next tap
// pays. The unbought building, the portal under repair and the ripening tree's
// next level, each tapped on its model while its price panel is held undrawn.
TEST_F(GardenScreenTest, AFirstTapOnASiteWhosePriceIsNotShownBringsItIntoViewAndPaysNothing) {
    SaveThree();
    OpenGarden();
    garden->grid.inventory.rocks(999);
    garden->grid.inventory.wood(999);
    PlayerData::SetManaCrystals(999);
    auto building = SiteOf<GardenBuilding>();
    auto portal = SiteOf<GardenPortal>();
    ASSERT_TRUE(portal);
    // The shrub before the portal cleared: it can be reached, and its repair is priced.
    const Vector2Int before = portal->baseData().gridPosition + Vector2Int(-1, 0);
    garden->RemoveGardenPOI(before);
    portal->CheckIfUpgradable();
    ASSERT_TRUE(building && building->clickArrow && !building->data.purchased);
    ASSERT_TRUE(portal->upgradeRVCanvas && !portal->data.purchased);
    // The tree collected: it ripens again under the price of its next level.
    auto tree = SiteOf<GardenManaTree>();
    ASSERT_TRUE(tree);
    tree->ClaimReward();
    ASSERT_TRUE(tree->clickUpgrade && !tree->IsFullyUpgraded());
    const int level = tree->data.treeLevel;
    struct Row {
        const char* what;
        Ref<GardenPOI> site;
        Ref<engine::GameObject> price;
        std::function<bool()> paid;
    } rows[] = {
        {"the building's TAP TO BUY", Ref<GardenPOI>(building.Get()), building->clickArrow,
         [&] { return building->data.purchased; }},
        {"the portal's repair price", Ref<GardenPOI>(portal.Get()), portal->upgradeRVCanvas->gameObject(),
         [&] { return portal->data.purchased; }},
        {"the tree's next level", Ref<GardenPOI>(tree.Get()), tree->clickUpgrade,
         [&] { return tree->data.treeLevel > level; }},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto centre = row.site->centerPosition();
        testing_support::GardenLookAt(tw, *garden, centre + engine::Vector3(3, 0, -2));
        auto canvas = row.price->GetComponent<engine::Canvas>();
        auto inView = row.price->GetComponent<GardenPanelInView>();
        ASSERT_TRUE(canvas && inView);
        inView->SetEnabled(false);
        canvas->SetEnabled(false);
        tw.Step();
        const int rocks = garden->grid.inventory.rocks(), crystals = PlayerData::ManaCrystals();
        const engine::Vector3 looking = garden->wantedCamPos;
        const Vector2 at = testing_support::GardenScreenPoint(centre + engine::Vector3(0, 0.5f, 0));
        Press(at);
        ASSERT_EQ(testing_support::FootprintOwner(garden->touchedPOI), row.site) << "the press takes the site";
        Release(at);
        EXPECT_FALSE(row.paid()) << "nothing is paid for a price not on the screen";
        EXPECT_EQ(garden->grid.inventory.rocks(), rocks);
        EXPECT_EQ(PlayerData::ManaCrystals(), crystals);
        EXPECT_NE(garden->wantedCamPos, looking) << "the camera goes to show the site";

        inView->SetEnabled(true);
        ASSERT_TRUE(tw.StepUntil([&] { return glm::distance(garden->camPos, garden->wantedCamPos) < 0.05f; }, 600));
        tw.Step();
        ASSERT_TRUE(canvas->enabled()) << "in view, its price is drawn";
        EXPECT_TRUE(testing_support::OnScreen(testing_support::GardenScreenPoint(centre))) << "and the site with it";
        // A tap on the price itself, the site's own panel: on the middle of its
        // largest drawn part.
        const Vector2 at2 = PanelMiddle(*row.price);
        ASSERT_TRUE(testing_support::OnScreen(at2));
        Press(at2);
        EXPECT_EQ(testing_support::FootprintOwner(garden->touchedPOI), row.site) << "the price takes the press";
        Release(at2);
        EXPECT_TRUE(row.paid()) << "with its price on the screen, a tap pays";
    }
}

// A ripe tree's crop tapped twice in quick succession: the first tap collects
// and brings up the next level's price, and the second, five frames on, buys
// nothing; a tap a second later, the price read, buys the level.
TEST_F(GardenScreenTest, TwoQuickTapsOnARipeTreeCollectOnlyAndATapASecondLaterBuys) {
    SaveThree();
    OpenGarden();
    garden->grid.inventory.rocks(999);
    garden->grid.inventory.wood(999);
    auto tree = SiteOf<GardenManaTree>();
    ASSERT_TRUE(tree);
    RipeOnShow(*tree);
    ASSERT_NO_FATAL_FAILURE(LookWherePanelIsDrawn(*tree, *tree->clickClaim->gameObject()));
    const Vector2 at = PanelMiddle(*tree->clickClaim->gameObject());
    ASSERT_TRUE(testing_support::OnScreen(at));
    const int level = tree->data.treeLevel, crystals = PlayerData::ManaCrystals();
    auto tap = [&] {
        Press(at);
        EXPECT_EQ(testing_support::FootprintOwner(garden->touchedPOI), Ref<GardenPOI>(tree.Get()))
            << "the press takes the tree";
        Release(at);
    };
    tap();
    EXPECT_GT(PlayerData::ManaCrystals(), crystals) << "the first tap collects";
    EXPECT_EQ(tree->data.state, GardenManaTree::ManaTreeState::Processing);
    tw.Step(2);
    tap();
    EXPECT_EQ(tree->data.treeLevel, level) << "the second tap buys nothing";
    EXPECT_EQ(garden->grid.inventory.rocks(), 999);
    EXPECT_EQ(garden->grid.inventory.wood(), 999);
    ASSERT_TRUE(tree->clickUpgrade && tree->clickUpgrade->GetComponent<engine::Canvas>()->enabled())
        << "its price stays on show";
    tw.Step(60);
    tap();
    EXPECT_EQ(tree->data.treeLevel, level + 1) << "a tap a second later buys the next level";
    EXPECT_LT(garden->grid.inventory.rocks(), 999);
}

// A price that has only just come up on the screen is not paid by the tap that
// meets it: that tap does nothing, and the price stays on show; the same tap
// once the price could be read pays. Each site that pays, its offer set up,
// its panel held back and then drawn, tapped at once and again half a second
// on; and the SPEED UP button as the boost before it runs out. A crop to
// collect costs nothing and is taken by the first tap.
TEST_F(GardenScreenTest, ATapOnAPriceJustDrawnPaysNothingAndTheSameTapOnceItIsReadPays) {
    SaveMany(3);
    engine::Publisher::Get().Initialize();
    OpenGarden();
    garden->grid.inventory.rocks(999);
    garden->grid.inventory.wood(999);
    PlayerData::SetManaCrystals(999);
    auto& funnel = const_cast<LevelFunnel&>(LevelAssets::CurrentFunnel());
    const bool sold = funnel.finishConstructionRV;
    funnel.finishConstructionRV = true;
    auto& ads = engine::Publisher::Get();
    const auto videos = [&] { return ads.counts().rewardedVideos; };
    // SPEED UP, as the boost before it ends under the finger.
    garden->grid.increasedWorkSpeed = true;
    garden->grid.increaseWorkSpeedTime = engine::DateTime::Now() + engine::TimeSpan::FromSeconds(30);
    screen->UpdatedWorkerSpeed(true);
    tw.Step(40);
    ASSERT_FALSE(screen->increaseWorkerSpeedBtn->interactable());
    garden->grid.increaseWorkSpeedTime = engine::DateTime::Now() - engine::TimeSpan::FromSeconds(1);
    tw.Step(2);
    ASSERT_FALSE(GardenController::increasedWorkSpeed()) << "the boost ran out";
    ASSERT_EQ(screen->increaseWorkerSpeedBtnTxt->text(), "SPEED UP");
    ads.ScriptRewardedResult(false);
    int shown = videos();
    Tap(screen->increaseWorkerSpeedBtn->gameObject());
    EXPECT_EQ(videos(), shown) << "a SPEED UP up a moment ago is not bought";
    testing_support::WaitToRead(tw);
    Tap(screen->increaseWorkerSpeedBtn->gameObject());
    EXPECT_GT(videos(), shown) << "read, SPEED UP plays its video";
    auto tree = SiteOf<GardenManaTree>();
    auto portal = SiteOf<GardenPortal>();
    auto rock = SiteOf<GardenGemRock>();
    auto chest = SiteOf<GardenBuriedTreasure>();
    auto building = SiteOf<GardenBuilding>();
    ASSERT_TRUE(tree && portal && rock && chest && building && !building->data.purchased);
    GardenBuilding::buildingsToFocusOn.clear(); // the camera goes nowhere by itself
    int level = 0, crystals = 0;
    auto readyToClaim = [&] {
        const auto& slots = building->data.brewlingsInBuilding;
        return std::any_of(slots.begin(), slots.end(), [](const GardenBuilding::BrewlingInBuilding& b) {
            return b.state == GardenBuilding::ProcessState::ReadyToClaim;
        });
    };
    struct Row {
        const char* what;
        Ref<GardenPOI> site;
        std::function<Ref<engine::GameObject>()> offer; // sets the offer up; its panel
        std::function<bool()> paid;
        bool costs = true; // what costs nothing (a crop) is taken at once
    } rows[] = {
        {"the tree's COLLECT", Ref<GardenPOI>(tree.Get()),
         [&] {
             RipeOnShow(*tree);
             crystals = PlayerData::ManaCrystals();
             return tree->clickClaim ? tree->clickClaim->gameObject() : Ref<engine::GameObject>{};
         },
         [&] { return PlayerData::ManaCrystals() > crystals; }, false},
        {"the tree's next level", Ref<GardenPOI>(tree.Get()),
         [&] {
             level = tree->data.treeLevel;
             return tree->clickUpgrade;
         },
         [&] { return tree->data.treeLevel > level; }},
        {"the portal's repair", Ref<GardenPOI>(portal.Get()),
         [&] {
             garden->RemoveGardenPOI(portal->baseData().gridPosition + Vector2Int(-1, 0));
             portal->CheckIfUpgradable();
             return portal->upgradeRVCanvas ? portal->upgradeRVCanvas->gameObject() : Ref<engine::GameObject>{};
         },
         [&] { return portal->data.purchased; }},
        {"the gem rock's SKIP", Ref<GardenPOI>(rock.Get()),
         [&] {
             // Mined by a Brewling held busy where the garden has room for it.
             auto miner = WorkerBeside(*tree, 2);
             if (!miner) return Ref<engine::GameObject>{};
             miner->SetBusy();
             rock->Execute(miner.Get(), nullptr, nullptr);
             ads.ScriptRewardedResult(false);
             shown = videos();
             return rock->rvCompleteCanvas ? rock->rvCompleteCanvas->gameObject() : Ref<engine::GameObject>{};
         },
         [&] { return videos() > shown; }},
        {"a video chest's TAP TO REVEAL", Ref<GardenPOI>(chest.Get()),
         [&] {
             chest->data.isRV = true;
             chest->baseData().isReadyToExecute = false; // dug up
             chest->ExecuteDone();
             ads.ScriptRewardedResult(false);
             shown = videos();
             return chest->clickArrow;
         },
         [&] { return videos() > shown; }},
        {"the building's TAP TO BUY", Ref<GardenPOI>(building.Get()), [&] { return building->clickArrow; },
         [&] { return building->data.purchased; }},
        {"the construction's SKIP", Ref<GardenPOI>(building.Get()),
         [&] {
             WorkerBeside(*building, 3);
             tw.StepUntil([&] { return building->baseData().isExecuting; }, 900);
             ads.ScriptRewardedResult(true); // watched: the building stands
             shown = videos();
             return building->buildingCanvas ? building->buildingCanvas->gameObject() : Ref<engine::GameObject>{};
         },
         [&] { return videos() > shown && building->data.constructed; }},
        {"the building's COLLECT", Ref<GardenPOI>(building.Get()),
         [&] {
             if (!building->data.constructed || building->data.brewlingsInBuilding.empty()) return Ref<engine::GameObject>{};
             // A slot no Brewling has taken: its work done, its reward waiting.
             for (auto& slot : building->data.brewlingsInBuilding)
                 if (!slot.isReserved && !slot.isFilled) {
                     slot.state = GardenBuilding::ProcessState::ReadyToClaim;
                     break;
                 }
             tw.Step();
             return building->buildingCanvas->gameObject();
         },
         [&] { return !readyToClaim(); }, false},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto panel = row.offer();
        ASSERT_TRUE(panel) << "the offer's panel";
        ASSERT_NO_FATAL_FAILURE(LookWherePanelIsDrawn(*row.site, *panel, false));
        auto canvas = panel->GetComponent<engine::Canvas>();
        auto inView = panel->GetComponent<GardenPanelInView>();
        ASSERT_TRUE(canvas && inView);
        // Held back a moment and then drawn, as a price that comes into view.
        inView->SetEnabled(false);
        canvas->SetEnabled(false);
        tw.Step(40);
        // Past the quiet time after a camera focus (the garden shows a building on its own).
        tw.StepUntil([&] { return engine::Time::time() - garden->lastFocusTime > 0.55f; }, 60);
        inView->SetEnabled(true);
        tw.Step();
        ASSERT_TRUE(canvas->enabled()) << "drawn";
        const Vector2 at = PanelMiddle(*panel);
        ASSERT_TRUE(testing_support::OnScreen(at));
        Press(at);
        ASSERT_EQ(testing_support::FootprintOwner(garden->touchedPOI), row.site)
            << "the price takes the press; state " << static_cast<int>(garden->inputState) << " at " << at.x << ", "
            << at.y;
        Release(at);
        if (!row.costs) {
            EXPECT_TRUE(row.paid()) << "what costs nothing needs no reading";
            continue;
        }
        EXPECT_FALSE(row.paid()) << "a price drawn a moment ago is not paid";
        EXPECT_TRUE(canvas->enabled() && panel->activeInHierarchy()) << "and it stays on show";
        testing_support::WaitToRead(tw);
        Press(at);
        Release(at);
        EXPECT_TRUE(row.paid()) << "read, the same tap pays";
        tw.Step(40);
    }

    funnel.finishConstructionRV = sold;
}

// An overgrown site's cells answer a press through its own cell colliders
// (`cols`, children of the site), each naming the footprint cell at its index.
// The template's own box covers the first, so it is put out of the way, and a
// second collider stands over the next footprint cell in place of that cell's
// own box: a press on each takes the cell its collider names.
TEST_F(GardenScreenTest, AnOvergrownSitesCellCollidersEachTakeTheCellTheyName) {
    SaveThree();
    OpenGarden();
    Ref<HiddenBuilding> site;
    for (auto& poi : garden->pois)
        if (auto* h = dynamic_cast<HiddenBuilding*>(poi.Get()); h && h->baseData().size == Vector2Int(2, 2))
            site = Ref<HiddenBuilding>(h);
    ASSERT_TRUE(site) << "the first world's seed holds a 2 x 2 overgrown site";
    const auto cells = site->GetMultiCells();
    ASSERT_EQ(cells.size(), 4u);
    ASSERT_EQ(site->cols.size(), 1u);
    for (auto& own : site->gameObject()->GetComponents<engine::BoxCollider>()) own->SetEnabled(false);
    for (auto& own : cells[1]->gameObject()->GetComponents<engine::BoxCollider>()) own->SetEnabled(false);
    auto second = engine::Instantiate(*site->cols[0]->gameObject(), garden->grid.GridPosToWorld(cells[1]->baseData().gridPosition),
                                      site->cols[0]->transform()->rotation(), site->transform());
    ASSERT_TRUE(second);
    site->cols.push_back(second->GetComponent<engine::BoxCollider>());
    for (std::size_t i = 0; i < 2; ++i) {
        const Vector2Int cell = cells[i]->baseData().gridPosition;
        SCOPED_TRACE(std::to_string(cell.x) + ", " + std::to_string(cell.y));
        const auto tap = testing_support::TapGardenCell(tw, *garden, cell);
        ASSERT_TRUE(tap.pressedSite) << "under it: " << tap.overUi;
        EXPECT_EQ(tap.pressed, cells[i]);
    }
}

// A site's panel is drawn where the player can read and press all of it:
// the camera swept round the unbought building, its "TAP TO BUY" label shows
// only while the building's place is on the screen, and then wholly on the
// screen and clear of the screen's buttons and counters (moved a short way or
// drawn smaller); where that leaves it no room beside its site it is hidden.
TEST_F(GardenScreenTest, ASitesPanelIsDrawnWhereAllOfItCanBeReadAndPressedWhileItsSiteIsOnTheScreen) {
    SaveThree();
    OpenGarden();
    auto building = SiteOf<GardenBuilding>();
    ASSERT_TRUE(building && building->clickArrow && !building->data.purchased);
    auto canvas = building->clickArrow->GetComponent<engine::Canvas>();
    auto title = building->clickArrow->GetComponent<ArrowObject>()->title;
    ASSERT_TRUE(canvas && title);
    std::vector<engine::Rect> pinned;
    for (const char* name : {"SpeedUp", "Beastiary", "Stock", "Crystals", "Back"})
        if (auto t = screen->transform()->Find(name); t && t->gameObject()->activeInHierarchy())
            pinned.push_back(engine::RectTransformUtility::ScreenRect(
                t->gameObject()->GetComponent<engine::RectTransform>().Get(), nullptr));
    ASSERT_GE(pinned.size(), 4u);
    const float W = static_cast<float>(engine::Screen::width()), H = static_cast<float>(engine::Screen::height());
    int shown = 0, hiddenInPart = 0, placesShown = 0;
    for (float dx = -9.0f; dx <= 9.0f; dx += 1.5f)
        for (float dz = -12.0f; dz <= 6.0f; dz += 1.5f) {
            testing_support::GardenLookAt(tw, *garden, building->centerPosition() + engine::Vector3(dx, 0, dz));
            tw.Step();
            const auto r = engine::RectTransformUtility::ScreenRect(
                title->gameObject()->GetComponent<engine::RectTransform>().Get(), engine::Camera::main().Get());
            const bool onScreen = r.xMin() >= 0 && r.yMin() >= 0 && r.xMax() <= W && r.yMax() <= H;
            const bool clear = std::none_of(pinned.begin(), pinned.end(), [&](const auto& p) { return p.Overlaps(r); });
            const bool partlyInView = r.xMax() > 0 && r.yMax() > 0 && r.xMin() < W && r.yMin() < H;
            const bool placeShows = testing_support::PanelPlaceOnScreen(
                building->clickArrow->GetComponent<GardenPanelInView>()->place());
            if (!placeShows) {
                EXPECT_FALSE(canvas->enabled()) << "drawn with its place off the screen, looking " << dx << ", " << dz;
            }
            placesShown += placeShows;
            if (canvas->enabled()) {
                ++shown;
                EXPECT_TRUE(onScreen && clear) << "shown though not all of it can be read, looking " << dx << ", " << dz
                                               << ": " << r.xMin() << ", " << r.yMin() << " .. " << r.xMax() << ", "
                                               << r.yMax();
            } else if (partlyInView && !(onScreen && clear)) {
                ++hiddenInPart;
            }
        }
    EXPECT_GT(shown, placesShown / 2) << "the label is drawn where it can be read, most times its place shows";
    EXPECT_GT(hiddenInPart, 0) << "and waits where part of it could not be";
    testing_support::GardenLookAt(tw, *garden, building->centerPosition() + engine::Vector3(0, 0, -4));
    tw.Step();
    EXPECT_TRUE(canvas->enabled()) << "back in view, drawn again";
}

// A panel drawn through a camera of its own is measured through that camera:
// the main camera looking elsewhere does not send it to wait.
TEST_F(GardenScreenTest, APanelSeenThroughItsOwnCameraIsNotHiddenByWhereTheMainCameraLooks) {
    SaveThree();
    OpenGarden();
    auto building = SiteOf<GardenBuilding>();
    ASSERT_TRUE(building && building->clickArrow);
    auto canvas = building->clickArrow->GetComponent<engine::Canvas>();
    auto inView = building->clickArrow->GetComponent<GardenPanelInView>();
    ASSERT_TRUE(canvas && inView);
    testing_support::GardenLookAt(tw, *garden, building->centerPosition() + engine::Vector3(0, 0, -4));
    tw.Step();
    ASSERT_TRUE(canvas->enabled());
    // A second eye where the main camera stands now, then the main camera away.
    auto main = engine::Camera::main();
    auto eyeObject = engine::GameObject::Create("second eye");
    eyeObject->transform()->SetPositionAndRotation(main->transform()->position(), main->transform()->rotation());
    auto eye = eyeObject->AddComponent<engine::Camera>();
    eye->SetFieldOfView(main->fieldOfView());
    eye->SetNearClipPlane(main->nearClipPlane());
    eye->SetFarClipPlane(main->farClipPlane());
    canvas->worldCamera = eye;
    bool away = false;
    for (float d = 12.0f; d <= 48.0f && !away; d += 12.0f) {
        testing_support::GardenLookAt(tw, *garden, building->centerPosition() + engine::Vector3(d, 0, d));
        away = !testing_support::PanelPlaceOnScreen(inView->place());
    }
    ASSERT_TRUE(away) << "the main camera found no view without the panel's place";
    tw.Step(2);
    EXPECT_TRUE(canvas->enabled()) << "its own camera still shows it";
    canvas->worldCamera = {};
    tw.Step();
    EXPECT_FALSE(canvas->enabled()) << "seen through the main camera again, it waits";
}

// Every site's panels in their paying or ready states (the ripe tree's
// COLLECT, the dug chests' TAP TO REVEAL, the unbought buildings' TAP TO BUY,
// the portal's REPAIR, the gem rocks and the cauldron of the second world),
// the camera at a grid of zooms and pans: each drawn panel stands beside its
// own site, over no other site's model that shows a panel, over no other
// panel, and clear of the screen's controls and the off-screen pointers; and a
// press on it, through the pointer, takes its own site. With the developer's
// menu built (a debug build, the developer option) too: its toggle button in
// the top-left corner takes the presses that land on it.
class GardenPanelsBesideTheirSites : public GardenScreenTest,
                                     public ::testing::WithParamInterface<std::tuple<int, bool>> {
protected:
    const bool wasDebugBuild = engine::Application::isDebugBuild();
    const bool wasDeveloper = DebugMenuBase::DeveloperMode();
    ~GardenPanelsBesideTheirSites() override {
        engine::Application::SetDebugBuild(wasDebugBuild);
        DebugMenuBase::SetDeveloperMode(wasDeveloper);
    }
};

TEST_P(GardenPanelsBesideTheirSites, EachDrawnPanelStandsBesideItsOwnSiteAndTakesItsPress) {
    const auto [world, withMenu] = GetParam();
    engine::Application::SetDebugBuild(withMenu);
    DebugMenuBase::SetDeveloperMode(false);
    SaveThree();
    PlayerData::SetWorldIdx(world);
    PlayerData::SetHasMergedBrewling(true);
    PlayerData::SetHasFocusedPortal(world, true);
    PlayerData::SetHasFocusedCauldron(1, true);
    OpenGarden();
    ASSERT_EQ(!DebugMenuBase::PressedScreenBoxes().empty(), withMenu);
    garden->grid.inventory.rocks(999);
    garden->grid.inventory.wood(999);
    PlayerData::SetManaCrystals(999);
    if (auto portal = SiteOf<GardenPortal>()) {
        garden->RemoveGardenPOI(portal->baseData().gridPosition + Vector2Int(-1, 0));
        portal->CheckIfUpgradable();
    }
    tw.Step();
    std::vector<Ref<GardenPOI>> sites;
    for (auto& poi : garden->pois)
        if (poi && std::find(sites.begin(), sites.end(), poi) == sites.end()) sites.push_back(poi);
    for (auto& site : sites) {
        if (auto* tree = dynamic_cast<GardenManaTree*>(site.Get())) tree->ProcessComplete();
        if (auto* chest = dynamic_cast<GardenBuriedTreasure*>(site.Get())) chest->ExecuteComplete(nullptr);
    }
    tw.Step(2);
    const float W = static_cast<float>(engine::Screen::width()), H = static_cast<float>(engine::Screen::height());
    // Beside its site: within about a label's height of the site's model.
    const float kNear = 0.15f * H;
    auto inset = [](engine::Rect r) { return engine::Rect::MinMaxRect(r.xMin() + 1, r.yMin() + 1, r.xMax() - 1, r.yMax() - 1); };
    auto apart = [](const engine::Rect& a, const engine::Rect& b) {
        return std::max({b.xMin() - a.xMax(), a.xMin() - b.xMax(), b.yMin() - a.yMax(), a.yMin() - b.yMax(), 0.0f});
    };
    std::map<std::string, int> shownOf;
    std::set<std::string> hadPanel;
    int poses = 0, presses = 0;
    const Vector2Int size(garden->grid.width, garden->grid.height);
    for (float zoom : {8.0f, 18.0f, 30.0f})
        for (int gx = 0; gx <= size.x; gx += 3)
            for (int gy = 0; gy <= size.y; gy += 3) {
                garden->currentZoom = zoom;
                garden->wantedCamOffset = glm::normalize(garden->wantedCamOffset) * zoom;
                testing_support::GardenLookAt(tw, *garden, garden->grid.GridPosToWorld({gx, gy}));
                tw.Step();
                ++poses;
                const std::string where = "zoom " + std::to_string(static_cast<int>(zoom)) + " over (" +
                                          std::to_string(gx) + ", " + std::to_string(gy) + ")";
                auto cam = engine::Camera::main();
                struct Drawn {
                    Ref<GardenPOI> site;
                    engine::GameObject* panel;
                    engine::Rect rect;
                };
                std::vector<Drawn> drawn;
                std::vector<const engine::GameObject*> allPanels;
                for (auto& site : sites) {
                    std::vector<engine::GameObject*> panels;
                    site->CollectPanels(panels);
                    for (auto* panel : panels) {
                        allPanels.push_back(panel);
                        // A panel with something to draw, drawn now or waiting.
                        if (engine::DrawnScreenBox(*panel, *cam, engine::CanvasSwitch::Ignored).any)
                            hadPanel.insert(KindName(site->baseData().cellType));
                        if (const auto r = engine::DrawnScreenBox(*panel, *cam).drawn())
                            drawn.push_back({site, panel, *r});
                    }
                }
                std::map<GardenPOI*, engine::Rect> models;
                for (const auto& d : drawn)
                    if (const auto m = engine::ModelScreenBox(*d.site->gameObject(), *cam, allPanels).drawn())
                        models.emplace(d.site.Get(), *m);
                std::vector<engine::Rect> controls = UI_Garden::FreeViewOfTheGarden().covered;
                if (auto arrows = GardenTargetArrows::Current())
                    for (const auto& target : arrows->targetArrows)
                        if (target.arrow && target.arrow->gameObject()->activeInHierarchy())
                            controls.push_back(engine::RectTransformUtility::ScreenRect(target.arrow->rt.Get(), nullptr));
                for (const auto& d : drawn) {
                    const std::string what = where + ": " + d.panel->name() + " of " +
                                             KindName(d.site->baseData().cellType);
                    ++shownOf[KindName(d.site->baseData().cellType)];
                    const engine::Rect r = inset(d.rect);
                    const auto own = models.find(d.site.Get());
                    const engine::Vector2 centre = testing_support::GardenScreenPoint(d.site->centerPosition());
                    const float away = own != models.end() ? apart(r, own->second) : apart(r, engine::Rect(centre.x, centre.y, 0, 0));
                    // Close up a label is drawn large, and beside its site is further.
                    const float near = std::max(kNear, 1.2f * std::max(r.width, r.height));
                    EXPECT_LE(away, near) << what << " stands " << away << " px from its site";
                    EXPECT_TRUE(r.xMin() >= 0 && r.yMin() >= 0 && r.xMax() <= W && r.yMax() <= H) << what << " leaves the screen";
                    for (const auto& [site, model] : models)
                        if (site != d.site.Get() && model.Overlaps(r)) {
                            ADD_FAILURE() << what << " lies over the model of the " << KindName(site->baseData().cellType)
                                          << " at (" << site->baseData().gridPosition.x << ", "
                                          << site->baseData().gridPosition.y << ")";
                        }
                    for (const auto& other : drawn)
                        if (other.panel != d.panel && inset(other.rect).Overlaps(r)) {
                            ADD_FAILURE() << what << " lies over " << other.panel->name() << " of "
                                          << KindName(other.site->baseData().cellType);
                        }
                    for (const auto& c : controls)
                        if (c.Overlaps(r)) {
                            ADD_FAILURE() << what << " lies under the screen's controls or a pointer";
                        }
                }
                // One panel a pose pressed through the pointer, in turn: the
                // press takes its own site; the finger then slides off, so the
                // tap pays nothing and the next pose finds the same states.
                if (drawn.empty()) continue;
                const Drawn& d = drawn[static_cast<std::size_t>(poses) % drawn.size()];
                // Pressed where it is drawn once the garden takes presses again.
                tw.StepUntil([&] { return engine::Time::time() - garden->lastFocusTime > 0.55f; }, 60);
                Vector2 at{-1, -1};
                float area = 0.0f;
                for (auto& g : d.panel->GetComponentsInChildren<engine::Graphic>()) {
                    if (!engine::IsDrawn(*g)) continue;
                    const auto gr = engine::RectTransformUtility::ScreenRect(g->rectTransform(), cam.Get());
                    if (gr.width * gr.height > area && testing_support::OnScreen(gr.center()))
                        area = gr.width * gr.height, at = gr.center();
                }
                if (area <= 0.0f) continue;
                Press(at);
                ++presses;
                // The site an earlier tap touched stays named until another is
                // touched: only a press that took a site took this one.
                const bool tookSite = garden->inputState == GardenController::InputState::TouchPOI;
                const Ref<GardenPOI> took = tookSite ? garden->touchedPOI : Ref<GardenPOI>();
                EXPECT_EQ(testing_support::FootprintOwner(took), testing_support::FootprintOwner(d.site))
                    << where << ": the press on " << d.panel->name() << " of " << KindName(d.site->baseData().cellType)
                    << " took " << (took ? KindName(took->baseData().cellType) : "none");
                MoveTo(at, at + Vector2(0, 0.1f * H), 3);
                Release(at + Vector2(0, 0.1f * H));
            }
    EXPECT_GT(poses, 20);
    EXPECT_GT(presses, 10);
    for (const auto& kind : hadPanel) EXPECT_GT(shownOf[kind], 0) << "no panel of a " << kind << " was drawn at any pose";
    for (const char* kind : {"chest", "portal"}) EXPECT_TRUE(hadPanel.count(kind)) << "the world shows a " << kind << "'s panel";
    for (const auto& [kind, n] : shownOf) std::cout << kind << ": drawn " << n << " times\n";
    PlayerData::SetWorldIdx(0);
}

INSTANTIATE_TEST_SUITE_P(BothWorlds, GardenPanelsBesideTheirSites,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Bool()),
                         [](const auto& info) {
                             return "World" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "WithDeveloperMenu" : "");
                         });

// The world labels keep their zoom size (half their own size closest, two and
// a half times farthest) at every zoom the camera takes, however it got
// there: eased by a zoom, put straight at a pose, or loading a world with
// the pose it was saved with after a trip through the portal, both ways and
// from either end of the zoom.
TEST_F(GardenScreenTest, WorldLabelsKeepTheirZoomSizeAfterEveryZoomTheCameraTakesByItself) {
    SaveThree();
    PlayerData::SetHasMergedBrewling(true);
    PlayerData::SetHasFocusedPortal(0, true);
    PlayerData::SetHasFocusedPortal(1, true);
    PlayerData::SetHasFocusedCauldron(1, true);
    OpenGarden();
    auto sized = [&](const std::string& what) {
        const float ns = engine::InverseLerp(5.0f, 40.0f, glm::length(garden->camOffset));
        int labels = 0;
        for (auto& scaler : engine::World::Get().FindObjectsOfType<GardenUIScaler>()) {
            if (!scaler->gameObject()->activeInHierarchy()) continue;
            auto panel = scaler->GetComponent<GardenPanelInView>();
            const float expected = scaler->scale.x * (2.0f * ns + 0.5f) * (panel ? panel->layoutScale() : 1.0f);
            EXPECT_NEAR(scaler->transform()->localScale().x, expected, 0.01f * expected)
                << what << ": " << scaler->gameObject()->name() << " at zoom " << glm::length(garden->camOffset);
            ++labels;
        }
        EXPECT_GT(labels, 0) << what;
    };
    auto zoomTo = [&](float zoom) {
        garden->currentZoom = zoom;
        tw.StepUntil([&] { return std::abs(glm::length(garden->camOffset) - zoom) < 0.01f; }, 300);
    };
    sized("on opening");
    zoomTo(5.0f);
    sized("eased to the closest");
    // A pose put straight, as a world loading with its saved pose puts it.
    garden->wantedCamOffset = glm::normalize(garden->wantedCamOffset) * 30.0f;
    garden->currentZoom = 30.0f;
    garden->camOffset = garden->wantedCamOffset;
    tw.Step();
    sized("put straight at 30");
    zoomTo(5.0f);
    for (int trip = 0; trip < 3; ++trip) {
        const int to = PlayerData::WorldIdx() == 0 ? 1 : 0;
        GardenController::ReloadWorld(to);
        tw.Step(2);
        sized("arrived in world " + std::to_string(to) + " from the closest zoom");
        zoomTo(trip == 1 ? 5.0f : 40.0f);
    }
    PlayerData::SetWorldIdx(0);
}

// The second world's cauldron before the first merge: its "CLICK TO MERGE"
// stays drawn, clear of SPEED UP, when the camera puts its place right under
// that button.
TEST_F(GardenScreenTest, TheCauldronsMergeLabelStaysClearOfSpeedUpRatherThanVanishing) {
    SaveThree();
    PlayerData::SetWorldIdx(1);
    PlayerData::SetHasMergedBrewling(false);
    PlayerData::SetHasFocusedCauldron(1, true);
    OpenGarden();
    auto cauldrons = engine::World::Get().FindObjectsOfType<GardenCauldron>();
    ASSERT_FALSE(cauldrons.empty());
    auto cauldron = cauldrons.front();
    ASSERT_TRUE(cauldron->clickArrow);
    auto arrow = cauldron->clickArrow->GetComponent<ArrowObject>();
    ASSERT_EQ(arrow->title->text(), "CLICK TO MERGE");
    auto inView = cauldron->clickArrow->GetComponent<GardenPanelInView>();
    auto canvas = cauldron->clickArrow->GetComponent<engine::Canvas>();
    auto speedUp = screen->transform()->Find("SpeedUp");
    ASSERT_TRUE(inView && canvas && speedUp);
    const engine::Rect button = engine::RectTransformUtility::ScreenRect(
        speedUp->gameObject()->GetComponent<engine::RectTransform>().Get(), nullptr);
    // The camera moved until the label's place shows in the middle of the button.
    const engine::Vector3 place = inView->place();
    engine::Vector3 ground = cauldron->centerPosition();
    for (int i = 0; i < 6; ++i) {
        testing_support::GardenLookAt(tw, *garden, ground);
        auto cam = engine::Camera::main();
        const engine::Vector3 s = cam->WorldToScreenPoint(place);
        ground += cam->ScreenToWorldPoint(s) - cam->ScreenToWorldPoint({button.center().x, button.center().y, s.z});
        ground.y = cauldron->centerPosition().y;
    }
    testing_support::GardenLookAt(tw, *garden, ground);
    tw.Step(2);
    const Vector2 at = testing_support::GardenScreenPoint(place);
    ASSERT_TRUE(button.Contains(at)) << "the place under the button: " << at.x << ", " << at.y;
    EXPECT_TRUE(canvas->enabled()) << "the label is drawn";
    const auto r = inView->ScreenRect();
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->Overlaps(button)) << "and clear of SPEED UP";
    EXPECT_TRUE(r->xMin() >= 0 && r->yMin() >= 0 && r->xMax() <= engine::Screen::width() &&
                r->yMax() <= engine::Screen::height())
        << "and whole on the screen";
}

// Seven gifts off the screen in about one direction, up and to the right,
// where SPEED UP and the buttons above it stand: their pointers line the edge
// without covering one another or any of the screen's buttons and counters.
TEST_F(GardenScreenTest, PointersOfManyTargetsInOneDirectionLieApartAndClearOfTheButtons) {
    SaveThree();
    OpenGarden();
    auto arrows = screen->targetArrows;
    ASSERT_TRUE(arrows);
    arrows->ClearArrows();
    auto cam = engine::Camera::main();
    const engine::Vector3 right = cam->transform()->right(), ahead = cam->transform()->forward();
    std::vector<engine::Ref<engine::GameObject>> targets;
    for (int i = 0; i < 7; ++i) {
        auto go = engine::GameObject::Create("Gift");
        go->transform()->SetPosition(garden->camPos + right * 60.0f + ahead * (30.0f + 2.0f * i) +
                                     engine::Vector3(0, 25.0f, 0));
        arrows->AddArrow(go->transform(), false, -1);
        targets.push_back(go);
    }
    tw.Step(2);
    std::vector<engine::Rect> pinned;
    for (const char* name : {"SpeedUp", "Beastiary", "World", "Stock", "Crystals", "Back", "Cards"})
        if (auto t = screen->transform()->Find(name); t && t->gameObject()->activeInHierarchy())
            pinned.push_back(engine::RectTransformUtility::ScreenRect(
                t->gameObject()->GetComponent<engine::RectTransform>().Get(), nullptr));
    std::vector<engine::Rect> pointers;
    for (auto& e : arrows->targetArrows) {
        ASSERT_TRUE(e.arrow && e.arrow->gameObject()->activeSelf()) << "each gift off the screen has its pointer";
        pointers.push_back(engine::RectTransformUtility::ScreenRect(e.arrow->rt.Get(), nullptr));
    }
    ASSERT_EQ(pointers.size(), 7u);
    for (std::size_t i = 0; i < pointers.size(); ++i) {
        for (const auto& p : pinned) EXPECT_FALSE(p.Overlaps(pointers[i])) << "pointer " << i << " under a button";
        for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(pointers[j].Overlaps(pointers[i])) << "pointers " << j << ", " << i;
    }
}

// More gifts off the screen than its edges hold, above and below the whole
// garden: the pointers that fit line the edges apart and clear of the
// buttons; the rest are hidden rather than piled on them, where a press could
// never reach them; and a press on each pointer drawn moves the camera to its
// own gift.
TEST_F(GardenScreenTest, PointersPastWhatTheEdgesHoldAreHiddenAndEachOneDrawnTakesItsPress) {
    SaveThree();
    OpenGarden();
    auto arrows = screen->targetArrows;
    ASSERT_TRUE(arrows);
    arrows->ClearArrows();
    std::vector<engine::Ref<engine::GameObject>> targets;
    for (int x = 0; x < garden->grid.width; ++x)
        for (int y = 0; y < garden->grid.height; y += 2) {
            auto go = engine::GameObject::Create("Gift");
            const float above = (x + y) % 4 == 0 ? -300.0f : 300.0f;
            go->transform()->SetPosition(garden->grid.GridPosToWorld(x, y) + engine::Vector3(0, above, 0));
            arrows->AddArrow(go->transform(), false, -1);
            targets.push_back(go);
        }
    tw.Step(2);
    const std::vector<engine::Rect> pinned = UI_Garden::FreeViewOfTheGarden().covered;
    struct Drawn {
        engine::Ref<GardenTargetArrow> arrow;
        engine::Vector3 target;
        engine::Rect rect;
    };
    std::vector<Drawn> drawn;
    int hidden = 0;
    for (auto& e : arrows->targetArrows) {
        ASSERT_TRUE(e.arrow && e.target);
        if (!e.arrow->gameObject()->activeInHierarchy()) {
            ++hidden;
            continue;
        }
        drawn.push_back({e.arrow, e.target->position(), engine::RectTransformUtility::ScreenRect(e.arrow->rt.Get(), nullptr)});
    }
    ASSERT_GT(hidden, 0) << "more pointers than the edges hold";
    ASSERT_GT(drawn.size(), 4u);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        for (const auto& p : pinned) EXPECT_FALSE(p.Overlaps(drawn[i].rect)) << "pointer " << i << " under a button";
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(drawn[j].rect.Overlaps(drawn[i].rect)) << "pointers " << j << " and " << i << " overlap";
    }
    // Pressed where it is drawn, each pointer sends the camera to its gift.
    for (std::size_t i = 0; i < drawn.size(); i += std::max<std::size_t>(1, drawn.size() / 6)) {
        if (!drawn[i].arrow || !drawn[i].arrow->gameObject()->activeInHierarchy()) continue;
        const Vector2 at = engine::RectTransformUtility::ScreenRect(drawn[i].arrow->rt.Get(), nullptr).center();
        garden->wantedCamPos = garden->camPos;
        Press(at);
        EXPECT_NEAR(garden->wantedCamPos.x, drawn[i].target.x, 1e-3f) << "pointer " << i;
        EXPECT_NEAR(garden->wantedCamPos.z, drawn[i].target.z, 1e-3f) << "pointer " << i;
        Release(at);
        tw.Step(2);
    }
}

// Dragged as far as the finger will take it, in each direction and at the
// nearest and farthest zoom, the camera still shows ground (the grid's meadow
// or the land round it) everywhere above the banner: never sky.
TEST_F(GardenScreenTest, PannedToItsLimitsTheCameraShowsGroundAcrossTheScreen) {
    SaveThree();
    OpenGarden();
    ASSERT_TRUE(garden->groundPlane);
    auto surround = garden->groundPlane->Find("Surround");
    ASSERT_TRUE(surround);
    auto land = surround->gameObject()->GetComponent<engine::Renderer>();
    ASSERT_TRUE(land);
    const engine::Bounds b = land->bounds();
    const float groundY = garden->groundPlane->position().y;
    const float W = static_cast<float>(engine::Screen::width()), H = static_cast<float>(engine::Screen::height());
    const Vector2 centre(W / 2, H / 2);
    const Vector2 directions[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}};
    for (const float zoom : {GardenController::kMinZoom, GardenController::kMaxZoom}) {
        const auto offset = glm::normalize(garden->camOffset) * zoom;
        for (const Vector2& d : directions) {
            garden->wantedCamOffset = garden->camOffset = offset;
            for (int i = 0; i < 8; ++i) {
                Press(centre - d * 200.0f);
                MoveTo(centre - d * 200.0f, centre + d * 200.0f);
                Release(centre + d * 200.0f);
            }
            tw.Step(60); // the camera settles at its limit
            auto cam = engine::Camera::main();
            ASSERT_TRUE(cam);
            // The screen above the banner, corners and all.
            for (float fy : {0.2f, 0.5f, 0.8f, 1.0f})
                for (float fx : {0.0f, 0.5f, 1.0f}) {
                    const engine::Ray ray = cam->ScreenPointToRay(engine::Vector3(fx * W, fy * H, 0.0f));
                    ASSERT_LT(ray.direction.y, 0.0f) << "looking at the sky, zoom " << zoom << " dragged " << d.x
                                                     << ", " << d.y << " at " << fx << ", " << fy;
                    const engine::Vector3 at = ray.GetPoint((groundY - ray.origin.y) / ray.direction.y);
                    EXPECT_TRUE(at.x >= b.center.x - b.extents.x && at.x <= b.center.x + b.extents.x &&
                                at.z >= b.center.z - b.extents.z && at.z <= b.center.z + b.extents.z)
                        << "past the land, zoom " << zoom << " dragged " << d.x << ", " << d.y << " at screen " << fx
                        << ", " << fy << ": " << at.x << ", " << at.z;
                }
        }
    }
}

// The unbought building's outline: a drawn piece on every cell of its
// footprint, lying on that cell, in view where the camera shows the building.
TEST_F(GardenScreenTest, TheUnboughtBuildingsOutlineIsDrawnOnEachCellOfItsFootprint) {
    SaveThree();
    OpenGarden();
    auto building = SiteOf<GardenBuilding>();
    ASSERT_TRUE(building && !building->data.purchased);
    testing_support::GardenLookAt(tw, *garden, building->centerPosition());
    tw.Step();
    const auto size = building->baseData().size;
    ASSERT_EQ(building->bluePrintParts.size(), static_cast<size_t>(size.x));
    const float cell = garden->grid.cellSize;
    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < size.y; ++y) {
            SCOPED_TRACE("piece " + std::to_string(x) + ", " + std::to_string(y));
            auto piece = building->bluePrintParts[x][y];
            ASSERT_TRUE(piece && piece->activeInHierarchy());
            auto filter = piece->GetComponent<engine::MeshFilter>();
            auto renderer = piece->GetComponent<engine::Renderer>();
            ASSERT_TRUE(filter && filter->sharedMesh() && renderer && renderer->enabled());
            EXPECT_GT(filter->sharedMesh()->vertexCount(), 0) << "a model, not an empty object";
            const engine::Bounds b = renderer->bounds();
            const engine::Vector3 at = garden->grid.GridPosToWorld(building->baseData().gridPosition + Vector2Int(x, y));
            EXPECT_LT(glm::distance(engine::Vector2(b.center.x, b.center.z), engine::Vector2(at.x, at.z)), cell)
                << "on its own cell";
            EXPECT_GT(std::max(b.extents.x, b.extents.z), 0.1f * cell) << "big enough to see";
            const engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(b.center);
            EXPECT_TRUE(s.z > 0 && s.x > 0 && s.x < engine::Screen::width() && s.y > 0 && s.y < engine::Screen::height())
                << "in view";
        }
}

INSTANTIATE_TEST_SUITE_P(BothWorlds, GardenScreenSiteTaps, ::testing::Values(0, 1),
                         [](const auto& info) { return "World" + std::to_string(info.param); });

// The second world's mana tree is found under overgrowth: a Brewling sent by a
// tap on each of its cells clears it, and the tree stands on the cleared ground.
TEST_F(GardenScreenTest, TheSecondWorldsManaTreeStandsWhereItsOvergrowthIsTappedClear) {
    OpenSecondWorld();
    EXPECT_FALSE(SiteOf<GardenManaTree>()) << "no tree stands in the open";

    Ref<HiddenBuilding> site;
    for (auto& poi : garden->pois)
        if (auto* h = dynamic_cast<HiddenBuilding*>(poi.Get());
            h && h->data.hiddenBuildingType == HiddenBuilding::HiddenBuildingType::ManaTree)
            site = Ref<HiddenBuilding>(h);
    ASSERT_TRUE(site) << "the seed hides no mana tree";
    const Vector2Int origin = site->baseData().gridPosition, size = site->baseData().size;

    // One worker beside the site, so the taps have someone to send.
    ASSERT_TRUE(WorkerBeside(*site)) << "no free cell beside the site";

    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < size.y; ++y) {
            const Vector2Int cell(origin.x + x, origin.y + y);
            const auto tap = testing_support::TapGardenCell(tw, *garden, cell);
            // The worker beside it may have taken the cell of its own accord already.
            ASSERT_TRUE(tap.pressedSite && tap.released) << "(" << cell.x << ", " << cell.y << ") took no tap";
            ASSERT_TRUE(testing_support::SentTo(*garden, garden->GetGardenPOI(cell)))
                << "no Brewling clears (" << cell.x << ", " << cell.y << ")";
            // The clearing runs on the wall clock.
            ASSERT_TRUE(tw.StepUntil([&] {
                tw.AdvanceWallClock(engine::TimeSpan::FromSeconds(0.5));
                return garden->grid.GetCell(origin)->cellType != GardenGrid::CellType::HiddenBuilding ||
                       garden->grid.GetCell(cell)->isExecuteCompleted;
            }, 1200)) << "(" << cell.x << ", " << cell.y << ") was not cleared";
        }
    tw.Step(2);
    EXPECT_EQ(garden->grid.GetCell(origin)->cellType, GardenGrid::CellType::ManaTree);
    EXPECT_TRUE(dynamic_cast<GardenManaTree*>(garden->GetGardenPOI(origin).Get())) << "a mana tree stands there";
    EXPECT_FALSE(dynamic_cast<GardenPortal*>(garden->GetGardenPOI(origin).Get()));
    PlayerData::SetWorldIdx(0);
}

// The game scene binds the dropped chests' pointers to the garden's tap label:
// a pointer aimed at the seeded chest is a label of its own under the binding,
// and one let go is forgotten while its object stays.
TEST_F(GardenScreenTest, TheSceneAimsADroppedChestsPointerWithTheGardensTapLabel) {
    SaveThree();
    OpenGarden();
    auto holder = engine::GameObject::Find("DroppedChestPointers");
    ASSERT_TRUE(holder);
    auto pointers = holder->GetComponent<OpenDroppedChestTutorial>();
    ASSERT_TRUE(pointers);
    ASSERT_TRUE(pointers->arrowObject.Get()) << "no tap label template bound";
    auto chest = SiteOf<GardenBuriedTreasure>();
    ASSERT_TRUE(chest) << "the first world's seed holds a chest";

    pointers->AddArrowObject(chest->transform());
    ASSERT_EQ(pointers->arrowobjs.size(), 1u);
    auto pointer = pointers->arrowobjs[0];
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->target, chest->transform());
    EXPECT_TRUE(pointer->gameObject()->activeInHierarchy());
    EXPECT_EQ(pointer->transform()->parent(), holder->transform());
    EXPECT_NE(pointer->gameObject(), pointers->arrowObject->gameObject()) << "a copy, not the template";

    pointers->RemoveArrowObject(pointer);
    EXPECT_TRUE(pointers->arrowobjs.empty());
    EXPECT_TRUE(pointer) << "the object itself stays";
}

// The second world's hammock stands built: a tired Brewling sent there by a tap
// on it rests in its slot and has its stamina back when the garden opens again.
TEST_F(GardenScreenTest, ATiredBrewlingTappedToTheSecondWorldsHammockRestsThere) {
    OpenSecondWorld();
    Ref<GardenBuilding> rest;
    for (auto& poi : garden->pois)
        if (auto* b = dynamic_cast<GardenBuilding*>(poi.Get()); b && b->data.isStaminaRegen) rest = Ref<GardenBuilding>(b);
    ASSERT_TRUE(rest) << "the seed places no resting building";
    EXPECT_EQ(rest->data.buildingType, GardenBuilding::BuildingType::hammock);
    ASSERT_TRUE(rest->data.constructed && rest->data.purchased);
    ASSERT_TRUE(rest->HasEmptyBrewlingSlot());
    const Vector2Int at = rest->baseData().gridPosition;

    auto worker = WorkerBeside(*rest);
    ASSERT_TRUE(worker);
    worker->brewlingData().stamina = 0.0f;
    const auto tap = testing_support::TapGardenCell(tw, *garden, at);
    ASSERT_TRUE(tap.pressedSite && tap.released);
    EXPECT_EQ(tap.sent, worker) << "the tap sends the tired Brewling to rest";
    ASSERT_TRUE(tw.StepUntil([&] { return worker->brewlingData().brewlingState == BrewlingState::InBuilding; }, 900))
        << "it never entered the hammock";
    EXPECT_EQ(worker->brewlingData().buildingPosition, at);

    // Four seconds away: it rests on, its stamina partly back.
    garden->gameObject()->SetActive(false);
    tw.AdvanceWallClock(engine::TimeSpan::FromSeconds(4));
    garden->gameObject()->SetActive(true);
    tw.Step(2);
    ASSERT_EQ(garden->brewlings.size(), 1u);
    const auto& rested = garden->brewlings[0]->brewlingData();
    EXPECT_EQ(rested.brewlingState, BrewlingState::InBuilding);
    EXPECT_NEAR(rested.stamina, 4.0f * garden->brewlingRegenMultiplier, 0.5f);
    PlayerData::SetWorldIdx(0);
}

} // namespace
