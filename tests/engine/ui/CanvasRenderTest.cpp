// The canvas drawn for real through the headless GL backend.
#include <gtest/gtest.h>

#include "engine/fx/ParticleSystem.h"
#include "engine/math/Quat.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Primitive.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace ui_test {
namespace {

constexpr int kW = 270, kH = 480;

class HeadlessGraphics : public ::testing::Environment {
public:
    void SetUp() override {
        GraphicsOptions o;
        o.backend = GraphicsBackend::Headless;
        o.width = kW;
        o.height = kH;
        Graphics::Initialize(o);
    }
    // No shutdown: the driver stays loaded until exit, so the leak checker can
    // name (and the suppressions skip) what the driver itself keeps.
};
::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new HeadlessGraphics);

struct CanvasRenderTest : UiFixture {
    void SetUp() override {
        ASSERT_EQ(Graphics::backend(), GraphicsBackend::Headless) << "the headless GL backend did not start";
        UiFixture::SetUp();
        Screen::SetResolution(kW, kH); // the fixture's phone size would resize the headless screen
    }
    static bool Near(const Color32& p, int r, int g, int b) {
        return std::abs(p.r - r) < 12 && std::abs(p.g - g) < 12 && std::abs(p.b - b) < 12;
    }
    // The main camera, clearing to black.
    static Ref<Camera> MakeMainCamera(Vector3 position) {
        auto go = GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        go->transform()->SetPosition(position);
        auto cam = go->AddComponent<Camera>();
        cam->SetClearFlags(CameraClearFlags::SolidColor);
        cam->SetBackgroundColor(Color(0, 0, 0, 1));
        return cam;
    }
    // "HHHH" in white, 50 units high, in a box of 200 x 80 at that place of its parent's centre.
    Ref<Text> MakeFourH(Transform* parent, Vector2 at) {
        auto text = MakeRect("label", parent, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 80}, at})
                        ->owner()
                        ->AddComponent<Text>();
        text->SetText("HHHH");
        text->fontSize = 50;
        text->alignment = TextAnchor::MiddleCenter;
        text->color = Color(1, 1, 1, 1);
        return text;
    }
    // A world-space canvas of 200 x 100 canvas units at 0.01 world units each, centred on `at`.
    static Ref<Canvas> MakeWorldBoard(const char* name, Vector3 at) {
        auto board = GameObject::Create(name, std::make_unique<RectTransform>());
        auto* rt = static_cast<RectTransform*>(board->transformPtr());
        rt->SetSizeDelta({200, 100});
        rt->SetLocalScale(Vector3(0.01f));
        rt->SetPosition(at);
        auto canvas = board->AddComponent<Canvas>();
        canvas->renderMode = RenderMode::WorldSpace;
        return canvas;
    }
    static Ref<GameObject> MakeRedCube(Vector3 position) {
        auto cube = CreatePrimitive(PrimitiveType::Cube, "Cube");
        cube->transform()->SetPosition(position);
        auto red = std::make_shared<Material>("Unlit/Color");
        red->SetColor(Color(1, 0, 0, 1));
        cube->GetComponent<MeshRenderer>()->SetSharedMaterial(red);
        return cube;
    }
};

TEST_F(CanvasRenderTest, APanelWithATextShowsGlyphPixelsWhereTheTextIs) {
    auto panel = MakeImage("panel", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}});
    panel->color = Color(0, 0, 0.5f, 1);
    // The text box in the upper half: x 35..235, y 300..380 on screen.
    MakeFourH(panel->transform().Get(), {0, 100});
    // A red bar half outside a mask: only the inside half may show.
    auto mask = MakeRect("mask", panel->transform().Get(),
                         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 40}, {0, -100}});
    mask->owner()->AddComponent<RectMask2D>();
    auto bar = MakeImage("bar", mask, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {200, 40}, {0, 0}});
    bar->color = Color(1, 0, 0, 1);
    tw.Step();

    auto shot = ScreenCapture::CaptureScreenshotAsTexture();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), kW);
    int whiteInBox = 0, whiteOutside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            bool white = shot->GetPixel32(x, y).r > 200 && shot->GetPixel32(x, y).b > 200;
            bool inBox = x >= 35 && x < 235 && y >= 300 && y < 380;
            (inBox ? whiteInBox : whiteOutside) += white;
        }
    EXPECT_GT(whiteInBox, 300) << "four capital H of 50 pixels leave plenty of ink";
    EXPECT_EQ(whiteOutside, 0);
    EXPECT_TRUE(Near(shot->GetPixel32(20, 20), 0, 0, 128)) << "the panel";
    EXPECT_TRUE(Near(shot->GetPixel32(2, 2), 0, 0, 0)) << "outside the panel";
    EXPECT_TRUE(Near(shot->GetPixel32(170, 140), 255, 0, 0)) << "bar inside the mask";
    EXPECT_TRUE(Near(shot->GetPixel32(210, 140), 0, 0, 128)) << "bar clipped by the mask";
}

