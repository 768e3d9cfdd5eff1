/*
 * Lays a string out into positioned glyph, sprite and strike-through quads and adds them to a draw
 * list. Layout splits the text into items, breaks them into lines and places them in a box;
 * pieces() keeps its result until a hash of the inputs changes. Drawing, the line count and the
 * font size used go through that cache, so they agree with each other. The preferred sizes run
 * Layout afresh at the full font size.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/serial/Field.h"
#include "engine/ui/TextSettings.h"

namespace engine {

std::shared_ptr<SpriteSheet> Text::defaultSpriteAsset;

// The text's own sheet comes first, then the default shared by texts, then the one from the
// settings.
const SpriteSheet* Text::SheetInUse() const {
    if (spriteAsset) return spriteAsset.get();
    if (defaultSpriteAsset) return defaultSpriteAsset.get();
    return TextSettings::DefaultSpriteSheet();
}

namespace {

// Decodes UTF-8; a broken byte becomes U+FFFD and decoding carries on.
std::u32string Decode(const std::string& s) {
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits tell how many bytes follow; -1 marks a byte that cannot start
        // a character.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // Keeps the lead byte's payload bits: for C3 A9, C3 leaves 3, and shifting in 29 gives E9,
        // the letter é.
        char32_t cp = extra <= 0 ? c : (c & (0x3F >> extra));
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            ok = (cc >> 6) == 2;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only one byte is skipped, so a good character right after a broken one is still
            // read. A three-byte character cut after two bytes gives two U+FFFD.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// One character or inline sprite, with its width in canvas units and the index of the run that
// holds its style.
struct Item {
    char32_t cp = 0;
    int run = 0;
    float advance = 0;
    bool isSprite = false;
};

} // namespace

Text::Text() {
    font = Font::Default();
}

void Text::SetText(std::string value) {
    // Nothing needs marking as changed: pieces() hashes the content when it is next asked.
    content = std::move(value);
}

// Without rich text the whole content is one run, so tags show as ordinary characters.
std::vector<TextRun> Text::Runs() const {
    if (richText) return ParseRichText(content, color);
    TextRun r;
    r.text = content;
    r.color = color;
    return {r};
}

// Canvas units covered by one screen pixel: 0.5 at a scale factor of 2. Without a canvas, or at a
// scale of 0, it is 1.
float Text::UnitsPerPixel() const {
    Canvas* c = canvas();
    float s = c ? c->rootCanvas()->scaleFactor() : 1.0f;
    return s > 0 ? 1.0f / s : 1.0f;
}

int Text::PixelSize() const {
    return PixelSize(fontSize);
}

// Glyphs are made at the size they have on screen: font size 20 at scale factor 2 asks for 40
// pixels. The result is held to 1..512.
int Text::PixelSize(float size) const {
    return std::clamp(static_cast<int>(std::lround(size / UnitsPerPixel())), 1, 512);
}

Text::LayoutResult Text::Layout(float wrapWidth, const Rect& into) const {
    return Layout(wrapWidth, into, fontSize);
}

// A wrapWidth of 0 or less turns wrapping off. Without a font the result is empty, with no lines
// and no height.
Text::LayoutResult Text::Layout(float wrapWidth, const Rect& into, float size) const {
    LayoutResult out;
    if (!font) return out;
    const int px = PixelSize(size);
    const float k = UnitsPerPixel();
    // Font metrics come in pixels for the rounded size; k turns them back into canvas units.
    const float ascender = font->Ascender(px) * k;
    const float descender = font->Descender(px) * k;
    const float lineHeight = font->LineHeight(px) * k * lineSpacing;
    const SpriteSheet* sheet = SheetInUse();

    std::vector<TextRun> runs = Runs();
    std::vector<Item> items;
    for (size_t r = 0; r < runs.size(); ++r) {
        if (runs[r].sprite >= 0) {
            Item it;
            it.isSprite = true;
            it.run = static_cast<int>(r);
            const Sprite* sp = sheet ? sheet->Get(runs[r].sprite) : nullptr;
            // An inline sprite is as high as the font size and as wide as its aspect asks; one the
            // sheet lacks takes a square.
            float h = size;
            it.advance = h * (sp ? sp->aspect() : 1.0f);
            items.push_back(it);
            continue;
        }
        for (char32_t cp : Decode(runs[r].text)) {
            Item it;
            it.cp = cp;
            it.run = static_cast<int>(r);
            // Line breaks stay in the list for the breaking step but take no width.
            if (cp != '\n' && cp != '\r') it.advance = font->GetGlyph(cp, px, runs[r].bold).advance * k;
            items.push_back(it);
        }
    }

    // Break into lines: [begin, end) of items, with their widths.
    struct Line {
        size_t begin, end;
        float width;
    };
    std::vector<Line> lines;
    const bool wrap = enableWordWrapping && wrapWidth > 0;
    size_t start = 0;
    float x = 0;
    // The last space on the current line, where it may be broken; npos when there is none.
    size_t lastSpace = std::string::npos;
    auto widthOf = [&](size_t b, size_t e) {
        float w = 0;
        for (size_t i = b; i < e; ++i)
            w += items[i].advance;
        // Trailing spaces do not count toward alignment.
        for (size_t i = e; i > b && !items[i - 1].isSprite && items[i - 1].cp == ' '; --i)
            w -= items[i - 1].advance;
        return w;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (!it.isSprite && it.cp == '\r') continue;
        if (!it.isSprite && it.cp == '\n') {
            lines.push_back({start, i, widthOf(start, i)});
            start = i + 1;
            x = 0;
            lastSpace = std::string::npos;
            continue;
        }
        // The line must hold an item already, so a glyph wider than the box still gets a line and
        // the loop moves on. A space may hang over the edge without causing a break.
        if (wrap && x + it.advance > wrapWidth + 0.01f && i > start && !(it.cp == ' ' && !it.isSprite)) {
            // Breaks at the last space and drops it. With letters and spaces 10 wide and a width
            // of 40, "ab cd" overflows at d, giving "ab" and a new line from c.
            if (lastSpace != std::string::npos && lastSpace > start) {
                lines.push_back({start, lastSpace, widthOf(start, lastSpace)});
                start = lastSpace + 1;
            } else {
                lines.push_back({start, i, widthOf(start, i)});
                start = i;
                // Tells pieces() that a word was split, which makes auto sizing try a smaller
                // size.
                out.brokeWord = true;
            }
            lastSpace = std::string::npos;
            x = 0;
            // Items carried over to the new line are measured again; in the example x becomes 10
            // for c before d is added.
            for (size_t j = start; j < i; ++j)
                x += items[j].advance;
        }
        if (!it.isSprite && it.cp == ' ') lastSpace = i;
        x += it.advance;
    }
    // Added even when no items are left, so empty text is one line high and a closing newline adds
    // an empty line.
    lines.push_back({start, items.size(), widthOf(start, items.size())});

    out.lines = static_cast<int>(lines.size());
    // One line is ascender to descender high, the descender being negative; each further line adds
    // a line height.
    out.height = lineHeight * static_cast<float>(lines.size() - 1) + (ascender - descender);
    for (const auto& l : lines)
        out.width = std::max(out.width, l.width);

    const float fx = AnchorFractionX(alignment), fy = AnchorFractionY(alignment);
    // The spare height is shared out by the alignment: a fraction of 0 puts the text at the top of
    // the box, 1 at the bottom. For text taller than the box the spare is negative and it sticks
    // out by the same shares.
    const float top = into.yMax() - (into.height - out.height) * fy;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        float baseline = top - ascender - lineHeight * static_cast<float>(li);
        float pen = into.xMin() + (into.width - l.width) * fx;
        int strikeRun = -1;
        float strikeStart = 0;
        // Closes the open strike bar at the given pen position, if there is one. It is called when
        // the run changes, when an unstruck item comes and at the line's end, so a bar does not
        // reach across lines.
        auto endStrike = [&](float at) {
            if (strikeRun < 0) return;
            Piece bar;
            // At least one screen pixel thick, or small text would lose its bar.
            float thickness = std::max(k, size * 0.06f);
            float y = baseline + (ascender + descender) * 0.5f;
            bar.quad = Rect(strikeStart, y - thickness * 0.5f, at - strikeStart, thickness);
            Vector2 solid = font->atlas().solidUv();
            // Both uv corners are the same point of the atlas, so the bar is one even colour and
            // can be drawn along with the glyphs.
            bar.uvMin = bar.uvMax = solid * 0.5f;
            bar.color = runs[static_cast<size_t>(strikeRun)].color;
            bar.line = static_cast<int>(li);
            out.pieces.push_back(bar);
            strikeRun = -1;
        };
        for (size_t i = l.begin; i < l.end; ++i) {
            const Item& it = items[i];
            if (!it.isSprite && (it.cp == '\n' || it.cp == '\r')) continue;
            const TextRun& run = runs[static_cast<size_t>(it.run)];
            if (run.strike && strikeRun != it.run) {
                endStrike(pen);
                strikeRun = it.run;
                strikeStart = pen;
            } else if (!run.strike) {
                endStrike(pen);
            }
            if (it.isSprite) {
                Piece p;
                p.sprite = sheet ? sheet->Get(run.sprite) : nullptr;
                p.spriteMissing = p.sprite == nullptr;
                float h = size;
                p.quad = Rect(pen, baseline + descender * 0.5f, it.advance, h);
                if (p.sprite) {
                    p.uvMin = p.sprite->uvMin();
                    p.uvMax = p.sprite->uvMax();
                }
                // A sprite keeps its own colours and takes just the run's alpha, so it fades with
                // the text.
                p.color = Color(1, 1, 1, run.color.a);
                p.line = static_cast<int>(li);
                out.pieces.push_back(p);
            } else {
                const Glyph& g = font->GetGlyph(it.cp, px, run.bold);
                // Glyphs without ink, such as a space, add no piece but still move the pen.
                if (g.size.x > 0 && g.size.y > 0) {
                    Piece p;
                    p.codepoint = it.cp;
                    // The vertical bearing runs from the baseline up to the glyph's top: a bearing
                    // of 10 and a height of 12 put the bottom 2 pixels below the baseline.
                    p.quad = Rect(pen + g.bearing.x * k, baseline + (g.bearing.y - g.size.y) * k,
                                  g.size.x * k, g.size.y * k);
                    p.uvMin = g.uvMin;
                    p.uvMax = g.uvMax;
                    p.color = run.color;
                    p.line = static_cast<int>(li);
                    out.pieces.push_back(p);
                }
            }
            pen += it.advance;
        }
        endStrike(pen);
    }
    return out;
}

// The hash must take in whatever Layout depends on; a new field that changes the layout has to be
// mixed in here, or old pieces stay on show. The outline is absent because it is applied when
// drawing.
const std::vector<Text::Piece>& Text::pieces() const {
    RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    std::size_t h = std::hash<std::string>{}(content);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    auto f = [](float v) { return std::hash<float>{}(v); };
    mix(f(fontSize));
    mix(f(lineSpacing));
    mix(f(r.x));
    mix(f(r.y));
    mix(f(r.width));
    mix(f(r.height));
    mix(f(color.r) ^ (f(color.g) << 1) ^ (f(color.b) << 2) ^ (f(color.a) << 3));
    mix(static_cast<std::size_t>(alignment) * 4 + (enableWordWrapping ? 2 : 0) + (richText ? 1 : 0));
    mix(static_cast<std::size_t>(PixelSize()));
    // Pieces store atlas uvs, so a new generation of the font lays the text out again.
    mix(static_cast<std::size_t>(font ? font->generation() : 0));
    mix(std::hash<const void*>{}(SheetInUse()));
    mix(std::hash<const void*>{}(font.get()));
    mix(static_cast<std::size_t>(enableAutoSizing) + f(fontSizeMin));
    // A key of 0 means nothing is cached yet, which is why a hash of 0 is stored as 1 below.
    if (h != cacheKey || cacheKey == 0) {
        float size = fontSize;
        LayoutResult res = Layout(r.width, r, size);
        // Smaller until the text fits its box without a word broken across lines, or the least size is reached.
        // A box not laid out yet (no width or height) has nothing to fit into.
        while (enableAutoSizing && r.width > 0 && r.height > 0 && size > fontSizeMin &&
               (res.brokeWord || res.height > r.height + 0.01f || res.width > r.width + 0.01f)) {
            // Shrinks by 8 percent a step, as 40, 36.8, 33.9, and stops at fontSizeMin even if the
            // text still does not fit.
            size = std::max(fontSizeMin, size * 0.92f);
            res = Layout(r.width, r, size);
        }
        usedSize = size;
        cached = std::move(res.pieces);
        cachedLines = res.lines;
        cacheKey = h == 0 ? 1 : h;
    }
    return cached;
}

float Text::fontSizeUsed() const {
    // Called for its effect: it refreshes usedSize when the text or its box has changed.
    pieces();
    return usedSize;
}

int Text::lineCount() const {
    pieces();
    return cachedLines;
}

// Wrapping is off here, so this is the width of the longest line between explicit newlines.
float Text::preferredWidth() const {
    return Layout(0, Rect{}).width;
}

// Wraps at the rectangle's present width, so the width has to be settled before this height means
// anything.
float Text::preferredHeight() const {
    RectTransform* rt = rectTransform();
    return Layout(rt ? rt->rect().width : 0, Rect{}).height;
}

void Text::Populate(UiDrawList& list, const UiDrawCommand& base, const Color& multiplier) const {
    PopulateGlyphs(list, base, multiplier, true);
}

// The same quads as Populate but without the outline copies.
void Text::PopulateFace(UiDrawList& list, const UiDrawCommand& base, const Color& multiplier) const {
    PopulateGlyphs(list, base, multiplier, false);
}

void Text::PopulateGlyphs(UiDrawList& list, const UiDrawCommand& base, const Color& multiplier, bool outline) const {
    const auto& ps = pieces();
    if (ps.empty() || !font) return;
    const Matrix4x4& m = owner()->transformPtr()->localToWorldMatrix();
    // Corners run bottom-left, top-left, top-right, bottom-right; the uv arrays below must keep
    // that order or glyphs come out turned.
    auto corners = [&](const Rect& r, Vector3(&q)[4]) {
        const Vector2 c[4] = {
            {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
        for (int i = 0; i < 4; ++i)
            q[i] = Vector3(m * Vector4(c[i], 0.0f, 1.0f));
    };
    UiDrawCommand glyphState = base;
    glyphState.fontAtlas = &font->atlas();
    if (outline && outlineWidth > 0.0f) {
        // The glyphs drawn in the outline colour, shifted round the eight
        // compass points, under the glyphs themselves.
        const float w = outlineWidth;
        const Vector2 shifts[8] = {{w, 0}, {-w, 0}, {0, w}, {0, -w}, {w, w}, {-w, w}, {w, -w}, {-w, -w}};
        // Outlines of the whole text go into the list before any face, so one glyph's outline does
        // not cover its neighbour. Sprites get none.
        for (const Piece& p : ps) {
            if (p.spriteMissing || p.sprite) continue;
            Color c = outlineColor * multiplier;
            // The outline fades with its glyph, and one that is fully transparent adds no quads.
            c.a *= p.color.a;
            if (c.a <= 0) continue;
            const Vector2 uv[4] = {
                {p.uvMin.x, p.uvMin.y}, {p.uvMin.x, p.uvMax.y}, {p.uvMax.x, p.uvMax.y}, {p.uvMax.x, p.uvMin.y}};
            for (const Vector2& s : shifts) {
                Rect r = p.quad;
                r.x += s.x;
                r.y += s.y;
                Vector3 q[4];
                corners(r, q);
                list.AddQuad(glyphState, q, uv, c);
            }
        }
    }
    for (const Piece& p : ps) {
        // A sprite the sheet lacks leaves a gap of its width.
        if (p.spriteMissing) continue;
        Color c = p.color * multiplier;
        if (c.a <= 0) continue;
        Vector3 q[4];
        corners(p.quad, q);
        const Vector2 uv[4] = {
            {p.uvMin.x, p.uvMin.y}, {p.uvMin.x, p.uvMax.y}, {p.uvMax.x, p.uvMax.y}, {p.uvMax.x, p.uvMin.y}};
        if (p.sprite) {
            // Starts from base and not from glyphState, because a sprite is drawn from its own
            // texture and not the font's atlas.
            UiDrawCommand s = base;
            s.texture = p.sprite->texture();
            list.AddQuad(s, q, uv, c);
        } else {
            list.AddQuad(glyphState, q, uv, c);
        }
    }
}

void Text::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v("text", content);
    v("fontSize", fontSize);
    v("alignment", alignment);
    v("enableWordWrapping", enableWordWrapping);
    v("richText", richText);
    v("lineSpacing", lineSpacing);
    v("enableAutoSizing", enableAutoSizing);
    v("fontSizeMin", fontSizeMin);
    v("spriteAsset", spriteAsset);
    v("outlineWidth", outlineWidth);
    v("outlineColor", outlineColor);
}

} // namespace engine
