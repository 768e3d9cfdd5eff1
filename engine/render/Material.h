#pragma once
// A shader plus named property values. Values the shader does not declare are
// stored all the same (and read back), just not drawn with; colours keep
// values above 1.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"
#include "engine/render/Shader.h"

namespace engine {

class Texture;

class Material : public Object {
public:
    // A missing shader is replaced by the magenta error shader, with an error logged.
    explicit Material(Shader* shader);
    explicit Material(const std::string& shaderName);
    // A copy of the shader, values and queue under a new identity.
    Material(const Material& other);
    Material& operator=(const Material&) = delete;
    ~Material() override;

    Shader* shader() const { return shaderPtr; }
    // Keeps the values; properties of the new shader without a value read their defaults.
    void SetShader(Shader* shader);

    void SetFloat(const std::string& name, float value) { SetFloat(Shader::PropertyToID(name), value); }
    void SetFloat(int id, float value);
    float GetFloat(const std::string& name) const { return GetFloat(Shader::PropertyToID(name)); }
    float GetFloat(int id) const;
    void SetInt(const std::string& name, int value) { SetInt(Shader::PropertyToID(name), value); }
    void SetInt(int id, int value);
    int GetInt(const std::string& name) const { return GetInt(Shader::PropertyToID(name)); }
    int GetInt(int id) const;
    void SetColor(const std::string& name, const Color& value) {
        SetColor(Shader::PropertyToID(name), value);
    }
    void SetColor(int id, const Color& value);
    Color GetColor(const std::string& name) const { return GetColor(Shader::PropertyToID(name)); }
    Color GetColor(int id) const;
    void SetVector(const std::string& name, const Vector4& value) {
        SetVector(Shader::PropertyToID(name), value);
    }
    void SetVector(int id, const Vector4& value);
    Vector4 GetVector(const std::string& name) const { return GetVector(Shader::PropertyToID(name)); }
    Vector4 GetVector(int id) const;
    void SetTexture(const std::string& name, std::shared_ptr<Texture> value) {
        SetTexture(Shader::PropertyToID(name), std::move(value));
    }
    void SetTexture(int id, std::shared_ptr<Texture> value);
    // The texture set on the material, or nullptr (the shader default is not a value).
    std::shared_ptr<Texture> GetTexture(const std::string& name) const {
        return GetTexture(Shader::PropertyToID(name));
    }
    std::shared_ptr<Texture> GetTexture(int id) const;
    // Tiling (xy) and offset (zw) of a texture, read by shaders as <name>_ST.
    void SetTextureScale(const std::string& name, const Vector2& scale);
    void SetTextureOffset(const std::string& name, const Vector2& offset);
    Vector2 GetTextureScale(const std::string& name) const;
    Vector2 GetTextureOffset(const std::string& name) const;

    // The shader declares it, or a value was set on this material.
    bool HasProperty(const std::string& name) const { return HasProperty(Shader::PropertyToID(name)); }
    bool HasProperty(int id) const;

    // "_Color" and "_MainTex".
    Color color() const;
    void SetColor(const Color& value);
    std::shared_ptr<Texture> mainTexture() const;
    void SetMainTexture(std::shared_ptr<Texture> value);

    // The shader's queue unless overridden; -1 goes back to the shader's.
    int renderQueue() const;
    void SetRenderQueue(int queue) { queueOverride = queue; }

    // The shader's blend unless set here (a material file's "blend").
    void SetBlend(BlendMode mode) { blendOverride = mode; }
    // The shader's depth test unless set here (canvases drawn into the scene test depth).
    void SetZTest(CompareFunction test) { zTestOverride = test; }
    void ResetBlend() { blendOverride.reset(); }
    const std::optional<BlendMode>& blendOverrideMode() const { return blendOverride; }
    // The shader's state with this material's blend.
    RenderState renderState() const;

    void CopyPropertiesFromMaterial(const Material& other);

    // Every stored value, for the backend's uniform upload.
    struct Value {
        int id = -1;
        ShaderPropertyType type = ShaderPropertyType::Float;
        Vector4 v{0.0f};
        std::shared_ptr<Texture> texture;
    };
    const std::vector<Value>& values() const { return stored; }
    const Value* FindValue(int id) const;
    std::uint64_t version() const { return changeVersion; }

private:
    Value& Slot(int id, ShaderPropertyType type);
    Vector4 Read(int id, ShaderPropertyType type) const;

    Shader* shaderPtr = nullptr;
    std::vector<Value> stored;
    int queueOverride = -1;
    std::optional<BlendMode> blendOverride;
    std::optional<CompareFunction> zTestOverride;
    std::uint64_t changeVersion;
};

} // namespace engine
