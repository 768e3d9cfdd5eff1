// What reaches the pixels: lighting, layers, material slots, camera order,
// shadows, the depth texture, blits and overlays.
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/math/Quat.h"
#include "engine/render/Graphics.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace engine;

namespace render_test {
namespace {

const Color kRed(1, 0, 0), kGreen(0, 1, 0), kBlue(0, 0, 1), kBlack(0, 0, 0), kWhite(1, 1, 1);

// Gives the pixel that holds a world point. Casting drops the fraction, so 19.2 becomes pixel 19.
// The answer depends on the camera's target, projection and viewport, so set those up before
// calling; for a camera with a render texture it counts in that texture's pixels, ready for
// TexturePixel.
Vector2Int Px(const Camera& cam, const Vector3& world) {
    Vector3 s = cam.WorldToScreenPoint(world);
    return {static_cast<int>(s.x), static_cast<int>(s.y)};
}

// Two side-by-side unit quads facing -z: x in [-1, 0] is sub-mesh 0, [0, 1] sub-mesh 1.
std::shared_ptr<Mesh> TwoQuads() {
    auto m = std::make_shared<Mesh>("TwoQuads");
    // The two corners at x = 0 appear twice, so the sub-meshes share no vertex and each index list
    // stays within its own four.
    m->SetVertices({{-1, -0.5f, 0},
                    {0, -0.5f, 0},
                    {-1, 0.5f, 0},
                    {0, 0.5f, 0},
                    {0, -0.5f, 0},
                    {1, -0.5f, 0},
                    {0, 0.5f, 0},
                    {1, 0.5f, 0}});
    m->SetSubMeshCount(2);
    // Seen from the -z side, with x to the right, the corners run clockwise: bottom-left,
    // top-right, bottom-right. Both lists must keep that winding, or a quad would face away from
    // the cameras at negative z.
    m->SetTriangles({0, 3, 1, 3, 0, 2}, 0);
    m->SetTriangles({4, 7, 5, 7, 4, 6}, 1);
    // Normals are worked out from the triangles, so this has to follow both index lists.
    m->RecalculateNormals();
    return m;
}

} // namespace

TEST_F(RenderTest, LitSphereShowsItsColourFacingTheLightAndTheClearColourAround) {
    const Color clear(0.1f, 0.2f, 0.3f);
    const Color albedo(0.8f, 0.4f, 0.2f);
    auto cam = MakeCamera({0, 0, -3}, {0, 0, 0}, clear);
    AddSun({0, 0, 0}); // shines along +z, the way the camera looks
    MakeShape(PrimitiveType::Sphere, {0, 0, 0}, Lit(albedo, 0.0f));
    tw.Step();

    // Facing the light: the full colour plus a rough non-metal's faint highlight.
    EXPECT_TRUE(ColorNear(ScreenPixel(kWidth / 2, kHeight / 2), albedo + Color(0.02f, 0.02f, 0.02f), 8));
    // Two opposite corners, one pixel in from the edges, show that the sphere leaves the
    // background alone and that lighting does not tint the clear colour.
    EXPECT_TRUE(ColorNear(ScreenPixel(1, 1), clear, 1));
    EXPECT_TRUE(ColorNear(ScreenPixel(kWidth - 2, kHeight - 2), clear, 1));
    // 60 degrees round the sphere the light falls at cos 60 = half strength.
    const float a = 60.0f * kDeg2Rad;
    // The point sits at radius 0.49, about (0.42, 0, -0.25), on the half that faces the camera.
    // The light runs along z, so the angle from the -z axis is also the angle between normal and
    // light.
    Vector2Int side = Px(*cam, Vector3(std::sin(a) * 0.49f, 0, -std::cos(a) * 0.49f));
    // Half of the albedo is (0.4, 0.2, 0.1), so red should come out near 102 of 255. Shading
    // changes quickly across the pixels here, and the tolerance is 16 where the centre allows 8.
    EXPECT_TRUE(ColorNear(ScreenPixel(side.x, side.y), albedo * 0.5f, 16));
}

// Runs one scene through two cameras with the same view, one into a texture and one onto the
// screen, so a difference between the two pictures comes from the culling mask alone.
TEST_F(RenderTest, RenderTextureCameraDrawsOnlyItsCullingLayersEachFrame) {
    const int layerA = 8, layerB = 9;
    auto rt = std::make_shared<RenderTexture>(64, 64, 16);
    auto rtCam = MakeCamera({0, 0, -5}, {0, 0, 0}, kBlack, "CamRT");
    rtCam->SetTargetTexture(rt);
    // The mask holds one bit per layer, so 1 << 8 lets layer 8 through and leaves out layer 9. The
    // screen camera keeps its default mask, which must cover both.
    rtCam->SetCullingMask(1 << layerA);
    rtCam->SetOrthographic(true);
    rtCam->SetOrthographicSize(2.5f);
    auto screenCam = MakeCamera({0, 0, -5}, {0, 0, 0}, kBlack, "Main");
    screenCam->SetOrthographic(true);
    // The size is half the height of the view. On screen 320 pixels span 5 units, 64 per unit, so
    // the cube at x = -1 is centred on pixel 26 of 180. A much smaller size would push the side
    // cubes off this narrow screen.
    screenCam->SetOrthographicSize(2.5f);

    MakeShape(PrimitiveType::Cube, {-1, 0, 0}, Unlit(kRed), layerA);
    MakeShape(PrimitiveType::Cube, {1, 0, 0}, Unlit(kGreen), layerB);
    // This cube and the next are on the layer that both cameras accept, so the mask cannot be what
    // hides them. One is switched off as an object, the other through its renderer.
    MakeShape(PrimitiveType::Cube, {0, 1.5f, 0}, Unlit(kBlue), layerA)->SetActive(false);
    MakeShape(PrimitiveType::Cube, {0, -1.5f, 0}, Unlit(kBlue), layerA)
        ->GetComponent<MeshRenderer>()
        ->SetEnabled(false);
    tw.Step();

    struct Probe {
        Vector3 world;
        Color inTexture, onScreen;
    } probes[] = {
        {{-1, 0, 0}, kRed, kRed},        // its layer: in both
        {{1, 0, 0}, kBlack, kGreen},     // other layer: only the screen camera sees it
        {{0, 1.5f, 0}, kBlack, kBlack},  // inactive object
        {{0, -1.5f, 0}, kBlack, kBlack}, // disabled renderer
    };
    for (const Probe& p : probes) {
        // The same world point lands on different pixels in the two targets, so it is projected
        // once per camera. For x = -1 that gives column 19 in the 64-pixel texture and column 26
        // on the screen.
        Vector2Int t = Px(*rtCam, p.world), s = Px(*screenCam, p.world);
        EXPECT_TRUE(ColorNear(TexturePixel(*rt, t.x, t.y), p.inTexture, 2)) << "texture at x=" << p.world.x;
        EXPECT_TRUE(ColorNear(ScreenPixel(s.x, s.y), p.onScreen, 2)) << "screen at x=" << p.world.x;
    }
}

// Checks what happens when a renderer has more materials than its mesh has sub-meshes: materials
// pair up with sub-meshes by index, and those left over draw the last sub-mesh again, in list
// order.
TEST_F(RenderTest, ExtraMaterialsDrawOverTheLastSubMeshAgain) {
    auto cam = MakeCamera({0, 0, -5}, {0, 0, 0}, kBlack);
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(1.5f);
    auto go = GameObject::Create("Split");
    go->AddComponent<MeshFilter>()->SetSharedMesh(TwoQuads());
    auto r = go->AddComponent<MeshRenderer>();
    // Three materials meet two sub-meshes: blue takes sub-mesh 0, green takes sub-mesh 1, and
    // white is left over and covers the green.
    r->SetSharedMaterials({Unlit(kBlue), Unlit(kGreen), Unlit(kWhite)});

    // A flash on top of a plain quad: additive colour times fade.
    auto flashed = MakeShape(PrimitiveType::Quad, {0, 1.0f, 0}, Unlit(Color(0.4f, 0.4f, 0.4f)));
    // At half size the quad spans y from 0.75 to 1.25, clear of the split mesh, which ends at 0.5,
    // so the two checks do not disturb each other.
    flashed->transform()->SetLocalScale(Vector3(0.5f));
    auto flash = std::make_shared<Material>("Brew/Flash");
    flash->SetColor(Color(1, 0.5f, 0));
    flash->SetFloat("_Fade", 0.5f);
    auto fr = flashed->GetComponent<MeshRenderer>();
    // The plain material stays in slot 0 and draws the quad's single sub-mesh; the flash is the
    // extra one and adds its light on top of it.
    fr->SetSharedMaterials({fr->sharedMaterial(), flash});
    tw.Step();

    Vector2Int left = Px(*cam, {-0.5f, 0, 0}), right = Px(*cam, {0.5f, 0, 0}), top = Px(*cam, {0, 1.0f, 0});
    EXPECT_TRUE(ColorNear(ScreenPixel(left.x, left.y), kBlue, 2));
    EXPECT_TRUE(ColorNear(ScreenPixel(right.x, right.y), kWhite, 2)) << "third material redraws sub-mesh 1";
    // Worked out per channel as base + flash * fade: 0.4 + 1 * 0.5 = 0.9, 0.4 + 0.5 * 0.5 = 0.65
    // and 0.4 + 0 * 0.5 = 0.4.
    EXPECT_TRUE(ColorNear(ScreenPixel(top.x, top.y), Color(0.9f, 0.65f, 0.4f), 3));

    // Taking the overlay off restores the plain look.
    fr->SetSharedMaterials({fr->sharedMaterials()[0]});
    // Pixels are read from the last rendered frame, so the changed material list shows up only
    // after another step.
    tw.Step();
    EXPECT_TRUE(ColorNear(ScreenPixel(top.x, top.y), Color(0.4f, 0.4f, 0.4f), 3));
}

// The camera that must draw last is made first. If creation order decided, the base camera's red
// clear would wipe out the green quad.
TEST_F(RenderTest, CamerasDrawInDepthOrderNotCreationOrder) {
    const int back = 8, front = 9;
    auto overlay = MakeCamera({0, 0, -5}, {0, 0, 0}, kBlack, "Overlay");
    overlay->SetDepth(1);
    // Clearing depth alone keeps the colours already on the screen, so the base camera's red
    // survives around the quad and this camera's black is not seen.
    overlay->SetClearFlags(CameraClearFlags::Depth);
    overlay->SetCullingMask(1 << front);
    auto base = MakeCamera({0, 0, -5}, {0, 0, 0}, kRed, "Base");
    base->SetDepth(0);
    // Nothing in the scene is on this layer, so the base camera contributes just its clear colour.
    base->SetCullingMask(1 << back);
    MakeShape(PrimitiveType::Quad, {0, 0, 0}, Unlit(kGreen), front);
    tw.Step();
    EXPECT_TRUE(ColorNear(ScreenPixel(kWidth / 2, kHeight / 2), kGreen, 2));
    EXPECT_TRUE(ColorNear(ScreenPixel(2, 2), kRed, 2));
}

// There are no objects here; the clear colours do the work. A clear that ignored the camera's rect
// would let the camera drawn later paint the whole screen and fail one of the two colour checks.
TEST_F(RenderTest, ViewportRectsSplitTheScreen) {
    auto left = MakeCamera({0, 0, -5}, {0, 0, 0}, kRed, "Left");
    left->SetRect(Rect(0, 0, 0.5f, 1));
    auto right = MakeCamera({0, 0, -5}, {0, 0, 0}, kBlue, "Right");
    right->SetRect(Rect(0.5f, 0, 0.5f, 1));
    tw.Step();
    EXPECT_TRUE(ColorNear(ScreenPixel(kWidth / 4, kHeight / 2), kRed, 1));
    EXPECT_TRUE(ColorNear(ScreenPixel(kWidth * 3 / 4, kHeight / 2), kBlue, 1));
    // The aspect follows the viewport and not the screen: 90 / 320 = 0.28125, where the full
    // screen would give 0.5625.
    EXPECT_FLOAT_EQ(right->aspect(), (kWidth * 0.5f) / kHeight);
}

// Compares a floor point straight below a floating cube with one in the open, at four quality
// levels. The brightness is judged relative to the open point, so the test does not depend on an
// exact shadow colour.
TEST_F(RenderTest, SunShadowsFollowTheQualityLevel) {
    struct Case {
        int level;
        bool shadows;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
    for (const Case& c : cases) {
        FreshScene();
        QualitySettings::SetQualityLevel(c.level);
        auto cam = MakeCamera({0, 3, -6}, {0, 0, 0}, kBlack);
        // Turning 90 degrees about x tips the light from +z to straight down. The cube's shadow
        // therefore lies directly beneath it, within half a unit of the origin in x and z.
        AddSun({90, 0, 0}, true); // straight down
        MakeShape(PrimitiveType::Plane, {0, 0, 0}, Lit(kWhite));
        MakeShape(PrimitiveType::Cube, {0, 3, 0}, Lit(kWhite));
        tw.Step();
        // The origin is in the shadow and x = 1.5 is well outside it. The camera sees the origin
        // below the cube: its line of sight is down at y = 0.25 by the time it reaches the cube's
        // near side at z = -0.5.
        Vector2Int under = Px(*cam, {0, 0, 0}), open = Px(*cam, {1.5f, 0, 0});
        int shaded = ScreenPixel(under.x, under.y).r, lit = ScreenPixel(open.x, open.y).r;
        // The open floor must be bright at all four levels. Without this, a scene that came out
        // black would satisfy the comparison for the levels without shadows.
        EXPECT_GT(lit, 200) << "level " << c.level;
        // With shadows the covered point must fall below a quarter of the open one, for example
        // under 60 when the open floor reads 240. Without them the two may differ by 4 at most.
        if (c.shadows)
            EXPECT_LT(shaded, lit / 4) << "level " << c.level;
        else
            EXPECT_NEAR(shaded, lit, 4) << "level " << c.level;
    }
}

// The level a start begins at: the lowest where the processor shades every
// pixel, the highest on a GPU, whatever else the driver's name carries.
TEST_F(RenderTest, StartupLevelFollowsTheRenderer) {
    struct Case {
        const char* renderer;
        int level;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 3},
        {"softpipe", 3},
        {"Mesa swrast", 3},
        {"Software Rasterizer", 3},
        {"LLVMPIPE (LLVM 19.1.7, 128 bits)", 3},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 0},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.7, DRM 3.49)", 0}, // LLVM, yet a GPU
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", 0},
        {"Mali-G78", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QualitySettings::StartupLevelFor(c.renderer), c.level) << c.renderer;
    // The table feeds in plain strings and needs no device. This last check covers the running
    // one, whose name is what the choice of level is based on.
    EXPECT_FALSE(Graphics::rendererName().empty()) << "the headless device names its renderer";
}

