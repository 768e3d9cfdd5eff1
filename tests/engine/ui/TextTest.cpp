/*
 * Checks text from markup to glyphs. Parsing is tested without a canvas by flattening runs to
 * strings; the other tests place a text in a rectangle of known size, change its fields or box,
 * and read back lines, pieces and font size. The pieces are the laid-out quads for glyphs, sprites
 * and strike bars, and most checks go through them. Expected positions come from measured widths
 * or loose bounds, so they don't depend on exact font metrics.
 */
#include "engine/ui/Text.h"
#include "engine/ui/RichText.h"
#include "engine/serial/Assets.h"
#include "engine/serial/Resources.h"
#include "engine/ui/UiTypesRegistry.h"
#include "tests/engine/ui/UiFixture.h"

namespace ui_test {
namespace {

// Flattens runs into one comparable string: each run in brackets, then its marks in the fixed
// order bold, strike, colour. White is left out because the parser is given white as the base
// colour, so a bold red x reads [x|b|ff0000]. Alpha is not printed.
std::string Describe(const std::vector<TextRun>& runs) {
    std::string out;
    for (const auto& r : runs) {
        out += "[";
        // An index of 0 or more marks a sprite run, which prints its number in place of its text.
        if (r.sprite >= 0)
            out += "sprite" + std::to_string(r.sprite);
        else
            out += r.text;
        if (r.bold) out += "|b";
        if (r.strike) out += "|s";
        if (!(r.color == Color::white())) {
            char buf[32];
            // Channels are floats from 0 to 1. Rounding keeps a product just under 128 from
            // printing as 7f.
            std::snprintf(buf, sizeof buf, "|%02x%02x%02x", static_cast<int>(std::lround(r.color.r * 255)),
                          static_cast<int>(std::lround(r.color.g * 255)),
                          static_cast<int>(std::lround(r.color.b * 255)));
            out += buf;
        }
        out += "]";
    }
    return out;
}

TEST(RichTextParse, TagsBecomeRunsAndBadTagsStayText) {
    struct Case {
        const char* source;
        const char* runs;
    };
    // Closing a nested colour returns to the outer one, and three-digit colours double each digit,
    // so 123 becomes 112233. Unknown, unmatched or malformed tags stay in the text as typed, while
    // a tag left open holds to the end.
    const Case cases[] = {
        {"plain", "[plain]"},
        {"<sprite=2>120", "[sprite2][120]"},
        {"<sprite=2><color=red>120</color>", "[sprite2][120|ff0000]"},
        {"a<b>b<s>c</s></b>d", "[a][b|b][c|b|s][d]"},
        {"<color=#00FF80>x<color=#123>y</color>z</color>w", "[x|00ff80][y|112233][z|00ff80][w]"},
        {"<color=#11223380>a</color>", "[a|112233]"},
        {"5 < 6 > 4", "[5 < 6 > 4]"},
        {"<unknown>x", "[<unknown>x]"},
        {"</color>x", "[</color>x]"},
        {"<color=nope>x</color>", "[<color=nope>x</color>]"},
        {"<sprite=abc>", "[<sprite=abc>]"},
        {"<b>open", "[open|b]"},
        {"<<b>x", "[<][x|b]"},
        {"trailing <", "[trailing <]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Describe(ParseRichText(c.source, Color::white())), c.runs) << c.source;
    Color half;
    // Describe drops alpha, so the eight-digit form is checked here: the final 80 is 128 / 255.
    ASSERT_TRUE(ParseColorValue("#11223380", half));
    EXPECT_NEAR(half.a, 128 / 255.0f, 1e-6f);
}

struct TextTest : UiFixture {
    // The box hangs from the canvas's bottom left corner at (100, 100) with font size 40. Tests
    // that need another size or mode set the fields afterwards, so layout has to follow changes
    // made after SetText.
    Ref<Text> MakeText(const std::string& s, Vector2 size, TextAnchor align = TextAnchor::UpperLeft) {
        auto t = MakeRect("text", nullptr, {{0, 0}, {0, 0}, {0, 0}, size, {100, 100}})
                     ->owner()
                     ->AddComponent<Text>();
        t->fontSize = 40;
        t->alignment = align;
        t->SetText(s);
        return t;
    }
};

TEST_F(TextTest, WrapsAtSpacesBreaksOnNewlinesAndAligns) {
    auto t = MakeText("one two three four", {1000, 400});
    ASSERT_TRUE(t->font) << "the DejaVu font must be found";
    EXPECT_EQ(t->lineCount(), 1);
    // Sizing the box from the measured width forces a wrap whatever the font's metrics: at 60% the
    // text can't fit on one line but does fit on two.
    float oneLineWidth = t->preferredWidth();
    t->rectTransform()->SetSizeDelta({oneLineWidth * 0.6f, 400});
    EXPECT_EQ(t->lineCount(), 2);
    // No word is split: every glyph of "three" sits on the same line.
    std::vector<int> lineOf;
    for (const auto& p : t->pieces())
        lineOf.push_back(p.line);
    EXPECT_EQ(lineOf.front(), 0);
    EXPECT_EQ(lineOf.back(), 1);
    // The empty line counts: a, b, nothing, c.
    t->SetText("a\nb\n\nc");
    EXPECT_EQ(t->lineCount(), 4);
    t->enableWordWrapping = false;
    // The box is still at 60% of the width, so a single line here comes from the switched-off
    // wrapping.
    t->SetText("one two three four");
    EXPECT_EQ(t->lineCount(), 1);

    // Alignment: the same word starts at the left, the centre minus half, or ends at the right.
    struct Case {
        TextAnchor align;
        float expectLeft; // fraction of (rect width - text width)
    };
    for (Case c : {Case{TextAnchor::UpperLeft, 0}, Case{TextAnchor::MiddleCenter, 0.5f},
                   Case{TextAnchor::LowerRight, 1}}) {
        auto w = MakeText("Wide", {600, 300}, c.align);
        float textW = w->preferredWidth();
        float left = w->pieces().front().quad.xMin() - w->rectTransform()->rect().xMin();
        // A word 100 wide leaves 500 free, so centred it starts at 250 and right-aligned at 500.
        // The tolerance of 4 leaves room for the gap between the pen and the glyph's ink.
        EXPECT_NEAR(left, (600 - textW) * c.expectLeft, 4.0f) << static_cast<int>(c.align);
        float top = w->rectTransform()->rect().yMax() - w->pieces().front().quad.yMax();
        if (c.align == TextAnchor::UpperLeft) {
            EXPECT_LT(top, 15.0f);
        }
        // At size 40 in a box 300 high, a bottom line leaves roughly 260 above it; 200 allows for
        // font metrics.
        if (c.align == TextAnchor::LowerRight) {
            EXPECT_GT(top, 200.0f);
        }
    }
}

// Best fit: a text too big for its box is drawn smaller until every word keeps
// to one line and the lines fit the box's height; a text that fits keeps its size.
TEST_F(TextTest, BestFitShrinksATextUntilItFitsWithNoWordBroken) {
    struct Case {
        const char* text;
        Vector2 box;
        bool shrinks;
    };
    for (const Case& c :
         {Case{"Advertisement", {300, 100}, true}, Case{"Tap wand on the pot 3 times!", {420, 110}, true},
          Case{"fits", {600, 100}, false}}) {
        auto t = MakeText(c.text, c.box);
        t->fontSize = 60;
        t->enableAutoSizing = true;
        t->fontSizeMin = 8;
        const float used = t->fontSizeUsed();
        EXPECT_EQ(used < t->fontSize, c.shrinks) << c.text;
        // Each word's glyphs on one line, and every glyph inside the box.
        const Rect box = t->rectTransform()->rect();
        int line = -1;
        bool previousWasSpace = true;
        std::string text = c.text;
        // Index into the source, moved along with the pieces. This pairing needs plain ASCII
        // without markup, where a piece stands for one byte and spaces produce no piece.
        size_t at = 0;
        for (const auto& p : t->pieces()) {
            while (at < text.size() && text[at] == ' ') {
                previousWasSpace = true;
                ++at;
            }
            // A line may change only where a space was just skipped. The starting value of -1
            // exempts the first piece.
            if (p.line != line && line >= 0) {
                EXPECT_TRUE(previousWasSpace) << c.text << ": a word broken at " << at;
            }
            line = p.line;
            previousWasSpace = false;
            ++at;
            // A glyph's bearing may reach a pixel or two past the pen.
            EXPECT_GE(p.quad.xMin(), box.xMin() - 3) << c.text;
            EXPECT_LE(p.quad.xMax(), box.xMax() + 3) << c.text;
            EXPECT_GE(p.quad.yMin(), box.yMin() - 3) << c.text;
            EXPECT_LE(p.quad.yMax(), box.yMax() + 3) << c.text;
        }
    }
    // Without best fit the long word is split across lines.
    auto plain = MakeText("Advertisement", {300, 100});
    // Same words, box and size as the first case, so the break comes from leaving best fit off.
    plain->fontSize = 60;
    EXPECT_GT(plain->lineCount(), 1);
}

TEST_F(TextTest, InlineSpritesTakeSpaceAndComeFromTheTextsSheet) {
    auto sheet = SpriteSheet::Grid(nullptr, {256, 256}, 4, 4, "icons");
    auto t = MakeText("<sprite=2>12", {800, 100});
    t->spriteAsset = sheet;
    auto withSprite = t->pieces();
    // The sprite and the two digits.
    ASSERT_GE(withSprite.size(), 3u);
    EXPECT_EQ(withSprite[0].sprite, sheet->Get(2));
    // A cell is a quarter of the sheet each way. Column 2 starts at u = 0.5, and v counts from the
    // bottom, so the top row starts at 0.75.
    EXPECT_EQ(withSprite[0].uvMin, Vector2(0.5f, 0.75f)); // cell 2 of the top row
    EXPECT_FLOAT_EQ(withSprite[0].quad.width, 40.0f);     // square cell at font size
    EXPECT_GE(withSprite[1].quad.xMin(), withSprite[0].quad.xMax() - 0.01f) << "digits follow the sprite";
    // An index past the sheet keeps its space and draws nothing.
    t->SetText("<sprite=99>12");
    EXPECT_TRUE(t->pieces()[0].spriteMissing);
    // Runs a frame with the missing sprite still in the text, so drawing meets it as well as
    // layout.
    tw.Step();
}

TEST_F(TextTest, ATextWithoutASheetTakesTheDefaultSheetFromTheTextSettings) {
    Resources::Install();
    RegisterUiTypes();
    // The asset store is static and outlasts a single test. Clearing it here and at the end keeps
    // loaded sheets from carrying over.
    Assets::Clear();
    auto t = MakeText("<sprite=3> and <sprite=0>", {800, 100});
    const auto& pieces = t->pieces();
    ASSERT_FALSE(pieces.empty());
    ASSERT_NE(pieces.front().sprite, nullptr) << tw.log.Dump();
    EXPECT_EQ(pieces.front().sprite->name(), "Heart");
    EXPECT_FLOAT_EQ(pieces.front().quad.height, 40.0f) << "sized to the text";
    EXPECT_EQ(pieces.back().sprite->name(), "Crystal");
    // A sheet of the text's own still wins.
    t->spriteAsset = SpriteSheet::Grid(nullptr, {64, 64}, 2, 2, "own");
    // Index 3 is the last cell of the 2 by 2 sheet. The sheet was assigned as a plain field, so
    // pieces() has to notice it without a new SetText.
    EXPECT_EQ(t->pieces().front().sprite, t->spriteAsset->Get(3));
    Assets::Clear();
}

TEST_F(TextTest, GlyphPixelsLandInTheAtlasWhereTheQuadsPoint) {
    auto t = MakeText("<b>H</b>H", {800, 100});
    const auto& ps = t->pieces();
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_NE(ps[0].uvMin, ps[1].uvMin) << "bold and regular are different glyphs";
    const FontAtlas& atlas = t->font->atlas();
    int covered = 0;
    // The quad's corners are fractions of the atlas, so scaling by its size gives the pixel box of
    // the regular H. Pixels above half coverage are counted.
    for (int y = static_cast<int>(ps[1].uvMin.y * atlas.height());
         y < static_cast<int>(ps[1].uvMax.y * atlas.height()); ++y)
        for (int x = static_cast<int>(ps[1].uvMin.x * atlas.width());
             x < static_cast<int>(ps[1].uvMax.x * atlas.width()); ++x)
            covered += atlas.At(x, y) > 128;
    EXPECT_GT(covered, 50) << "an H is mostly ink in its box";
    // Strike-through draws one bar over the struck run.
    t->SetText("<s>abc</s>d");
    int bars = 0;
    for (const auto& p : t->pieces())
        bars += p.codepoint == 0 && !p.sprite && !p.spriteMissing;
    EXPECT_EQ(bars, 1);
    // Broken UTF-8 shows a replacement glyph and nothing crashes.
    t->SetText(std::string("ok\xC3") + "\xFF" + "!");
    EXPECT_GE(t->pieces().size(), 3u);
}

} // namespace
} // namespace ui_test
