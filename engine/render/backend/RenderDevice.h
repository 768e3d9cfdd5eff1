#pragma once
// The interface between the render system (which walks the scene, culls, sorts
// and batches) and a backend that talks to a GPU. OpenGL 3.3 serves both the
// window and headless forms; the null device draws nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/MathTypes.h"
#include "engine/render/RenderTypes.h"

union SDL_Event;

namespace engine {

class Mesh;
class Material;
class Shader;
class Texture;
class RenderTexture;

constexpr int kMaxLights = 4;

// Values every shader of one camera pass can read (see BrewCommon.glsl).
struct PassConstants {
    Matrix4x4 view{1.0f}, projection{1.0f}, viewProjection{1.0f};
    Vector3 cameraPosition{0.0f};
    Vector4 time{0.0f};         // (t / 20, t, 2t, 3t)
    Vector4 screenParams{0.0f}; // (width, height, 1 + 1 / width, 1 + 1 / height) of the target
    Vector4 zBufferParams{0.0f};
    Vector4 projectionParams{0.0f}; // (1, near, far, 1 / far); x is -1 for orthographic
    Color ambient{0, 0, 0, 1};
    int lightCount = 0;
    Vector4 lightPosition[kMaxLights]{};    // xyz: direction to the light (w 0) or position (w 1)
    Vector4 lightColor[kMaxLights]{};       // rgb already times intensity
    Vector4 lightAttenuation[kMaxLights]{}; // x: 1 / range^2 for point lights
    bool shadows = false;
    Matrix4x4 worldToShadow{1.0f};
    Vector4 shadowParams{0.0f}; // x: strength, y: depth bias, z: 1 / map size, w: world size of a texel
};

// One draw: a mesh's sub-mesh with a material, for a run of instance matrices
// previously appended with AppendInstances.
struct DrawBatch {
    const Mesh* mesh = nullptr;
    int submesh = 0;
    const Material* material = nullptr;
    const Shader* shaderOverride = nullptr; // the shadow caster pass
    int firstInstance = 0;
    int instanceCount = 1;
    bool flipWinding = false; // mirrored transforms
};

struct DeviceSettings {
    int msaaSamples = 1;
    float renderScale = 1.0f;
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    virtual const char* backendName() const = 0;
    // What draws, as the driver names it (OpenGL's GL_RENDERER); empty when nothing does.
    virtual std::string rendererName() const { return {}; }
    // False for the null device: nothing is drawn and pixels read back as black.
    virtual bool drawsPixels() const { return true; }

    // The screen's size in pixels (the game's logical resolution).
    virtual Vector2Int screenSize() const = 0;
    virtual void SetScreenSize(int width, int height) = 0;
    virtual void ApplySettings(const DeviceSettings& settings) = 0;

    // Window events, once per frame; headless devices have none.
    virtual void PumpEvents() {}
    virtual void BeginFrame() = 0;
    // A screen overlay follows: from here to the frame's end the screen is
    // drawn at its own size, a scene drawn at a smaller render scale brought
    // up to it first, so the canvas's texts keep every pixel.
    virtual void BeginOverlay() {}
    // nullptr targets the screen's back buffer.
    virtual void SetRenderTarget(RenderTexture* target) = 0;
    virtual void SetViewport(const RectInt& pixels) = 0;
    virtual void SetScissor(const RectInt* pixels) = 0;
    virtual void Clear(bool color, bool depth, const Color& c) = 0;
    virtual void SetPassConstants(const PassConstants& constants) = 0;
    // Returns the index of the first appended matrix for DrawBatch::firstInstance.
    virtual int AppendInstances(const Matrix4x4* matrices, int count) = 0;
    virtual void Draw(const DrawBatch& batch) = 0;
    // Copies the current target's depth into the texture shaders read as
    // "_CameraDepthTexture" for the rest of the pass.
    virtual void CaptureDepthTexture() = 0;
    // The shadow map pass: draws in between render depth only.
    virtual void BeginShadowMap(int size) = 0;
    virtual void EndShadowMap() = 0;

    // Rows bottom to top. nullptr reads the screen.
    virtual void ReadPixels(RenderTexture* source, const RectInt& rect, std::vector<Color32>& out) = 0;
    virtual void Blit(const Texture* source, RenderTexture* target, const Material* material) = 0;
    virtual bool CopyTexture(const Texture& source, RenderTexture& target) = 0;
    virtual bool CreateRenderTexture(RenderTexture& rt) = 0;
    virtual void ReleaseRenderTexture(RenderTexture& rt) = 0;

    virtual void Present() = 0;
    // Compiles a shader now; false (with the log of the compiler) when it fails.
    virtual bool PrepareShader(const Shader& shader, std::string* log = nullptr) = 0;
};

} // namespace engine
