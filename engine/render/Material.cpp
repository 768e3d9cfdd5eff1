/*
 * Works out what a material draws with: a number, colour or vector set on it wins, then the
 * shader's default, then zero. Value setters go through Slot, which keeps one entry per property
 * id and gives the material a new version; getters search that same list. Queue, blend and depth
 * test are separate overrides, laid over the shader's own settings each time they are asked for.
 */
#include "engine/render/Material.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {
// Versions come from one counter for all materials, so a new material made
// where a destroyed one lived never looks unchanged to the backend's cache.
std::uint64_t NextVersion() {
    // The first version handed out is 1, so 0 is never a material's version. The counter is a
    // plain integer without locking, so materials must be made and changed on one thread.
    static std::uint64_t counter = 0;
    return ++counter;
}
Shader* ErrorShader() {
    return Shader::Find("Hidden/InternalError");
}
int ColorId() {
    // Looked up once and kept, which relies on a name keeping its id for the whole run.
    static const int id = Shader::PropertyToID("_Color");
    return id;
}
int MainTexId() {
    static const int id = Shader::PropertyToID("_MainTex");
    return id;
}
} // namespace

Material::Material(Shader* shader) : shaderPtr(shader), changeVersion(NextVersion()) {
    if (!shaderPtr) {
        Log::Error("Material created without a shader; using the error shader");
        // The error shader can itself be missing, so shaderPtr may stay null; the methods below
        // check it before use.
        shaderPtr = ErrorShader();
    }
    SetName(shaderPtr ? shaderPtr->name() : "Material");
}

Material::Material(const std::string& shaderName)
    : shaderPtr(Shader::Find(shaderName)), changeVersion(NextVersion()) {
    if (!shaderPtr) {
        Log::Error("Shader not found: " + shaderName);
        shaderPtr = ErrorShader();
    }
    // The requested name is kept even when the error shader stands in, so the material still tells
    // which shader was asked for.
    SetName(shaderName);
}

// Values are copied but textures are shared: setting another texture on the copy leaves the
// original alone, while changing a texture's pixels shows in both.
Material::Material(const Material& other)
    : Object(), shaderPtr(other.shaderPtr), stored(other.stored), queueOverride(other.queueOverride),
      blendOverride(other.blendOverride), zTestOverride(other.zTestOverride), changeVersion(NextVersion()) {
    SetName(other.name());
}

Material::~Material() {
    Invalidate();
}

void Material::SetShader(Shader* shader) {
    if (!shader) {
        Log::Error("Material.SetShader: shader is null");
        return;
    }
    shaderPtr = shader;
    changeVersion = NextVersion();
}

// Finds the entry for the id or adds one, and takes a new version even if the caller then writes
// the same value. The reference points into the vector, so use it before the next Slot call, which
// may move the entries.
Material::Value& Material::Slot(int id, ShaderPropertyType type) {
    changeVersion = NextVersion();
    for (auto& v : stored)
        if (v.id == id) {
            v.type = type;
            return v;
        }
    stored.push_back({id, type, Vector4(0.0f), nullptr});
    return stored.back();
}

const Material::Value* Material::FindValue(int id) const {
    for (auto& v : stored)
        if (v.id == id) return &v;
    return nullptr;
}

Vector4 Material::Read(int id, ShaderPropertyType type) const {
    // The stored type is not compared with the one asked for: after SetFloat(id, 2), GetColor(id)
    // gives (2, 0, 0, 0).
    if (const Value* v = FindValue(id)) return v->v;
    if (shaderPtr)
        if (const ShaderProperty* p = shaderPtr->FindProperty(id)) return p->defaultValue;
    return Vector4(0.0f); // neither set nor declared
}

void Material::SetFloat(int id, float value) {
    Slot(id, ShaderPropertyType::Float).v = Vector4(value, 0, 0, 0);
}
float Material::GetFloat(int id) const {
    return Read(id, ShaderPropertyType::Float).x;
}
void Material::SetInt(int id, int value) {
    // Integers are stored as floats, so they are exact only up to 16777216 in size.
    Slot(id, ShaderPropertyType::Int).v = Vector4(static_cast<float>(value), 0, 0, 0);
}
int Material::GetInt(int id) const {
    // Rounds to the nearest integer, so a stored 2.6 reads as 3.
    return static_cast<int>(std::lround(Read(id, ShaderPropertyType::Int).x));
}
void Material::SetColor(int id, const Color& c) {
    Slot(id, ShaderPropertyType::Color).v = Vector4(c.r, c.g, c.b, c.a);
}
Color Material::GetColor(int id) const {
    Vector4 v = Read(id, ShaderPropertyType::Color);
    return {v.x, v.y, v.z, v.w};
}
void Material::SetVector(int id, const Vector4& value) {
    Slot(id, ShaderPropertyType::Vector).v = value;
}
Vector4 Material::GetVector(int id) const {
    return Read(id, ShaderPropertyType::Vector);
}

