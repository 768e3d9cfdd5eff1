/*
 * Drives images, buttons, toggles, input fields and scroll views through queued input and world
 * steps, then checks their state, tints and the draw list of the last frame. Screen points are
 * worked out from the layout, such as (540, 960) for the middle of the 1080 by 1920 screen.
 * Presses, releases and keys take effect at the next step, and tint fades need several. The
 * scrolling tests share a fixture whose view must be built before use.
 */
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace ui_test {
namespace {

using WidgetTest = UiFixture;

// Shoelace formula: each edge adds a cross product, and half the sum is the area. The result is
// signed, positive for counter-clockwise points, so an outline wound the other way would fail the
// comparison. The modulo joins the last point to the first.
float PolygonArea(const std::vector<Vector2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector2& u = p[i];
        const Vector2& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a * 0.5f;
}

TEST_F(WidgetTest, FilledImagesCoverTheirShareOfTheRectangle) {
    auto img = MakeImage("bar", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}});
    img->type = Image::Type::Filled;
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        float area;
    };
    // The rectangle covers 200 * 100 = 20000, and each expected area is that times the amount. An
    // eighth of a radial turn is half of a 100 by 50 quadrant, 2500. A true 45 degree wedge would
    // cover 1250 or 3750 depending on its starting side, so the sweep follows the rectangle's
    // proportions.
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.25f, 5000},
        {Image::FillMethod::Horizontal, 1, 0.5f, 10000},
        {Image::FillMethod::Vertical, 0, 0.3f, 6000},
        {Image::FillMethod::Radial360, 2, 0.5f, 10000},
        {Image::FillMethod::Radial360, 0, 0.25f, 5000},
        {Image::FillMethod::Radial360, 2, 0.125f, 100 * 50 / 2.0f},
        {Image::FillMethod::Radial360, 1, 1.0f, 20000},
        {Image::FillMethod::Radial360, 3, 0.0f, 0},
    };
    for (const auto& c : cases) {
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->SetFillAmount(c.amount);
        auto outline = img->FilledOutline();
        // An empty fill may give no polygon at all, which counts as zero area.
        float area = outline.size() >= 3 ? PolygonArea(outline) : 0;
        EXPECT_NEAR(area, c.area, 1.0f)
            << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount;
    }
    // Horizontal from the right keeps the right edge.
    img->fillMethod = Image::FillMethod::Horizontal;
    img->fillOrigin = 1;
    img->SetFillAmount(0.5f);
    // With the pivot in the centre the rectangle runs from x = -100 to 100, so the kept half must
    // still touch 100.
    EXPECT_FLOAT_EQ(img->FilledOutline()[1].x, 100);
    // Amounts above 1 are clamped to 1.
    img->SetFillAmount(7);
    EXPECT_EQ(img->fillAmount(), 1.0f);

    // preserveAspect fits a square sprite into the middle of the wide rectangle.
    img->type = Image::Type::Simple;
    img->sprite = Sprite::Create(nullptr, {64, 64}, Rect(0, 0, 64, 64));
    img->preserveAspect = true;
    Rect drawn = img->DrawnRect();
    // The height of 100 limits the square, which is centred in the 200 of width: x from -50 to 50.
    EXPECT_EQ(drawn, Rect(-50, -50, 100, 100));
}

