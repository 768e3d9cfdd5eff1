/*
 * Opens a generic alert against alert texts written into a temporary data folder and checks its
 * labels, visible buttons, button actions and animation bookkeeping. The fixture builds the alert
 * object by hand, with a short test animator and its text and button children, and the tests drive
 * it through the Open overloads and Press. CanvasController::AnimationCount is the shared state:
 * an opening or closing raises it, and it has to be back at zero once the animation is over or the
 * alert has been hidden. Texts reach the alert through Localization and Resources, which are
 * static, so the fixture sets them up before a test and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/serial/Resources.h"
#include "framework/FrameworkTypes.h"
#include "framework/Localization.h"
#include "screens/CanvasController.h"
#include "screens/UI_GenericAlert.h"
#include "tests/screens/ScreenAnimatorFixture.h"
#include "tests/support/TestWorld.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// Seconds per simulated frame. With the 0.1 s clip below, one animation lasts about 0.1 / 0.02 = 5
// frames, well inside the 30 frames that Settle allows.
constexpr float kStep = 0.02f;
constexpr float kClip = 0.1f;

std::shared_ptr<AnimatorController> AlertAnimator() {
    return TestScreenAnimator(kClip);
}

// The cast lets a test use any number as an alert id, including 7, for which the test data has no
// entry.
AlertTypes Alert(int id) {
    return static_cast<AlertTypes>(id);
}

class GenericAlertTest : public ::testing::Test {
protected:
    // The order matters: the localization instance is dropped and the JSON files are written
    // before the resource root points at them, and the cache is cleared last, so the texts come
    // from these files and not from what an earlier test loaded.
    void SetUp() override {
        RegisterFrameworkTypes();
        engine::Resources::Install();
        Localization::ResetInstance();
        // Alert 0 has two buttons, alert 1 three; there is no alert 7.
        const fs::path root = fs::path(tw.dataPath()) / "res";
        fs::create_directories(root);
        // The stream is a temporary that is destroyed at the end of the statement, so the file is
        // flushed and closed before anything reads it. The same holds for the next file.
        std::ofstream(root / "Localization.json") << R"({"class": "Localization"})";
        // The "name" values are the alert ids written as strings, and the length of "buttons" is
        // the number of buttons an alert expects. Both {0} and {1} are places for parameters.
        std::ofstream(root / "TextData.json") << R"({"textData": [], "alertData": [
            {"name": "0", "header": "Hi {0}", "body": "Lose {0} of {1}?", "buttons": ["Yes {0}", "No {0}"]},
            {"name": "1", "header": "Pick", "body": "", "buttons": ["A", "B", "C"]}]})";
        engine::Resources::SetRoot(root.string());
        engine::Resources::ClearCache();

        canvas = GameObject::Create("Canvas")->AddComponent<CanvasController>();
        auto go = GameObject::Create("Alert");
        // The object stays inactive while it is put together, so all references below are set
        // before Open shows the alert for the first time.
        go->SetActive(false);
        go->AddComponent<Animator>(AlertAnimator());
        alert = go->AddComponent<UI_GenericAlert>();
        auto child = [&](const char* name) {
            auto c = GameObject::Create(name);
            c->transform()->SetParent(go->transform(), false);
            return c;
        };
        alert->title = child("Title")->AddComponent<Text>();
        alert->body = child("Body")->AddComponent<Text>();
        alert->btn1 = child("Btn1")->AddComponent<Button>();
        alert->btn2 = child("Btn2")->AddComponent<Button>();
        alert->btn3 = child("Btn3")->AddComponent<Button>();
        alert->closeBtn = child("Close")->AddComponent<Button>();
        alert->fadeBtn = child("Fade")->AddComponent<Button>();
        alert->btn1Text = child("Btn1Text")->AddComponent<Text>();
        alert->btn2Text = child("Btn2Text")->AddComponent<Text>();
        alert->btn3Text = child("Btn3Text")->AddComponent<Text>();
    }
    // Root, cache and localization are static and would outlive the fixture's world, so a
    // following test would otherwise still see these alert texts.
    void TearDown() override {
        engine::Resources::SetRoot("");
        engine::Resources::ClearCache();
        Localization::ResetInstance();
    }

    bool Shown(const Ref<Button>& b) const { return b->gameObject()->activeSelf(); }
    bool Open() const { return alert->gameObject()->activeSelf(); }
    std::string State() const { return alert->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).name; }
    // An ASSERT in a helper only leaves the helper, not the test that called it. A timeout here is
    // reported as a failure, but the lines after Settle() still run.
    void Settle() {
        ASSERT_TRUE(tw.StepUntil([] { return CanvasController::AnimationCount() == 0; }, 30));
    }

    // Declared first so that it is constructed before the references below and destroyed after
    // them. SetUp also needs its data path.
    testing_support::TestWorld tw{kStep};
    Ref<CanvasController> canvas;
    Ref<UI_GenericAlert> alert;
};
} // namespace

// Runs the same two-button alert with and without parameters. With {"x", "y"} the body "Lose {0}
// of {1}?" becomes "Lose x of y?"; with nullopt the placeholders stay in the text as they are.
TEST_F(GenericAlertTest, LabelsAreFormattedOnlyWhenParametersAreGiven) {
    struct Case {
        UI_GenericAlert::Params params;
        const char* title;
        const char* body;
        const char* btn1;
        const char* btn2;
    };
    const std::vector<std::string> p{"x", "y"};
    for (const Case& c : {Case{p, "Hi x", "Lose x of y?", "Yes x", "No x"},
                          Case{std::nullopt, "Hi {0}", "Lose {0} of {1}?", "Yes {0}", "No {0}"}}) {
        // In the two-button overload the two actions come first, then the cancel action, then one
        // close flag for each of these three, then the parameters for title, body and the two
        // labels. The overloads for one and three buttons follow the same pattern.
        alert->Open(
            Alert(0), [] {}, [] {}, nullptr, true, true, true, c.params, c.params, c.params, c.params);
        EXPECT_EQ(alert->title->text(), c.title);
        EXPECT_EQ(alert->body->text(), c.body);
        EXPECT_EQ(alert->btn1Text->text(), c.btn1);
        EXPECT_EQ(alert->btn2Text->text(), c.btn2);
        EXPECT_EQ(alert->btn3Text->text(), "");
        EXPECT_TRUE(Shown(alert->btn2));
        EXPECT_FALSE(Shown(alert->btn3));
        EXPECT_FALSE(Shown(alert->closeBtn)) << "no cancel action, no close button";
    }
    // The log is not cleared inside the loop, so this one check covers both openings: two texts
    // with two actions are no mismatch.
    EXPECT_FALSE(tw.log.Contains("action count does not match btn text count??"));

    // Three texts shown after two: the third label and button come back, and
    // the cancel action brings the close button.
    alert->Open(
        Alert(1), [] {}, [] {}, [] {}, [] {}, true, true, true, true, {}, {}, {}, {}, {});
    EXPECT_EQ(alert->btn3Text->text(), "C");
    EXPECT_TRUE(Shown(alert->btn3));
    EXPECT_TRUE(Shown(alert->closeBtn));
}

// Compares the number of button texts in the data with the number of actions of the chosen
// overload. Fewer actions than texts is logged, but it must not keep the alert from opening.
TEST_F(GenericAlertTest, AButtonTextWithoutAnActionIsReportedAndTheAlertStillOpens) {
    struct Case {
        const char* what;
        // The opening is stored as a closure so that the loop can reset log and alert first and
        // open afterwards.
        std::function<void()> open;
        bool mismatch;
    };
    const Case cases[] = {
        {"two texts, one action", [&] { alert->Open(Alert(0), [] {}, nullptr, true, true, {}, {}, {}); },
         true},
        {"three texts, no third action",
         [&] {
             alert->Open(
                 Alert(1), [] {}, [] {}, nullptr, true, true, true, {}, {}, {}, {});
         },
         true},
        {"three texts, three actions",
         [&] {
             alert->Open(
                 Alert(1), [] {}, [] {}, [] {}, nullptr, true, true, true, true, {}, {}, {}, {}, {});
         },
         false},
    };
    for (const Case& c : cases) {
        // Both resets are needed for a case to stand on its own: an old message would count as a
        // mismatch for the next case, and an alert left open would pass the Open() check without
        // having been opened again.
        tw.log.Clear();
        alert->gameObject()->SetActive(false);
        c.open();
        EXPECT_EQ(tw.log.Contains("action count does not match btn text count??"), c.mismatch) << c.what;
        EXPECT_TRUE(Open()) << c.what;
    }
}

// Follows one alert through an interrupted opening, a second opening, a cancel that leaves it open
// and a button that closes it. The list "ran" records the order of the actions, and AnimationCount
// is checked after the transitions.
TEST_F(GenericAlertTest, ButtonsCloseWhenAskedRunTheirActionAndKeepTheCountBalanced) {
    std::vector<std::string> ran;
    alert->Open(
        Alert(0), [&] { ran.push_back("old"); }, [&] { ran.push_back("no"); }, [&] { ran.push_back("c"); },
        true, true, true, {}, {}, {}, {});
    // No frame has run since Open, so the opening animation is still pending. Hiding the object
    // has to lower the count itself, because the animation will not get to its end.
    alert->gameObject()->SetActive(false);
    EXPECT_EQ(CanvasController::AnimationCount(), 0) << "hidden mid-open gives its raise back";

    // The third flag is false: the two buttons close the alert, the cancel action does not. The
    // new action "yes" takes the place of "old", which must not run any more.
    alert->Open(
        Alert(0), [&] { ran.push_back("yes"); }, [&] { ran.push_back("no"); },
        [&] { ran.push_back("cancel"); }, true, true, false, {}, {}, {}, {});
    EXPECT_EQ(State(), "PopupSlideOpen");
    EXPECT_EQ(CanvasController::AnimationCount(), 1);
    Settle();

    alert->fadeBtn->Press(); // cancel without auto-close: the box stays
    EXPECT_EQ(ran, (std::vector<std::string>{"cancel"}));
    EXPECT_TRUE(Open());
    EXPECT_EQ(CanvasController::AnimationCount(), 0);

    alert->btn1->Press(); // only this opening's action, not the earlier one
    EXPECT_EQ(ran, (std::vector<std::string>{"cancel", "yes"}));
    // The press runs its action at once, but the alert only starts to close. The object stays
    // active, with the count at 1, until the closing clip has played.
    EXPECT_EQ(State(), "PopupSlideClosed");
    EXPECT_EQ(CanvasController::AnimationCount(), 1);
    EXPECT_TRUE(Open());
    Settle();
    EXPECT_FALSE(Open());
    // Ten more frames are 0.2 s, twice the clip length. A second lowering of the count after the
    // close would show up here as a value below zero.
    tw.Step(10);
    EXPECT_EQ(CanvasController::AnimationCount(), 0);
}

// Id 7 has no entry in the test data, so Open has to give up before it activates the object or
// raises the animation count, and name the id in the log.
TEST_F(GenericAlertTest, AnAlertIdWithoutTextsDoesNotOpen) {
    alert->Open(
        Alert(7), [] {}, [] {}, true, true, {}, {}, {});
    EXPECT_FALSE(Open());
    EXPECT_EQ(CanvasController::AnimationCount(), 0);
    EXPECT_TRUE(tw.log.Contains("UI_GenericAlert: nothing to open for alert id 7")) << tw.log.Dump();
}
