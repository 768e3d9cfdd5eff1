// The screen check on small drawn scenes: what a player cannot read or press
// is named with what hides it, and what they can read is left alone.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Primitive.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScreenCheck.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace ui_test {
namespace {

constexpr int kW = 270, kH = 480;

class HeadlessGraphics : public ::testing::Environment {
public:
    void SetUp() override { Graphics::Initialize({GraphicsBackend::Headless, kW, kH, "screen-check"}); }
};
::testing::Environment* const kEnv = ::testing::AddGlobalTestEnvironment(new HeadlessGraphics);

struct ScreenCheckTest : UiFixture {
    Ref<Image> panel;
    void SetUp() override {
        ASSERT_EQ(Graphics::backend(), GraphicsBackend::Headless);
        UiFixture::SetUp();
        Screen::SetResolution(kW, kH);
        panel = MakeImage("Panel", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        panel->color = Color(0.2f, 0.1f, 0.4f, 1);
    }
    Ref<Text> MakeText(const std::string& name, Transform* parent, const RectSpec& s, const std::string& content,
                       float size = 30) {
        auto t = MakeRect(name, parent ? parent : panel->transform().Get(), s)->owner()->AddComponent<Text>();
        t->SetText(content);
        t->fontSize = size;
        t->alignment = TextAnchor::MiddleCenter;
        t->color = Color(1, 1, 1, 1);
        return t;
    }
    std::vector<ScreenFinding> Check() {
        tw.Step();
        return CheckScreen();
    }
    static std::vector<std::string> Kinds(const std::vector<ScreenFinding>& found) {
        std::vector<std::string> kinds;
        for (const auto& f : found) kinds.push_back(f.kind + " " + f.path);
        return kinds;
    }
    // A sign in the world, 3 x 1 units, drawn through cam.
    RectTransform* MakeSign(const Ref<Camera>& cam, const std::string& words) {
        auto board = GameObject::Create("Board", std::make_unique<RectTransform>());
        auto* rt = static_cast<RectTransform*>(board->transformPtr());
        rt->SetSizeDelta({300, 100});
        rt->SetLocalScale(Vector3(0.01f));
        auto world = board->AddComponent<Canvas>();
        world->renderMode = RenderMode::WorldSpace;
        world->worldCamera = cam;
        MakeText("Sign", rt, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, words, 60);
        return rt;
    }
    // A rock as wide as the sign, at.
    static auto MakeRock(const Vector3& at) {
        auto rock = CreatePrimitive(PrimitiveType::Cube, "Rock");
        rock->transform()->SetPosition(at);
        rock->transform()->SetLocalScale({3, 1.5f, 1});
        return rock;
    }
    static Ref<Camera> MakeCamera() {
        auto go = GameObject::Create("Main Camera");
        go->transform()->SetPosition({0, 0, -10});
        auto cam = go->AddComponent<Camera>();
        cam->SetClearFlags(CameraClearFlags::SolidColor);
        cam->SetBackgroundColor(Color(0, 0, 0, 1));
        return cam;
    }
};

// What a player reads without trouble: a text with its soft edges, one
// outlined in nearly the colour of its backing (the outline rightly hardly
// shows there), one scrolled half out of the mask that clips it, one faded
// out by its group, the panel's texts under a popup's full-screen dimmer, and
// a button.
TEST_F(ScreenCheckTest, ReadableTextsAndAFreeButtonGiveNoFinding) {
    MakeText("Title", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {240, 50}, {0, 180}}, "Brewing Day");
    auto outlined = MakeText("Countdown", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {240, 50}, {0, -180}},
                             "00:08");
    outlined->outlineWidth = 3;
    outlined->outlineColor = Color(0.22f, 0.12f, 0.42f, 1);
    // White on snow reads by its dark outline.
    auto snow = MakeImage("Snow", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {250, 40}, {0, -45}});
    snow->color = Color(0.97f, 0.97f, 0.98f, 1);
    MakeText("Label", snow->transform().Get(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, "CLICK TO MERGE", 24)
        ->outlineWidth = 3;
    auto list = MakeRect("List", panel->transform().Get(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {240, 60}, {0, 100}});
    list->owner()->AddComponent<RectMask2D>();
    MakeText("Row", list, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {240, 50}, {0, 35}}, "Scrolled");
    auto faded = MakeRect("Faded", panel->transform().Get(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    faded->owner()->AddComponent<CanvasGroup>()->alpha = 0;
    MakeText("Hint", faded, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {240, 50}, {0, 0}}, "Hidden on purpose");
    auto button = MakeImage("Play", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 60}, {0, -100}});
    button->color = Color(0.2f, 0.6f, 0.3f, 1);
    button->owner()->AddComponent<Button>();
    MakeText("Label", button->transform().Get(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, "Play");
    auto found = Check();
    EXPECT_TRUE(found.empty()) << DescribeFindings(found);

    // A popup over it all: what lies behind its dimmer is not looked at.
    auto dimmer = MakeImage("Dimmer", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    dimmer->color = Color(0, 0, 0, 0.95f);
    MakeText("Question", dimmer->transform().Get(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {240, 50}, {0, 0}},
             "Add more?");
    found = Check();
    EXPECT_TRUE(found.empty()) << DescribeFindings(found);
}

// Each way a text is lost names the text, its path and what hides it.
TEST_F(ScreenCheckTest, ATextHiddenByAPanelAModelItsBackgroundOrTheScreenEdgeIsNamedWithTheCause) {
    // The top half is a panel; the world shows through the bottom half.
    panel->owner()->SetActive(false);
    auto back = MakeImage("Back", nullptr, {{0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    back->color = Color(0.2f, 0.1f, 0.4f, 1);
    back->raycastTarget = false;
    // Outlined: a card over it hides its outline as well as its faces.
    MakeText("Title", back->transform().Get(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {240, 50}, {0, 60}}, "Covered")
        ->outlineWidth = 2;
    auto pale = MakeText("Pale", back->transform().Get(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {240, 50}, {0, -60}},
                         "Faint");
    pale->color = Color(0.22f, 0.12f, 0.42f, 1); // the panel's own colour, nearly
    MakeText("Edge", back->transform().Get(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {240, 50}, {150, 0}},
             "Off the edge");
    auto card = MakeImage("Card", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 40}, {0, 180}});
    card->color = Color(0.9f, 0.9f, 0.8f, 1);
    card->raycastTarget = false;

    // A sign in the world with a rock between it and the camera.
    auto cam = MakeCamera();
    MakeSign(cam, "Behind")->SetPosition({0, -3, 0});
    auto cube = MakeRock({0, -3, -2});
    auto grey = std::make_shared<Material>("Unlit/Color");
    grey->SetColor(Color(0.5f, 0.5f, 0.5f, 1));
    cube->GetComponent<MeshRenderer>()->SetSharedMaterial(grey);

    auto found = Check();
    auto find = [&](const std::string& kind, const std::string& text) -> const ScreenFinding* {
        for (const auto& f : found)
            if (f.kind == kind && f.text == text) return &f;
        return nullptr;
    };
    const ScreenFinding* covered = find("covered", "Covered");
    ASSERT_TRUE(covered) << DescribeFindings(found);
    EXPECT_EQ(covered->path, "Canvas/Back/Title");
    EXPECT_NE(covered->detail.find("covered by Canvas/Card"), std::string::npos) << covered->detail;
    const ScreenFinding* faint = find("covered", "Faint");
    ASSERT_TRUE(faint) << DescribeFindings(found);
    EXPECT_NE(faint->detail.find("hardly differs from what lies behind it"), std::string::npos) << faint->detail;
    const ScreenFinding* sign = find("covered", "Behind");
    ASSERT_TRUE(sign) << DescribeFindings(found);
    EXPECT_NE(sign->detail.find("covered by Rock"), std::string::npos) << sign->detail;
    const ScreenFinding* off = find("off-screen", "Off the edge");
    ASSERT_TRUE(off) << DescribeFindings(found);
    EXPECT_NE(off->detail.find("of its ink lies outside the screen"), std::string::npos);
    EXPECT_EQ(found.size(), 4u) << DescribeFindings(found);

    // With the card and the cube gone, both texts read again.
    card->owner()->SetActive(false);
    cube->SetActive(false);
    found = Check();
    EXPECT_FALSE(find("covered", "Covered")) << DescribeFindings(found);
    EXPECT_FALSE(find("covered", "Behind")) << DescribeFindings(found);
}

// A sign in the world is read while its camera has all of it in shot: hidden
// there it is named, but at the shot's edge or out of it, it is scenery the
// camera frames out.
TEST_F(ScreenCheckTest, ASignInTheWorldIsLookedAtOnlyWhileWhollyInShot) {
    panel->owner()->SetActive(false);
    auto* rt = MakeSign(MakeCamera(), "Behind");
    auto rock = MakeRock({0, 0, -2});
    // The view is 6.5 units wide at the sign: in shot, half out at its right edge, far out.
    for (const float x : {0.0f, 3.0f, 10.0f}) {
        SCOPED_TRACE("the sign at x = " + std::to_string(x));
        rt->SetPosition({x, 0, 0});
        rock->transform()->SetPosition({x, 0, -2});
        const auto found = Check();
        if (x == 0.0f) {
            ASSERT_EQ(Kinds(found), std::vector<std::string>{"covered Board/Sign"}) << DescribeFindings(found);
            EXPECT_NE(found[0].detail.find("covered by Rock"), std::string::npos) << found[0].detail;
        } else {
            EXPECT_TRUE(found.empty()) << DescribeFindings(found);
        }
    }
}

// A screen's opaque backdrop, which takes no press, hides the scene behind it, signs and all: nothing
// there is meant to be read. A see-through tint over the screen hides nothing, and the sign under it
// is still looked at (and named, with a rock between it and the camera).
TEST_F(ScreenCheckTest, ASignBehindAnOpaqueBackdropIsNotLookedAt) {
    panel->owner()->SetActive(false);
    MakeSign(MakeCamera(), "Recipe");
    MakeRock({0, 0, -2});
    auto backdrop = MakeImage("Backdrop", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    backdrop->raycastTarget = false;
    for (const float alpha : {1.0f, 0.5f}) {
        SCOPED_TRACE("the backdrop at alpha " + std::to_string(alpha));
        backdrop->color = Color(0.35f, 0.24f, 0.53f, alpha);
        const auto found = Check();
        if (alpha == 1.0f) {
            EXPECT_TRUE(found.empty()) << DescribeFindings(found);
        } else {
            ASSERT_EQ(Kinds(found), std::vector<std::string>{"covered Board/Sign"}) << DescribeFindings(found);
        }
    }
}

// A text partly hidden is named once less than nine tenths of it shows:
// twenty like glyphs, the last few under a card, on a dark panel and, read
// by its dark outline, white on snow (where its faces hardly show, so only
// the outline's own ring tells how much of it reads).
TEST_F(ScreenCheckTest, ATextPartlyHiddenIsNamedBelowNineTenthsShown) {
    struct Case {
        const char* ground;
        float outline;
        int hiddenGlyphs; // of 20
        bool named;
    };
    const Case cases[] = {
        {"panel", 0, 10, true}, {"panel", 0, 3, true}, {"panel", 0, 1, false},
        {"panel", 3, 10, true}, {"panel", 3, 3, true}, {"panel", 3, 1, false},
        {"snow", 3, 10, true},  {"snow", 3, 3, true},  {"snow", 3, 1, false},
    };
    auto ground = MakeImage("Ground", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {270, 60}, {0, 0}});
    ground->raycastTarget = false;
    auto text = MakeText("Row", ground->transform().Get(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
                         std::string(20, 'H'), 16);
    text->enableWordWrapping = false;
    auto card = MakeImage("Card", text->transform().Get(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {300, 80}, {0, 0}});
    card->color = Color(0.9f, 0.5f, 0.2f, 1);
    card->raycastTarget = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ground) + ", outline " + std::to_string(c.outline) + ", " +
                     std::to_string(c.hiddenGlyphs) + " of 20 glyphs hidden");
        ground->color = std::string(c.ground) == "snow" ? Color(0.97f, 0.97f, 0.98f, 1) : Color(0.2f, 0.1f, 0.4f, 1);
        text->outlineWidth = c.outline;
        card->owner()->SetActive(false);
        auto found = Check();
        ASSERT_TRUE(found.empty()) << DescribeFindings(found);
        // The card's left edge halfway between the last shown glyph and the first hidden one.
        const auto& pieces = text->pieces();
        ASSERT_EQ(pieces.size(), 20u);
        const size_t first = pieces.size() - static_cast<size_t>(c.hiddenGlyphs);
        const float cut = (pieces[first - 1].quad.xMax() + pieces[first].quad.xMin()) / 2;
        card->rectTransform()->SetAnchoredPosition({cut, 0});
        card->owner()->SetActive(true);
        found = Check();
        const bool named = std::any_of(found.begin(), found.end(), [](const ScreenFinding& f) {
            return f.kind == "covered" && f.path == "Canvas/Ground/Row" &&
                   f.detail.find("covered by Canvas/Ground/Row/Card") != std::string::npos;
        });
        EXPECT_EQ(named, c.named) << DescribeFindings(found);
        EXPECT_EQ(found.size(), c.named ? 1u : 0u) << DescribeFindings(found);
    }
}

