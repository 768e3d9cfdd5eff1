// Meshes, materials, textures, sprite sheets, render textures and physic
// materials by resource name; damaged files each give one error line naming
// the file and the field, and a visible stand-in.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/PhysicsMaterial2D.h"
#include "engine/physics/PhysicsTypesRegistry.h"
#include "engine/render/GltfImport.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderTypesRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/serial/Assets.h"
#include "engine/serial/Json.h"
#include "engine/serial/Resources.h"
#include "engine/serial/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiTypesRegistry.h"
#include "tests/support/TestWorld.h"

namespace engine_serial_test {
namespace {

using namespace engine;
namespace fs = std::filesystem;

// Each test starts and ends with an empty asset store. The store and the resource root are static,
// so whatever one test leaves in them would reach the next.
struct AssetLoadTest : ::testing::Test {
    testing_support::TestWorld world;
    void SetUp() override {
        Resources::Install();
        RegisterRenderTypes();
        RegisterPhysicsTypes();
        RegisterUiTypes();
        Assets::Clear();
    }
    void TearDown() override {
        // Some tests point the root at a folder of their own; this also undoes it when a failed
        // ASSERT leaves such a test early.
        Resources::SetRoot("");
        Assets::Clear();
    }
    // Turns the handle from Assets::Load into the shared pointer that the store holds. Two loads
    // of one asset therefore compare equal by address, which is how the tests below tell sharing
    // from copying. The result is null when the asset is not a T.
    template <typename T> std::shared_ptr<T> Load(const std::string& name) {
        return std::dynamic_pointer_cast<T>(Assets::Shared(Assets::Load<T>(name).Get()));
    }
};

TEST_F(AssetLoadTest, MeshesMaterialsTexturesAndSheetsLoadByNameAndAreShared) {
    auto crate = Load<Mesh>("Tests/Content/Crate");
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->subMeshCount(), 2);
    // A box has 6 faces of 2 triangles, and 6 * 2 * 3 gives 36 indices.
    EXPECT_EQ(crate->GetTriangles(0).size(), 36u);
    // One colour per vertex. The next two lines index the colours with vertex indices, so this has
    // to hold before they run.
    ASSERT_EQ(crate->colors().size(), static_cast<size_t>(crate->vertexCount()));
    EXPECT_NEAR(crate->colors()[crate->GetTriangles(0)[0]].r, 0.6f, 1e-5f);
    EXPECT_NEAR(crate->colors()[crate->GetTriangles(1)[0]].g, 0.8f, 1e-5f);
    EXPECT_NEAR(crate->bounds().max().y, 1.0f, 1e-4f); // the ball sits on top
    // Front faces stay front faces after the change of handedness: the box's
    // top triangles face up.
    const auto& t = crate->GetTriangles(0);
    bool anyUp = false;
    // Steps through whole triangles; the i + 2 bound keeps an incomplete last one from being read
    // past the end.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        Vector3 a = crate->vertices()[t[i]], b = crate->vertices()[t[i + 1]], c = crate->vertices()[t[i + 2]];
        // As in the built-in primitives: the edges' cross product points out.
        Vector3 n = glm::cross(b - a, c - a);
        // Picks the triangles whose three corners all lie at the top of the box, just under y =
        // 0.5. The side faces have corners lower down and are passed over.
        if (a.y > 0.49f && b.y > 0.49f && c.y > 0.49f) {
            EXPECT_GT(n.y, 0.0f);
            anyUp = true;
        }
    }
    // Without this the loop would also pass if it had found no top triangle to look at.
    EXPECT_TRUE(anyUp);
    EXPECT_EQ(Load<Mesh>("Tests/Content/Crate"), crate);
    auto shapes = Load<Mesh>("Tests/Content/Shapes");
    ASSERT_TRUE(shapes);
    EXPECT_EQ(shapes->subMeshCount(), 3);
    auto cube = Load<Mesh>("Primitives/Cube");
    ASSERT_TRUE(cube);
    // Four corners for each of the 6 faces: corners are not shared between faces, so each face can
    // have its own flat normals.
    EXPECT_EQ(cube->vertexCount(), 24);