// A level set before graphics start (the command line) is kept, and the line
// says so; the test set-up has set one.
TEST_F(RenderTest, ALevelSetBeforeGraphicsStartIsKept) {
    // Level 1 differs from the 3 that this software renderer's name would lead to, so a level
    // taken from the name could not pass for the one set here.
    QualitySettings::SetQualityLevel(1);
    QualitySettings::FollowRenderer("llvmpipe (LLVM 15.0.6, 256 bits)");
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    // The message has to give both the level kept and the one the renderer would have started at.
    EXPECT_TRUE(tw.log.Contains("Graphics quality: level 1 (Medium), as set before graphics started (the renderer "
                                "\"llvmpipe (LLVM 15.0.6, 256 bits)\" draws in software, on the processor: it "
                                "would start at 3)"));
    // A real restart must leave the level alone too, not just the direct call to FollowRenderer
    // above.
    ASSERT_TRUE(Graphics::Initialize({GraphicsBackend::Headless, kWidth, kHeight, "again"}));
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
}

TEST_F(RenderTest, DepthTextureIsReadableAfterOpaqueQueueWhenAsked) {
    // Shows the depth texture's value where it draws.
    Shader* probe = Shader::AddSource("DepthProbe.glsl", R"(#shader Test/DepthProbe
#queue Transparent
#zwrite Off
#vertex
void main() { gl_Position = brew_ObjectToClip(a_Position); }
#fragment
uniform sampler2D _CameraDepthTexture;
void main() {
    float d = texture(_CameraDepthTexture, gl_FragCoord.xy / brew_ScreenParams.xy).r;
    o_Color = vec4(d, d, d, 1.0);
}
)");
    // The probe is in the Transparent queue, so it draws after opaque objects have filled the
    // depth texture, and with depth writes off it leaves no trace of itself there.
    ASSERT_NE(probe, nullptr);
    struct Case {
        DepthTextureMode mode;
        bool dark;
    } cases[] = {{DepthTextureMode::Depth, true}, {DepthTextureMode::None, false}};
    for (const Case& c : cases) {
        FreshScene();
        auto cam = MakeCamera({0, 0, -3}, {0, 0, 0}, kBlack);
        cam->SetDepthTextureMode(c.mode);
        MakeShape(PrimitiveType::Sphere, {0, 0, 0}, Unlit(kRed));
        auto screen = MakeShape(PrimitiveType::Quad, {0, 0, -1.5f}, std::make_shared<Material>(probe));
        // The quad stands halfway between the camera and the world origin and is large enough to
        // cover the view. So the corner pixel shows the probe's output as well, and the black
        // clear colour cannot be mistaken for a depth value.
        screen->transform()->SetLocalScale(Vector3(4, 4, 1));
        tw.Step();
        // The probe writes the depth into red, green and blue alike, so one channel is enough.
        // Depth 1, the far plane, reads as 255.
        int centre = ScreenPixel(kWidth / 2, kHeight / 2).r;
        int corner = ScreenPixel(2, 2).r;
        EXPECT_EQ(corner, 255) << "nothing drawn there: the far plane";
        // Perspective depth crowds towards 1, so a sphere close to the camera may still read high;
        // anything up to 253 is enough to tell it from the far plane.
        if (c.dark)
            EXPECT_LT(centre, 254) << "the sphere is nearer than the far plane";
        else
            EXPECT_EQ(centre, 255) << "without the mode the texture reads as far everywhere";
    }
}

