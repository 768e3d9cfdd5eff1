// The garden's screen markers: off-screen pointers, tap labels and progress bars.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/serial/Instantiate.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "garden/GardenUIScaler.h"
#include "garden/sites/ArrowObject.h"
#include "garden/sites/GardenProgressBar.h"
#include "garden/sites/GardenTargetArrows.h"
#include "level/LevelAssets.h"
#include "level/MeshAssets.h"
#include "tests/garden/GardenTestSupport.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

using engine::GameObject;
using engine::Ref;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

namespace {

// EdgePoint takes a target's offset from the centre and the full size of the area. The expected
// points come from shrinking the offset by the smaller of half-width / |x| and half-height / |y|,
// and leaving it alone when it already fits. For (3000, 4000) the ratios are 500 / 3000 = 1/6 and
// 1000 / 4000 = 1/4, so 1/6 wins and gives (500, 666.667). For (-600, 3000) the height wins with
// 1/3 and gives (-200, 1000). One factor for both parts keeps the point on the line to the target.
TEST(GardenPointerEdge, PointersStayOnTheLineToTheTargetInsideTheArea) {
    struct Row {
        Vector2 l;
        Vector2 expected;
    };
    // A 1000 x 2000 area: half-sizes 500 and 1000.
    const Row rows[] = {
        {{2000, 0}, {500, 0}},          // straight right, past the edge
        {{300, 400}, {300, 400}},       // inside: stays where it is
        {{3000, 4000}, {500, 666.667f}}, // the side edge comes first
        {{-600, 3000}, {-200, 1000}},   // the top edge comes first
        {{0, -5000}, {0, -1000}},       // no sideways part: no division by it
        {{0, 0}, {0, 0}},               // no direction at all: the centre, not NaN
    };
    for (const auto& r : rows) {
        const Vector2 at = GardenTargetArrow::EdgePoint(r.l, {1000, 2000});
        EXPECT_FALSE(std::isnan(at.x) || std::isnan(at.y));
        EXPECT_NEAR(at.x, r.expected.x, 0.01f) << r.l.x << ", " << r.l.y;
        EXPECT_NEAR(at.y, r.expected.y, 0.01f) << r.l.x << ", " << r.l.y;
    }
}

// Builds the pointer tree by hand: a canvas, the pointer area under it, and in that one template
// pointer with a pivot and an icon. Tests add targets, step the world so that the pointers are
// placed, then read their positions relative to the area's centre.
class GardenPointersTest : public ::testing::Test {
protected:
    // Declared first, so it is constructed before the references below and destroyed after them.
    testing_support::TestWorld tw;
    Ref<GameObject> cameraObject, area;
    Ref<GardenTargetArrows> arrows;
    std::shared_ptr<engine::Sprite> mana = std::make_shared<engine::Sprite>(), gift = std::make_shared<engine::Sprite>();
    // Separate sprite objects, so that comparing pointers tells which index was picked.
    std::vector<std::shared_ptr<engine::Sprite>> gems{std::make_shared<engine::Sprite>(),
                                                      std::make_shared<engine::Sprite>(),
                                                      std::make_shared<engine::Sprite>()};