    // The same name as the mesh above. The type asked for decides which asset comes back, so a
    // mesh and a material can share a name.
    auto material = Load<Material>("Tests/Content/Crate");
    ASSERT_TRUE(material);
    EXPECT_EQ(material->shader()->name(), "Unlit/Texture");
    auto picture = std::dynamic_pointer_cast<Texture2D>(material->mainTexture());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 4);
    EXPECT_EQ(picture->filterMode(), FilterMode::Point);
    EXPECT_EQ(picture->wrapMode(), TextureWrapMode::Clamp);
    EXPECT_FALSE(picture->mipChain());
    // Opposite corners, red at the bottom left and blue at the top right, so a picture read in
    // flipped both ways would show.
    EXPECT_EQ(picture->GetPixel32(0, 0).r, 255);
    EXPECT_EQ(picture->GetPixel32(3, 3).b, 255);
    // The texture reached through the material and the one loaded by name are one object, not two
    // copies of the picture.
    EXPECT_EQ(Load<Texture2D>("Tests/Content/Halves"), picture);
    auto glow = Load<Material>("Tests/Content/Glow");
    ASSERT_TRUE(glow);
    EXPECT_EQ(glow->renderState().blend, BlendMode::Additive);
    EXPECT_FALSE(glow->renderState().zWrite);
    EXPECT_EQ(glow->renderQueue(), 3000);
    EXPECT_EQ(glow->color(), Color(1.0f, 0.8f, 0.0f, 1.0f));

    auto sheet = Load<SpriteSheet>("Tests/Content/IconSheet");
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->sprites.size(), 2u);
    EXPECT_EQ(sheet->Find("Leaf")->rect(), Rect(32, 0, 32, 32));
    // A sprite inside a sheet is named by the sheet's name, a slash and its own name. It is the
    // sheet's own sprite, so its address equals what Find returns.
    auto leaf = Load<Sprite>("Tests/Content/IconSheet/Leaf");
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf.get(), sheet->Find("Leaf"));
    // A picture asked for as a Sprite gives one sprite that covers it whole, here 64 by 32.
    auto whole = Load<Sprite>("Tests/Content/Icons");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->rect(), Rect(0, 0, 64, 32));

    auto target = Load<RenderTexture>("Tests/Content/Portrait");
    ASSERT_TRUE(target);
    EXPECT_EQ(target->width(), 128);
    EXPECT_EQ(target->height(), 256);
    EXPECT_EQ(target->depth(), 16);
    auto rubber = Load<PhysicMaterial>("Tests/Content/Rubber");
    ASSERT_TRUE(rubber);
    EXPECT_FLOAT_EQ(rubber->bounciness, 0.8f);
    EXPECT_EQ(rubber->bounceCombine, PhysicMaterialCombine::Maximum);
    auto ice = Load<PhysicsMaterial2D>("Tests/Content/Ice");
    ASSERT_TRUE(ice);
    EXPECT_FLOAT_EQ(ice->friction, 0.02f);
    EXPECT_EQ(world.log.Count(LogLevel::Error), 0) << world.log.Dump();
}

