#include "engine/render/RenderAssets.h"

#include <array>

#include "engine/core/Log.h"
#include "engine/render/GltfImport.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/serial/Assets.h"
#include "engine/serial/Json.h"
#include "engine/serial/Resources.h"

namespace engine {
namespace {

std::optional<Json> ParseQuiet(std::string_view text) {
    // The last two arguments turn exceptions off and allow comments. Bad text then comes back as a
    // discarded value, which becomes nullopt without a message, so callers can probe a file that
    // may not be theirs.
    Json j = Json::parse(text.begin(), text.end(), nullptr, false, true);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

bool DeclaresKind(const Json& j, const char* kind) {
    auto it = j.find("asset");
    return it != j.end() && it->is_string() && it->get_ref<const std::string&>() == kind;
}

// Names are matched exactly, including case; the message for an unknown blend in ReadMaterialJson
// lists them again and must be kept in step.
const std::array<std::pair<const char*, BlendMode>, 6> kBlends{{{"Opaque", BlendMode::Opaque},
                                                                 {"Alpha", BlendMode::Alpha},
                                                                 {"Premultiplied", BlendMode::Premultiplied},
                                                                 {"Additive", BlendMode::Additive},
                                                                 {"AdditiveAlpha", BlendMode::AdditiveAlpha},
                                                                 {"Multiply", BlendMode::Multiply}}};

// The initial values apply when a texture has no settings file, and also when that file cannot be
// read.
struct TextureSettings {
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    bool mipmaps = true;
    void VisitFields(FieldVisitor& v) {
        v("filterMode", filterMode);
        v("wrapMode", wrapMode);
        v("mipmaps", mipmaps);
    }
};

struct RenderTextureFile {
    int width = 256;
    int height = 256;
    int depth = 24;
    RenderTextureFormat format = RenderTextureFormat::ARGB32;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Clamp;
    int antiAliasing = 1;
    void VisitFields(FieldVisitor& v) {
        v("width", width);
        v("height", height);
        v("depth", depth);
        v("format", format);
        v("filterMode", filterMode);
        v("wrapMode", wrapMode);
        v("antiAliasing", antiAliasing);
    }
};

// Phones keep render textures small; a size past this is a typo.
constexpr int kMaxRenderTextureSize = 4096;

// Keeps the requested name, so the object drawn with the error shader can still be traced to its
// asset.
std::shared_ptr<Material> ErrorMaterial(const std::string& name) {
    auto m = std::make_shared<Material>(Shader::Find("Hidden/InternalError"));
    m->SetName(name);
    return m;
}

// One property value, read as the shader declares it (or, undeclared, as its JSON looks).
void ReadProperty(Material& m, const std::string& what, const std::string& key, const Json& value) {
    const int id = Shader::PropertyToID(key);
    // The shader's declaration decides which type the JSON is read as. Without one there is no
    // type to go by, so the value is dropped with a warning and the rest of the material still
    // loads.
    const ShaderProperty* declared = m.shader() ? m.shader()->FindProperty(id) : nullptr;
    JsonReader reader(what);
    reader.PushKey("properties");
    reader.PushKey(key.c_str());
    if (!declared) {
        reader.Warn("the shader \"" + (m.shader() ? m.shader()->name() : std::string()) +
                    "\" has no such property; it is left out");
        return;
    }
    switch (declared->type) {
    case ShaderPropertyType::Float: {
        float f = 0;
        if (reader.ReadValue(value, &f, FieldTypeOf<float>())) m.SetFloat(id, f);
        break;
    }
    case ShaderPropertyType::Int: {
        int i = 0;
        if (reader.ReadValue(value, &i, FieldTypeOf<int>())) m.SetInt(id, i);
        break;
    }
    case ShaderPropertyType::Color: {
        // Starts from the material's present value; the setter runs only if reading succeeds, so a
        // bad entry leaves that value in place.
        Color c = m.GetColor(id);
        if (reader.ReadValue(value, &c, FieldTypeOf<Color>())) m.SetColor(id, c);
        break;
    }
    case ShaderPropertyType::Vector: {
        Vector4 v = m.GetVector(id);
        if (reader.ReadValue(value, &v, FieldTypeOf<Vector4>())) m.SetVector(id, v);
        break;
    }
    case ShaderPropertyType::Texture:
        reader.Fail("a texture goes in \"textures\"");
        break;
    }
    reader.LogFailure();
}

struct TextureSlot {
    std::string texture;
    Vector2 scale{1.0f, 1.0f};
    Vector2 offset{0.0f, 0.0f};
    void VisitFields(FieldVisitor& v) {
        v("texture", texture);
        v("scale", scale);
        v("offset", offset);
    }
};

void ReadTexture(Material& m, const std::string& what, const std::string& key, const Json& value) {
    JsonReader reader(what);
    reader.PushKey("textures");
    reader.PushKey(key.c_str());
    TextureSlot slot;
    // Two forms are accepted: a plain string naming the texture, or an object that can also give
    // scale and offset. The plain form keeps scale 1 and offset 0.
    if (value.is_string())
        slot.texture = value.get<std::string>();
    else if (!reader.ReadFields(value, &slot, FieldTypeOf<TextureSlot>().visit)) {
        reader.LogFailure();
        return;
    }
    const ShaderProperty* declared = m.shader() ? m.shader()->FindProperty(Shader::PropertyToID(key)) : nullptr;
    // The type is checked too, so a name the shader declares as a color or number is not bound as
    // a texture.
    if (!declared || declared->type != ShaderPropertyType::Texture) {
        reader.Warn("the shader \"" + (m.shader() ? m.shader()->name() : std::string()) +
                    "\" has no such texture; it is left out");
        return;
    }
    std::shared_ptr<Texture> tex;
    if (!slot.texture.empty()) {
        // The cast yields null if nothing was loaded or the asset is not a texture; both cases end
        // in the white one.
        tex = std::dynamic_pointer_cast<Texture>(Assets::Shared(Assets::Load<Texture>(slot.texture).Get()));
        if (!tex) {
            reader.Warn("no texture \"" + slot.texture + "\"; drawn white");
            tex = Texture2D::whiteTexture();
        }
    }
    // With an empty texture name, tex is still null here, yet scale and offset are stored all the
    // same.
    m.SetTexture(key, tex);
    m.SetTextureScale(key, slot.scale);
    m.SetTextureOffset(key, slot.offset);
}

} // namespace

// An empty result covers a missing resource, text that is not a JSON object, and an object without
// a string under "asset"; callers cannot tell these apart.
std::string AssetKindOf(const std::string& name) {
    std::optional<std::string> text = Resources::LoadText(name);
    if (!text) return "";
    std::optional<Json> j = ParseQuiet(*text);
    if (!j || !j->is_object()) return "";
    auto it = j->find("asset");
    return it != j->end() && it->is_string() ? it->get<std::string>() : "";
}

// Never returns null. Trouble with the text or the shader replaces the whole material with the
// error one, while a bad entry further down is logged and skipped.
std::shared_ptr<Material> ReadMaterialJson(std::string_view text, const std::string& name) {
    const std::string what = "material \"" + name + "\"";
    std::optional<Json> parsed = ParseJson(text, what);
    if (!parsed) return ErrorMaterial(name);
    const Json& j = *parsed;
    if (!j.is_object()) {
        Log::Error("JSON read failed for " + what + ": expected an object");
        return ErrorMaterial(name);
    }
    auto shaderIt = j.find("shader");
    if (shaderIt == j.end() || !shaderIt->is_string()) {
        Log::Error(what + " at shader: expected a shader name; drawn with the error shader");
        return ErrorMaterial(name);
    }
    // Has to come before the loop: properties and textures can only be read once the material has
    // the shader that declares them.
    Shader* shader = Shader::Find(shaderIt->get<std::string>());
    if (!shader) {
        Log::Error(what + " at shader: no shader named \"" + shaderIt->get<std::string>() +
                   "\"; drawn with the error shader");
        return ErrorMaterial(name);
    }
    auto m = std::make_shared<Material>(shader);
    m->SetName(name);
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        // "shader" is already handled, and "asset" only tells what kind of file it is.
        if (key == "asset" || key == "shader") continue;
        if (key == "properties" || key == "textures") {
            if (!it->is_object()) {
                Log::Error("JSON read failed for " + what + " at " + key + ": expected an object");
                continue;
            }
            for (auto p = it->begin(); p != it->end(); ++p)
                (key == "properties" ? ReadProperty : ReadTexture)(*m, what, p.key(), p.value());
        } else if (key == "renderQueue") {
            JsonReader reader(what);
            reader.PushKey("renderQueue");
            int queue = -1;
            if (reader.ReadValue(*it, &queue, FieldTypeOf<int>())) m->SetRenderQueue(queue);
            reader.LogFailure();
        } else if (key == "blend") {
            // Stays false for a value that is not a string as well as for an unlisted name, so one
            // message serves both.
            bool known = false;
            if (it->is_string())
                for (const auto& [n, mode] : kBlends)
                    if (it->get_ref<const std::string&>() == n) {
                        m->SetBlend(mode);
                        known = true;
                    }
            if (!known)
                Log::Error(what + " at blend: expected one of Opaque, Alpha, Premultiplied, Additive, AdditiveAlpha, "
                                  "Multiply; the shader's blend is kept");
        } else {
            Log::Error(what + " at " + key + ": not a material key; it is left out");
        }
    }
    return m;
}

std::shared_ptr<Material> LoadMaterialResource(const std::string& name) {
    // "<mesh>#<sub-mesh>": the material the model file gives that sub-mesh.
    if (name.find('#') != std::string::npos) return LoadImportedMaterial(name);
    std::optional<std::string> text = Resources::LoadText(name);
    if (!text) return nullptr;
    std::optional<Json> j = ParseQuiet(*text);
    // Other JSON assets (sheets, render textures, data assets) are not ours to judge.
    if (j && j->is_object() && !DeclaresKind(*j, "Material")) return nullptr;
    return ReadMaterialJson(*text, name);
}

std::shared_ptr<Texture2D> LoadTextureResource(const std::string& name) {
    // The image decides whether the texture exists; settings without a .png give null.
    std::optional<std::vector<std::uint8_t>> png = Resources::LoadBytes(name, {".png"});
    if (!png) return nullptr;
    TextureSettings settings;
    if (std::optional<Json> j = Resources::LoadAssetFile(name, "Texture")) {
        JsonReader reader("texture settings \"" + name + "\"");
        // Read into a separate object, so a failure halfway through cannot leave a mix of file
        // values and defaults.
        TextureSettings read;
        if (reader.ReadFields(*j, &read, FieldTypeOf<TextureSettings>().visit))
            settings = read;
        else
            reader.LogFailure();
    }
    auto tex = std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA32, settings.mipmaps);
    tex->SetName(name);
    if (std::string why; !tex->LoadImageQuietly(png->data(), png->size(), false, &why)) {
        Log::Error("texture \"" + name + "\" (" + name + ".png): " + why + "; drawn white");
        // One white pixel fits the 1 by 1 size the texture was created with.
        tex->SetPixels32({Color32{255, 255, 255, 255}});
    }
    tex->SetFilterMode(settings.filterMode);
    tex->SetWrapMode(settings.wrapMode);
    tex->Apply(settings.mipmaps);
    return tex;
}

