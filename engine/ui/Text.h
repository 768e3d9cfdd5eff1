#pragma once
// A text on the canvas: FreeType glyphs, word wrapping and explicit line
// breaks, alignment inside the rectangle, rich-text tags and inline sprites.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class Text : public Graphic, public ILayoutSize {
public:
    Text();
    void VisitFields(FieldVisitor& visitor) override;

    const std::string& text() const { return content; }
    void SetText(std::string value);

    std::shared_ptr<Font> font;
    float fontSize = 36;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool enableWordWrapping = true;
    bool richText = true;
    float lineSpacing = 1;
    // Best fit: the text is drawn smaller than fontSize, down to fontSizeMin, until it fits its
    // rectangle with no word broken across lines.
    bool enableAutoSizing = false;
    float fontSizeMin = 18;
    // The size the last layout drew at (fontSize unless best fit made it smaller).
    float fontSizeUsed() const;
    // An outline round the glyphs, in canvas units (none at 0): a label that
    // reads on any ground. Inline sprites get none.
    float outlineWidth = 0;
    Color outlineColor{0, 0, 0, 1};
    // Where "<sprite=N>" takes its pictures; when empty, defaultSpriteAsset if
    // code set one, else the default sheet of Resources/TextSettings.
    std::shared_ptr<SpriteSheet> spriteAsset;
    static std::shared_ptr<SpriteSheet> defaultSpriteAsset;
    const SpriteSheet* SheetInUse() const;

    // One laid-out piece: a glyph, an inline sprite or a strike-through bar,
    // in the rectangle's local coordinates.
    struct Piece {
        Rect quad;
        Vector2 uvMin{0.0f}, uvMax{0.0f};
        Color color{1, 1, 1, 1};
        const Sprite* sprite = nullptr; // inline sprite (nullptr for glyphs and bars)
        bool spriteMissing = false;     // a sprite index the sheet does not have: space kept, nothing drawn
        char32_t codepoint = 0;
        int line = 0;
    };
    const std::vector<Piece>& pieces() const;
    int lineCount() const;
    // The runs the text parses into (plain text is one run).
    std::vector<TextRun> Runs() const;

    float preferredWidth() const override;
    float preferredHeight() const override;

    void Populate(UiDrawList& list, const UiDrawCommand& state, const Color& multiplier) const override;
    // The glyphs alone, without their outline: the ink a reader must see (an
    // outline over a backing of its own colour rightly hardly shows).
    void PopulateFace(UiDrawList& list, const UiDrawCommand& state, const Color& multiplier) const;

private:
    void PopulateGlyphs(UiDrawList& list, const UiDrawCommand& state, const Color& multiplier, bool outline) const;
    struct LayoutResult {
        std::vector<Piece> pieces;
        int lines = 0;
        float width = 0, height = 0;
        // A word was wider than the line and was split.
        bool brokeWord = false;
    };
    LayoutResult Layout(float wrapWidth, const Rect& into) const;
    LayoutResult Layout(float wrapWidth, const Rect& into, float size) const;
    int PixelSize() const;
    int PixelSize(float size) const;
    float UnitsPerPixel() const;

    std::string content;
    mutable std::vector<Piece> cached;
    mutable int cachedLines = 0;
    mutable float usedSize = 0;
    mutable std::uint64_t cacheKey = 0;
};

} // namespace engine