// Through its own camera, or, without one (a copy of a template knows none), through the main camera.
TEST_F(CanvasRenderTest, AWorldSpaceCanvasIsHitAndDrawnThroughItsCamera) {
    for (const bool ownCamera : {true, false}) {
        SCOPED_TRACE(ownCamera ? "its own camera" : "no camera of its own");
        auto cam = MakeMainCamera({0, 0, -10});

        // A badge 2 units right of the view's centre.
        auto canvasOnBadge = MakeWorldBoard("Badge", {2, 0, 0});
        auto badge = canvasOnBadge->gameObject();
        auto* rt = static_cast<RectTransform*>(badge->transformPtr());
        if (ownCamera) canvasOnBadge->worldCamera = cam;
        auto img = MakeImage("plate", rt, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        img->color = Color(0, 1, 0, 1);
        tw.Step();
        EXPECT_EQ(canvasOnBadge->eventCamera(), cam.Get());

        Vector3 centreOnScreen = cam->WorldToScreenPoint({2, 0, 0});
        EXPECT_GT(centreOnScreen.x, kW / 2.0f);
        Vector2 local;
        ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(
            img->rectTransform(), Vector2(centreOnScreen), cam.Get(), local));
        EXPECT_NEAR(local.x, 0, 0.5f);
        EXPECT_NEAR(local.y, 0, 0.5f);
        auto hits = EventSystem::RaycastAll(Vector2(centreOnScreen));
        ASSERT_FALSE(hits.empty());
        EXPECT_EQ(hits.front().gameObject->name(), "plate");
        EXPECT_TRUE(EventSystem::RaycastAll({kW / 2.0f, kH / 2.0f}).empty())
            << "the view's centre misses the badge";

        auto shot = ScreenCapture::CaptureScreenshotAsTexture();
        EXPECT_TRUE(Near(shot->GetPixel32(static_cast<int>(centreOnScreen.x), static_cast<int>(centreOnScreen.y)),
                         0, 255, 0));
        EXPECT_TRUE(Near(shot->GetPixel32(kW / 2, kH / 2), 0, 0, 0));
        DestroyImmediate(badge.Get());
        DestroyImmediate(cam->gameObject().Get());
    }
}

// A canvas that faces its camera turns as the camera turns, frame by frame; one that does not keeps its turn.
TEST_F(CanvasRenderTest, AWorldSpaceCanvasThatFacesItsCameraTurnsWithIt) {
    auto cam = MakeMainCamera({0, 10, -10});
    auto make = [](bool faces) {
        auto go = GameObject::Create(faces ? "Facing" : "Still", std::make_unique<RectTransform>());
        go->transformPtr()->SetLocalScale(Vector3(0.01f));
        auto canvas = go->AddComponent<Canvas>();
        canvas->renderMode = RenderMode::WorldSpace;
        canvas->facesCamera = faces;
        return go;
    };
    auto facing = make(true), still = make(false);
    for (const Vector3& turn : {Vector3(45, 0, 0), Vector3(30, -20, 0)}) {
        cam->transform()->SetRotation(Euler(turn.x, turn.y, turn.z));
        tw.Step();
        const Quaternion want = cam->transform()->rotation();
        EXPECT_NEAR(std::fabs(glm::dot(facing->transform()->rotation(), want)), 1.0f, 1e-4f) << turn.x << ", " << turn.y;
        EXPECT_NEAR(std::fabs(glm::dot(still->transform()->rotation(), Quaternion(1, 0, 0, 0))), 1.0f, 1e-4f);
    }
}