TEST_F(RenderTest, SplatStampsAccumulateThroughBlits) {
    auto map = std::make_shared<RenderTexture>(64, 64, 0);
    auto temp = std::make_shared<RenderTexture>(64, 64, 0);
    // The map is created up front because the first stamp copies from it before anything has been
    // drawn into it.
    ASSERT_TRUE(map->Create());
    Material stamp("Unlit/SplatMap");
    stamp.SetFloat("_SizeDivisor", 4.0f);
    // Adds one stamp to the map. The stamp shader needs the earlier contents as input while the
    // map is its target, so they are copied to temp first and read from there. Leaving out the
    // copy would lose the earlier stamps.
    auto splat = [&](Vector2 uv, Color c) {
        stamp.SetColor("_Color", c);
        stamp.SetVector("_Coordinate", Vector4(uv.x, uv.y, 0, 0));
        Graphics::CopyTexture(*map, *temp);
        Graphics::Blit(temp.get(), map.get(), &stamp);
    };
    splat({0.25f, 0.75f}, kRed);
    splat({0.75f, 0.25f}, kGreen);
    // A uv times 64 gives the pixel: (0.25, 0.75) is (16, 48). Red must still be there after the
    // second stamp, which shows that stamps add up and do not replace one another.
    EXPECT_TRUE(ColorNear(TexturePixel(*map, 16, 48), kRed, 2));
    EXPECT_TRUE(ColorNear(TexturePixel(*map, 48, 16), kGreen, 2));
    // This spot is 32 pixels from both stamp centres. Exact black means that neither stamp reaches
    // it and that a new map starts out black.
    EXPECT_TRUE(ColorNear(TexturePixel(*map, 48, 48), kBlack, 0));
    // Blitting a texture onto itself goes through a copy rather than reading what it writes.
    Graphics::Blit(map.get(), map.get(), nullptr);
    EXPECT_TRUE(ColorNear(TexturePixel(*map, 16, 48), kRed, 2));
}

