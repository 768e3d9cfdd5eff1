// A model file's own materials: base colour, picture and sampler, alpha mode
// and sidedness reach the pixels; what the game does not read is named once.
#include "engine/render/GltfImport.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderTypesRegistry.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/serial/Assets.h"
#include "engine/serial/Resources.h"
#include "engine/storage/Png.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace engine;

namespace render_test {
namespace {

// Fixture for tests that load models by resource name. The assets are cleared before and after
// each test, so that nothing loaded in one test is found by the next. A test calls Place, steps
// the world once and then reads pixels from the screen.
class GltfMaterialTest : public RenderTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it checks that the graphics backend is running
        // before anything is registered or loaded.
        RenderTest::SetUp();
        Resources::Install();
        RegisterRenderTypes();
        Assets::Clear();
    }
    void TearDown() override {
        Assets::Clear();
        RenderTest::TearDown();
    }
    // The model drawn with the materials its file gives it, by their resource names.
    Ref<GameObject> Place(const std::string& mesh) {
        auto go = GameObject::Create(mesh);
        // Load gives a handle, while the filter wants shared ownership, so the raw pointer is
        // turned into a shared one and then cast down. The cast gives null if the asset is of
        // another type.
        auto shared = Assets::Shared(Assets::Load<Mesh>(mesh).Get());
        go->AddComponent<MeshFilter>()->SetSharedMesh(std::dynamic_pointer_cast<Mesh>(shared));
        std::vector<std::shared_ptr<Material>> materials;
        // There is one material per sub-mesh, named after the mesh with the index behind it, such
        // as "Tests/Content/TexturedBoard#0". The order matters because the list is handed to the
        // renderer slot by slot.
        for (int i = 0; i < go->GetComponent<MeshFilter>()->sharedMesh()->subMeshCount(); ++i)
            materials.push_back(std::dynamic_pointer_cast<Material>(
                Assets::Shared(Assets::Load<Material>(mesh + "#" + std::to_string(i)).Get())));
        go->AddComponent<MeshRenderer>()->SetSharedMaterials(materials);
        return go;
    }
};

// Judges the hue and not an exact colour, since lighting changes the brightness. (200, 40, 40)
// passes because 200 is above 3 * 40, while (150, 60, 0) fails because 150 is below 180.
bool Reddish(Color32 c) { return c.r > 100 && c.r > 3 * c.b && c.r > 3 * c.g; }
bool Bluish(Color32 c) { return c.b > 100 && c.b > 3 * c.r && c.b > 3 * c.g; }

TEST_F(GltfMaterialTest, GeneratedModelShowsItsPictureAndItsSeeThroughPaneFromBothSides) {
    const Color clear(0, 0, 0);
    MakeCamera({0, 0, 3}, {0, 0, 0}, clear);
    AddSun({0, 180, 0}); // along -z, the way the camera looks
    Place("Tests/Content/TexturedBoard");
    // The pixels can only be read after this step has drawn the frame.
    tw.Step();
    // The picture's left half is red and its right half blue, as the file's author saw it.
    const int y = kHeight / 2;
    // The samples lie 20 pixels either side of the middle, clear of the seam where the two halves
    // meet.
    EXPECT_TRUE(Reddish(ScreenPixel(kWidth / 2 - 20, y))) << Describe(ScreenPixel(kWidth / 2 - 20, y));
    EXPECT_TRUE(Bluish(ScreenPixel(kWidth / 2 + 20, y))) << Describe(ScreenPixel(kWidth / 2 + 20, y));
    // Beyond the board the half-clear green pane lies over the black background.
    const Color32 pane = ScreenPixel(kWidth / 2, y + 105);
    // Both limits on green matter: above 40 the pane is drawn at all, and below 200 the black
    // behind it has dimmed it. An opaque, brightly lit pane would go over the upper limit.
    EXPECT_TRUE(pane.g > 40 && pane.g < 200 && pane.r < 40) << Describe(pane);

    // From behind: the one-sided board is not drawn, the double-sided pane is.
    FreshScene();
    // FreshScene has emptied the world, so the camera, the sun and the model all have to be made
    // again.
    MakeCamera({0, 0, -3}, {0, 0, 0}, clear);
    AddSun({0, 180, 0}); // onto the pane's front, which this camera sees from behind
    Place("Tests/Content/TexturedBoard");
    tw.Step();
    // This is the middle of the board, which would show red or blue here if its back were drawn.
    // Low red and low blue therefore prove the culling, and green proves that the pane is visible
    // from behind.
    const Color32 middle = ScreenPixel(kWidth / 2, y);
    EXPECT_TRUE(middle.g > 40 && middle.r < 40 && middle.b < 40) << Describe(middle);
    // FreshScene cleared the log, so this counts the errors since then, from the second scene.
    EXPECT_EQ(tw.log.Count(LogLevel::Error), 0) << tw.log.Dump();
}