// A big white title thinly outlined on snow: its broad faces hardly show
// there, and it reads by its outline alone. How much of the outline shows is
// what tells; the faces it rings are no part of that count. Without the
// outline the same title is lost on the snow.
TEST_F(ScreenCheckTest, ABroadFacedTextOnGroundOfItsColourReadsByItsOutlineAlone) {
    auto snow = MakeImage("Snow", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {260, 90}, {0, 0}});
    snow->color = Color(0.97f, 0.97f, 0.98f, 1);
    snow->raycastTarget = false;
    auto title = MakeText("Title", snow->transform().Get(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, "MERGE",
                          56);
    for (const float outline : {1.5f, 0.0f}) {
        SCOPED_TRACE("outline " + std::to_string(outline));
        title->outlineWidth = outline;
        const auto found = Check();
        const bool named = std::any_of(found.begin(), found.end(),
                                       [](const ScreenFinding& f) { return f.path == "Canvas/Snow/Title"; });
        EXPECT_EQ(named, outline == 0.0f) << DescribeFindings(found);
    }
}

// A text too long for its box, on one line and wrapped.
TEST_F(ScreenCheckTest, ATextThatLeavesItsBoxOrBreaksAWordIsNamed) {
    auto line = MakeText("Header", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {120, 40}, {0, 150}},
                         "Wands and wonders", 20);
    line->enableWordWrapping = false;
    MakeText("Title", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {110, 150}, {0, 0}}, "Extraordinary");
    MakeText("Fits", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 90}, {0, -120}}, "Two words");
    auto found = Check();
    ASSERT_EQ(found.size(), 2u) << DescribeFindings(found);
    EXPECT_EQ(found[0].kind, "overflow");
    EXPECT_EQ(found[0].path, "Canvas/Panel/Header");
    EXPECT_NE(found[0].detail.find("left by"), std::string::npos) << found[0].detail;
    EXPECT_NE(found[0].detail.find("right by"), std::string::npos) << found[0].detail;
    EXPECT_EQ(found[1].kind, "broken-word");
    EXPECT_EQ(found[1].text, "Extraordinary");
}