TEST_F(WidgetTest, APressedButtonStaysSelectedInItsColourUntilThePressLandsElsewhere) {
    auto img = MakeImage("button", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}});
    auto button = img->gameObject()->AddComponent<Button>();
    button->colors.selectedColor = Color(1, 0.5f, 0, 1);
    button->colors.pressedColor = Color(0.5f, 0.5f, 0.5f, 1);
    button->colors.fadeDuration = 0.05f;
    // Lets the button settle into its normal tint before the first press.
    tw.Step(2);
    EXPECT_EQ(img->tint, Color(1, 1, 1, 1));
    Press({540, 960});
    // Six steps outlast the 0.05 fade, so the exact pressed colour can be compared. The single
    // step after the release below is meant to catch the fade before it ends.
    tw.Step(6);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(img->tint, Color(0.5f, 0.5f, 0.5f, 1));
    ReleaseAt({540, 960});
    tw.Step();
    EXPECT_TRUE(button->IsSelected());
    EXPECT_NE(img->tint, Color(1, 0.5f, 0, 1)) << "the tint fades over fadeDuration";
    tw.Step(6);
    EXPECT_EQ(img->tint, Color(1, 0.5f, 0, 1));
    // A press on nothing takes the selection away.
    Press({100, 100});
    ReleaseAt({100, 100});
    tw.Step(8);
    EXPECT_FALSE(button->IsSelected());
    EXPECT_EQ(img->tint, Color(1, 1, 1, 1));
    // Switched off, a selected button shows disabled instead.
    Press({540, 960});
    ReleaseAt({540, 960});
    tw.Step(8);
    // The button is still selected at this point, so the check shows that disabled takes
    // precedence over selected.
    button->SetInteractable(false);
    tw.Step(8);
    EXPECT_EQ(img->tint, button->colors.disabledColor);
}

TEST_F(WidgetTest, TogglesAndFieldsReportChanges) {
    auto img = MakeImage("toggle", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0}});
    auto check = MakeImage("check", img->transform().Get(), {});
    auto toggle = img->gameObject()->AddComponent<Toggle>();
    toggle->graphic = check;
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool v) { seen.push_back(v); });
    Press({540, 960});
    ReleaseAt({540, 960});
    tw.Step();
    // The toggle starts on, so one tap turns it off, and its graphic is hidden through the tint's
    // alpha.
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(check->tint.a, 0.0f);
    toggle->SetIsOn(false); // no change, no event
    toggle->SetIsOnWithoutNotify(true);
    // The tap is the one reported change: the next call repeats the current value, and the last
    // one changes it silently.
    EXPECT_EQ(seen, std::vector<bool>{false});

    auto fieldImg = MakeImage("field", nullptr, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {400, 80}, {0, 100}});
    auto label = MakeRect("label", fieldImg->transform().Get(), {})->owner()->AddComponent<Text>();
    auto field = fieldImg->gameObject()->AddComponent<InputField>();
    field->textComponent = label;
    field->characterLimit = 5;
    std::vector<std::string> changes, ends;
    field->onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
    field->onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });
    field->SetText("ab");
    field->SetTextWithoutNotify("abc");
    // The list holds ab but not abc, since the silent setter updates the label without raising the
    // event.
    EXPECT_EQ(changes, std::vector<std::string>{"ab"}) << "code setting the text reports it too";
    EXPECT_EQ(label->text(), "abc");
    // Typing after a tap.
    Press({540, 140});
    ReleaseAt({540, 140});
    tw.Step();
    ASSERT_TRUE(field->isFocused());
    Input::QueueText("dxyz");
    tw.Step();
    // abc leaves room for two characters under the limit of 5, so d and x go in and y and z are
    // dropped.
    EXPECT_EQ(field->text(), "abcdx") << "the limit cuts what is typed";
    Input::QueueKey(KeyCode::Backspace, true);
    tw.Step();
    // Backspace is let go in the same step that Return goes down. Return ends the edit, which is
    // reported once with the final text.
    Input::QueueKey(KeyCode::Backspace, false);
    Input::QueueKey(KeyCode::Return, true);
    tw.Step();
    EXPECT_EQ(field->text(), "abcd");
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, std::vector<std::string>{"abcd"});
}

