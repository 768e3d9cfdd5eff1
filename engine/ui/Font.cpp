/*
 * Renders glyphs with FreeType the first time they are asked for and packs their coverage into one
 * atlas shared by the regular and bold faces. GetGlyph drives this: it looks in the cache, sets
 * the face's size, renders, adds the bitmap to the atlas and stores the metrics with their UVs.
 * When the atlas is full, both it and the cache are emptied and the generation goes up, which
 * makes UVs handed out earlier stale.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "engine/core/Log.h"

namespace engine {

// ---------------------------------------------------------------- atlas

FontAtlas::FontAtlas() {
    Clear();
}

void FontAtlas::Clear() {
    data.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    // A 2x2 block of full coverage stays in the corner. The pen starts at x = 4 with a row height
    // of 4, so neither the first row nor the next one overwrites it.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            data[static_cast<size_t>(y * w + x)] = 255;
    penX = 4;
    penY = 0;
    rowHeight = 4;
    ++changeVersion;
}

bool FontAtlas::Add(int bw, int bh, const std::uint8_t* rows, int pitch, Rect& pixelRect) {
    const int pad = 1;
    if (bw + pad > w || bh + pad > h) return false;
    // Glyphs fill rows from left to right. A full row is closed at the height of its tallest glyph
    // plus padding, and the pen does not return to it.
    if (penX + bw + pad > w) {
        penX = 0;
        penY += rowHeight;
        rowHeight = 0;
    }
    if (penY + bh + pad > h) return false;
    for (int r = 0; r < bh; ++r) {
        const std::uint8_t* src = rows + static_cast<std::ptrdiff_t>(r) * pitch;
        // The source's first row is the glyph's top, while atlas rows run upwards: with bh = 10,
        // row 0 lands at penY + 9.
        int y = penY + (bh - 1 - r);
        std::copy(src, src + bw, data.begin() + static_cast<std::ptrdiff_t>(y) * w + penX);
    }
    pixelRect = Rect(static_cast<float>(penX), static_cast<float>(penY), static_cast<float>(bw),
                     static_cast<float>(bh));
    penX += bw + pad;
    rowHeight = std::max(rowHeight, bh + pad);
    ++changeVersion;
    return true;
}

// ---------------------------------------------------------------- font

namespace {
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) Log::Error("FreeType could not start");
        return l;
    }();
    return lib;
}

std::string FindFontFile(const std::string& file) {
    std::vector<std::string> dirs;
    if (const char* r = std::getenv("BREW_RESOURCES")) dirs.push_back(std::string(r) + "/Fonts/");
    dirs.push_back("Resources/Fonts/");
    dirs.push_back("/usr/share/fonts/truetype/dejavu/");
    for (const auto& d : dirs)
        if (std::ifstream(d + file)) return d + file;
    return "";
}
} // namespace

struct Font::Face {
    FT_Face face = nullptr;
    // FreeType reads from this buffer without copying it, so it must live as long as the face. The
    // destructor body closes the face before the members are destroyed.
    std::vector<unsigned char> bytes;
    int currentSize = 0;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

Font::~Font() = default;

static std::unique_ptr<Font::Face> OpenFace(const std::string& path);

std::shared_ptr<Font> Font::Load(const std::string& path, const std::string& boldPath) {
    if (!Library()) return nullptr;
    std::shared_ptr<Font> f(new Font());
    f->regular = OpenFace(path);
    if (!f->regular) {
        Log::Error("Font could not be loaded: " + path);
        return nullptr;
    }
    // A bold file that fails to open is not an error: boldFace stays null and GetGlyph uses the
    // regular face.
    if (!boldPath.empty()) f->boldFace = OpenFace(boldPath);
    return f;
}

static std::unique_ptr<Font::Face> OpenFace(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    auto face = std::make_unique<Font::Face>();
    face->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (FT_New_Memory_Face(Library(), face->bytes.data(), static_cast<FT_Long>(face->bytes.size()), 0,
                           &face->face) != 0) {
        face->face = nullptr;
        return nullptr;
    }
    return face;
}

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font = [] {
        std::string regular = FindFontFile("DejaVuSans.ttf");
        if (regular.empty()) {
            Log::Error("Font not found: DejaVuSans.ttf");
            return std::shared_ptr<Font>();
        }
        return Load(regular, FindFontFile("DejaVuSans-Bold.ttf"));
    }();
    return font;
}

// A face holds one size at a time, shared by the metrics and glyph rendering, so each use sets its
// size first.
bool Font::SetSize(Face& f, int px) {
    if (f.currentSize == px) return true;
    if (FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(px)) != 0) return false;
    f.currentSize = px;
    return true;
}

float Font::Ascender(int px) {
    if (!SetSize(*regular, px)) return static_cast<float>(px) * 0.8f;
    // FreeType gives these metrics in 1/64 pixel: 928 means 14.5 pixels.
    return static_cast<float>(regular->face->size->metrics.ascender) / 64.0f;
}
float Font::Descender(int px) {
    if (!SetSize(*regular, px)) return static_cast<float>(px) * -0.2f;
    return static_cast<float>(regular->face->size->metrics.descender) / 64.0f;
}
float Font::LineHeight(int px) {
    if (!SetSize(*regular, px)) return static_cast<float>(px) * 1.2f;
    return static_cast<float>(regular->face->size->metrics.height) / 64.0f;
}

const Glyph& Font::GetGlyph(char32_t cp, int px, bool bold) {
    px = std::clamp(px, 1, 512);
    Face& face = (bold && boldFace) ? *boldFace : *regular;
    // Bit 0 marks bold, the size sits above it and the code point starts at bit 24; the clamp to
    // 512 keeps the size within its bits. Without a bold face, bold requests share the regular
    // entry.
    std::uint64_t key = (static_cast<std::uint64_t>(cp) << 24) | (static_cast<std::uint64_t>(px) << 1) |
                        ((bold && boldFace) ? 1u : 0u);
    auto it = glyphs.find(key);
    if (it != glyphs.end()) return it->second;
    Glyph g;
    if (SetSize(face, px) && FT_Load_Char(face.face, cp, FT_LOAD_RENDER) == 0) {
        FT_GlyphSlot slot = face.face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.advance = static_cast<float>(slot->advance.x) / 64.0f;
        g.size = Vector2(static_cast<float>(bm.width), static_cast<float>(bm.rows));
        g.bearing = Vector2(static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top));
        if (bm.width > 0 && bm.rows > 0) {
            Rect r;
            if (!glyphAtlas.Add(static_cast<int>(bm.width), static_cast<int>(bm.rows), bm.buffer, bm.pitch,
                                r)) {
                // Full: start over; texts notice the new generation and lay out again.
                glyphAtlas.Clear();
                // This ends the life of every Glyph returned by reference so far, so a caller must
                // not hold one across another GetGlyph call.
                glyphs.clear();
                ++gen;
                glyphAtlas.Add(static_cast<int>(bm.width), static_cast<int>(bm.rows), bm.buffer, bm.pitch, r);
            }
            Vector2 inv(1.0f / static_cast<float>(glyphAtlas.width()),
                        1.0f / static_cast<float>(glyphAtlas.height()));
            g.uvMin = r.min() * inv;
            g.uvMax = r.max() * inv;
        }
    }
    // A character that failed to load is cached too, as a default Glyph, and is not tried again
    // until the cache is emptied.
    return glyphs.emplace(key, g).first->second;
}

} // namespace engine