TEST_F(GltfMaterialTest, SampleShapeInOneTextFileShowsItsDataUriPicture) {
    MakeCamera({0, 0, 3}, {0, 0, 0}, Color(0, 0, 0));
    AddSun({0, 180, 0});
    Place("Tests/Content/SampleBox");
    tw.Step();
    // Each face: yellow above, purple below (lit brightly, with the lit shader's sheen).
    const Color32 top = ScreenPixel(kWidth / 2, kHeight / 2 + 15), bottom = ScreenPixel(kWidth / 2, kHeight / 2 - 15);
    // Yellow means strong red and green with blue at least 100 lower. The byte channels are
    // widened to int before the addition, so adding 100 cannot wrap around.
    EXPECT_TRUE(top.r > 150 && top.g > 150 && top.b + 100 < top.g) << Describe(top);
    // Purple is judged the same way, with green as the channel that must stay more than 100 below
    // blue. Red has a lower limit than blue.
    EXPECT_TRUE(bottom.b > 150 && bottom.r > 100 && bottom.g + 100 < bottom.b) << Describe(bottom);
    EXPECT_EQ(tw.log.Count(LogLevel::Error), 0) << tw.log.Dump();
}

TEST_F(GltfMaterialTest, MaterialsCarryTheFilesSamplerAlphaAndSidedness) {
    auto pictured = Assets::Load<Material>("Tests/Content/TexturedBoard#0");
    auto pane = Assets::Load<Material>("Tests/Content/TexturedBoard#1");
    // Both materials are dereferenced below, so the test has to stop here if either did not load.
    ASSERT_TRUE(pictured && pane);
    // The main texture is held as a more general type, and the cast also checks that it really is
    // a two-dimensional picture.
    auto picture = std::dynamic_pointer_cast<Texture2D>(pictured->mainTexture());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 4);
    EXPECT_EQ(picture->filterMode(), FilterMode::Point);
    EXPECT_EQ(picture->wrapMode(), TextureWrapMode::Clamp);
    EXPECT_EQ(pictured->renderState().blend, BlendMode::Opaque);
    EXPECT_EQ(pictured->renderState().cull, CullMode::Back);
    EXPECT_EQ(pane->renderState().blend, BlendMode::Alpha);
    EXPECT_EQ(pane->renderState().cull, CullMode::Off);
    // See-through surfaces have to be drawn after the opaque ones they cover, so the pane's queue
    // must be at least the transparent one.
    EXPECT_GE(pane->renderQueue(), RenderQueue::Transparent);
    EXPECT_NEAR(pane->color().a, 0.5f, 1e-6f);
    // The file has two materials, numbered from 0, so index 2 is the first that must find nothing.
    EXPECT_FALSE(Assets::Load<Material>("Tests/Content/TexturedBoard#2"));

    // A masked material cuts at its own threshold; what is not read is named once.
    const std::string text = R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
      "nodes": [{"mesh": 0}], "animations": [], "cameras": [{"type": "perspective", "perspective": {"yfov": 1, "znear": 0.1}}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "material": 0}]}],
      "materials": [{"alphaMode": "MASK", "alphaCutoff": 0.25, "normalTexture": {"index": 0}}],
      "textures": [{"source": 0}], "images": [{"uri": "data:image/png;base64,iVBORw0KGgo="}],
      "buffers": [{"byteLength": 36, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}],
      "bufferViews": [{"buffer": 0, "byteLength": 36}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}]})";
    // The importer takes plain bytes and a length, so the model needs no file on disk. The text
    // stays alive through the call.
    GltfResult r = ImportGltf(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), false, "Masked");
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.materials.size(), 1u);
    // The MASK alpha mode is carried by the choice of shader, and the file's alphaCutoff of 0.25
    // becomes that shader's "_Cutoff" value.
    EXPECT_EQ(r.materials[0]->shader()->name(), "Standard_Cutout");
    EXPECT_NEAR(r.materials[0]->GetFloat("_Cutoff"), 0.25f, 1e-6f);
    // The whole list is compared, order included. The text also has an "animations" entry, but it
    // is empty and so must not be named.
    EXPECT_EQ(r.unused, (std::vector<std::string>{"cameras", "normalTexture"}));
}