// Build is not part of SetUp, so a test calls it first; until then the pointers are null and the
// scroll reference is empty.
struct ScrollFixture : UiFixture {
    Ref<ScrollRect> scroll;
    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;
    // A 600x800 view in the middle of the screen over a 600x2000 column.
    void Build() {
        viewport = MakeRect("view", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 800}, {0, 0}});
        viewport->owner()->AddComponent<EmptyGraphic>();
        viewport->owner()->AddComponent<RectMask2D>();
        // Anchored across the view's top edge, the column takes its width of 600 from the view and
        // hangs down 2000. That leaves 2000 - 800 = 1200 to scroll.
        content = MakeRect("content", viewport, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 2000}, {0, 0}});
        scroll = viewport->owner()->AddComponent<ScrollRect>();
        scroll->content = Ref<RectTransform>(content);
        scroll->horizontal = false;
        Canvas::ForceUpdateCanvases();
    }
    // Moves in equal parts with one world step each, so the scroll view sees a movement spread
    // over frames. With steps at 0 the pointer would go straight from press to release.
    void Drag(Vector2 from, Vector2 to, int steps) {
        Press(from);
        tw.Step();
        for (int i = 1; i <= steps; ++i) {
            MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            tw.Step();
        }
        ReleaseAt(to);
        tw.Step();
    }
};

TEST_F(ScrollFixture, DraggingScrollsCoastsAndSpringsBackAtTheEnds) {
    Build();
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-4f) << "starts at the top";
    Press({540, 700});
    tw.Step();
    for (int i = 1; i <= 6; ++i) {
        MoveTo({540, 700 + 50.0f * static_cast<float>(i)});
        tw.Step();
    }
    // Six moves of 50 add up to 300, and a positive y means the column has moved up.
    EXPECT_NEAR(content->anchoredPosition().y, 300, 0.5f) << "content follows the finger up";
    ReleaseAt({540, 1000});
    tw.Step();
    float afterDrag = content->anchoredPosition().y;
    EXPECT_GT(scroll->velocity().y, 0) << "a flick leaves speed";
    tw.Step(30);
    EXPECT_GT(content->anchoredPosition().y, afterDrag) << "inertia carries it on";
    // Ends the coasting so that the positions set below are not carried further.
    scroll->StopMovement();
    EXPECT_EQ(scroll->velocity(), Vector2(0.0f));

    scroll->SetVerticalNormalizedPosition(0);
    // Normalised 0 is the bottom end, where the column is up by the full 1200; 1 is the top.
    EXPECT_NEAR(content->anchoredPosition().y, 1200, 0.5f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f);
    scroll->SetVerticalNormalizedPosition(1);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 0.5f);

    // Pulling down past the top stretches less than the finger moved, then springs back.
    Press({540, 900});
    tw.Step();
    MoveTo({540, 600});
    tw.Step();
    float stretched = content->anchoredPosition().y;
    // The finger went down 300. A value between -300 and 0 shows that the column followed with
    // resistance.
    EXPECT_LT(stretched, 0);
    EXPECT_GT(stretched, -300);
    ReleaseAt({540, 600});
    tw.Step(120);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1.0f);

    // Clamped never leaves the ends.
    scroll->movementType = ScrollRect::MovementType::Clamped;
    // The same pull as before, but now the column must stay at the end.
    Drag({540, 900}, {540, 600}, 3);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
}

TEST_F(ScrollFixture, TheViewportClipsTouchesAndDrawing) {
    Build();
    // A button scrolled out of the view, under the screen area outside the viewport.
    auto item = MakeImage("far item", content, {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {600, 100}, {0, -1000}});
    auto button = item->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Canvas::ForceUpdateCanvases();
    // The item is at y = 1360 - 1050 = 310 on screen, below the view (560..1360).
    Press({540, 310});
    ReleaseAt({540, 310});
    tw.Step();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
    // The draw command carries the viewport's rectangle as its clip.
    const UiDrawList& list = LastUiDrawList();
    ASSERT_FALSE(list.commands.empty());
    const auto& cmd = list.commands.back();
    EXPECT_TRUE(cmd.clip);
    // A view of 600 by 800 centred on the screen starts at (540 - 300, 960 - 400).
    EXPECT_EQ(cmd.clipRect, Rect(240, 560, 600, 800));
    // Scrolled into view it takes the click.
    scroll->SetVerticalNormalizedPosition(0.5f);
    Canvas::ForceUpdateCanvases();
    // The local origin is the pivot, here the middle of the item's top edge, so the point is (540,
    // 960).
    Vector3 centre = item->rectTransform()->TransformPoint(Vector3(0.0f));
    Press(Vector2(centre));
    ReleaseAt(Vector2(centre));
    tw.Step();
    EXPECT_EQ(clicks, 1);
}

