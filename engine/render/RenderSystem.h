#pragma once
// The frame loop's draw phase: keeps the lists of renderers, cameras and lights,
// and each frame renders every enabled camera by depth (render-texture cameras
// first, then the screen's) through the current backend, then the screen
// overlays, then presents.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Graphics.h"
#include "engine/render/backend/RenderDevice.h"

namespace engine {

class Camera;
class Light;
class Renderer;

class RenderSystem : public EngineSystem {
public:
    static RenderSystem& Get();

    RenderDevice* device() const { return gpu.get(); }
    void SetDevice(std::unique_ptr<RenderDevice> device, GraphicsBackend kind);
    GraphicsBackend backendKind() const { return kind; }

    void RegisterRenderer(Renderer* r);
    void UnregisterRenderer(Renderer* r);
    void RegisterCamera(Camera* c);
    void UnregisterCamera(Camera* c);
    void RegisterLight(Light* l);
    void UnregisterLight(Light* l);
    const std::vector<Camera*>& cameras() const { return cameraList; }
    size_t rendererCount() const { return rendererList.size(); }
    const std::vector<Renderer*>& renderers() const { return rendererList; }

    // Frames rendered so far (drawn or, without a device, skipped).
    std::uint64_t renderedFrames() const { return frames; }
    // Draws one frame in `interval` (1, the default, draws every one); the
    // frames in between run the whole loop but reach no pixels (the canvas
    // builds no draw list for them either), and the last frame drawn stays on
    // the screen. A long run of the game then pays the software rasterizer
    // for a part of its frames only. The world's reset goes back to every frame.
    void SetDrawInterval(int interval);
    // Draws the world as it stands now, whatever the interval (a check of the
    // screen draws the same frame again with parts of it left out).
    void DrawNow();
    int drawInterval() const { return interval; }
    Vector2Int screenSize() const;
    void SetScreenSize(int width, int height);
    Camera* currentCamera() const { return rendering; }

    void RenderCamera(Camera& camera);
    void QueueMesh(std::shared_ptr<Mesh> mesh, const Matrix4x4& matrix, std::shared_ptr<Material> material,
                   int layer, Camera* camera, int submesh);
    int AddOverlay(int order, Graphics::OverlayFn fn);
    // Runs before the cameras of every drawn frame (the canvas marks the
    // renderers it draws itself).
    void SetBeforeCameras(std::function<void()> fn) { beforeCameras = std::move(fn); }
    void RemoveOverlay(int handle);

    // Statistics of the last frame (the benchmark reports them).
    struct Stats {
        int cameras = 0;
        int visibleRenderers = 0;
        int drawCalls = 0;
        int instances = 0;
        double submitMilliseconds = 0; // CPU time spent culling, sorting and issuing draws
    };
    const Stats& lastFrameStats() const { return stats; }

    // EngineSystem
    const char* systemName() const override { return "Render"; }
    void BeginFrame() override;
    void Draw() override;
    void OnWorldReset() override;

    struct DrawItem; // one mesh, sub-mesh and material to draw

private:
    RenderSystem();
    void ApplySettingsIfChanged();
    void DrawFrame();
    void CollectLights(const Vector3& viewer, PassConstants& pc) const;
    bool RenderShadowMap(const Camera& cam, PassConstants& pc);
    void Submit(std::vector<DrawItem>& items, const Camera* cam, bool depthCapture);
    struct Overlay;
    void RunOverlay(const Overlay& overlay);

    std::unique_ptr<RenderDevice> gpu;
    GraphicsBackend kind = GraphicsBackend::Null;
    std::vector<Renderer*> rendererList;
    std::vector<Camera*> cameraList;
    std::vector<Light*> lightList;
    std::uint64_t cameraCounter = 0;
    std::uint64_t frames = 0;
    int interval = 1;
    Vector2Int defaultScreen{540, 960};
    unsigned appliedQuality = ~0u;
    Camera* rendering = nullptr;
    Stats stats;

    struct QueuedMesh {
        std::shared_ptr<Mesh> mesh;
        Matrix4x4 matrix;
        std::shared_ptr<Material> material;
        int layer;
        Ref<Camera> camera;
        bool anyCamera;
        int submesh;
    };
    std::vector<QueuedMesh> queued;
    std::vector<QueuedMesh> undrawn; // the last undrawn frame's, for DrawNow
    struct Overlay {
        int handle;
        int order;
        Graphics::OverlayFn fn;
    };
    std::vector<Overlay> overlays;
    int nextOverlay = 1;
    std::function<void()> beforeCameras;
    friend class OverlayPass;
    std::vector<Matrix4x4> instanceScratch;
};

} // namespace engine