    void SetUp() override {
        // The same size as the pointer area set below, so its half-sizes, 540 and 960, are the
        // edges the tests expect.
        engine::Screen::SetResolution(1080, 1920);
        cameraObject = GameObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->AddComponent<engine::Camera>();
        auto canvas = GameObject::Create("Canvas", std::make_unique<RectTransform>());
        canvas->AddComponent<engine::Canvas>();
        area = GameObject::Create("Pointers", std::make_unique<RectTransform>());
        auto* rt = static_cast<RectTransform*>(area->transformPtr());
        rt->SetParent(canvas->transformPtr(), false);
        rt->SetSizeDelta({1080, 1920});
        // The area stays off while the template is put together and goes on at the end of SetUp.
        // When GardenTargetArrows becomes active, templateArrow and all the template's fields are
        // therefore already set.
        area->SetActive(false);
        arrows = area->AddComponent<GardenTargetArrows>();
        auto pointer = GameObject::Create("Pointer", std::make_unique<RectTransform>());
        pointer->transform()->SetParent(area->transform(), false);
        auto pivot = GameObject::Create("Pivot", std::make_unique<RectTransform>());
        pivot->transform()->SetParent(pointer->transform(), false);
        auto icon = GameObject::Create("Icon", std::make_unique<RectTransform>());
        icon->transform()->SetParent(pointer->transform(), false);
        auto arrow = pointer->AddComponent<GardenTargetArrow>();
        // Pivot and icon are siblings under the pointer, so turning the pivot towards a target
        // does not turn the picture.
        arrow->rotatePivot = pivot->GetComponent<RectTransform>();
        arrow->targetImage = icon->AddComponent<engine::Image>();
        arrow->manaImage = mana;
        arrow->giftImage = gift;
        arrow->gemRocksimage = gems;
        arrows->templateArrow = arrow;
        area->SetActive(true);
    }
    // A target is a bare object at a world position; the markers need nothing more than its
    // transform.
    Ref<engine::Transform> Target(Vector3 at) {
        auto go = GameObject::Create("Target");
        go->transform()->SetPosition(at);
        return go->transform();
    }
};

TEST_F(GardenPointersTest, PointerShowsOnlyWhileItsTargetIsOffScreen) {
    auto target = Target({0, 0, 10});
    // With false and -1 the entry asks for neither the mana picture nor one from the gem list.
    arrows->AddArrow(target, false, -1);
    ASSERT_EQ(arrows->targetArrows.size(), 1u);
    auto pointer = arrows->targetArrows[0].arrow;
    tw.Step();
    EXPECT_FALSE(pointer->gameObject()->activeSelf()) << "a target in view needs no pointer";

    // Far off to the right: on the right edge, turned to face right.
    target->SetPosition({100, 0, 10});
    // Moving the target changes nothing by itself; the pointer is shown and placed during the
    // step.
    tw.Step();
    ASSERT_TRUE(pointer->gameObject()->activeSelf());
    // 540 is half of the area's 1080 width. The target is level with the camera, so the pointer
    // sits at mid-height.
    EXPECT_NEAR(pointer->transform()->localPosition().x, 540.0f, 0.5f);
    EXPECT_NEAR(pointer->transform()->localPosition().y, 0.0f, 0.5f);
    // This is the z part of a quaternion: 0 means no turn, so the unturned pivot faces right. A
    // half turn to face left would give 1 or -1.
    EXPECT_NEAR(pointer->rotatePivot->localRotation().z, 0.0f, 1e-4f);

    // Straight behind the camera, a little to the right: it still points right.
    target->SetPosition({3, 0, -10});
    tw.Step();
    ASSERT_TRUE(pointer->gameObject()->activeSelf());
    // Behind the camera a plain perspective division changes the side: x = 3 at depth -10 gives
    // -0.3, which is left. The pointer must still land on the right edge.
    EXPECT_NEAR(pointer->transform()->localPosition().x, 540.0f, 0.5f);

    // A press moves the garden camera to what the pointer points at.
    auto garden = MakeGarden(4, 4);
    engine::PointerEventData press;
    pointer->OnPointerDown(press);
    // The garden gets the target's own world position, not the spot on the screen edge where the
    // pointer was pressed.
    EXPECT_EQ(garden->wantedCamPos, Vector3(3, 0, -10));
}

// Three targets off the left edge in about the same direction: three pointers
// on that edge, none covering another.
TEST_F(GardenPointersTest, PointersOfTargetsInOneDirectionDoNotStack) {
    // The size goes on the template before any AddArrow, so that the pointers made from it have
    // it. It is also the least distance checked below.
    RectTransform::Of(arrows->templateArrow->transform().Get())->SetSizeDelta({90, 90});
    std::vector<Ref<engine::Transform>> targets;
    // All three targets are level with the camera, so each one's own edge point is (-540, 0).
    // Without spreading, the three pointers would lie exactly on top of each other.
    for (float z : {10.0f, 10.2f, 10.4f}) {
        targets.push_back(Target({-100, 0, z}));
        arrows->AddArrow(targets.back(), false, -1);
    }
    tw.Step();
    std::vector<Vector2> at;
    for (auto& e : arrows->targetArrows) {
        ASSERT_TRUE(e.arrow->gameObject()->activeSelf());
        const Vector3 p = e.arrow->transform()->localPosition();
        EXPECT_NEAR(p.x, -540.0f, 0.5f) << "on the left edge";
        // Spreading must not push a pointer past a corner. Three pointers of 90 need only 180
        // between the outer centres, well within 960 either way.
        EXPECT_LE(std::fabs(p.y), 960.0f);
        at.push_back({p.x, p.y});
    }
    // Every pair is compared, because the order along the edge is not fixed. The pointers share
    // the same x, so only a vertical gap of at least their height of 90 keeps them apart; the
    // small allowance is for float rounding.
    for (std::size_t i = 0; i < at.size(); ++i)
        for (std::size_t j = i + 1; j < at.size(); ++j)
            EXPECT_GE(std::fabs(at[i].y - at[j].y), 90.0f - 1e-3f) << i << " and " << j << " overlap";
}

TEST_F(GardenPointersTest, IconsAndTheEntriesOfOneTarget) {
    auto target = Target({0, 0, 10});
    // The form with a position sets usePos on the entry, which later tells the two entries of this
    // target apart. The last argument is an index into the gem pictures.
    arrows->AddArrow(target, {1, 2, 3}, false, 2);
    EXPECT_EQ(arrows->targetArrows[0].arrow->targetImage->sprite, gems[2]);
    EXPECT_TRUE(arrows->targetArrows[0].usePos);
    arrows->AddArrow(target, true, -1);
    EXPECT_EQ(arrows->targetArrows[1].arrow->targetImage->sprite, mana);
    // One call removes one entry, the oldest for that target, even when the target has several.
    arrows->RemoveArrow(target);
    ASSERT_EQ(arrows->targetArrows.size(), 1u);
    EXPECT_FALSE(arrows->targetArrows[0].usePos) << "the first entry went, the second stays";
    // A target that was never added leaves the list as it is.
    arrows->RemoveArrow(Target({5, 5, 5}));
    EXPECT_EQ(arrows->targetArrows.size(), 1u);
    arrows->ClearArrows();
    EXPECT_TRUE(arrows->targetArrows.empty());
    // Clearing must also hand the pointers back to their pool; an empty list with objects still
    // counted as used would lose them for reuse.
    EXPECT_EQ(arrows->_arrowPool->usedObjects.size(), 0u);
}

TEST(GardenMarkers, TapLabelAndProgressBar) {
    testing_support::TestWorld tw;
    testing_support::CatalogueOverride<MeshAssets> meshes([](MeshAssets& m) {
        MeshAssets::BuildingMesh docks;
        docks.buildingType = GardenBuilding::BuildingType::docks;
        // Rock and wood costs differ, so a mix-up of the two would show in the checks of the label
        // below.
        docks.rockCost = 20;
        docks.woodCost = 50;
        m.buildings.push_back(docks);
    });
    auto garden = MakeGarden(4, 4);
    auto label = GameObject::Create("Label");
    auto arrow = label->AddComponent<ArrowObject>();
    auto child = [&](const char* name) {
        auto go = GameObject::Create(name);
        go->transform()->SetParent(label->transform());
        return go;
    };
    arrow->title = child("Title")->AddComponent<engine::Text>();
    arrow->arrow = child("Arrow");
    arrow->rvIcon = child("RV");
    arrow->buyButton = child("Buy")->AddComponent<engine::Image>();
    auto price = GameObject::Create("Price");
    price->transform()->SetParent(arrow->buyButton->transform());
    // This text is not assigned to the label. It only hangs under the buy button, and buyText is
    // expected to refer to a text once SetWorldPosition has run.
    price->AddComponent<engine::Text>();

    arrow->SetWorldPosition({1, 0, 1}, "DOCKS", true, false, GardenBuilding::BuildingType::docks, true);
    // The label stands 2 above the given point: y = 0 becomes 2, while x and z stay.
    EXPECT_EQ(label->transform()->position(), Vector3(1, 2, 1));
    EXPECT_FALSE(arrow->arrow->activeSelf());
    EXPECT_TRUE(arrow->buyButton->gameObject()->activeSelf());
    EXPECT_EQ(arrow->woodCost, 50);
    EXPECT_EQ(arrow->rockCost, 20);
    EXPECT_EQ(arrow->title->color, engine::Color(0.75f, 0.75f, 0.75f, 0.75f));
    ASSERT_TRUE(arrow->buyText);
    EXPECT_EQ(arrow->buyText->text(), "BUY") << "the buy button says what it is";
    tw.Step();
    EXPECT_EQ(arrow->buyButton->color, arrow->disabledCol);
    // Exactly the price is enough here: 50 wood and 20 rocks turn the button from disabledCol to
    // white. The colour follows the stock at the next step, with no second call to
    // SetWorldPosition.
    garden->grid.inventory.wood(50);
    garden->grid.inventory.rocks(20);
    tw.Step();
    EXPECT_EQ(arrow->buyButton->color, engine::Color(1, 1, 1, 1));

    // Free: only the video mark, no title.
    arrow->SetWorldPosition({0, 0, 0}, "", false, true, GardenBuilding::BuildingType::docks, false);
    EXPECT_TRUE(arrow->rvIcon->activeSelf());
    EXPECT_FALSE(arrow->title->gameObject()->activeSelf());

    auto barObject = GameObject::Create("Bar");
    auto bar = barObject->AddComponent<GardenProgressBar>();
    bar->fillImage = barObject->AddComponent<engine::Image>();
    bar->text = child("Caption")->AddComponent<engine::Text>();
    bar->Setup("CLEARING...");
    bar->SetProgress(0.25f);
    EXPECT_EQ(bar->text->text(), "CLEARING...");
    EXPECT_FLOAT_EQ(bar->fillImage->fillAmount(), 0.25f);
    // Set before SetWorldPosition, which adds it to the height: (2, 0, 2) with an offset of 3
    // becomes (2, 3, 2).
    bar->yOffset = 3;
    bar->SetWorldPosition({2, 0, 2});
    EXPECT_EQ(barObject->transform()->position(), Vector3(2, 3, 2));
}

} // namespace