// Two objects built from one template share their materials until one of them asks for its own
// through material(). The copy belongs to that renderer alone, so recolouring it must not reach
// the other.
TEST_F(AssetLoadTest, TemplatesNameAssetsAndRenderersCopyMaterialsForThemselves) {
    // The two materials are written in the two forms a template may use: a bare name and an object
    // with an "asset" key.
    auto json = ParseJson(R"({"name": "Crate", "components": [
        {"class": "MeshFilter", "sharedMesh": "Tests/Content/Crate"},
        {"class": "MeshRenderer", "sharedMaterials": ["Tests/Content/Crate", {"asset": "Tests/Content/Glow"}]},
        {"class": "Image", "sprite": "Tests/Content/IconSheet/Coin"}]})",
                          "crate");
    ASSERT_TRUE(json);
    Ref<GameObject> a = Templates::Build(*json, "crate");
    Ref<GameObject> b = Templates::Build(*json, "crate");
    ASSERT_TRUE(a && b);
    auto ra = a->GetComponent<MeshRenderer>(), rb = b->GetComponent<MeshRenderer>();
    ASSERT_EQ(ra->sharedMaterials().size(), 2u);
    // Equal by address: both renderers point at the one loaded material, and building the second
    // object made no copy.
    EXPECT_EQ(ra->sharedMaterial(), rb->sharedMaterial());
    EXPECT_EQ(a->GetComponent<MeshFilter>()->sharedMesh(), Load<Mesh>("Tests/Content/Crate"));
    EXPECT_EQ(a->GetComponent<Image>()->sprite->name(), "Coin");

    // The first call to material() copies the shared material and keeps the copy in the renderer.
    auto own = ra->material();
    own->SetColor(Color(0, 1, 0, 1));
    EXPECT_NE(own, rb->sharedMaterial());
    // Still white: the green went into the copy and left the shared material alone.
    EXPECT_EQ(rb->sharedMaterial()->color(), Color(1, 1, 1, 1));
    EXPECT_EQ(ra->material(), own); // kept, not copied again
    // A template writing the slot again shares the named material once more.
    ra->SetSharedMaterial(Load<Material>("Tests/Content/Glow"));
    // A newly set slot drops the earlier copy, so material() copies again, this time from Glow,
    // and must not hand out Glow itself.
    EXPECT_NE(ra->material(), Load<Material>("Tests/Content/Glow"));
    EXPECT_EQ(world.log.Count(LogLevel::Error), 0) << world.log.Dump();
}

// ------------------------------------------------------------------ damaged files

std::string GltfText(const std::string& accessors, const std::string& indices = "") {
    // One triangle: three float3 positions (36 bytes) in a base64 buffer.
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0})" + indices + R"(}]}],
      "buffers": [{"byteLength": 36, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}],
      "bufferViews": [{"buffer": 0, "byteLength": 36}],
      "accessors": [)" + accessors + "]}";
}

struct Damage {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files; // name with extension, contents ("@Icons": a good PNG)
    // Takes the fixture so that the check can use its Load.
    std::function<bool(AssetLoadTest&)> loadAndCheckFallback;
    const char* logLine; // a fragment naming the file and the field
};

