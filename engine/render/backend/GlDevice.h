#pragma once
// OpenGL 3.3 core (or OpenGL ES 3.0) through libepoxy. The screen is drawn into
// a back buffer of our own (multisampled and scaled as the quality level says;
// a scaled scene is brought up to the screen's size for the overlays);
// a window gets it copied into its letterboxed default framebuffer on Present,
// headless runs keep it for read-back.
#include <memory>
#include <string>

#include "engine/render/backend/GlSurface.h"
#include "engine/render/backend/RenderDevice.h"

namespace engine {

class GlDevice : public RenderDevice {
public:
    // The surface's context must be current.
    GlDevice(std::unique_ptr<GlSurface> surface, int screenWidth, int screenHeight);
    ~GlDevice() override;
    // False (with the reason) when the context lacks what we need.
    bool Init(std::string* error);

    const char* backendName() const override;
    std::string rendererName() const override;
    Vector2Int screenSize() const override;
    void SetScreenSize(int width, int height) override;
    void ApplySettings(const DeviceSettings& settings) override;
    void PumpEvents() override;
    void BeginFrame() override;
    void BeginOverlay() override;
    void SetRenderTarget(RenderTexture* target) override;
    void SetViewport(const RectInt& pixels) override;
    void SetScissor(const RectInt* pixels) override;
    void Clear(bool color, bool depth, const Color& c) override;
    void SetPassConstants(const PassConstants& constants) override;
    int AppendInstances(const Matrix4x4* matrices, int count) override;
    void Draw(const DrawBatch& batch) override;
    void CaptureDepthTexture() override;
    void BeginShadowMap(int size) override;
    void EndShadowMap() override;
    void ReadPixels(RenderTexture* source, const RectInt& rect, std::vector<Color32>& out) override;
    void Blit(const Texture* source, RenderTexture* target, const Material* material) override;
    bool CopyTexture(const Texture& source, RenderTexture& target) override;
    bool CreateRenderTexture(RenderTexture& rt) override;
    void ReleaseRenderTexture(RenderTexture& rt) override;
    void Present() override;
    bool PrepareShader(const Shader& shader, std::string* log) override;

    GlslDialect dialect() const;
    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace engine