// A button whose middle lies under another graphic that takes the pointer.
TEST_F(ScreenCheckTest, AButtonWhoseCentreAnotherGraphicTakesIsNamedWithIt) {
    auto button = MakeImage("Next", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 60}, {0, -100}});
    button->owner()->AddComponent<Button>();
    auto free = MakeImage("Back", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 60}, {0, 100}});
    free->owner()->AddComponent<Button>();
    auto strip = MakeImage("Strip", nullptr, {{0, 0}, {1, 0}, {0.5f, 0}, {0, 150}, {0, 0}});
    strip->color = Color(0.2f, 0.2f, 0.25f, 0.5f);
    auto found = Check();
    ASSERT_EQ(found.size(), 1u) << DescribeFindings(found);
    EXPECT_EQ(found[0].kind, "unpressable");
    EXPECT_EQ(found[0].path, "Canvas/Next");
    EXPECT_NE(found[0].detail.find("is taken by Canvas/Strip"), std::string::npos) << found[0].detail;
    strip->raycastTarget = false;
    found = Check();
    EXPECT_TRUE(found.empty()) << DescribeFindings(found);
}

// A button or text moved off the screen, however far, is named: the player
// can neither see nor reach it. A panel kept off the screen while closed,
// faded out by its group, is not looked at.
TEST_F(ScreenCheckTest, AButtonOrTextOffTheScreenIsNamedHoweverFar) {
    auto button = MakeImage("Back", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {120, 60}, {0, -100}});
    button->owner()->AddComponent<Button>();
    auto title = MakeText("Title", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {240, 50}, {0, 150}}, "Level 3");
    auto closed = MakeRect("Closed", panel->transform().Get(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {3000, 0}});
    closed->owner()->AddComponent<CanvasGroup>()->alpha = 0;
    MakeImage("Buy", closed, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {120, 60}, {0, 0}})->owner()->AddComponent<Button>();
    MakeText("Price", closed, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {240, 50}, {0, 100}}, "20 crystals");
    auto found = Check();
    ASSERT_TRUE(found.empty()) << DescribeFindings(found);
    for (float x : {160.0f, 400.0f, 3000.0f, -3000.0f}) {
        SCOPED_TRACE("moved to x = " + std::to_string(x));
        button->rectTransform()->SetAnchoredPosition({x, -100});
        title->rectTransform()->SetAnchoredPosition({x, 150});
        found = Check();
        const bool partly = x == 160.0f; // the button's edge still on the screen, its centre not
        ASSERT_EQ(Kinds(found), (std::vector<std::string>{"off-screen Canvas/Panel/Title", "unpressable Canvas/Back"}))
            << DescribeFindings(found);
        EXPECT_NE(found[1].detail.find(partly ? "its centre" : "it lies wholly outside the screen"), std::string::npos)
            << found[1].detail;
        if (!partly) {
            EXPECT_EQ(found[0].detail, "its ink lies wholly outside the screen");
        }
    }
}