// Sends four different corner colours to the GPU and back. With no two alike, a flip in x or y
// during one of the two transfers would show up as a mismatch.
TEST_F(RenderTest, BlitAndReadBackKeepPixelZeroAtTheBottomLeft) {
    Texture2D src(2, 2, TextureFormat::RGBA32, false);
    src.SetFilterMode(FilterMode::Point);
    src.SetPixel(0, 0, kRed);
    src.SetPixel(1, 0, kGreen);
    src.SetPixel(0, 1, kBlue);
    src.SetPixel(1, 1, kWhite);
    // SetPixel changes the copy in memory; Apply hands it to the GPU, so it has to come before the
    // blit.
    src.Apply();
    auto rt = std::make_shared<RenderTexture>(2, 2, 0);
    Graphics::Blit(&src, rt.get());
    Texture2D back(2, 2, TextureFormat::RGBA32, false);
    ASSERT_TRUE(Graphics::CopyTexture(*rt, back));
    // The colours use just 0 and 1 per channel, which eight bits store exactly, so the comparison
    // needs no tolerance.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(back.GetPixel32(x, y), src.GetPixel32(x, y)) << x << "," << y;
}

TEST_F(RenderTest, TexturesSampleTheWayTheirPixelsAreLaidOut) {
    auto cam = MakeCamera({0, 0, -5}, {0, 0, 0}, kBlack);
    cam->SetOrthographic(true);
    // The view is 1 unit high, 320 pixels, and the quad is 2 units wide, so it overfills the
    // screen and its four texels meet at the screen's centre.
    cam->SetOrthographicSize(0.5f);
    auto tex = std::make_shared<Texture2D>(2, 2, TextureFormat::RGBA32, false);
    tex->SetFilterMode(FilterMode::Point);
    tex->SetPixels({kRed, kGreen, kBlue, kWhite}); // bottom row first
    tex->Apply();
    auto mat = std::make_shared<Material>("Unlit/Texture");
    mat->SetMainTexture(tex);
    MakeShape(PrimitiveType::Quad, {0, 0, 0}, mat)->transform()->SetLocalScale(Vector3(2, 2, 1));
    tw.Step();
    // Column 45 is left of the centre and 10 pixels down is below it, which is texel (0, 0). With
    // point filtering the texel's colour arrives unmixed, even this close to a border.
    EXPECT_TRUE(ColorNear(ScreenPixel(kWidth / 4, kHeight / 2 - 10), kRed, 2));
    EXPECT_TRUE(ColorNear(ScreenPixel(kWidth * 3 / 4, kHeight / 2 - 10), kGreen, 2));
    EXPECT_TRUE(ColorNear(ScreenPixel(kWidth / 4, kHeight / 2 + 10), kBlue, 2));
    EXPECT_TRUE(ColorNear(ScreenPixel(kWidth * 3 / 4, kHeight / 2 + 10), kWhite, 2));
}

