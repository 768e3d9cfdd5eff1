#pragma once
// A texture the GPU draws into: colour plus an optional depth buffer. Cameras
// render into one through their target texture; Graphics::Blit and
// Texture2D::ReadPixels copy from it.
#include <memory>

#include "engine/render/Texture.h"

namespace engine {

class RenderTexture : public Texture {
public:
    // depthBits: 0 (no depth), 16, 24 or 32.
    RenderTexture(int width, int height, int depthBits = 24,
                  RenderTextureFormat format = RenderTextureFormat::ARGB32);
    ~RenderTexture() override;

    int depth() const { return depthBits; }
    RenderTextureFormat format() const { return texFormat; }
    int antiAliasing() const { return samples; }
    void SetAntiAliasing(int value) { samples = value < 1 ? 1 : value; } // stored; drawing uses one sample
    bool useMipMap() const { return mipMaps; }
    void SetUseMipMap(bool value) { mipMaps = value; }
    // Size and format can change while the texture is not created.
    void SetSize(int width, int height);
    void SetDepth(int bits);

    // Makes the GPU storage now (it is otherwise made on first use).
    bool Create();
    // Frees the GPU storage; the texture can be used (and is re-created) again.
    void Release();
    bool IsCreated() const { return created; }
    void DiscardContents() {}

    // The render texture that ReadPixels reads from; nullptr means the screen.
    static RenderTexture* active();
    static void SetActive(RenderTexture* rt);
    static void SetActive(const std::shared_ptr<RenderTexture>& rt) { SetActive(rt.get()); }

    static std::shared_ptr<RenderTexture>
    GetTemporary(int width, int height, int depthBits = 0,
                 RenderTextureFormat format = RenderTextureFormat::ARGB32);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt);

    // Backend bookkeeping: the render system creates storage lazily.
    void MarkCreated(bool value) { created = value; }

private:
    int depthBits;
    RenderTextureFormat texFormat;
    int samples = 1;
    bool mipMaps = false;
    bool created = false;
};

} // namespace engine