// An outlined text draws each glyph eight times in the outline colour, shifted
// round it, before the glyph itself.
TEST_F(WidgetTest, AnOutlinedTextDrawsItsOutlineUnderItsGlyphs) {
    auto text = MakeRect("label", nullptr, {{0, 0}, {0, 0}, {0, 0}, {400, 100}, {0, 0}})->owner()->AddComponent<Text>();
    text->SetText("I");
    text->color = Color(1, 1, 1, 1);
    tw.Step();
    // Kept as a number because later steps produce new draw lists. One glyph is one quad of four
    // vertices.
    const std::size_t plain = LastUiDrawList().vertices.size();
    ASSERT_EQ(plain, 4u);
    text->outlineWidth = 3;
    text->outlineColor = Color(0, 0, 0, 1);
    tw.Step();
    const UiDrawList& list = LastUiDrawList();
    // Eight outline copies and the glyph make 9 * 4 = 36 vertices, with the glyph's own starting
    // at index 32.
    ASSERT_EQ(list.vertices.size(), 9 * plain);
    EXPECT_EQ(list.vertices[0].color, Color(0, 0, 0, 1)) << "the outline goes under the glyph";
    EXPECT_EQ(list.vertices[8 * plain].color, Color(1, 1, 1, 1));
    // The first copy is shifted right by the full outline width.
    EXPECT_NEAR(list.vertices[0].position.x - list.vertices[8 * plain].position.x, 3.0f, 1e-4f);
}

TEST_F(WidgetTest, DrawListFollowsSortingOrderAndGroupAlpha) {
    auto back = MakeImage("back", nullptr, {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {0, 0}});
    back->color = Color(1, 0, 0, 1);
    auto overlay = GameObject::Create("Overlay", std::make_unique<RectTransform>());
    // Any order above the fixture canvas's would do; it puts this canvas's image last, although
    // the image is made before the faded one.
    overlay->AddComponent<Canvas>()->sortingOrder = 3;
    auto top = MakeImage("top", overlay->transformPtr(), {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {0, 0}});
    top->color = Color(0, 0, 1, 1);
    auto hidden = MakeImage("faded", nullptr, {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {0, 0}});
    auto group = hidden->gameObject()->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    tw.Step();
    const UiDrawList& list = LastUiDrawList();
    // Three images of four vertices each: back at 0, faded at 4, top at 8.
    ASSERT_EQ(list.vertices.size(), 12u);
    EXPECT_EQ(list.vertices[0].color, Color(1, 0, 0, 1));
    EXPECT_EQ(list.vertices[4].color.a, 0.5f);
    EXPECT_EQ(list.vertices[8].color, Color(0, 0, 1, 1)) << "the higher canvas draws last";
    EXPECT_EQ(list.vertices[0].position, Vector3(0, 0, 0));
    // Vertex 0 is the bottom left corner and vertex 2 the one diagonally opposite.
    EXPECT_EQ(list.vertices[2].position, Vector3(10, 10, 0));
    group->alpha = 0;
    tw.Step();
    EXPECT_EQ(LastUiDrawList().vertices.size(), 8u) << "fully faded graphics are skipped";
}

} // namespace
} // namespace ui_test
