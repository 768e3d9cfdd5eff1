/*
 * Builds object trees from JSON templates under the fixture's canvas and checks that what the text
 * says reaches live components. One test compares a built card with its copies, forcing a canvas
 * update before it reads corners so that layout has run. The other presses a button whose calls
 * were bound in the template and follows them, by message name, to a component registered for the
 * test. Classes are named by string in the JSON, so types are registered before each build.
 */
#include "engine/serial/Template.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Json.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypesRegistry.h"
#include "tests/engine/ui/UiFixture.h"

namespace ui_test {
namespace {

struct TemplateTest : UiFixture {
    void SetUp() override {
        // The base set-up makes the canvas behind Root(), which both tests build under, so it has
        // to be called from this override.
        UiFixture::SetUp();
        RegisterUiTypes();
    }
};

TEST_F(TemplateTest, ACardTemplateBuildsAndCopiesWithItsRectanglesAndTexts) {
    auto json = ParseJson(R"({
      "name": "Card",
      "transform": {"class": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                    "sizeDelta": [300, 300], "anchoredPosition": [20, -40]},
      "components": [
        {"class": "Image", "color": "#FF000080", "raycastTarget": true},
        {"class": "Button", "interactable": false}
      ],
      "children": [
        {"name": "Name", "transform": {"class": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0],
                                       "pivot": [0.5, 0], "sizeDelta": [0, 60]},
         "components": [{"class": "Text", "text": "???", "fontSize": 30, "alignment": 4}]}
      ]
    })",
                          "card");
    ASSERT_TRUE(json);
    auto card = Templates::Build(*json, "card", Root());
    ASSERT_TRUE(card);
    Canvas::ForceUpdateCanvases();
    auto* rt = RectTransform::Of(card->transformPtr());
    ASSERT_NE(rt, nullptr);
    // Anchored and pivoted at its top left, the card has its top at 1920 - 40 = 1880 and its left
    // at 20. Sides of 300 put the bottom left at (20, 1580) and the top right at (320, 1880).
    ExpectCorners(rt, {20, 1920 - 40 - 300}, {320, 1880}, "card from the template");
    // The last hex pair is alpha: 80 is 128, hence 128 / 255.
    EXPECT_EQ(card->GetComponent<Image>()->color, Color(1, 0, 0, 128 / 255.0f));
    EXPECT_FALSE(card->GetComponent<Button>()->interactable());
    auto name = card->transform()->Find("Name")->gameObject()->GetComponent<Text>();
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "???");
    EXPECT_EQ(name->alignment, TextAnchor::MiddleCenter);

    auto copy = Instantiate(*card.Get(), card->transform()->parent());
    ASSERT_TRUE(copy);
    Canvas::ForceUpdateCanvases();
    auto* crt = RectTransform::Of(copy->transformPtr());
    ASSERT_NE(crt, nullptr);
    EXPECT_EQ(crt->anchorMin(), Vector2(0, 1));
    EXPECT_EQ(crt->sizeDelta(), Vector2(300, 300));
    EXPECT_EQ(crt->anchoredPosition(), Vector2(20, -40));
    auto copiedName = copy->transform()->Find("Name")->gameObject()->GetComponent<Text>();
    ASSERT_TRUE(copiedName);
    EXPECT_EQ(copiedName->text(), "???");
    // The label's anchors span the card's bottom edge and its size adds 0 to the width and 60 to
    // the height: x 20 to 320, y 1580 to 1640.
    ExpectCorners(RectTransform::Of(copiedName->transform().Get()), {20, 1580}, {320, 1640}, "copied label");

    // A fresh copy placed by code before anything reads it keeps what code set.
    auto placed = Instantiate(*card.Get(), card->transform()->parent());
    auto* prt = RectTransform::Of(placed->transformPtr());
    // No canvas update runs between the copy and these setters, so template values applied late
    // would overwrite them and show after the update below.
    prt->SetAnchoredPosition({100, -200});
    prt->SetSizeDelta({50, 60});
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(prt->anchoredPosition(), Vector2(100, -200));
    EXPECT_EQ(prt->sizeDelta(), Vector2(50, 60));
}

// A screen's handler, reached by message name the way template buttons call it.
struct Handler : Behaviour {
    int clicks = 0;
    void Awake() override {
        // The lambda captures this, so the message can be called only while this component lives.
        RegisterMessage("Clicked", std::function<void()>([this] { ++clicks; }));
    }
};

TEST_F(TemplateTest, ButtonCallsBoundInTheTemplateJoinItsClickListAndGoWithIt) {
    testing_support::LogCapture log;
    TypeRegistry::RegisterComponent<Handler>("TemplateTestHandler");
    auto json = ParseJson(R"({
      "name": "Screen",
      "components": [{"class": "Button", "onClickCalls": [
        {"target": {"ref": "Target"}, "method": "Clicked"},
        {"target": {"ref": "Target"}, "method": "Misspelt"}]}],
      "children": [{"name": "Target", "components": [{"class": "TemplateTestHandler"}]}]
    })",
                          "screen");
    ASSERT_TRUE(json);
    auto screen = Templates::Build(*json, "screen", Root());
    ASSERT_TRUE(screen);
    auto button = screen->GetComponent<Button>();
    auto handler = screen->transform()->Find("Target")->gameObject()->GetComponent<Handler>();
    ASSERT_TRUE(button && handler);
    // One press runs both bound calls: the first raises clicks to 1, and the misspelt one logs a
    // message without stopping the other.
    button->Press();
    EXPECT_EQ(handler->clicks, 1);
    EXPECT_EQ(log.CountContaining("nothing on Target answers Misspelt"), 1)
        << "a wrong name is reported, not silent";

    button->onClick.RemoveAllListeners();
    button->Press();
    EXPECT_EQ(handler->clicks, 1) << "replacing the click list drops the bound calls too";
}

} // namespace
} // namespace ui_test