TEST_F(CanvasRenderTest, AWorldSpaceCanvasHalfBehindACubeIsHiddenWhereTheCubeIs) {
    auto cam = MakeMainCamera({0, 0, -10});
    // A green plate 2 x 1 world units round (2, 0, 0)...
    auto canvasOnBoard = MakeWorldBoard("Board", {2, 0, 0});
    auto board = canvasOnBoard->gameObject();
    auto* rt = static_cast<RectTransform*>(board->transformPtr());
    canvasOnBoard->worldCamera = cam;
    MakeImage("plate", rt, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}})->color = Color(0, 1, 0, 1);
    // ...and a red cube between it and the camera, in front of its right half.
    auto cube = MakeRedCube({2.5f, 0, -2});
    tw.Step();

    auto shot = ScreenCapture::CaptureScreenshotAsTexture();
    ASSERT_TRUE(shot);
    auto at = [&](Vector3 world) {
        Vector3 s = cam->WorldToScreenPoint(world);
        return shot->GetPixel32(static_cast<int>(s.x), static_cast<int>(s.y));
    };
    EXPECT_TRUE(Near(at({1.4f, 0, 0}), 0, 255, 0)) << "the plate where nothing is in front";
    EXPECT_TRUE(Near(at({2.6f, 0, 0}), 255, 0, 0)) << "the cube hides the plate behind it";
    // Behind the plate, the cube is hidden by it instead.
    cube->transform()->SetPosition({2.5f, 0, 2});
    tw.Step();
    shot = ScreenCapture::CaptureScreenshotAsTexture();
    EXPECT_TRUE(Near(at({2.6f, 0, 0}), 0, 255, 0)) << "the plate in front of the cube";
}

// A text given a material of its own draws its glyphs with it, on a screen
// canvas and on a world-space one (drawn into the scene through a copy of it).
TEST_F(CanvasRenderTest, ATextDrawsItsGlyphsWithItsOwnMaterial) {
    struct Case {
        const char* name;
        bool inWorld;
        bool ownMaterial;
    };
    for (const Case c : {Case{"screen, the default material", false, false}, Case{"screen, its own", false, true},
                         Case{"world, the default material", true, false}, Case{"world, its own", true, true}}) {
        SCOPED_TRACE(c.name);
        auto cam = MakeMainCamera({0, 0, -10});
        // The fixture's screen canvas, or a sign in the world filling the camera's view.
        Ref<GameObject> sign;
        Transform* parent = Root();
        if (c.inWorld) {
            canvasObject->SetActive(false);
            sign = GameObject::Create("Sign", std::make_unique<RectTransform>());
            auto* rt = static_cast<RectTransform*>(sign->transformPtr());
            rt->SetSizeDelta({270, 480});
            // A canvas unit a pixel at the camera's distance, as on the screen canvas.
            rt->SetLocalScale(Vector3(2.0f * 10.0f * std::tan(glm::radians(30.0f)) / kH));
            auto world = sign->AddComponent<Canvas>();
            world->renderMode = RenderMode::WorldSpace;
            world->worldCamera = cam;
            parent = rt;
        }
        auto text = MakeFourH(parent, {0, 0});
        if (c.ownMaterial) {
            text->material = std::make_shared<Material>("UI/Default");
            text->material->SetColor("_Color", Color(1, 0, 0, 1));
        }
        tw.Step();

        auto shot = ScreenCapture::CaptureScreenshotAsTexture();
        ASSERT_TRUE(shot);
        int white = 0, red = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const Color32 p = shot->GetPixel32(x, y);
                white += p.r > 200 && p.g > 200 && p.b > 200;
                red += p.r > 200 && p.g < 40 && p.b < 40;
            }
        EXPECT_GT(c.ownMaterial ? red : white, 300) << "four capital H of 50 units leave plenty of ink";
        EXPECT_EQ(c.ownMaterial ? white : red, 0);
        DestroyImmediate(c.inWorld ? sign : text->gameObject());
        DestroyImmediate(cam->gameObject());
        canvasObject->SetActive(true);
    }
}

