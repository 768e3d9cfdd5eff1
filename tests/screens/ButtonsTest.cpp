/*
 * The tests click, press and switch UI components built in a scratch world, then read the effect
 * from the log or from a recorded list instead of a speaker, browser or screen. A button click
 * shows up as the sound manager's warning about a clip it lacks, and a link press as an address
 * caught by a fake URL spawner. The link and toggle objects are assembled while inactive and
 * switched on afterwards, so the component under test finds its neighbours and their old listeners
 * already in place.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/OpenUrl.h"
#include "engine/serial/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "framework/FrameworkTypes.h"
#include "framework/GameSettings.h"
#include "framework/SoundManager.h"
#include "screens/ButtonBase.h"
#include "screens/ButtonClick.h"
#include "screens/NoImage.h"
#include "screens/ToggleBase.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {
// Which clip a click asked for: this manager has no clips, so each request
// leaves its name in the warning line.
int Requests(const testing_support::TestWorld& tw, const std::string& clip) {
    return tw.log.CountContaining("No clipData with name " + clip);
}

// Keeps the values in arrival order, so one comparison checks both how many calls came and what
// each carried.
class RecordingToggle : public ToggleBase {
public:
    std::vector<bool> values;
    void ToggleValue(bool t) override { values.push_back(t); }
};
} // namespace

TEST(ButtonClick, PlaysItsClipOrTheDefaultUnlessTheButtonIsSwitchedOff) {
    struct Case {
        bool hasButton;
        bool interactable;
        std::string clipName;
        std::string expected; // empty: no sound
    };
    // The last case has no Button at all and still expects MenuClick: a missing button counts as
    // switched on, and an empty clip name falls back to the default.
    for (const Case& c :
         {Case{true, false, "", ""}, Case{true, false, "Chime", ""}, Case{true, true, "", "MenuClick"},
          Case{true, true, "Chime", "Chime"}, Case{false, true, "", "MenuClick"}}) {
        testing_support::TestWorld tw;
        GameObject::Create("Sounds")->AddComponent<SoundManager>();
        auto go = GameObject::Create("Button");
        if (c.hasButton) go->AddComponent<Button>()->SetInteractable(c.interactable);
        auto click = go->AddComponent<ButtonClick>();
        click->clipName = c.clipName;
        PointerEventData e;
        click->OnPointerClick(e);
        const std::string what = c.clipName + (c.interactable ? " on" : " off");
        if (c.expected.empty()) {
            EXPECT_EQ(tw.log.CountContaining("No clipData with name"), 0) << what;
        } else {
            EXPECT_EQ(Requests(tw, c.expected), 1) << what;
            // The total beside the named count rules out a second request, such as the default
            // clip played along with Chime.
            EXPECT_EQ(tw.log.CountContaining("No clipData with name"), 1) << what;
        }
    }
}

class ButtonUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        engine::Resources::Install();
        GameSettings::ResetInstance();
        // The spawner captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed. Returning true reports a successful launch, and the last argument is the one
        // compared with the address.
        engine::SetUrlSpawner([this](const std::vector<std::string>& argv) {
            opened.push_back(argv.back());
            return true;
        });
    }
    void TearDown() override {
        engine::SetUrlSpawner(nullptr);
        GameSettings::ResetInstance();
    }

    testing_support::TestWorld tw;
    std::vector<std::string> opened;
};

TEST_F(ButtonUrlTest, OpensTheLinkFromTheSettingsAndNeverAnEmptyOne) {
    ASSERT_NE(GameSettings::Instance(), nullptr) << tw.log.Dump();
    GameSettings::Instance()->termsOfUseUrl = "";
    GameSettings::Instance()->privacyPolicyUrl = "https://example.org/privacy";

    auto make = [](ButtonUrl::UrlLinks link) {
        auto go = GameObject::Create("Link");
        // Activation waits until the listener and urlToOpen are both set; a component that starts
        // up earlier would not see them.
        go->SetActive(false);
        auto button = go->AddComponent<Button>();
        button->onClick.AddListener([] { ADD_FAILURE() << "a listener left in the template must not fire"; });
        go->AddComponent<ButtonUrl>()->urlToOpen = link;
        go->SetActive(true);
        return button;
    };
    make(ButtonUrl::UrlLinks::Terms)->Press();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(tw.log.Contains("No address set for the terms of use")) << tw.log.Dump();

    make(ButtonUrl::UrlLinks::PrivacyPolicy)->Press();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/privacy"}));

    EXPECT_FALSE(ButtonUrl::OpenAddress("", "the help page"));
    EXPECT_TRUE(tw.log.Contains("No address set for the help page"));
    // Still one entry, from the privacy link: the refused empty address did not reach the spawner.
    EXPECT_EQ(opened.size(), 1u);
}

TEST(ToggleBase, TakesOverTheToggleAndGetsEachNewValue) {
    testing_support::TestWorld tw;
    auto go = GameObject::Create("Switch");
    go->SetActive(false);
    auto toggle = go->AddComponent<Toggle>();
    // Counts calls to the listener that was there first; it has to stay at zero once the recorder
    // takes the toggle over.
    int stale = 0;
    toggle->onValueChanged.AddListener([&](bool) { ++stale; });
    auto recorder = go->AddComponent<RecordingToggle>();
    go->SetActive(true);
    toggle->SetIsOn(false);
    toggle->SetIsOn(true);
    EXPECT_EQ(recorder->values, (std::vector<bool>{false, true}));
    EXPECT_EQ(stale, 0);
}

TEST(NoImage, DrawsNothingButStillCatchesTouches) {
    testing_support::TestWorld tw;
    auto canvasObject = GameObject::Create("Canvas", std::make_unique<RectTransform>());
    canvasObject->AddComponent<Canvas>();
    auto area = GameObject::Create("HitArea", std::make_unique<RectTransform>());
    // The cast holds because the object was created with a RectTransform as its transform.
    auto* rt = static_cast<RectTransform*>(area->transformPtr());
    rt->SetParent(canvasObject->transformPtr(), false);
    // Anchors at opposite corners with no extra size stretch the area over the whole canvas, which
    // puts the touch point used below inside it.
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
    auto noImage = area->AddComponent<NoImage>();

    UiDrawList drawn;
    noImage->Populate(drawn, UiDrawCommand{}, Color(1, 1, 1, 1));
    EXPECT_TRUE(drawn.vertices.empty());

    auto hits = EventSystem::RaycastAll({100, 100});
    // An assertion that stops the test, because front() on an empty list is undefined.
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().gameObject->name(), "HitArea");
}