TEST_F(RenderTest, QueuedMeshesLastOneFrameAndOverlaysDrawInPixels) {
    MakeCamera({0, 0, -5}, {0, 0, 0}, kBlack);
    // Queued for the next frame only, with an identity matrix, so the quad stands at the origin in
    // front of the camera.
    Graphics::DrawMesh(Mesh::CreatePrimitive(PrimitiveType::Quad), Matrix4x4(1.0f), Unlit(kGreen), 0);
    auto ui = std::make_shared<Material>("UI/Default");
    ui->SetColor(kRed);
    auto quad = Mesh::CreatePrimitive(PrimitiveType::Quad);
    // The callback refers to quad and ui by reference and runs during later steps, so it must be
    // removed before these locals go out of scope.
    int handle = Graphics::AddScreenOverlay(0, [&](OverlayPass& pass) {
        // A 20 x 20 pixel square with its centre at (20, 20).
        Matrix4x4 m = TRS(Vector3(20, 20, 0), Quaternion(1, 0, 0, 0), Vector3(20, 20, 1));
        pass.DrawMesh(*quad, m, *ui);
    });
    tw.Step();
    EXPECT_TRUE(ColorNear(ScreenPixel(kWidth / 2, kHeight / 2), kGreen, 2));
    // The square covers pixels 10 to 30 both ways, so (20, 20) is inside and (40, 40) outside.
    // Overlay units are screen pixels counted from the bottom-left.
    EXPECT_TRUE(ColorNear(ScreenPixel(20, 20), kRed, 2));
    EXPECT_TRUE(ColorNear(ScreenPixel(40, 40), kBlack, 0));
    tw.Step();
    // An overlay, unlike a queued mesh, stays until it is removed: it is still registered here and
    // goes away only with the call below.
    EXPECT_TRUE(ColorNear(ScreenPixel(kWidth / 2, kHeight / 2), kBlack, 0)) << "not queued again";
    Graphics::RemoveScreenOverlay(handle);
    tw.Step();
    EXPECT_TRUE(ColorNear(ScreenPixel(20, 20), kBlack, 0));
}