std::shared_ptr<RenderTexture> LoadRenderTextureResource(const std::string& name) {
    std::optional<Json> j = Resources::LoadAssetFile(name, "RenderTexture");
    if (!j) return nullptr;
    RenderTextureFile f;
    JsonReader reader("render texture \"" + name + "\"");
    if (!reader.ReadFields(*j, &f, FieldTypeOf<RenderTextureFile>().visit)) {
        reader.LogFailure();
        // Back to the defaults as a whole, since the failed read may already have filled some
        // fields.
        f = RenderTextureFile{};
    }
    // Each side is corrected on its own: a width of 5000 with a height of 128 gives 256 by 128,
    // and 0 or a negative number also becomes 256.
    auto size = [&](int& v, const char* field) {
        if (v >= 1 && v <= kMaxRenderTextureSize) return;
        Log::Error("render texture \"" + name + "\" at " + field + ": " + std::to_string(v) +
                   " is not a size from 1 to " + std::to_string(kMaxRenderTextureSize) + "; 256 is used");
        v = 256;
    };
    size(f.width, "width");
    size(f.height, "height");
    // Zero is accepted along with the three bit depths; other numbers fall back to the same 24
    // that a file without the field starts from.
    if (f.depth != 0 && f.depth != 16 && f.depth != 24 && f.depth != 32) {
        Log::Error("render texture \"" + name + "\" at depth: " + std::to_string(f.depth) +
                   " is not 0, 16, 24 or 32; 24 is used");
        f.depth = 24;
    }
    auto rt = std::make_shared<RenderTexture>(f.width, f.height, f.depth, f.format);
    rt->SetName(name);
    rt->SetFilterMode(f.filterMode);
    rt->SetWrapMode(f.wrapMode);
    rt->SetAntiAliasing(f.antiAliasing);
    return rt;
}

} // namespace engine
