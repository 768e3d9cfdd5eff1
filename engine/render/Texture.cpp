/*
 * Keeps texture pixels on the CPU and signals the graphics backend when they have changed. All 2D
 * access works on one bottom-up Color32 array, with float colours converted on the way in and out
 * and PNG rows flipped. Pixel edits change only that array; Apply then calls Touch to bump the
 * version, so a batch of edits is announced once. Reinitialize and LoadImage replace size and
 * contents and call Touch themselves. Four small solid textures are built on demand as shared
 * fallbacks.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/storage/Png.h"

namespace engine {
namespace {
std::uint8_t To8(float v) {
    // Clamping comes first so that the narrowing cast cannot wrap. Rounding is to the nearest
    // step: 0.5 gives 127.5 and so 128, while 2.0 gives 255.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
Color32 To32(const Color& c) {
    return {To8(c.r), To8(c.g), To8(c.b), To8(c.a)};
}
Color ToColor(const Color32& c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}
} // namespace

Texture::~Texture() {
    Invalidate();
}

void Texture::SetFilterMode(FilterMode f) {
    // Setting the current mode again leaves the version alone, so the backend sees no change.
    if (filter == f) return;
    filter = f;
    Touch();
}

void Texture::SetWrapMode(TextureWrapMode w) {
    if (wrap == w) return;
    wrap = w;
    Touch();
}

// ------------------------------------------------------------------ Texture2D

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain, bool)
    : texFormat(format), mips(mipChain) {
    SetName("Texture2D");
    // Reads texFormat and mips, which the initialiser list has already set. If the size is
    // rejected, the texture stays 0 x 0 with no pixels.
    Reinitialize(width, height);
}

Texture2D::~Texture2D() = default;

bool Texture2D::Reinitialize(int width, int height) {
    return Reinitialize(width, height, texFormat, mips);
}

bool Texture2D::Reinitialize(int width, int height, TextureFormat format, bool mipChain) {
    // Checked before any member changes, so a rejected call leaves the texture as it was. Zero is
    // allowed and gives an empty pixel array, which the pixel getters test for.
    if (width < 0 || height < 0 || width > 16384 || height > 16384) {
        Log::Error("Texture2D: invalid size " + std::to_string(width) + "x" + std::to_string(height));
        return false;
    }
    texWidth = width;
    texHeight = height;
    texFormat = format;
    mips = mipChain;
    // New textures start transparent black.
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Color32{0, 0, 0, 0});
    Touch();
    return true;
}

// Counts the full level plus each halving of the larger side down to 1: 256 x 64 has 9 levels, and
// a side of 5 goes 5, 2, 1 for 3.
int Texture2D::mipmapCount() const {
    if (!mips) return 1;
    int n = 1, s = std::max(texWidth, texHeight);
    while (s > 1) {
        s /= 2;
        ++n;
    }
    return n;
}

// Applies the wrap mode to each axis on its own. The caller must rule out an empty texture first,
// because the index 0 returned for it does not exist.
size_t Texture2D::Index(int x, int y) const {
    auto fix = [&](int v, int size) {
        if (size <= 0) return 0;
        switch (wrap) {
        case TextureWrapMode::Repeat:
            // In C++ the remainder of a negative number is negative, hence the second step: with
            // size 4, -1 stays -1, then becomes 3.
            return ((v % size) + size) % size;
        case TextureWrapMode::Mirror: {
            // One period is the row forwards and then backwards. With size 4, coordinate 4 maps to
            // 3, 7 to 0 and -1 to 0.
            int period = size * 2;
            int m = ((v % period) + period) % period;
            return m < size ? m : period - 1 - m;
        }
        case TextureWrapMode::Clamp:
            break;
        }
        return std::clamp(v, 0, size - 1);
    };
    return static_cast<size_t>(fix(y, texHeight)) * static_cast<size_t>(texWidth) +
           static_cast<size_t>(fix(x, texWidth));
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    if (pixels.empty()) return {};
    return pixels[Index(x, y)];
}

Color Texture2D::GetPixel(int x, int y) const {
    return ToColor(GetPixel32(x, y));
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    if (pixels.empty()) return {};
    // Pixel centres lie at half steps, so half a pixel is taken off: with width 4, u = 0.5 gives x
    // = 1.5, midway between pixels 1 and 2.
    float x = u * texWidth - 0.5f, y = v * texHeight - 0.5f;
    // Uses floor because x can be negative at the edge: -0.5 must give -1 with fraction 0.5, where
    // a plain cast would give 0. GetPixel resolves neighbours outside the texture by the wrap
    // mode.
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    Color a = GetPixel(x0, y0), b = GetPixel(x0 + 1, y0), c = GetPixel(x0, y0 + 1),
          d = GetPixel(x0 + 1, y0 + 1);
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    // Writes outside the texture are ignored; unlike reads, they do not follow the wrap mode.
    if (x < 0 || y < 0 || x >= texWidth || y >= texHeight) return;
    Color32 v = To32(c);
    // RGB24 pixels are stored with an alpha byte as well, so it is forced to opaque for later
    // reads.
    if (texFormat == TextureFormat::RGB24) v.a = 255;
    pixels[static_cast<size_t>(y) * static_cast<size_t>(texWidth) + static_cast<size_t>(x)] = v;
}

std::vector<Color> Texture2D::GetPixels() const {
    std::vector<Color> out;
    out.reserve(pixels.size());
    for (auto& p : pixels)
        out.push_back(ToColor(p));
    return out;
}

void Texture2D::SetPixels(const std::vector<Color>& colors) {
    if (colors.size() != pixels.size()) {
        Log::Error("Texture2D.SetPixels: the array needs width * height entries");
        return;
    }
    for (size_t i = 0; i < colors.size(); ++i) {
        pixels[i] = To32(colors[i]);
        if (texFormat == TextureFormat::RGB24) pixels[i].a = 255;
    }
}

void Texture2D::SetPixels32(const std::vector<Color32>& colors) {
    if (colors.size() != pixels.size()) {
        Log::Error("Texture2D.SetPixels32: the array needs width * height entries");
        return;
    }
    pixels = colors;
    if (texFormat == TextureFormat::RGB24)
        for (auto& p : pixels)
            p.a = 255;
}

// Uploads nothing itself, only records the request. The CPU pixels are kept even when readable is
// cleared, and no method here sets it again.
void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
    wantMips = updateMipmaps;
    if (makeNoLongerReadable) readable = false;
    Touch();
}

bool Texture2D::LoadImage(const std::vector<std::uint8_t>& data, bool markNonReadable) {
    return LoadImage(data.data(), data.size(), markNonReadable);
}

bool Texture2D::LoadImage(const std::uint8_t* data, std::size_t size, bool markNonReadable) {
    std::string why;
    if (LoadImageQuietly(data, size, markNonReadable, &why)) return true;
    Log::Error(why);
    Log::Error("Texture2D.LoadImage: the data is not a PNG image");
    return false;
}

// Decodes before changing any member, so bad data leaves size, pixels and version alone. On
// success the format becomes RGBA32, whatever it was before.
bool Texture2D::LoadImageQuietly(const std::uint8_t* data, std::size_t size, bool markNonReadable,
                                 std::string* error) {
    std::string why;
    std::optional<ImageRGBA> img = DecodePng(data, size, why);
    if (!img) {
        if (error) *error = why;
        return false;
    }
    texWidth = img->width;
    texHeight = img->height;
    texFormat = TextureFormat::RGBA32;
    pixels.resize(static_cast<size_t>(texWidth) * static_cast<size_t>(texHeight));
    // PNG rows run top to bottom; ours bottom to top.
    for (int y = 0; y < texHeight; ++y) {
        // Four bytes per pixel; with height 4, y = 0 reads image row 3.
        const std::uint8_t* row = img->pixels.data() + static_cast<size_t>(texHeight - 1 - y) * texWidth * 4;
        for (int x = 0; x < texWidth; ++x)
            pixels[static_cast<size_t>(y) * texWidth + x] = {row[x * 4], row[x * 4 + 1], row[x * 4 + 2],
                                                             row[x * 4 + 3]};
    }
    if (markNonReadable) readable = false;
    wantMips = true;
    Touch();
    return true;
}

// Flips the rows back to the top-down order of PNG. A failed encode gives an empty vector, so
// callers should test for that.
std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    ImageRGBA img;
    img.width = texWidth;
    img.height = texHeight;
    img.pixels.resize(static_cast<size_t>(texWidth) * static_cast<size_t>(texHeight) * 4);
    for (int y = 0; y < texHeight; ++y) {
        std::uint8_t* row = img.pixels.data() + static_cast<size_t>(texHeight - 1 - y) * texWidth * 4;
        for (int x = 0; x < texWidth; ++x) {
            const Color32& p = pixels[static_cast<size_t>(y) * texWidth + x];
            row[x * 4] = p.r;
            row[x * 4 + 1] = p.g;
            row[x * 4 + 2] = p.b;
            row[x * 4 + 3] = texFormat == TextureFormat::RGB24 ? 255 : p.a;
        }
    }
    std::vector<std::uint8_t> out;
    if (!EncodePng(img, out)) return {};
    return out;
}

// Fills the CPU pixels without calling Touch, so Apply has to follow before the backend sees them.
void Texture2D::ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps) {
    RectInt r{static_cast<int>(std::lround(source.x)), static_cast<int>(std::lround(source.y)),
              static_cast<int>(std::lround(source.width)), static_cast<int>(std::lround(source.height))};
    RenderTexture* src = RenderTexture::active();
    Vector2Int limit = src ? Vector2Int(src->width(), src->height()) : RenderSystem::Get().screenSize();
    // Keep the rectangle inside both the source and this texture.
    int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    // The third limit is the room left in this texture: with width 64, destX 60 and r.x 10,
    // reading stops at x = 14.
    int x1 = std::min({r.x + r.width, limit.x, r.x + (texWidth - destX)});
    int y1 = std::min({r.y + r.height, limit.y, r.y + (texHeight - destY)});
    if (x1 <= x0 || y1 <= y0 || destX < 0 || destY < 0) {
        Log::Error("Texture2D.ReadPixels: the rectangle is outside the source or the texture");
        return;
    }
    RectInt clipped{x0, y0, x1 - x0, y1 - y0};
    std::vector<Color32> read;
    if (RenderDevice* d = RenderSystem::Get().device()) d->ReadPixels(src, clipped, read);
    // Guarantees the size that the loop indexes. Without a device nothing is read, and the missing
    // pixels become opaque black.
    read.resize(static_cast<size_t>(clipped.width) * static_cast<size_t>(clipped.height),
                Color32{0, 0, 0, 255});
    for (int y = 0; y < clipped.height; ++y)
        for (int x = 0; x < clipped.width; ++x) {
            Color32 p = read[static_cast<size_t>(y) * clipped.width + x];
            if (texFormat == TextureFormat::RGB24) p.a = 255;
            // x0 - r.x is the part cut off at the left: with r.x = -3 the first pixel read lands
            // at destX + 3, so the rest keeps its place.
            int tx = destX + (x0 - r.x) + x, ty = destY + (y0 - r.y) + y;
            pixels[static_cast<size_t>(ty) * texWidth + tx] = p;
        }
    wantMips = recalculateMipMaps;
}

namespace {
std::shared_ptr<Texture2D> Solid(const char* name, Color32 c) {
    auto t = std::make_shared<Texture2D>(4, 4, TextureFormat::RGBA32, false);
    t->SetName(name);
    // The 16 entries must match 4 x 4, or SetPixels32 rejects them and the texture stays
    // transparent black.
    t->SetPixels32(std::vector<Color32>(16, c));
    t->Apply(false);
    return t;
}
} // namespace

std::shared_ptr<Texture2D> Texture2D::whiteTexture() {
    // Built on the first call and shared by later ones, so a change made through one pointer shows
    // for every user.
    static auto t = Solid("white", {255, 255, 255, 255});
    return t;
}
std::shared_ptr<Texture2D> Texture2D::blackTexture() {
    static auto t = Solid("black", {0, 0, 0, 255});
    return t;
}
std::shared_ptr<Texture2D> Texture2D::greyTexture() {
    static auto t = Solid("grey", {128, 128, 128, 255});
    return t;
}
std::shared_ptr<Texture2D> Texture2D::normalTexture() {
    // The usual encoding of a flat normal: mapped from 0..255 to -1..1, 128 is about 0 and 255 is
    // 1, which points straight out of the surface.
    static auto t = Solid("bump", {128, 128, 255, 255});
    return t;
}

// Names need exact case, and any other name gives white, so the result is never null.
std::shared_ptr<Texture2D> Texture2D::DefaultNamed(const std::string& name) {
    if (name == "black") return blackTexture();
    if (name == "grey" || name == "gray") return greyTexture();
    if (name == "bump" || name == "normal") return normalTexture();
    return whiteTexture();
}

} // namespace engine
