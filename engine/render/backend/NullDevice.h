/*
 * Fills the backend's place without a GPU: drawing, binding and upload calls do nothing, and calls
 * that report success answer true, so the render system can run its usual path. The only state is
 * the screen size, which the constructor or SetScreenSize sets and screenSize returns.
 */
#pragma once
#include "engine/render/backend/RenderDevice.h"

namespace engine {

// Keeps the bookkeeping (screen size, created flags) and draws nothing.
class NullDevice : public RenderDevice {
public:
    NullDevice(int width, int height) : size(width, height) {}
    const char* backendName() const override { return "null"; }
    bool drawsPixels() const override { return false; }
    Vector2Int screenSize() const override { return size; }
    void SetScreenSize(int width, int height) override { size = {width, height}; }
    void ApplySettings(const DeviceSettings&) override {}
    void BeginFrame() override {}
    void SetRenderTarget(RenderTexture*) override {}
    void SetViewport(const RectInt&) override {}
    void SetScissor(const RectInt*) override {}
    void Clear(bool, bool, const Color&) override {}
    void SetPassConstants(const PassConstants&) override {}
    // The matrices are not kept, so each run starts at index 0; Draw ignores the batch that would
    // carry it.
    int AppendInstances(const Matrix4x4*, int) override { return 0; }
    void Draw(const DrawBatch&) override {}
    void CaptureDepthTexture() override {}
    void BeginShadowMap(int) override {}
    void EndShadowMap() override {}
    void ReadPixels(RenderTexture*, const RectInt& rect, std::vector<Color32>& out) override {
        // Opaque black for the whole rect, whatever the source: 4 x 2 gives 8 pixels. Neither side
        // may be negative, as the cast would turn it into a huge count.
        out.assign(static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height), Color32{0, 0, 0, 255});
    }
    void Blit(const Texture*, RenderTexture*, const Material*) override {}
    bool CopyTexture(const Texture&, RenderTexture&) override { return true; }
    bool CreateRenderTexture(RenderTexture&) override { return true; }
    void ReleaseRenderTexture(RenderTexture&) override {}
    void Present() override {}
    bool PrepareShader(const Shader&, std::string*) override { return true; }

private:
    Vector2Int size;
};

} // namespace engine