TEST_F(CanvasRenderTest, AScreenSpaceCameraCanvasSitsAtItsPlaneDistanceAndTakesTaps) {
    auto cam = MakeMainCamera({0, 0, 0});
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = cam;
    canvas->planeDistance = 5;
    auto panel = MakeImage("panel", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    panel->color = Color(0, 1, 0, 1);
    int clicks = 0;
    panel->gameObject()->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    // A red cube nearer than the plane shows in front of the canvas.
    auto cube = MakeRedCube({0, 0, 3});
    tw.Step();

    EXPECT_NEAR(Root()->position().z, 5.0f, 1e-4f);
    auto shot = ScreenCapture::CaptureScreenshotAsTexture();
    ASSERT_TRUE(shot);
    EXPECT_TRUE(Near(shot->GetPixel32(kW / 2, kH / 2), 255, 0, 0)) << "the cube before the plane";
    EXPECT_TRUE(Near(shot->GetPixel32(10, 10), 0, 255, 0)) << "the panel fills the camera's view";
    EXPECT_TRUE(Near(shot->GetPixel32(kW - 10, kH - 10), 0, 255, 0));
    // Beyond the plane the cube is behind the panel.
    cube->transform()->SetPosition({0, 0, 8});
    tw.Step();
    shot = ScreenCapture::CaptureScreenshotAsTexture();
    EXPECT_TRUE(Near(shot->GetPixel32(kW / 2, kH / 2), 0, 255, 0));
    ASSERT_FALSE(EventSystem::RaycastAll({40, 60}).empty()) << "the panel under the pointer";
    // Taps reach the panel through the camera.
    Press({40, 60});
    ReleaseAt({40, 60});
    tw.Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(CanvasRenderTest, CanvasSpaceParticlesDrawAmongTheGraphicsInHierarchyOrder) {
    auto backdrop = MakeImage("backdrop", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    backdrop->color = Color(0, 0, 0, 1);
    // A burst of one big red square at the centre of the screen (135, 240)...
    auto sparks = MakeRect("sparks", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10}, {0, 0}})
                      ->owner()
                      ->AddComponent<ParticleSystem>();
    sparks->canvasSpace = true;
    sparks->main.playOnAwake = false;
    sparks->main.startSpeed = MinMaxFloat(0.0f);
    sparks->main.startSize = MinMaxFloat(60.0f);
    sparks->main.startColor = MinMaxGradient(Color(1, 0, 0, 1));
    sparks->main.simulationSpace = ParticleSystemSimulationSpace::Local;
    sparks->shape.enabled = false;
    sparks->emission.enabled = false;
    sparks->Emit(1);
    // ...then a later sibling, a blue square over its right half.
    auto cover = MakeImage("cover", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {60, 60}, {0, 0}});
    cover->color = Color(0, 0, 1, 1);
    tw.Step();

    auto shot = ScreenCapture::CaptureScreenshotAsTexture();
    ASSERT_TRUE(shot);
    EXPECT_TRUE(Near(shot->GetPixel32(120, 240), 255, 0, 0)) << "the particle";
    EXPECT_TRUE(Near(shot->GetPixel32(150, 240), 0, 0, 255)) << "the later sibling over the particle";
    EXPECT_TRUE(Near(shot->GetPixel32(135, 200), 0, 0, 0)) << "outside the particle";
    // Moved before the backdrop in the hierarchy, the particle is covered by it.
    sparks->transform()->SetSiblingIndex(0);
    tw.Step();
    shot = ScreenCapture::CaptureScreenshotAsTexture();
    EXPECT_TRUE(Near(shot->GetPixel32(120, 240), 0, 0, 0)) << "the backdrop drawn after the particle";
}

} // namespace
} // namespace ui_test

