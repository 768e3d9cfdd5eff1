/*
 * Checks how popups and panels open and close through the CanvasController, with and without an
 * animator. An animated open or close raises the shared animation count, and the blocker stays
 * active until the clip's end event brings the count back to zero; without an animator both finish
 * within the call. The tests therefore watch three things together: the count, the blocker and
 * whether the element is active. The Screens helper builds a controller with its blocker, and a
 * test adds elements to it before opening them by enumerator. Animated cases step the world until
 * the count settles or the action has run.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "framework/SoundManager.h"
#include "screens/CanvasController.h"
#include "screens/UI_ElementBase.h"
#include "tests/screens/ScreenAnimatorFixture.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {
constexpr float kStep = 0.02f;
// At 0.02 s a step the clip lasts about five steps, so the limit of 20 used in the waits leaves
// ample room.
constexpr float kClip = 0.1f;

std::shared_ptr<AnimatorController> ScreenAnimator() {
    // CustomOpen reports the same end event as the default open state, so the count settles
    // whichever of the two is played.
    return TestScreenAnimator(kClip, {{"PopupSlideOpen", "OpenAnimationComplete"},
                                      {"CustomOpen", "OpenAnimationComplete"},
                                      {"PopupSlideClosed", "CloseAnimationComplete"}});
}

struct Screens {
    Ref<CanvasController> controller;
    Ref<GameObject> blocker;

    Screens() {
        auto root = GameObject::Create("Canvas");
        controller = root->AddComponent<CanvasController>();
        blocker = GameObject::Create("Blocker");
        blocker->SetActive(false);
        controller->interactionBlocker = blocker;
    }

    // The name has to match the enumerator a test opens. List position can't be the key, since
    // Pause and Settings each come first in some test.
    template <typename Kind> Ref<Kind> Add(const std::string& name, bool animated) {
        auto go = GameObject::Create(name);
        // Elements start hidden, so it is Open that activates them.
        go->SetActive(false);
        if (animated) go->AddComponent<Animator>(ScreenAnimator());
        auto element = go->AddComponent<Kind>();
        if constexpr (std::is_same_v<Kind, UI_Popup>)
            controller->popups.push_back(go);
        else
            controller->panels.push_back(go);
        return element;
    }
};

std::string CurrentState(const Ref<GameObject>& go) {
    return go->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).name;
}
} // namespace

TEST(UI_ElementBase, OpenStatePlayedIsTheCustomNameOrTheDefault) {
    struct Case {
        std::string custom;
        std::string played;
    };
    for (const Case& c : {Case{"", "PopupSlideOpen"}, Case{"CustomOpen", "CustomOpen"}}) {
        testing_support::TestWorld tw(kStep);
        Screens s;
        auto popup = s.Add<UI_Popup>("Settings", true);
        popup->animOpenName = c.custom;
        CanvasController::Open(CanvasController::Popups::Settings);
        EXPECT_EQ(CurrentState(popup->gameObject()), c.played) << c.custom;
        EXPECT_EQ(CanvasController::AnimationCount(), 1);
        // The wait also proves that the state's end event arrives; a state without one would leave
        // the count at 1 and the blocker up.
        EXPECT_TRUE(tw.StepUntil([] { return CanvasController::AnimationCount() == 0; }, 20)) << c.custom;
        EXPECT_FALSE(s.blocker->activeSelf());
    }
}

TEST(UI_ElementBase, WithoutAnimatorCloseHidesTheWholeKindAndRunsTheActionAtOnce) {
    testing_support::TestWorld tw(kStep);
    Screens s;
    auto panel = s.Add<UI_Panel>("Main", false);
    auto pause = s.Add<UI_Popup>("Pause", false);
    auto other = s.Add<UI_Popup>("Settings", false);
    CanvasController::Open(CanvasController::Panels::Main);
    CanvasController::Open(CanvasController::Popups::Pause);
    other->gameObject()->SetActive(true); // a stray second popup also goes with the close
    EXPECT_EQ(CanvasController::AnimationCount(), 0);

    int ran = 0;
    // With no clip to wait for, the action runs inside Close, which is why ran is checked without
    // a step. The close hides both popups but leaves the panel, which is of the other kind.
    pause->Close([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(pause->gameObject()->activeSelf());
    EXPECT_FALSE(other->gameObject()->activeSelf());
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_EQ(CanvasController::AnimationCount(), 0);
}

TEST(UI_ElementBase, WithAnimatorCountStaysRaisedAndActionWaitsUntilTheCloseClipEnds) {
    testing_support::TestWorld tw(kStep);
    Screens s;
    auto pause = s.Add<UI_Popup>("Pause", true);
    CanvasController::Open(CanvasController::Popups::Pause);
    // The opening must settle first, so that the count of 1 after the close is the close's own
    // raise.
    ASSERT_TRUE(tw.StepUntil([] { return CanvasController::AnimationCount() == 0; }, 20));

    int ran = 0;
    CanvasController::ClosePopup(CanvasController::Popups::Pause, [&] { ++ran; });
    EXPECT_EQ(CurrentState(pause->gameObject()), "PopupSlideClosed");
    EXPECT_EQ(CanvasController::AnimationCount(), 1);
    EXPECT_TRUE(s.blocker->activeSelf());
    // One step is 0.02 s of a 0.1 s clip, so the popup must still be visible and the action still
    // pending.
    tw.Step();
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(pause->gameObject()->activeSelf());
    ASSERT_TRUE(tw.StepUntil([&] { return ran == 1; }, 20));
    EXPECT_FALSE(pause->gameObject()->activeSelf());
    EXPECT_EQ(CanvasController::AnimationCount(), 0);
    EXPECT_FALSE(s.blocker->activeSelf());
}

TEST(UI_ElementBase, ActionMayReopenTheSameElement) {
    testing_support::TestWorld tw(kStep);
    Screens s;
    auto pause = s.Add<UI_Popup>("Pause", false);
    CanvasController::Open(CanvasController::Popups::Pause);
    int ran = 0;
    pause->Close([&] {
        ++ran;
        CanvasController::Open(CanvasController::Popups::Pause);
    });
    EXPECT_EQ(ran, 1);
    // This holds only if the popup is hidden before the action runs; hiding it afterwards would
    // undo the reopening.
    EXPECT_TRUE(pause->gameObject()->activeSelf());
    // The stored action must be cleared, or a later close could run it again.
    EXPECT_FALSE(pause->onAnimationComplete);
}

// A screen hidden while its own clip runs never sees the clip's end event; the
// raise it made must go with it or the blocker swallows every touch after.
TEST(UI_ElementBase, HiddenMidAnimationGivesBackItsRaise) {
    enum class Hide { ByOpeningAnother, ByCloseAll };
    enum class During { Opening, Closing };
    for (Hide hide : {Hide::ByOpeningAnother, Hide::ByCloseAll}) {
        for (During during : {During::Opening, During::Closing}) {
            testing_support::TestWorld tw(kStep);
            Screens s;
            auto pause = s.Add<UI_Popup>("Pause", true);
            s.Add<UI_Popup>("Settings", false);
            CanvasController::Open(CanvasController::Popups::Pause);
            // For the closing case the opening is allowed to finish first, so both cases reach the
            // hide with exactly one raise outstanding.
            if (during == During::Closing) {
                ASSERT_TRUE(tw.StepUntil([] { return CanvasController::AnimationCount() == 0; }, 20));
                pause->Close([] {});
            }
            tw.Step();
            ASSERT_EQ(CanvasController::AnimationCount(), 1);
            if (hide == Hide::ByOpeningAnother)
                CanvasController::Open(CanvasController::Popups::Settings);
            else
                s.controller->CloseAllPopups();
            EXPECT_EQ(CanvasController::AnimationCount(), 0);
            EXPECT_FALSE(s.blocker->activeSelf());
            // Ten steps are 0.2 s, twice the clip length. A late end event would lower the count a
            // second time and show up here.
            tw.Step(10);
            EXPECT_EQ(CanvasController::AnimationCount(), 0);
        }
    }
}

TEST(UI_ElementBase, CloseDuringOpenSettlesTheCountAtZero) {
    testing_support::TestWorld tw(kStep);
    Screens s;
    auto pause = s.Add<UI_Popup>("Pause", true);
    CanvasController::Open(CanvasController::Popups::Pause);
    tw.Step();
    pause->Close();
    // The open and the close have each raised the count once. The close interrupts the opening
    // clip, so hiding the popup has to give back both raises and not only its own.
    EXPECT_EQ(CanvasController::AnimationCount(), 2);
    ASSERT_TRUE(tw.StepUntil([&] { return !pause->gameObject()->activeSelf(); }, 20));
    EXPECT_EQ(CanvasController::AnimationCount(), 0);
}

TEST(UI_ElementBase, CloseOfAHiddenAnimatedElementRunsTheActionAndRaisesNothing) {
    testing_support::TestWorld tw(kStep);
    Screens s;
    auto pause = s.Add<UI_Popup>("Pause", true);
    auto settings = s.Add<UI_Popup>("Settings", false);
    CanvasController::Open(CanvasController::Popups::Settings);
    int ran = 0;
    // Pause was never opened, so there is no visible clip to wait for: the action runs at once and
    // the count stays at 0. Settings must stay up, although closing a shown popup hides the whole
    // kind.
    pause->Close([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(CanvasController::AnimationCount(), 0);
    EXPECT_FALSE(s.blocker->activeSelf());
    EXPECT_TRUE(settings->gameObject()->activeSelf()) << "the shown popup is not the one closed";
    // Stepping past a clip's length shows that no delayed event runs the action again or changes
    // the count.
    tw.Step(10);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(CanvasController::AnimationCount(), 0);
}

// A sound manager without clips names each request in a warning line, which
// shows what a screen asked to hear.
TEST(UI_ElementBase, OpenAndClosePlayTheirSoundsOnceEach) {
    for (bool animated : {true, false}) {
        testing_support::TestWorld tw(kStep);
        GameObject::Create("Sounds")->AddComponent<SoundManager>();
        Screens s;
        auto pause = s.Add<UI_Popup>("Pause", animated);
        // Both helpers count over the whole log so far, so a total still at 1 after more steps
        // means the sound was not requested again.
        auto opens = [&] { return tw.log.CountContaining("No clipData with name PopupOpen"); };
        auto closes = [&] { return tw.log.CountContaining("No clipData with name PopupClose"); };
        CanvasController::Open(CanvasController::Popups::Pause);
        EXPECT_EQ(opens(), 1) << animated;
        EXPECT_EQ(closes(), 0) << animated;
        // Long enough for the opening clip to end, so the animated case closes from a settled
        // state like the other one.
        tw.Step(10);
        pause->Close();
        EXPECT_EQ(closes(), 1) << animated << ": at the start of the close, not at its end";
        tw.Step(10);
        EXPECT_FALSE(pause->gameObject()->activeSelf());
        EXPECT_EQ(opens(), 1) << animated;
        EXPECT_EQ(closes(), 1) << animated;
        pause->Close(); // already hidden: nothing to hear
        EXPECT_EQ(closes(), 1) << animated;
    }
}
