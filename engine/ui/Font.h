#pragma once
// Glyphs rendered by FreeType into one shared alpha atlas, per pixel size.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Geometry.h"

namespace engine {

// 8-bit coverage, bottom row first (like textures). The renderer uploads it
// again whenever version changes. The 2x2 block at the origin is solid, for
// lines drawn with text (strike-through, the caret).
class FontAtlas {
public:
    FontAtlas();
    int width() const { return w; }
    int height() const { return h; }
    const std::vector<std::uint8_t>& pixels() const { return data; }
    std::uint8_t At(int x, int y) const {
        return data[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    }
    std::uint64_t version() const { return changeVersion; }
    Vector2 solidUv() const { return {1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h)}; }

    // Reserves a block and copies rows given top row first; false when full.
    bool Add(int bw, int bh, const std::uint8_t* rows, int pitch, Rect& pixelRect);
    void Clear();

private:
    int w = 1024, h = 1024;
    int penX = 4, penY = 0, rowHeight = 4;
    std::vector<std::uint8_t> data;
    std::uint64_t changeVersion = 1;
};

struct Glyph {
    Vector2 size{0.0f};    // bitmap pixels
    Vector2 bearing{0.0f}; // left edge from the pen, top edge above the baseline
    float advance = 0;
    Vector2 uvMin{0.0f}, uvMax{0.0f};
};

class Font {
public:
    ~Font();
    // DejaVu Sans from Resources/Fonts, or the system's copy.
    static std::shared_ptr<Font> Default();
    // Null (and an error) when the file cannot be read as a font.
    static std::shared_ptr<Font> Load(const std::string& path, const std::string& boldPath = "");

    const Glyph& GetGlyph(char32_t codepoint, int pixelSize, bool bold);
    float Ascender(int pixelSize);
    float Descender(int pixelSize); // negative: below the baseline
    float LineHeight(int pixelSize);
    const FontAtlas& atlas() const { return glyphAtlas; }
    // Bumped when the atlas was cleared; cached layouts must be redone.
    std::uint64_t generation() const { return gen; }

    struct Face; // FreeType's face, kept out of this header

private:
    Font() = default;
    bool SetSize(Face& face, int pixelSize);
    std::unique_ptr<Face> regular, boldFace;
    FontAtlas glyphAtlas;
    std::unordered_map<std::uint64_t, Glyph> glyphs;
    std::uint64_t gen = 1;
};

} // namespace engine