TEST_F(RenderTest, ADrawIntervalDrawsOneFrameInItsCountAndKeepsTheLastOneOnTheScreen) {
    auto cam = MakeCamera({0, 0, -5}, {0, 0, 0}, kBlack);
    int overlayRuns = 0;
    // The overlay callback serves as a counter of frames really drawn, which renderedFrames cannot
    // tell, as it also counts skipped ones.
    int handle = Graphics::AddScreenOverlay(0, [&](OverlayPass&) { ++overlayRuns; });
    RenderSystem::Get().SetDrawInterval(3);
    const auto before = RenderSystem::Get().renderedFrames();
    tw.Step(9);
    // Nine steps at an interval of three hold three drawn frames wherever the count happens to
    // start.
    EXPECT_EQ(overlayRuns, 3);
    EXPECT_EQ(RenderSystem::Get().renderedFrames(), before + 9) << "every frame still counts";

    // Step to just after a drawn frame, then change the picture on the skipped ones.
    while (RenderSystem::Get().renderedFrames() % 3 != 0)
        tw.Step();
    cam->SetBackgroundColor(kBlue);
    Graphics::DrawMesh(Mesh::CreatePrimitive(PrimitiveType::Quad), Matrix4x4(1.0f), Unlit(kGreen), 0);
    // From a multiple of 3 the next two frames are skipped, so neither the new background nor the
    // queued quad may show yet. The third step, below, is the one that draws.
    tw.Step(2);
    EXPECT_TRUE(ColorNear(ScreenPixel(kWidth / 2, kHeight / 2), kBlack, 0)) << "the last drawn frame stays";
    tw.Step();
    // The mesh was queued for a frame that was not drawn; it must not turn up later.
    EXPECT_TRUE(ColorNear(ScreenPixel(kWidth / 2, kHeight / 2), kBlue, 2));

    FreshScene();
    EXPECT_EQ(RenderSystem::Get().drawInterval(), 1) << "a fresh world draws every frame";
    // The callback holds a reference to overlayRuns, so it has to go before this test returns.
    Graphics::RemoveScreenOverlay(handle);
}