// Two labels side by side whose glyphs run into one line ("TAP TOAP T"):
// each still shows most of its ink, and the later one is named as
// overlapping the first; set apart, neither is.
TEST_F(ScreenCheckTest, TextsWhoseGlyphsRunIntoEachOtherAreNamed) {
    auto left = MakeText("Left", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {170, 50}, {-40, 0}}, "TAP TO");
    auto right = MakeText("Right", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {170, 50}, {40, 0}}, "TAP TO");
    auto found = Check();
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].kind, "overlap") << DescribeFindings(found);
    EXPECT_EQ(found[0].path, "Canvas/Panel/Right");
    EXPECT_NE(found[0].detail.find("Canvas/Panel/Left"), std::string::npos) << found[0].detail;
    right->rectTransform()->SetAnchoredPosition({40, 80});
    found = Check();
    EXPECT_TRUE(found.empty()) << DescribeFindings(found);
}

// A hint drawn over a button takes no press, so the button still answers at
// its centre, but the player cannot see it: a dark band over most of it, or
// the hint's words over it, is named; the button's own label is not.
TEST_F(ScreenCheckTest, AHintDrawnOverAButtonIsNamed) {
    auto button = MakeImage("Back", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 60}, {0, -100}});
    button->owner()->AddComponent<Button>();
    button->color = Color(0.45f, 0.4f, 0.5f, 1);
    MakeText("Label", button->transform().Get(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, "Back");
    auto band = MakeImage("Hint", nullptr, {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 90}, {0, -100}});
    band->color = Color(0, 0, 0, 0.55f);
    band->raycastTarget = false;
    auto named = [](const std::vector<ScreenFinding>& found, const std::string& by) {
        return std::any_of(found.begin(), found.end(), [&](const ScreenFinding& f) {
            return f.kind == "button-covered" && f.path == "Canvas/Back" && f.detail.find(by) != std::string::npos;
        });
    };
    auto found = Check();
    EXPECT_TRUE(named(found, "Canvas/Hint")) << DescribeFindings(found);
    // Only the hint's words, lying on the button's lower edge.
    band->color = Color(0, 0, 0, 0);
    auto words = MakeText("Words", band->transform().Get(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, -22}},
                          "Tap a site", 24);
    words->raycastTarget = false;
    found = Check();
    EXPECT_TRUE(named(found, "Canvas/Hint/Words")) << DescribeFindings(found);
    // Moved clear of it: nothing to say.
    band->rectTransform()->SetAnchoredPosition({0, 150});
    found = Check();
    EXPECT_TRUE(found.empty()) << DescribeFindings(found);
}

} // namespace
} // namespace ui_test
