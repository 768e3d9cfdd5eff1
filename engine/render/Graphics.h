#pragma once
// Starting the graphics backend, and the drawing calls that are not components:
// copies between textures, full-screen material passes, one-frame mesh draws and
// screen overlays (the on-screen canvas draws through one).
#include <functional>
#include <memory>
#include <string>

#include "engine/math/MathTypes.h"
#include "engine/render/backend/RenderDevice.h"

namespace engine {

class Camera;
class Material;
class Mesh;
class RenderTexture;
class Texture;
class Texture2D;

enum class GraphicsBackend {
    Window,   // an SDL2 window with an OpenGL 3.3 context
    Headless, // offscreen OpenGL through EGL (Mesa's software renderer on a machine without GPU)
    Null,     // draws nothing; for code that must run without any GL at all
};

struct GraphicsOptions {
    GraphicsBackend backend = GraphicsBackend::Window;
    int width = 540; // the screen in pixels; the window keeps this aspect
    int height = 960;
    std::string title = "Brewlings";
};

// Draws made while the screen overlays run: pixel coordinates from the
// bottom-left corner of the screen, no depth test, in call order.
class Renderer;

class OverlayPass {
public:
    int width() const { return w; }
    int height() const { return h; }
    void DrawMesh(const Mesh& mesh, const Matrix4x4& matrix, const Material& material, int submesh = 0);
    // Limits the following draws to a rectangle of pixels; nullptr lifts it.
    void SetClipRect(const RectInt* pixels);
    // The following draws are in the camera's world space, in its viewport,
    // depth-tested against what it drew; nullptr goes back to screen pixels.
    void SetCamera(const Camera* camera);
    // A 3D model among the screen's graphics: the renderer as it stands in
    // screen pixels (a canvas's world space), lit by the scene's lights,
    // inside the clip rectangle when one is set, depth-tested against the
    // models drawn since the last ClearDepth.
    void DrawRenderer(const Renderer& renderer, const RectInt* clip);
    // Forgets the scene's depth, so models among the graphics hide only each other.
    void ClearDepth();

private:
    friend class RenderSystem;
    RenderDevice* device = nullptr;
    int w = 0, h = 0;
};

class Graphics {
public:
    // Starts the backend (replacing a running one). A window or headless context
    // that cannot be made falls back to the null device, with an error logged.
    // The quality level follows the renderer found (QualitySettings::FollowRenderer).
    static bool Initialize(const GraphicsOptions& options);
    static void Shutdown();
    static bool isInitialized();
    static GraphicsBackend backend();
    // "OpenGL (window)", "OpenGL (headless)", "null", or "none".
    static std::string deviceName();
    // What draws, as the driver names it (e.g. "llvmpipe (LLVM 15.0.6, 256 bits)");
    // empty for the null device.
    static std::string rendererName();

    // Draws source over the whole of target (nullptr: the screen) through the
    // material's shader (a plain copy without one); the shader reads the source
    // as "_MainTex".
    static void Blit(const Texture* source, RenderTexture* target, const Material* material = nullptr);
    static void Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& target,
                     const Material* material = nullptr);
    // A full copy between textures of the same size.
    static bool CopyTexture(Texture& source, Texture& target);

    // Draws the mesh in the next rendered frame, for cameras that see the layer
    // (or only the given camera); nowhere when that frame is one the render
    // system's draw interval leaves undrawn.
    static void DrawMesh(std::shared_ptr<Mesh> mesh, const Matrix4x4& matrix,
                         std::shared_ptr<Material> material, int layer, Camera* camera = nullptr,
                         int submesh = 0);

    // Runs every frame on the screen, lowest order first. Screen cameras and
    // overlays share the order: a camera whose depth is above an overlay's order
    // draws after it (over it); the canvas uses 1000, above any usual depth.
    using OverlayFn = std::function<void(OverlayPass&)>;
    static int AddScreenOverlay(int order, OverlayFn draw);
    static void RemoveScreenOverlay(int handle);
};

// Saves what the screen showed in the last rendered frame.
class ScreenCapture {
public:
    // Writes a PNG of the screen's size; false (and an error) when it cannot.
    static bool CaptureScreenshot(const std::string& path);
    static std::shared_ptr<Texture2D> CaptureScreenshotAsTexture();
};

} // namespace engine
