/*
 * Steps the screen fade and the tutorial hints through a TestWorld and checks what the callers and
 * the screen would see. UI_FadeToBlack::Fade takes two actions: the first runs at full black,
 * about 0.5 s in, and the second once the overlay is clear again, about 1 s in. FadeScene builds
 * the object that the static call finds through UI_FadeToBlack::instance, so it has to exist
 * before Fade is called, except where its absence is the point. The fade tests then advance frames
 * and read the overlay's alpha, the active flags and what the callbacks recorded. The tutorial
 * test looks at the hints' active flags straight after each call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "framework/RoutineHelper.h"
#include "screens/UI_FadeToBlack.h"
#include "screens/UI_Tutorial.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {
// Twenty frames make a second, so the darkening takes about 10 frames and a whole fade about 20;
// the frame counts below are chosen from that.
constexpr float kStep = 0.05f;

// A fade as the canvas holds it: the fade object with its overlay image as a
// child, fields set before the object wakes.
struct FadeScene {
    Ref<UI_FadeToBlack> fade;
    Ref<Image> overlay;

    FadeScene() {
        auto go = GameObject::Create("FadeToBlack");
        go->SetActive(false);
        auto image = GameObject::Create("Overlay");
        image->transform()->SetParent(go->transform(), false);
        image->SetActive(false);
        overlay = image->AddComponent<Image>();
        // The three colour channels differ and the alpha is not zero, so a reset that touched more
        // than the alpha, or skipped it, would show.
        overlay->color = Color(0.1f, 0.2f, 0.3f, 0.8f);
        fade = go->AddComponent<UI_FadeToBlack>();
        fade->fadeOverlay = overlay;
        go->SetActive(true);
    }
    float alpha() const { return overlay->color.a; }
    bool shown() const { return fade->gameObject()->activeSelf(); }
};

float Now() {
    return Time::time();
}
} // namespace

TEST(UI_FadeToBlack, DarkensForHalfASecondSwitchesAtBlackAndClearsByOneSecond) {
    testing_support::TestWorld tw(kStep);
    FadeScene s;
    ASSERT_EQ(UI_FadeToBlack::instance.Get(), s.fade.Get());
    EXPECT_FALSE(s.shown());
    EXPECT_TRUE(s.overlay->gameObject()->activeSelf());
    EXPECT_EQ(s.overlay->color, Color(0.1f, 0.2f, 0.3f, 0.0f)) << "only the alpha is reset";

    const float start = Now();
    // The -1 values lie outside the tolerances checked below, so a callback that never ran cannot
    // pass as one that ran on time.
    float fadedOutAt = -1, alphaAtFadedOut = -1, completeAt = -1;
    int fadedOut = 0, complete = 0;
    UI_FadeToBlack::Fade(
        [&] {
            ++fadedOut;
            fadedOutAt = Now() - start;
            alphaAtFadedOut = s.alpha();
        },
        [&] {
            ++complete;
            completeAt = Now() - start;
            EXPECT_FALSE(s.shown()) << "hidden before the follow-up runs";
        });
    EXPECT_TRUE(s.shown());
    EXPECT_EQ(s.alpha(), 0.0f);

    float previous = 0;
    bool rising = true;
    // The 2 s limit is twice a fade's length: a fade that never completes ends the loop and fails
    // on the counts instead of hanging the test.
    while (complete == 0 && Now() - start < 2) {
        tw.Step();
        // The comparison stops with the step that runs the switch, because from then on the alpha
        // is allowed to fall.
        if (fadedOut == 0) rising = rising && s.alpha() >= previous;
        previous = s.alpha();
    }
    EXPECT_TRUE(rising);
    EXPECT_EQ(fadedOut, 1);
    EXPECT_EQ(complete, 1);
    EXPECT_NEAR(fadedOutAt, 0.5f, kStep + 1e-4f);
    EXPECT_EQ(alphaAtFadedOut, 1.0f);
    // The darkening and the clearing can each run over by up to a frame, hence two steps of
    // tolerance where the switch at black gets one.
    EXPECT_NEAR(completeAt, 1.0f, 2 * kStep + 1e-4f);
    EXPECT_EQ(s.alpha(), 0.0f);
    EXPECT_FALSE(s.shown());
    tw.Step(5);
    EXPECT_EQ(fadedOut + complete, 2);

    // Paused game time holds the fade where it is.
    bool done = false;
    UI_FadeToBlack::Fade(nullptr, [&] { done = true; });
    // Four frames are 0.2 s, part of the way into the darkening, so the held alpha is above zero
    // and a change in either direction would be noticed.
    tw.Step(4);
    const float held = s.alpha();
    ASSERT_GT(held, 0.0f);
    Time::SetTimeScale(0);
    // At normal speed 100 frames would be 5 s, enough to finish the fade several times over.
    tw.Step(100);
    EXPECT_EQ(s.alpha(), held);
    EXPECT_TRUE(s.shown());
    EXPECT_FALSE(done);
    Time::SetTimeScale(1);
    EXPECT_TRUE(tw.StepUntil([&] { return done; }, 40));
    EXPECT_FALSE(s.shown());
}

// A second caller while a fade runs joins it: one darken-and-clear, no jump
// back to clear, and each caller's actions run exactly once.
TEST(UI_FadeToBlack, SecondFadeWhileRunningJoinsTheRunningFade) {
    struct Case {
        const char* when;
        int framesBeforeSecond;
        bool secondSwitchRunsAtOnce;
    };
    // Black comes at about frame 10. Frame 4 (0.2 s) is before it, so the second switch has to
    // wait; frame 14 (0.7 s) is after it, so the second switch runs inside the call.
    for (const Case& c : {Case{"while darkening", 4, false}, Case{"while clearing", 14, true}}) {
        testing_support::TestWorld tw(kStep);
        FadeScene s;
        std::vector<std::string> order;
        UI_FadeToBlack::Fade([&] { order.push_back("out1"); }, [&] { order.push_back("done1"); });
        tw.Step(c.framesBeforeSecond);
        const float alphaBefore = s.alpha();
        UI_FadeToBlack::Fade([&] { order.push_back("out2 at alpha " + std::to_string(s.alpha())); },
                             [&] { order.push_back("done2"); });
        EXPECT_EQ(s.alpha(), alphaBefore) << c.when << ": the running fade is not restarted";
        // While darkening the list is still empty here; while clearing it holds "out1" from the
        // black and the "out2" just added, which makes two.
        EXPECT_EQ(order.size() == 2, c.secondSwitchRunsAtOnce) << c.when;

        // One rise then one fall: any turn back up means two fades wrote the alpha.
        int turnsUp = 0;
        bool falling = false;
        float previous = s.alpha();
        while (order.size() < 4 && Now() < 3) {
            tw.Step();
            // The turn is tested before the falling flag is updated, so a rise counts only if an
            // earlier frame had already fallen.
            if (falling && s.alpha() > previous) ++turnsUp;
            falling = falling || s.alpha() < previous;
            previous = s.alpha();
        }
        EXPECT_EQ(turnsUp, 0) << c.when;
        ASSERT_EQ(order.size(), 4u) << c.when;
        EXPECT_EQ(order[0], "out1") << c.when;
        EXPECT_EQ(order[1].rfind("out2", 0), 0u) << c.when;
        if (!c.secondSwitchRunsAtOnce) {
            EXPECT_EQ(order[1], "out2 at alpha 1.000000") << c.when;
        }
        EXPECT_EQ(order[2], "done1") << c.when;
        EXPECT_EQ(order[3], "done2") << c.when;
        EXPECT_NEAR(Now(), 1.0f, 2 * kStep + 1e-4f) << c.when << ": both end with the one fade";
        EXPECT_FALSE(s.shown());
        // Thirty frames are 1.5 s, longer than a whole fade, so a second fade queued behind the
        // first would have time to add entries.
        tw.Step(30);
        EXPECT_EQ(order.size(), 4u) << c.when;
    }
}

TEST(UI_FadeToBlack, FollowUpMayStartTheNextFade) {
    testing_support::TestWorld tw(kStep);
    FadeScene s;
    int second = 0;
    // The inner call must find the first fade already finished. Had it joined that fade, the end
    // would come near 1 s and not near 2 s.
    UI_FadeToBlack::Fade(nullptr, [&] { UI_FadeToBlack::Fade(nullptr, [&] { ++second; }); });
    ASSERT_TRUE(tw.StepUntil([&] { return second == 1; }, 60));
    EXPECT_NEAR(Now(), 2.0f, 3 * kStep + 1e-4f);
    EXPECT_FALSE(s.shown());
}

TEST(UI_FadeToBlack, WithoutAFadeInTheSceneBothActionsStillRun) {
    testing_support::TestWorld tw(kStep);
    std::vector<int> order;
    UI_FadeToBlack::Fade([&] { order.push_back(1); }, [&] { order.push_back(2); });
    // No frame is stepped before this check, so both actions have to run inside the call, the
    // switch first.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(tw.log.Contains("UI_FadeToBlack: no fade in the scene"));
    UI_FadeToBlack::Fade(nullptr, nullptr); // empty actions are fine too
}

// The garden's world change stops every routine of the routine helper from
// inside a fade's switch; the fade must still clear, finish and let the next one run.
TEST(UI_FadeToBlack, SwitchThatStopsEveryRoutineStillClearsAndCompletes) {
    testing_support::TestWorld tw(kStep);
    FadeScene s;
    int complete = 0;
    UI_FadeToBlack::Fade([] { RoutineHelper::StopAllRoutines(); }, [&] { ++complete; });
    ASSERT_TRUE(tw.StepUntil([&] { return complete == 1; }, 40));
    EXPECT_FALSE(s.shown());
    EXPECT_EQ(s.alpha(), 0.0f);
    int next = 0;
    UI_FadeToBlack::Fade(nullptr, [&] { ++next; });
    EXPECT_TRUE(tw.StepUntil([&] { return next == 1; }, 40)) << "a later fade runs on its own";

    // A switch that hides the fade itself (a close of every overlay) settles it too.
    int done = 0, switched = 0;
    UI_FadeToBlack::Fade([&] { s.fade->gameObject()->SetActive(false); }, [&] { ++done; });
    // This call joins the fade above, and its switch must still run although the first switch has
    // just hidden the fade's object.
    UI_FadeToBlack::Fade([&] { ++switched; }, nullptr);
    ASSERT_TRUE(tw.StepUntil([&] { return done == 1; }, 40));
    EXPECT_EQ(switched, 1);
    EXPECT_EQ(s.alpha(), 0.0f);

    // Going with its scene mid-fade: the callers' switches go with it, unrun.
    auto canvas = GameObject::Create("Canvas");
    // The fade becomes a child of the canvas so that destroying the canvas takes it along.
    s.fade->transform()->SetParent(canvas->transform(), false);
    int ran = 0;
    UI_FadeToBlack::Fade([&] { ++ran; }, [&] { ++ran; });
    // Two frames are 0.1 s, well before black, so neither action has run when the canvas goes.
    tw.Step(2);
    DestroyImmediate(canvas);
    tw.Step(40);
    EXPECT_EQ(ran, 0);
}

TEST(UI_Tutorial, ShowsTheHintsOfOneIdAndHidesTheRest) {
    testing_support::TestWorld tw;
    using ID = UI_Tutorial::TutorialID;
    auto go = GameObject::Create("Tutorials");
    go->SetActive(false);
    auto overlay = go->AddComponent<UI_Tutorial>();
    std::vector<Ref<GameObject>> hints;
    // The id mix appears twice, with another id between, so showing it must go through the whole
    // list and not stop at the first match.
    for (ID id : {ID::mix, ID::garden, ID::mix, ID::WandHold}) {
        auto hint = GameObject::Create("Hint");
        hints.push_back(hint);
        overlay->tutorials.push_back({"", id, hint});
    }
    auto shown = [&] {
        std::vector<bool> v;
        for (auto& h : hints)
            v.push_back(h->activeSelf());
        return v;
    };
    go->SetActive(true);
    tw.Step();
    EXPECT_EQ(shown(), std::vector<bool>(4, false)) << "the overlay starts with every hint hidden";

    struct Case {
        ID id;
        std::vector<bool> expected;
    };
    // The cases run without hiding in between, so each call must also switch off what the one
    // before showed. No hint carries tapWand, and that leaves all four hidden.
    for (const Case& c :
         {Case{ID::mix, {true, false, true, false}}, Case{ID::WandHold, {false, false, false, true}},
          Case{ID::tapWand, {false, false, false, false}}}) {
        overlay->ShowTutorial(c.id);
        EXPECT_EQ(shown(), c.expected) << UI_Tutorial::MemberName(c.id);
    }

    overlay->ShowTutorial(ID::garden);
    overlay->HideTutorials();
    EXPECT_EQ(shown(), std::vector<bool>(4, false));

    // The entries were added with empty names; OnValidate fills them in from their ids.
    overlay->OnValidate();
    EXPECT_EQ(overlay->tutorials[0].name, "mix");
    EXPECT_EQ(overlay->tutorials[3].name, "WandHold");
}