// Runs every row in a fresh folder of its own. Loading must never give null: the caller gets
// something that can be used, and the log gets one error that names the file and the place in it.
TEST_F(AssetLoadTest, DamagedFilesLogOneLineNamingFileAndFieldAndFallBackVisibly) {
    // Builds the check for broken models: the mesh exists but has no vertices. The name is kept as
    // a bare pointer, which is fine for string literals as they last as long as the program.
    auto emptyMesh = [](const char* name) {
        return [name](AssetLoadTest& t) {
            auto m = t.Load<Mesh>(name);
            return m && m->vertexCount() == 0;
        };
    };
    // For materials whose shader cannot be found out at all. Where only a property or a texture is
    // wrong, the rows below expect the named shader to stay.
    auto errorShader = [](const char* name) {
        return [name](AssetLoadTest& t) {
            auto m = t.Load<Material>(name);
            return m && m->shader() && m->shader()->name() == "Hidden/InternalError";
        };
    };
    // Three positions of three 4-byte floats take 3 * 12 = 36 bytes, exactly the buffer in
    // GltfText. Asking for 30 positions, as the "Short" row does, would need 360.
    const std::string goodAccessor = R"({"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"})";
    const Damage cases[] = {
        {"a .glb that is not glTF", {{"Bad.glb", "not a mesh at all"}}, emptyMesh("Bad"), "Mesh \"Bad\" (Bad.glb)"},
        {"positions beyond their buffer",
         {{"Short.gltf", GltfText(R"({"bufferView": 0, "componentType": 5126, "count": 30, "type": "VEC3"})")}},
         emptyMesh("Short"), "Mesh \"Short\" (Short.gltf) at meshes[0].primitives[0].attributes.POSITION"},
        {"an index past the vertices",
         {{"Index.gltf", GltfText(goodAccessor + R"(, {"bufferView": 0, "byteOffset": 14, "componentType": 5121, "count": 3, "type": "SCALAR"})",
                                  R"(, "indices": 1)")}},
         emptyMesh("Index"), "Mesh \"Index\" (Index.gltf) at meshes[0].primitives[0].indices"},
        {"a negative byte offset",
         {{"Neg.gltf", GltfText(R"({"bufferView": 0, "byteOffset": -4, "componentType": 5126, "count": 3, "type": "VEC3"})")}},
         emptyMesh("Neg"), "Mesh \"Neg\" (Neg.gltf) at accessors[0].byteOffset: -4 is not a whole number from 0 up"},
        {"positions of two components",
         {{"Flat.gltf", GltfText(R"({"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC2"})")}},
         emptyMesh("Flat"), "Mesh \"Flat\" (Flat.gltf) at meshes[0].primitives[0].attributes.POSITION: an accessor of another type than VEC3"},
        {"a node whose matrix is all zeros",
         {{"Zero.gltf", [&] {
               std::string t = GltfText(goodAccessor);
               // Has to match the text in GltfText to the letter. If it is not found, find gives
               // npos and replace throws, so a change to that layout must be made here too.
               const std::string node = R"("nodes": [{"mesh": 0}])";
               // A matrix of zeros has no inverse. That sets it apart from a mirroring node, which
               // has one and is read.
               return t.replace(t.find(node), node.size(),
                                R"("nodes": [{"mesh": 0, "matrix": [0,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,0]}])");
           }()}},
         emptyMesh("Zero"), "Mesh \"Zero\" (Zero.gltf) at nodes[0].matrix: a transform that flattens its mesh to nothing"},
        {"a buffer outside the resources",
         {{"Escape.gltf",
           R"({"asset": {"version": "2.0"}, "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
               "buffers": [{"byteLength": 36, "uri": "../../secret.bin"}]})"}},
         emptyMesh("Escape"),
         "Mesh \"Escape\" (Escape.gltf) at buffers[0].uri: \"../../secret.bin\" leads outside the resources folder"},
        {"a data-URI buffer shorter than it says",
         {{"Cut.gltf", [] {
               std::string t = GltfText(R"({"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"})");
               // Eight base64 characters carry 6 bytes, so 36 - 6 = 30 are left. Taking out a
               // multiple of four keeps the rest valid base64, so the length is what is wrong. The
               // quote and brackets in the search text tie the match to the end of the data.
               return t.replace(t.find("gD8AAAAA\"}]"), 8, ""); // eight base64 characters fewer: 30 bytes
           }()}},
         emptyMesh("Cut"), "Mesh \"Cut\" (Cut.gltf) at buffers[0]: its data URI holds 30 bytes, shorter than its byteLength of 36"},
        {"a buffer file shorter than it says",
         {{"Part.bin", std::string(20, '\0')},
          {"Part.gltf",
           R"({"asset": {"version": "2.0"}, "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
               "buffers": [{"byteLength": 36, "uri": "Part.bin"}]})"}},
         emptyMesh("Part"), "Mesh \"Part\" (Part.gltf) at buffers[0]: \"Part.bin\" holds 20 bytes, shorter than its byteLength of 36"},
        {"a material naming a texture it lacks",
         {{"NoTex.gltf", [&] {
               // The second argument lands right after the attributes, inside the primitive, so it
               // can carry a material as well as indices.
               std::string t = GltfText(goodAccessor, R"(, "material": 0)");
               // The last closing brace ends the whole document, so text put before it becomes a
               // new top-level entry. The material asks for texture 2 while the file has no
               // textures.
               return t.insert(t.rfind('}'), R"(, "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 2}}}])");
           }()}},
         emptyMesh("NoTex"), "Mesh \"NoTex\" (NoTex.gltf) at materials[0].pbrMetallicRoughness.baseColorTexture.index: no texture 2"},
        {"a picture that is not a PNG inside",
         {{"BadPic.gltf", [&] {
               std::string t = GltfText(goodAccessor, R"(, "material": 0)");
               // Material 0 leads to texture 0, that to image 0, and only there is the data bad.
               // The error has to name images[0], the end of the chain, not the material that
               // started it.
               return t.insert(t.rfind('}'), R"(, "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
                   "textures": [{"source": 0}], "images": [{"uri": "data:image/png;base64,iVBORw0KGgoAAAAA"}])");
           }()}},
         emptyMesh("BadPic"), "Mesh \"BadPic\" (BadPic.gltf) at images[0]"},
        {"a material that is not JSON", {{"M1.json", "{\"asset\": \"Material\", "}}, errorShader("M1"),
         "material \"M1\""},
        {"an unknown shader", {{"M2.json", R"({"asset": "Material", "shader": "Nope"})"}}, errorShader("M2"),
         "material \"M2\" at shader: no shader named \"Nope\""},
        {"a colour written as a word",
         {{"M3.json", R"({"asset": "Material", "shader": "Unlit/Color", "properties": {"_Color": true}})"}},
         [](AssetLoadTest& t) {
             // One bad property does not cost the material its shader: the colour stays at the
             // shader's white and the rest is kept.
             auto m = t.Load<Material>("M3");
             return m && m->shader()->name() == "Unlit/Color" && m->color() == Color(1, 1, 1, 1);
         },
         "material \"M3\" at properties._Color"},
        {"a property the shader lacks",
         {{"M4.json", R"({"asset": "Material", "shader": "Unlit/Color", "properties": {"_Shine": 2}})"}},
         [](AssetLoadTest& t) {
             // An unknown property is reported and left out, not added to the material.
             auto m = t.Load<Material>("M4");
             return m && m->shader()->name() == "Unlit/Color" && !m->HasProperty("_Shine");
         },
         "material \"M4\" at properties._Shine"},
        {"a missing picture",
         {{"M5.json", R"({"asset": "Material", "shader": "Unlit/Texture", "textures": {"_MainTex": "Nowhere"}})"}},
         [](AssetLoadTest& t) {
             // Compared by address: a missing picture is replaced by the shared white texture.
             auto m = t.Load<Material>("M5");
             return m && m->mainTexture() == Texture2D::whiteTexture();
         },
         "material \"M5\" at textures._MainTex: no texture \"Nowhere\""},
        {"a PNG that is not one", {{"Pic.png", "\x89PNG but not really"}},
         [](AssetLoadTest& t) {
             auto p = t.Load<Texture2D>("Pic");
             return p && p->width() == 1 && p->GetPixel32(0, 0).g == 255;
         },
         "texture \"Pic\" (Pic.png)"},
        {"texture settings of the wrong type",
         {{"Pic2.png", "@Icons"}, {"Pic2.json", R"({"asset": "Texture", "filterMode": "sharp"})"}},
         [](AssetLoadTest& t) { return t.Load<Texture2D>("Pic2") != nullptr; },
         "texture settings \"Pic2\" at filterMode"},
        {"a sheet without its picture",
         {{"S1.json", R"({"asset": "SpriteSheet", "texture": "Gone", "grid": {"columns": 2, "rows": 1}})"}},
         [](AssetLoadTest& t) {
             // The grid is still cut into 2 * 1 = 2 sprites without the picture, so whatever
             // points at a sprite of the sheet still finds one.
             auto s = t.Load<SpriteSheet>("S1");
             return s && s->sprites.size() == 2 && s->sprites[0]->texture() == Texture2D::whiteTexture();
         },
         "sprite sheet \"S1\" at texture: no texture \"Gone\""},
        {"a sheet naming itself as its picture",
         {{"S3.json", R"({"asset": "SpriteSheet", "texture": "S3", "grid": {"columns": 1, "rows": 1}})"}},
         [](AssetLoadTest& t) {
             // Looking for a texture called S3 while the sheet S3 is being loaded has to end in a
             // plain "no texture", not in the sheet loading itself again.
             auto s = t.Load<SpriteSheet>("S3");
             return s && s->sprites.size() == 1;
         },
         "sprite sheet \"S3\" at texture: no texture \"S3\""},
        {"a sprite outside its picture",
         {{"S2.json", R"({"asset": "SpriteSheet", "texture": "Tests/Content/Icons",
                          "sprites": [{"name": "Far", "rect": {"x": 60, "y": 0, "width": 32, "height": 32}}]})"}},
         [](AssetLoadTest& t) {
             // The rectangle runs from 60 to 60 + 32 = 92 in a picture 64 wide. The sprite falls
             // back to the whole picture and is not trimmed to the 4 columns that would fit.
             auto s = t.Load<SpriteSheet>("S2");
             return s && s->Find("Far") && s->Find("Far")->rect() == Rect(0, 0, 64, 32);
         },
         "sprite sheet \"S2\" at sprites[0].rect"},
        {"a render texture of no width", {{"R1.json", R"({"asset": "RenderTexture", "width": 0, "height": 64})"}},
         [](AssetLoadTest& t) {
             // Only the bad field falls back: the width becomes 256 while the 64 from the file is
             // kept.
             auto r = t.Load<RenderTexture>("R1");
             return r && r->width() == 256 && r->height() == 64;
         },
         "render texture \"R1\" at width"},
        {"a physic material with a word for a number",
         {{"P1.json", R"({"asset": "PhysicMaterial", "dynamicFriction": 0.1, "bounciness": "high"})"}},
         [](AssetLoadTest& t) {
             // Unlike the render texture, one bad field here gives up the whole file: the valid
             // friction of 0.1 is dropped as well and 0.6 comes back.
             auto p = t.Load<PhysicMaterial>("P1");
             return p && p->dynamicFriction == 0.6f && p->bounciness == 0.0f;
         },
         "PhysicMaterial \"P1\" at bounciness"},
    };
    const fs::path root = fs::path(world.dataPath()) / "DamagedResources";
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        // Clears out the row before, so that its files cannot satisfy or disturb this one.
        fs::remove_all(root);
        fs::create_directories(root);
        // Sheets point at the real pictures; everything else is in the damaged folder.
        fs::create_directories(root / "Tests" / "Content");
        // Copies from the root that is still in force, so this has to come before SetRoot below.
        fs::copy_file(fs::path(Resources::Root()) / "Tests/Content/Icons.png", root / "Tests/Content/Icons.png");
        // Binary mode writes the bytes unchanged, so lengths such as the 20 of Part.bin hold on
        // every platform.
        for (const auto& [file, text] : d.files) {
            if (text == "@Icons") // a sound picture
                fs::copy_file(root / "Tests/Content/Icons.png", root / file);
            else
                std::ofstream(root / file, std::ios::binary) << text;
        }
        Resources::SetRoot(root.string());
        // The root comes first, then the store is emptied so that names are read from the new
        // folder, and the log last so that only this row's messages are counted.
        Assets::Clear();
        world.log.Clear();
        EXPECT_TRUE(d.loadAndCheckFallback(*this)) << world.log.Dump();
        // Exactly one: a single fault must not set off further errors from whatever was built on
        // top of it.
        EXPECT_EQ(world.log.Count(LogLevel::Error), 1) << world.log.Dump();
        EXPECT_TRUE(world.log.Contains(d.logLine)) << world.log.Dump();
        // The next row copies Icons.png from Resources::Root() after deleting this folder, so the
        // root must not still point here.
        Resources::SetRoot("");
    }
}

