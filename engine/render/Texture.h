#pragma once
// Textures: the common base, CPU-side 2D textures with PNG load and save, and
// the built-in white/black/grey/bump textures shaders fall back to.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Geometry.h"
#include "engine/math/MathTypes.h"
#include "engine/render/GpuResource.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class Texture : public Object {
public:
    ~Texture() override;
    int width() const { return texWidth; }
    int height() const { return texHeight; }
    FilterMode filterMode() const { return filter; }
    void SetFilterMode(FilterMode f);
    TextureWrapMode wrapMode() const { return wrap; }
    void SetWrapMode(TextureWrapMode w);
    int anisoLevel() const { return aniso; }
    void SetAnisoLevel(int level) { aniso = level; }
    Vector2 texelSize() const {
        return {1.0f / static_cast<float>(texWidth), 1.0f / static_cast<float>(texHeight)};
    }

    // Bumped by changes the backend has to upload.
    std::uint64_t version() const { return changeVersion; }
    GpuSlot& gpu() const { return gpuSlot; }

protected:
    Texture() = default;
    void Touch() { ++changeVersion; }
    int texWidth = 0, texHeight = 0;
    FilterMode filter = FilterMode::Bilinear;
    TextureWrapMode wrap = TextureWrapMode::Repeat;
    int aniso = 1;
    std::uint64_t changeVersion = 1;
    mutable GpuSlot gpuSlot;
};

// Pixels are kept on the CPU in Color32 form, the bottom row first (pixel (0, 0)
// is the bottom-left corner, as in screen coordinates); Apply sends them to the GPU.
class Texture2D : public Texture {
public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true,
              bool linear = false);
    ~Texture2D() override;

    TextureFormat format() const { return texFormat; }
    bool mipChain() const { return mips; }
    int mipmapCount() const;

    // Coordinates outside the texture are clamped or wrapped as the wrap mode says.
    Color GetPixel(int x, int y) const;
    Color32 GetPixel32(int x, int y) const;
    Color GetPixelBilinear(float u, float v) const;
    // Values are clamped to 0..1 when stored (8 bits per channel).
    void SetPixel(int x, int y, const Color& c);
    std::vector<Color> GetPixels() const;
    const std::vector<Color32>& GetPixels32() const { return pixels; }
    // Must hold width * height entries; otherwise an error is logged and nothing changes.
    void SetPixels(const std::vector<Color>& colors);
    void SetPixels32(const std::vector<Color32>& colors);
    // Sends the pixels to the GPU (on its next use).
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    // Changes the size; the pixels are cleared.
    bool Reinitialize(int width, int height);
    bool Reinitialize(int width, int height, TextureFormat format, bool mipChain);

    // Replaces size and pixels with the decoded PNG; false (and an error) for bad data.
    bool LoadImage(const std::vector<std::uint8_t>& data, bool markNonReadable = false);
    bool LoadImage(const std::uint8_t* data, std::size_t size, bool markNonReadable = false);
    // An 8-bit RGBA PNG of the pixels (RGB24 textures give opaque alpha).
    // The same without the error line: for loaders that name the file themselves.
    bool LoadImageQuietly(const std::uint8_t* data, std::size_t size, bool markNonReadable = false,
                          std::string* error = nullptr);
    std::vector<std::uint8_t> EncodeToPNG() const;

    // Copies a rectangle of the active render texture (or of the screen when
    // none is active) into the pixels, its bottom-left corner at (destX, destY).
    void ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps = true);

    static std::shared_ptr<Texture2D> whiteTexture();
    static std::shared_ptr<Texture2D> blackTexture();
    static std::shared_ptr<Texture2D> greyTexture();
    static std::shared_ptr<Texture2D> normalTexture();
    // The built-in texture a shader property defaults to ("white", "black", "grey", "bump").
    static std::shared_ptr<Texture2D> DefaultNamed(const std::string& name);

    bool isReadable() const { return readable; }
    bool mipmapsDirty() const { return wantMips; }

private:
    size_t Index(int x, int y) const;
    TextureFormat texFormat;
    bool mips;
    bool readable = true;
    bool wantMips = true;
    std::vector<Color32> pixels;
};

} // namespace engine