namespace {
// The shipped bar and label, made under a garden that stands away from the
// origin, stay over the point they were put at once the canvas has laid out.
TEST(GardenMarkers, ShippedPanelsStayWhereTheyArePut) {
    testing_support::TestWorld tw;
    auto parent = GameObject::Create("Garden");
    // Far from the origin on purpose: a world position taken for a local one would put the copy
    // 2000 units away, which the checks at the end cannot miss.
    parent->transform()->SetPosition({0, 0, -2000});
    for (auto field : {&LevelAssets::gardenProgressBar, &LevelAssets::clickArrow}) {
        engine::GameObject* tmpl = (LevelAssets::Instance()->*field).Get();
        ASSERT_TRUE(tmpl);
        // Read over their own site's model, and sized with the zoom.
        ASSERT_TRUE(tmpl->GetComponent<engine::Canvas>());
        EXPECT_TRUE(tmpl->GetComponent<engine::Canvas>()->drawOverScene) << tmpl->name();
        EXPECT_TRUE(tmpl->GetComponent<GardenUIScaler>()) << tmpl->name();
        for (auto panel : {&LevelAssets::upgradePortalRVCanvas, &LevelAssets::buildingCanvas,
                           &LevelAssets::manatreeClaimCanvas, &LevelAssets::clickUpgrade}) {
            engine::GameObject* other = (LevelAssets::Instance()->*panel).Get();
            ASSERT_TRUE(other && other->GetComponent<engine::Canvas>());
            EXPECT_TRUE(other->GetComponent<engine::Canvas>()->drawOverScene) << other->name();
            EXPECT_TRUE(other->GetComponent<GardenUIScaler>()) << other->name();
        }
        auto copy = engine::Instantiate(*tmpl, parent->transform());
        copy->SetActive(true);
        // Seen from the parent this is z = 10, since -1990 - (-2000) = 10, so local and world
        // values clearly differ.
        const Vector3 at{12, 2.6f, -1990};
        copy->transform()->SetPosition(at);
        // The position is read only after some frames, so that a layout pass which moves the panel
        // would be caught.
        tw.Step(3);
        const Vector3 now = copy->transform()->position();
        EXPECT_NEAR(now.x, at.x, 1e-3f) << tmpl->name();
        EXPECT_NEAR(now.y, at.y, 1e-3f) << tmpl->name();
        EXPECT_NEAR(now.z, at.z, 1e-3f) << tmpl->name();
    }
}
} // namespace