// A node scaled by -1 along an axis mirrors its mesh; it has an inverse like
// any other, so the mesh is read (mirrored, with its normals), not refused.
TEST_F(AssetLoadTest, MirroredNodeIsReadMirroredNotRefused) {
    const std::string accessor = R"({"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"})";
    const std::string plainText = GltfText(accessor);
    std::string mirroredText = plainText;
    const std::string node = R"("nodes": [{"mesh": 0}])";
    mirroredText.replace(mirroredText.find(node), node.size(), R"("nodes": [{"mesh": 0, "scale": [-1, 1, 1]}])");
    // Goes straight to the importer with the text in memory, past the asset store, so the result's
    // error text can be checked directly.
    auto import = [](const std::string& text) {
        return ImportGltf(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), false, "Mirror");
    };
    const GltfResult plain = import(plainText);
    const GltfResult mirrored = import(mirroredText);
    // An empty error means the import worked. Checked before the meshes are used, as the lines
    // below follow the mesh pointers.
    ASSERT_EQ(plain.error, "");
    ASSERT_EQ(mirrored.error, "");
    ASSERT_EQ(mirrored.mesh->vertexCount(), 3);
    ASSERT_EQ(plain.mesh->vertexCount(), 3);
    // Sums x over the vertices instead of comparing them one by one, so the result does not depend
    // on the order in which a mirrored triangle lists its corners.
    float plainX = 0, mirroredX = 0;
    for (int i = 0; i < 3; ++i) {
        plainX += plain.mesh->vertices()[static_cast<std::size_t>(i)].x;
        mirroredX += mirrored.mesh->vertices()[static_cast<std::size_t>(i)].x;
    }
    // With a sum of zero the next check would hold for an unmirrored mesh too and prove nothing.
    EXPECT_NE(plainX, 0.0f);
    EXPECT_FLOAT_EQ(mirroredX, -plainX);
    // GltfText gives positions only, so these normals are worked out on import; one per vertex,
    // each finite and of length 1 even under the negative scale.
    ASSERT_EQ(mirrored.mesh->normals().size(), 3u);
    for (const Vector3& n : mirrored.mesh->normals()) {
        EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
    }
}