// Leaves the scene untouched across the restart. The same pixel can come back only if the mesh,
// texture and program are built again in the new context from what the engine's own objects still
// hold.
TEST_F(RenderTest, RestartingGraphicsRemakesWhatTheOldContextHeld) {
    auto tex = std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA32, false);
    tex->SetPixel(0, 0, Color(1, 0.5f, 0));
    tex->Apply();
    auto mat = std::make_shared<Material>("Unlit/Texture");
    mat->SetMainTexture(tex);
    MakeCamera({0, 0, -5}, {0, 0, 0}, kBlack);
    MakeShape(PrimitiveType::Quad, {0, 0, 0}, mat);
    tw.Step();
    Color32 before = ScreenPixel(kWidth / 2, kHeight / 2);
    ASSERT_TRUE(ColorNear(before, Color(1, 0.5f, 0), 2));
    // Meshes, textures and programs made in the first context must not be used in the second.
    ASSERT_TRUE(Graphics::Initialize({GraphicsBackend::Headless, kWidth, kHeight, "again"}));
    tw.Step();
    // Compared exactly with the earlier pixel, since the same texel through the same shader should
    // round the same way both times.
    EXPECT_EQ(ScreenPixel(kWidth / 2, kHeight / 2), before);
}

// At a level that draws the scene smaller than the screen, the overlays (the
// canvas and its texts) still get every pixel of it: a line one pixel wide
// stays one pixel wide and sharp, and what an overlay draws through the camera
// is still hidden by the scene in front of it.
TEST_F(RenderTest, OverlaysKeepEveryPixelOfTheScreenWhenTheSceneIsScaled) {
    const int scaled = QualitySettings::levelCount() - 1;
    // The test means something only if the last level really shrinks the scene, so it stops here
    // if that level draws at full size.
    ASSERT_LT(QualitySettings::Level(scaled).renderScale, 1.0f);
    auto ui = std::make_shared<Material>("UI/Default");
    ui->SetColor(kWhite);
    auto quad = Mesh::CreatePrimitive(PrimitiveType::Quad);
    auto behind = Unlit(kGreen);
    Ref<Camera> cam;
    // Captures cam by reference because the loop below makes a new camera for each level. The
    // overlay itself is added once and stays registered through FreshScene.
    int handle = Graphics::AddScreenOverlay(1000, [&](OverlayPass& pass) {
        // With a camera set, the matrix is in world space and the scene's depth applies: the green
        // quad at z = 1 is behind the red one at z = 0. Setting null returns to pixel units for
        // the line.
        pass.SetCamera(cam.Get());
        pass.DrawMesh(*quad, TRS(Vector3(0, 0, 1), Quaternion(1, 0, 0, 0), Vector3(20, 20, 1)), *behind);
        pass.SetCamera(nullptr);
        // Centred at 40.5 and one unit wide, the line covers x from 40 to 41, exactly column 40.
        // Centred at 40 it would straddle two columns.
        pass.DrawMesh(*quad, TRS(Vector3(40.5f, kHeight / 2.0f, 0), Quaternion(1, 0, 0, 0), Vector3(1, kHeight, 1)),
                      *ui);
    });
    for (int level : {0, scaled}) {
        FreshScene();
        QualitySettings::SetQualityLevel(level);
        cam = MakeCamera({0, 0, -5}, {0, 0, 0}, kBlue);
        // The scene's red quad in the middle, in front of the overlay's green one,
        // which fills the rest of the view.
        MakeShape(PrimitiveType::Quad, {0, 0, 0}, Unlit(kRed));
        tw.Step();
        for (int y : {10, kHeight / 2, kHeight - 10}) {
            // White at 40 with pure green on both sides rules out a line that was drawn small and
            // stretched, which would be lost, widened or blurred into its neighbours.
            EXPECT_TRUE(ColorNear(ScreenPixel(40, y), kWhite, 2)) << "level " << level << ", y " << y;
            EXPECT_TRUE(ColorNear(ScreenPixel(39, y), kGreen, 2)) << "level " << level << ", y " << y;
            EXPECT_TRUE(ColorNear(ScreenPixel(41, y), kGreen, 2)) << "level " << level << ", y " << y;
        }
        // The red quad ends at half a unit from the origin, so the second point is past its edge
        // and shows the green behind. Both points are projected in full screen pixels, whatever
        // the scene's own resolution.
        const Vector2Int middle = Px(*cam, {0, 0, 0}), aside = Px(*cam, {1.2f, 2, 0});
        EXPECT_TRUE(ColorNear(ScreenPixel(middle.x, middle.y), kRed, 2)) << "level " << level;
        EXPECT_TRUE(ColorNear(ScreenPixel(aside.x, aside.y), kGreen, 2)) << "level " << level;
    }
    Graphics::RemoveScreenOverlay(handle);
}

