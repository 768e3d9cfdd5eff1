/*
 * Runs the rendering tests on a headless graphics backend that is started once for the whole test
 * program, and gives them the helpers to build a scene and read it back. Before each test the
 * screen size, quality level and ambient light are put into a known state. A test then makes
 * cameras, shapes and lights, steps the world to draw a frame and reads single pixels, which are
 * compared with a tolerance. The screen, the quality level and the active render texture are
 * global, so the code here sets or restores them around each use.
 */
#include "tests/engine/render/RenderTestSupport.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Quat.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Primitive.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace render_test {
namespace {

// Googletest runs this set-up before the first test and the tear-down after the last. The
// registered object belongs to googletest, which deletes it, so nothing here may do so.
class HeadlessGraphics : public ::testing::Environment {
public:
    void SetUp() override {
        GraphicsOptions o;
        o.backend = GraphicsBackend::Headless;
        o.width = RenderTest::kWidth;
        o.height = RenderTest::kHeight;
        Graphics::Initialize(o);
    }
    void TearDown() override { Graphics::Shutdown(); }
};

::testing::Environment* const kHeadless = ::testing::AddGlobalTestEnvironment(new HeadlessGraphics);

} // namespace

void RenderTest::SetUp() {
    // If the backend did not start, this fatal failure ends the set-up and googletest skips the
    // test body, which could not draw anything.
    ASSERT_EQ(Graphics::backend(), GraphicsBackend::Headless) << "the headless GL backend did not start";
    Screen::SetResolution(kWidth, kHeight);
    QualitySettings::SetQualityLevel(0);
    // Without ambient light a lit surface shows exactly what the lights give it.
    RenderSettings::SetAmbientLight(Color(0, 0, 0, 1));
}

// Lets one test draw a second scene without traces of the first. The reset has to come first, as
// it would undo an ambient light set before it. Log entries are dropped too, so a test must check
// the first scene's errors before calling this.
void RenderTest::FreshScene() {
    World::Get().Reset(); // also restores the scene's lighting values
    World::Get().SetFixedFrameDelta(1.0f / 60.0f);
    RenderSettings::SetAmbientLight(Color(0, 0, 0, 1));
    tw.log.Clear();
}

// These two settings are global, so a test that changed them would otherwise affect the next one.
void RenderTest::TearDown() {
    QualitySettings::SetQualityLevel(0);
    RenderTexture::SetActive(nullptr);
}

Ref<Camera> RenderTest::MakeCamera(const Vector3& position, const Vector3& target, const Color& clear,
                                   const std::string& name) {
    auto go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    // The turn towards the target depends on where the camera stands, so the position has to be
    // set first.
    go->transform()->LookAt(target);
    auto cam = go->AddComponent<Camera>();
    // With a plain colour behind the scene, a pixel on which nothing was drawn has a value the
    // test knows.
    cam->SetClearFlags(CameraClearFlags::SolidColor);
    cam->SetBackgroundColor(clear);
    return cam;
}

Ref<GameObject> RenderTest::MakeShape(PrimitiveType type, const Vector3& position,
                                      std::shared_ptr<Material> material, int layer) {
    auto go = CreatePrimitive(type);
    go->transform()->SetPosition(position);
    go->SetLayer(layer);
    // The material is set as the shared one, so several shapes can use the same object and a later
    // change to it shows on all of them.
    go->GetComponent<MeshRenderer>()->SetSharedMaterial(std::move(material));
    return go;
}

// The colour appears without any light in the scene, so a test can expect it on screen almost
// exactly.
std::shared_ptr<Material> RenderTest::Unlit(const Color& c) {
    auto m = std::make_shared<Material>("Unlit/Color");
    m->SetColor(c);
    return m;
}

// The surface stays black until a light is added, because the set-up turns the ambient light off.
std::shared_ptr<Material> RenderTest::Lit(const Color& c, float glossiness) {
    auto m = std::make_shared<Material>("Standard");
    m->SetColor(c);
    m->SetFloat("_Glossiness", glossiness);
    return m;
}

// A directional light has no place, only a direction, so just the rotation is set. Angles of (0,
// 180, 0) turn it to shine along -z.
void RenderTest::AddSun(const Vector3& eulerDegrees, bool shadows) {
    auto go = GameObject::Create("Sun");
    go->transform()->SetRotation(Euler(eulerDegrees));
    auto l = go->AddComponent<Light>();
    l->SetType(LightType::Directional);
    l->SetShadows(shadows ? LightShadows::Hard : LightShadows::None);
}

// Reading goes through whichever target is active, and null stands for the screen. The previous
// target is put back, so a test can look at a pixel at any moment without redirecting its own
// drawing. The y coordinate counts from the bottom, as in the camera's screen points.
Color32 RenderTest::ScreenPixel(int x, int y) const {
    RenderTexture* previous = RenderTexture::active();
    RenderTexture::SetActive(nullptr);
    Texture2D t(1, 1, TextureFormat::RGBA32, false);
    t.ReadPixels(Rect(static_cast<float>(x), static_cast<float>(y), 1, 1), 0, 0);
    RenderTexture::SetActive(previous);
    return t.GetPixel32(0, 0);
}

Color32 RenderTest::TexturePixel(RenderTexture& rt, int x, int y) const {
    RenderTexture* previous = RenderTexture::active();
    // The same steps as for the screen, but with the given texture as the source for the moment of
    // reading.
    RenderTexture::SetActive(&rt);
    Texture2D t(1, 1, TextureFormat::RGBA32, false);
    t.ReadPixels(Rect(static_cast<float>(x), static_cast<float>(y), 1, 1), 0, 0);
    RenderTexture::SetActive(previous);
    return t.GetPixel32(0, 0);
}

std::string Describe(const Color32& c) {
    // The channels are bytes, but to_string takes them as numbers, so 65 is printed as 65 and not
    // as a letter.
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

::testing::AssertionResult ColorNear(const Color32& actual, const Color& expected, int tolerance) {
    // Brings a colour value to the byte scale: it is first held between 0 and 1, then scaled and
    // rounded. 0.5 becomes 127.5 and so 128, while an HDR value such as 4 becomes 255.
    auto ch = [](float v) {
        return static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f));
    };
    int want[3] = {ch(expected.r), ch(expected.g), ch(expected.b)};
    int got[3] = {actual.r, actual.g, actual.b};
    // Alpha is left out of the comparison. A difference equal to the tolerance still passes, and
    // the first channel beyond it fails with all the values in the message.
    for (int i = 0; i < 3; ++i)
        if (std::abs(want[i] - got[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "pixel " << Describe(actual) << " is not within " << tolerance << " of (" << want[0]
                   << ", " << want[1] << ", " << want[2] << ")";
    return ::testing::AssertionSuccess();
}

} // namespace render_test