// A model may hold things the engine does not read. They must not stop the mesh from loading, but
// are named together in one note, and that note is not an error.
TEST_F(AssetLoadTest, WhatAModelFileHoldsBeyondTheGamesReadingIsNamedOnceWithTheFile) {
    const fs::path root = fs::path(world.dataPath()) / "ModelResources";
    fs::remove_all(root);
    fs::create_directories(root);
    std::string text = GltfText(R"({"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"})");
    text.insert(text.rfind('}'), R"(, "cameras": [{"type": "perspective", "perspective": {"yfov": 1, "znear": 0.1}}],
        "skins": [{"joints": [0]}], "extensionsUsed": ["KHR_materials_clearcoat"])");
    // The unnamed stream closes at the end of this statement, so the file is complete before it is
    // loaded.
    std::ofstream(root / "Posed.gltf", std::ios::binary) << text;
    Resources::SetRoot(root.string());
    Assets::Clear();
    world.log.Clear();
    auto mesh = Load<Mesh>("Posed");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertexCount(), 3);
    // The second load comes from the store, so the file is not read again and the note below is
    // still counted once.
    EXPECT_EQ(Load<Mesh>("Posed"), mesh);
    // A model's materials go by the model's name, # and a number.
    EXPECT_TRUE(Load<Material>("Posed#0")); // glTF's default material
    EXPECT_EQ(world.log.CountContaining("not used here"), 1) << world.log.Dump();
    // One line names all three, the extension first, although the file has it last.
    EXPECT_TRUE(world.log.Contains("Mesh \"Posed\" (Posed.gltf): not used here: KHR_materials_clearcoat, cameras, skins"))
        << world.log.Dump();
    EXPECT_EQ(world.log.Count(LogLevel::Error), 0) << world.log.Dump();
}

} // namespace
} // namespace engine_serial_test