namespace ui_test {
namespace {

// A 3D model under a screen canvas is the canvas's to draw: in hierarchy
// order among the graphics, clipped by the masks above it, with depth of its
// own; the cameras leave it out while it is there and take it back after.
TEST_F(CanvasRenderTest, AModelUnderTheCanvasDrawsInHierarchyOrderAndTheCamerasLeaveItOut) {
    // A camera that looks straight at where the model stands in canvas units.
    auto cam = MakeMainCamera({135, 240, -600});
    cam->SetFieldOfView(60);
    cam->SetFarClipPlane(2000);
    auto backdrop = MakeImage("backdrop", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    backdrop->color = Color(0, 0, 0.5f, 1);
    // The model first: a red cube 100 units wide in the middle, turned so two
    // faces show; a green bar drawn after it covers its left part.
    auto cube = MakeRedCube({0, 0, 0});
    cube->transform()->SetParent(Root(), false);
    cube->transform()->SetLocalPosition({0, 0, 0});
    cube->transform()->SetLocalScale(Vector3(100));
    auto cover = MakeImage("cover", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {40, 200}, {-60, 0}});
    cover->color = Color(0, 1, 0, 1);
    tw.Step();
    auto shot = ScreenCapture::CaptureScreenshotAsTexture();
    ASSERT_TRUE(shot);
    EXPECT_TRUE(Near(shot->GetPixel32(150, 240), 255, 0, 0)) << "the cube over the backdrop";
    EXPECT_TRUE(Near(shot->GetPixel32(75, 240), 0, 255, 0)) << "the bar drawn after the cube, over it";
    EXPECT_TRUE(Near(shot->GetPixel32(135, 320), 0, 0, 128)) << "the backdrop round it: no camera drew it";
    EXPECT_FALSE(cube->GetComponent<MeshRenderer>()->isVisible()) << "no camera took it in";

    // Taken out of the canvas (whose graphics are hidden now), the camera draws it again.
    cube->transform()->SetParent(nullptr, true);
    backdrop->owner()->SetActive(false);
    cover->owner()->SetActive(false);
    tw.Step(2);
    shot = ScreenCapture::CaptureScreenshotAsTexture();
    EXPECT_TRUE(Near(shot->GetPixel32(135, 240), 255, 0, 0)) << "the camera sees it in the world";
}

// Depth of its own: a sphere in front of a cube inside the same popup hides
// the cube's middle, whatever order they were made in, and the scene's depth
// (a cube close to the camera) does not hide either.
TEST_F(CanvasRenderTest, ModelsUnderTheCanvasHideEachOtherByDepthButNotByTheScene) {
    MakeMainCamera({0, 0, -10});
    MakeRedCube({0, 0, -8}); // fills the camera's view, in front of everything the scene has
    auto back = MakeRedCube({0, 0, 0});
    back->GetComponent<MeshRenderer>()->sharedMaterial()->SetColor(Color(0, 0, 1, 1));
    back->transform()->SetParent(Root(), false);
    back->transform()->SetLocalPosition({0, 0, 60});
    back->transform()->SetLocalScale(Vector3(100));
    auto front = CreatePrimitive(PrimitiveType::Sphere, "Front");
    auto yellow = std::make_shared<Material>("Unlit/Color");
    yellow->SetColor(Color(1, 1, 0, 1));
    front->GetComponent<MeshRenderer>()->SetSharedMaterial(yellow);
    front->transform()->SetParent(Root(), false);
    front->transform()->SetLocalPosition({0, 0, -60});
    front->transform()->SetLocalScale(Vector3(50));
    // The back cube is drawn after the sphere, yet stays behind it.
    back->transform()->SetAsLastSibling();
    tw.Step();
    auto shot = ScreenCapture::CaptureScreenshotAsTexture();
    EXPECT_TRUE(Near(shot->GetPixel32(135, 240), 255, 255, 0)) << "the sphere in front";
    EXPECT_TRUE(Near(shot->GetPixel32(135 + 40, 240), 0, 0, 255)) << "the cube beside it";
    EXPECT_TRUE(Near(shot->GetPixel32(135 + 80, 240), 255, 0, 0)) << "the scene's cube round them";
}

// What a drag reads of the camera it was pressed through, at its last move.
class PressCameraProbe : public Behaviour, public IBeginDragHandler, public IDragHandler {
public:
    bool cameraAtLastDrag = false;
    int drags = 0;
    void OnBeginDrag(PointerEventData&) override {}
    void OnDrag(PointerEventData& e) override {
        ++drags;
        cameraAtLastDrag = static_cast<bool>(e.pressEventCamera) || static_cast<bool>(e.enterEventCamera);
    }
};

TEST_F(CanvasRenderTest, ADragOutlivesTheCameraItWasPressedThrough) {
    // A scene that goes while the finger is down (a level reloaded under a
    // drag) takes the canvas's camera with it; the drag goes on without one.
    auto cam = MakeMainCamera({0, 0, 0});
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = cam;
    canvas->planeDistance = 5;
    auto panel = MakeImage("panel", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    auto probe = panel->gameObject()->AddComponent<PressCameraProbe>();
    Press({40, 60});
    tw.Step();
    MoveTo({40, 120});
    tw.Step();
    ASSERT_EQ(probe->drags, 1);
    EXPECT_TRUE(probe->cameraAtLastDrag) << "pressed through the canvas's camera";
    DestroyImmediate(cam->gameObject());
    MoveTo({40, 180});
    tw.Step();
    EXPECT_EQ(probe->drags, 2);
    EXPECT_FALSE(probe->cameraAtLastDrag) << "the gone camera reads empty, not as a dangling pointer";
    ReleaseAt({40, 180});
    tw.Step();
}

} // namespace
} // namespace ui_test