void Material::SetTexture(int id, std::shared_ptr<Texture> value) {
    Value& v = Slot(id, ShaderPropertyType::Texture);
    v.texture = std::move(value);
}

std::shared_ptr<Texture> Material::GetTexture(int id) const {
    const Value* v = FindValue(id);
    return v ? v->texture : nullptr;
}

void Material::SetTextureScale(const std::string& name, const Vector2& scale) {
    int id = Shader::PropertyToID(name + "_ST");
    // One vector holds both tiling and offset, so the offset half is carried over: scale (2, 3) on
    // an untouched texture stores (2, 3, 0, 0). The old value is copied out first because Slot may
    // move the entries.
    Vector4 st = FindValue(id) ? FindValue(id)->v : Vector4(1, 1, 0, 0);
    Slot(id, ShaderPropertyType::Vector).v = Vector4(scale.x, scale.y, st.z, st.w);
}

void Material::SetTextureOffset(const std::string& name, const Vector2& offset) {
    int id = Shader::PropertyToID(name + "_ST");
    // The same with the tiling half kept: offset (0.5, 0) on an untouched texture stores (1, 1,
    // 0.5, 0).
    Vector4 st = FindValue(id) ? FindValue(id)->v : Vector4(1, 1, 0, 0);
    Slot(id, ShaderPropertyType::Vector).v = Vector4(st.x, st.y, offset.x, offset.y);
}

Vector2 Material::GetTextureScale(const std::string& name) const {
    const Value* v = FindValue(Shader::PropertyToID(name + "_ST"));
    return v ? Vector2(v->v.x, v->v.y) : Vector2(1, 1);
}

Vector2 Material::GetTextureOffset(const std::string& name) const {
    const Value* v = FindValue(Shader::PropertyToID(name + "_ST"));
    return v ? Vector2(v->v.z, v->v.w) : Vector2(0, 0);
}

bool Material::HasProperty(int id) const {
    return FindValue(id) != nullptr || (shaderPtr && shaderPtr->FindProperty(id) != nullptr);
}

Color Material::color() const {
    return GetColor(ColorId());
}
void Material::SetColor(const Color& value) {
    SetColor(ColorId(), value);
}
std::shared_ptr<Texture> Material::mainTexture() const {
    return GetTexture(MainTexId());
}
void Material::SetMainTexture(std::shared_ptr<Texture> value) {
    SetTexture(MainTexId(), std::move(value));
}

int Material::renderQueue() const {
    // Queue 0 is a real override; a negative one means none is set.
    if (queueOverride >= 0) return queueOverride;
    return shaderPtr ? shaderPtr->renderQueue() : 2000;
}

void Material::CopyPropertiesFromMaterial(const Material& other) {
    // The shader and name stay as they are. The version is a fresh one rather than the other
    // material's, so the change is noticed.
    stored = other.stored;
    queueOverride = other.queueOverride;
    blendOverride = other.blendOverride;
    changeVersion = NextVersion();
}

RenderState Material::renderState() const {
    RenderState state = shaderPtr ? shaderPtr->state() : RenderState{};
    // Overrides go onto a copy, so other materials on the same shader are unaffected. An Opaque
    // override leaves zWrite as the shader has it.
    if (blendOverride) {
        state.blend = *blendOverride;
        // What blends over the scene does not hide what is drawn behind it later.
        if (*blendOverride != BlendMode::Opaque) state.zWrite = false;
    }
    if (zTestOverride) state.zTest = *zTestOverride;
    // A "_Cull" value (a CullMode) set on the material overrides the shader's
    // culling: a model's double-sided surfaces.
    static const int cullId = Shader::PropertyToID("_Cull");
    // Only a value stored on the material counts here, not a default the shader declares. The
    // fraction is cut off, and a number outside the CullMode range keeps the shader's culling.
    if (const Value* cull = FindValue(cullId)) {
        const int mode = static_cast<int>(cull->v.x);
        if (mode >= static_cast<int>(CullMode::Off) && mode <= static_cast<int>(CullMode::Back))
            state.cull = static_cast<CullMode>(mode);
    }
    return state;
}

} // namespace engine