// Camera depth and overlay order share one scale. Against an overlay at 1000, cameras at 0 and 999
// draw before it and are covered by the square, while one at 1000.5 draws after it and covers it.
TEST_F(RenderTest, ACameraDeeperThanAnOverlaysOrderDrawsOverIt) {
    auto ui = std::make_shared<Material>("UI/Default");
    ui->SetColor(kRed);
    auto quad = Mesh::CreatePrimitive(PrimitiveType::Quad);
    int handle = Graphics::AddScreenOverlay(1000, [&](OverlayPass& pass) {
        pass.DrawMesh(*quad, TRS(Vector3(20, 20, 0), Quaternion(1, 0, 0, 0), Vector3(20, 20, 1)), *ui);
    });
    auto cam = MakeCamera({0, 0, -1}, {0, 0, 0}, kBlack);
    cam->SetClearFlags(CameraClearFlags::Depth);
    // Ten units wide and one unit from the camera, the quad fills the view, so pixel (20, 20)
    // belongs to both the quad and the overlay and shows whichever was drawn last.
    MakeShape(PrimitiveType::Quad, {0, 0, 0}, Unlit(kGreen))->transform()->SetLocalScale(Vector3(10, 10, 1));
    struct Case {
        float depth;
        Color atSquare;
    } cases[] = {{0, kRed}, {999, kRed}, {1000.5f, kGreen}};
    for (const Case& c : cases) {
        cam->SetDepth(c.depth);
        tw.Step();
        EXPECT_TRUE(ColorNear(ScreenPixel(20, 20), c.atSquare, 2)) << "depth " << c.depth;
    }
    Graphics::RemoveScreenOverlay(handle);
}


TEST_F(RenderTest, ThePlaneFormOfTheLitShaderCutsAwayTheSideThePlanePointsTo) {
    const Color clear(0.1f, 0.2f, 0.3f);
    const Color albedo(0.8f, 0.4f, 0.2f);
    auto cam = MakeCamera({0, 0, -3}, {0, 0, 0}, clear);
    AddSun({0, 0, 0});
    auto cut = Lit(albedo, 0.0f);
    // Changing the shader after Lit has set the colour and glossiness carries these over, so the
    // uncut parts can be compared with the same albedo.
    cut->SetShader(Shader::Find("Standard_Plane"));
    MakeShape(PrimitiveType::Sphere, {0, 0, 0}, cut);
    struct Case {
        Vector4 plane;
        bool leftShows, rightShows;
    };
    // Left and right as the camera sees them: it looks along +z.
    const Vector2Int left = Px(*cam, Vector3(-0.25f, 0, -0.4f)), right = Px(*cam, Vector3(0.25f, 0, -0.4f));
    // A point goes when its dot product with the plane's xyz, plus w, is above zero. In the last
    // case the left point gives -0.25 + 0.5 = 0.25 and the right one 0.75, so both go.
    const Case cases[] = {
        {{0, 0, 0, 0}, true, true},   // no plane: all of it
        {{1, 0, 0, 0}, true, false},  // x > 0 goes
        {{-1, 0, 0, 0}, false, true}, // the opposite sign keeps the other side
        {{1, 0, 0, 0.5f}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.plane.x << " " << c.plane.w);
        // The sphere holds this same material, so the new plane takes effect in the next frame
        // without building the scene again.
        cut->SetVector("_Plane", c.plane);
        tw.Step();
        // Where the front is cut away, the inside of the far half or the clear colour shows: not the lit front.
        EXPECT_EQ(ColorNear(ScreenPixel(left.x, left.y), albedo, 24), c.leftShows);
        // The result is compared with a bool because in some cases a mismatch is what should
        // happen. The surface is tilted from the light here, hence the wider tolerance of 24.
        EXPECT_EQ(ColorNear(ScreenPixel(right.x, right.y), albedo, 24), c.rightShows);
    }
    // The cut form must sort together with the ordinary lit shader, so both need the same queue.
    EXPECT_EQ(Shader::Find("Standard_Plane")->renderQueue(), Shader::Find("Standard")->renderQueue());
}

} // namespace render_test