// Encodes bytes as Base64 text so that a picture can be put into a data URI. Three bytes form one
// 24-bit number, which is cut into four 6-bit indices into the alphabet. The single byte 255 gives
// the indices 63 and 48 and then two fill signs: "/w==". Empty input gives an empty string.
std::string Base64(const std::vector<std::uint8_t>& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Bytes past the end count as zero, so the last group can be cut up like a full one
        // without reading outside the vector.
        const std::uint32_t n = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                                (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        // The fill signs tell a decoder how many bytes are missing: one sign when two bytes were
        // left, two when only one was.
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

// Each of the file's wrap modes becomes the picture's own: a mirrored texture
// read as plain repeat would show its seams.
TEST_F(GltfMaterialTest, EachSamplerWrapModeOfTheFileIsThePicturesOwn) {
    // One pixel is enough, because the test reads the wrap mode and never looks at the picture's
    // content.
    ImageRGBA pixel{1, 1, {200, 40, 40, 255}};
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(EncodePng(pixel, png));
    const struct {
        int gl;
        TextureWrapMode mode;
    } rows[] = {{10497, TextureWrapMode::Repeat}, {33071, TextureWrapMode::Clamp}, {33648, TextureWrapMode::Mirror}};
    for (const auto& row : rows) {
        // Adds the file's wrap number to every failure inside the loop, since the checks
        // themselves do not say which row they belong to.
        SCOPED_TRACE(row.gl);
        const std::string text = R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
          "nodes": [{"mesh": 0}], "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "material": 0}]}],
          "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
          "samplers": [{"wrapS": )" + std::to_string(row.gl) + R"(, "wrapT": )" + std::to_string(row.gl) + R"(}],
          "textures": [{"source": 0, "sampler": 0}], "images": [{"uri": "data:image/png;base64,)" + Base64(png) + R"("}],
          "buffers": [{"byteLength": 36, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}],
          "bufferViews": [{"buffer": 0, "byteLength": 36}],
          "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}]})";
        GltfResult r = ImportGltf(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), false, "Wrapped");
        ASSERT_EQ(r.error, "");
        ASSERT_EQ(r.materials.size(), 1u);
        auto picture = std::dynamic_pointer_cast<Texture2D>(r.materials[0]->mainTexture());
        ASSERT_TRUE(picture);
        // The file gives both directions the same number, so the picture's single wrap mode has
        // one clear answer.
        EXPECT_EQ(picture->wrapMode(), row.mode);
    }
}

} // namespace
} // namespace render_test
