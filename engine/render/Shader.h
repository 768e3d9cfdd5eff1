#pragma once
// Shaders are GLSL programs kept in Resources/Shaders (built into the binary)
// and found by name. Each file declares its name, render state and named
// properties with defaults; materials fill those properties.
//
// Sources are written in the subset that compiles both as GLSL 3.30 core and
// as GLSL ES 3.00; the backend prepends the version line for its context.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"
#include "engine/render/GpuResource.h"

namespace engine {

enum class ShaderPropertyType { Float, Int, Color, Vector, Texture };
enum class BlendMode { Opaque, Alpha, Premultiplied, Additive, AdditiveAlpha, Multiply };
enum class CompareFunction { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class CullMode { Off, Front, Back };
enum class ShaderStage { Vertex, Fragment };
enum class GlslDialect { Glsl330, Es300 };

struct ShaderProperty {
    std::string name;
    int id = -1;
    ShaderPropertyType type = ShaderPropertyType::Float;
    Vector4 defaultValue{0.0f};
    std::string defaultTexture; // "white", "black", "grey", "bump"
};

struct RenderState {
    BlendMode blend = BlendMode::Opaque;
    bool zWrite = true;
    CompareFunction zTest = CompareFunction::LessEqual;
    CullMode cull = CullMode::Back;
};

class Shader : public Object {
public:
    // The shader with that name, or nullptr. Shaders live for the whole process.
    static Shader* Find(const std::string& name);
    // Adds (or replaces) shaders from source text; returns the shader declared,
    // or nullptr with an error logged when the text has no "#shader" line.
    static Shader* AddSource(const std::string& fileName, const std::string& text);
    static std::vector<std::string> AllNames();
    // Property names share one id space across all shaders and materials.
    static int PropertyToID(const std::string& name);
    static const std::string& IDToProperty(int id);

    int renderQueue() const { return queue; }
    const RenderState& state() const { return renderState; }
    const std::vector<ShaderProperty>& properties() const { return props; }
    const ShaderProperty* FindProperty(int id) const;
    bool isSupported() const { return !failedToCompile; }
    // A stable small number, used to group draws by program.
    int sortKey() const { return serial; }

    // The full text handed to the compiler for that stage and dialect.
    std::string ComposeSource(ShaderStage stage, GlslDialect dialect) const;

    // Backend bookkeeping.
    GpuSlot& gpu() const { return program; }
    void MarkFailed() const { failedToCompile = true; }

private:
    friend class ShaderLibrary;
    Shader() = default;
    int queue = 2000;
    RenderState renderState;
    std::vector<ShaderProperty> props;
    std::string vertexBody, fragmentBody;
    int serial = 0;
    mutable bool failedToCompile = false;
    mutable GpuSlot program;
};

} // namespace engine
