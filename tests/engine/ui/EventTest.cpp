/*
 * Drives the event system with queued pointer input and checks who is hit, who gets which callback
 * and what counts as a click, a drag or a burst of taps. Press, MoveTo and ReleaseAt queue input,
 * tw.Step delivers it to the handlers under the pointer, and the tests read what Recorder,
 * DragOnly or a Button's listener noted. Raycasts and pointer-over queries need no frame and see a
 * changed hierarchy at once. The world and the drag threshold outlast a single case, so tests that
 * loop reset the world and call SetUp again, and the threshold is put back after use.
 */
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "tests/engine/ui/UiFixture.h"

namespace ui_test {
namespace {

// Records every pointer callback it receives, in order.
class Recorder : public Behaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    std::vector<std::string> calls;
    // Written by OnDrag alone, so it stays zero when no drag happened.
    Vector2 lastDelta{0.0f};
    void OnPointerDown(PointerEventData&) override { calls.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { calls.push_back("up"); }
    void OnPointerClick(PointerEventData&) override { calls.push_back("click"); }
    void OnBeginDrag(PointerEventData&) override { calls.push_back("begin"); }
    void OnDrag(PointerEventData& e) override {
        calls.push_back("drag");
        lastDelta = e.delta;
    }
    void OnEndDrag(PointerEventData&) override { calls.push_back("end"); }
};

// Only drags (a scroll view stand-in).
class DragOnly : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    int begins = 0, drags = 0, ends = 0;
    void OnBeginDrag(PointerEventData&) override { ++begins; }
    void OnDrag(PointerEventData&) override { ++drags; }
    void OnEndDrag(PointerEventData&) override { ++ends; }
};

struct EventTest : UiFixture {
    // The name of the front-most object under a point, or an empty string when nothing is hit.
    std::string TopName(Vector2 p) {
        auto hits = EventSystem::RaycastAll(p);
        return hits.empty() ? "" : hits.front().gameObject->name();
    }
};

TEST_F(EventTest, TopmostElementIsHitFirst) {
    // 400 x 400 round the middle of the screen, x 340..740 and y 760..1160: (540, 960) is inside
    // and (10, 10) outside.
    const RectSpec centre{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400}, {0, 0}};
    MakeImage("back", nullptr, centre);
    auto front = MakeImage("front", nullptr, centre);
    EXPECT_EQ(TopName({540, 960}), "front") << "later sibling is on top";
    // First among its siblings means drawn first, so "back" now lies over it.
    front->transform()->SetAsFirstSibling();
    EXPECT_EQ(TopName({540, 960}), "back");

    // A second canvas with a higher order wins even though it came later in no hierarchy.
    auto overlay = GameObject::Create("Overlay", std::make_unique<RectTransform>());
    auto oc = overlay->AddComponent<Canvas>();
    oc->sortingOrder = 5;
    MakeImage("popup", overlay->transformPtr(), centre);
    EXPECT_EQ(TopName({540, 960}), "popup");
    // The order between canvases is settled before the hierarchy inside them: at -1 the whole
    // overlay drops beneath the fixture's canvas.
    oc->sortingOrder = -1;
    EXPECT_EQ(TopName({540, 960}), "back");

    struct Case {
        const char* what;
        std::function<void()> change;
        std::string expected;
    };
    auto back = GameObject::Find("back");
    // The changes add up and must be made in this order. With "back" no longer a target "front" is
    // hit, and with "front" inactive too only "popup" on the lower canvas is left.
    const Case cases[] = {
        {"not a raycast target", [&] { back->GetComponent<Image>()->raycastTarget = false; }, "front"},
        {"inactive", [&] { front->gameObject()->SetActive(false); }, "popup"},
        {"outside everything", [] {}, ""},
    };
    EXPECT_EQ(TopName({540, 960}), "back");
    cases[0].change();
    EXPECT_EQ(TopName({540, 960}), cases[0].expected) << cases[0].what;
    cases[1].change();
    EXPECT_EQ(TopName({540, 960}), cases[1].expected) << cases[1].what;
    EXPECT_EQ(TopName({10, 10}), cases[2].expected) << cases[2].what;
}

TEST_F(EventTest, CanvasGroupLetsTouchesThroughAndDisablesButtons) {
    const RectSpec centre{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400}, {0, 0}};
    auto under = MakeImage("under", nullptr, centre);
    // Stretched over the whole canvas and made after "under", so its blocker lies on top of it.
    RectTransform* panel = MakeRect("panel", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    auto group = panel->owner()->AddComponent<CanvasGroup>();
    auto blocker = MakeImage("blocker", panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    auto button = blocker->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    EXPECT_EQ(TopName({540, 960}), "blocker");
    // The group's setting reaches the image inside it, though the image's own raycastTarget is
    // untouched.
    group->blocksRaycasts = false;
    EXPECT_EQ(TopName({540, 960}), "under");
    group->blocksRaycasts = true;
    // The blocker still catches the pointer but its button refuses it, so the tap is lost and does
    // not fall through to "under".
    group->interactable = false;
    EXPECT_FALSE(button->IsInteractable());
    Press({540, 960});
    ReleaseAt({540, 960});
    tw.Step();
    EXPECT_EQ(clicks, 0);
    group->interactable = true;
    Press({540, 960});
    ReleaseAt({540, 960});
    tw.Step();
    EXPECT_EQ(clicks, 1) << "press and release in one frame still clicks";
}

TEST_F(EventTest, AFullScreenBlockerMakesThePointerOverTheCanvas) {
    // Puts the pointer at a known place first; the queries below that name no finger ask about
    // this point.
    Input::QueueMouseMove({100, 100});
    tw.Step();
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
    // A graphic that needs no image to catch the pointer.
    auto blocker = MakeRect("blocker", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}})
                       ->owner()
                       ->AddComponent<EmptyGraphic>();
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject(0)) << "touch 0 is the mouse";
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject(1)) << "no second finger";
    blocker->gameObject()->SetActive(false);
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
}

TEST_F(EventTest, ClickOnlyWithoutDragAndDragEventsPastTheThreshold) {
    struct Case {
        const char* what;
        Vector2 moveBy;
        // An absolute screen point, unlike moveBy, which is added to the press point.
        Vector2 releaseAt;
        std::vector<std::string> expected;
    };
    const Vector2 c(540, 960);
    // The threshold is 10 pixels in a straight line: a wobble of (6, 6) is about 8.5 away and
    // still clicks. In the last case no move is queued, so the release alone carries the pointer
    // far off, and the drag begins and ends in that one frame. A drag gets its "up" before its
    // "end".
    const Case cases[] = {
        {"still", {0, 0}, c, {"down", "up", "click"}},
        {"wobble under the threshold", {6, 6}, c + Vector2(6, 6), {"down", "up", "click"}},
        {"drag past the threshold", {0, 40}, c + Vector2(0, 40), {"down", "begin", "drag", "up", "end"}},
        {"jump away and release: a drag, no click", {0, 0}, {10, 10}, {"down", "begin", "drag", "up", "end"}},
    };
    for (const auto& k : cases) {
        // Each case needs an empty canvas and a fresh recorder, so the world is cleared and the
        // fixture set up again by hand.
        World::Get().Reset();
        SetUp();
        auto img =
            MakeImage("target", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400}, {0, 0}});
        auto rec = img->gameObject()->AddComponent<Recorder>();
        Press(c);
        tw.Step();
        if (k.moveBy != Vector2(0.0f)) {
            MoveTo(c + k.moveBy);
            tw.Step();
        }
        ReleaseAt(k.releaseAt);
        tw.Step();
        EXPECT_EQ(rec->calls, k.expected) << k.what;
        // Singles out the case that drags by 40. Its first drag reports the full (0, 40), with the
        // threshold not taken off.
        if (k.moveBy.y == 40) {
            EXPECT_EQ(rec->lastDelta, Vector2(0, 40)) << k.what;
        }
    }
}

// A popup's button over a button of the screen beneath: quick taps on the
// popup's button that close it are one burst, and the later taps of the burst
// reach nothing (neither the button it uncovered nor the scene's own press
// test); the burst's owner still takes its own repeated taps; a tap after a
// pause, or one a finger's width away, is a tap of its own again.
TEST_F(EventTest, ABurstOfTapsOnAClosingPopupReachesNothingItUncovers) {
    struct Case {
        const char* what;
        bool closesOnClick;
        int framesBetweenTaps;
        Vector2 offsetOfLaterTaps;
        // Out of five taps. The scene's count leaves out the first, so 4 is the most it can reach.
        int popupClicks, beneathClicks, sceneSeesLaterPresses;
    };
    const Vector2 c(540, 960);
    // At 60 frames a second a wait of 4 frames is about 0.07 seconds and one of 40 about 0.67, on
    // either side of what still counts as a burst. The offset of 150 puts the later taps at (540,
    // 1110), away from the first but still on the button beneath, which reaches up to y 1260.
    const Case cases[] = {
        {"a burst that closes the popup reaches nothing beneath", true, 4, {0, 0}, 1, 0, 0},
        {"a burst on a button that stays is all its own", false, 4, {0, 0}, 5, 0, 4},
        {"taps after a pause reach what is shown by then", true, 40, {0, 0}, 1, 4, 4},
        {"a tap a finger's width away is a tap of its own", true, 4, {0, 150}, 1, 4, 4},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        World::Get().Reset();
        World::Get().SetFixedFrameDelta(1.0f / 60.0f); // taps timed in frames
        SetUp();
        const RectSpec centre{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 600}, {0, 0}};
        auto beneath = MakeImage("beneath", nullptr, centre)->gameObject()->AddComponent<Button>();
        // Same box as the button beneath but made later, so it covers it completely.
        auto popup = MakeImage("popup", nullptr, centre)->gameObject()->AddComponent<Button>();
        int popupClicks = 0, beneathClicks = 0, scenePresses = 0;
        beneath->onClick.AddListener([&] { ++beneathClicks; });
        Ref<GameObject> popupObject(popup->gameObject());
        popup->onClick.AddListener([&] {
            ++popupClicks;
            // The popup goes inactive inside its own click callback, while the release is still
            // being handled.
            if (k.closesOnClick) popupObject->SetActive(false);
        });
        for (int tap = 0; tap < 5; ++tap) {
            const Vector2 at = tap == 0 ? c : c + k.offsetOfLaterTaps;
            Press(at);
            tw.Step();
            // Asked after the press has been delivered and before the release is queued, the one
            // frame in which a new press can be seen.
            if (tap > 0 && Input::GetMouseButtonDown(0)) ++scenePresses;
            ReleaseAt(at);
            // The first of these frames delivers the release; the rest are the pause before the
            // next tap.
            tw.Step(k.framesBetweenTaps);
        }
        EXPECT_EQ(popupClicks, k.popupClicks);
        EXPECT_EQ(beneathClicks, k.beneathClicks);
        EXPECT_EQ(scenePresses, k.sceneSeesLaterPresses) << "the game's own press test";
    }

    // A drag is no tap: a button tapped where a drag has just let go takes the tap.
    World::Get().Reset();
    World::Get().SetFixedFrameDelta(1.0f / 60.0f);
    SetUp();
    // A band along the bottom edge, y 0..300, clear of the button, which starts at y 810.
    auto strip = MakeRect("strip", nullptr, {{0, 0}, {1, 0}, {0.5f, 0}, {0, 300}, {0, 0}});
    // The image makes the strip something the pointer can hit, and the recorder makes it take the
    // drag.
    strip->owner()->AddComponent<Image>();
    strip->owner()->AddComponent<Recorder>();
    auto button = MakeImage("button", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 300}, {0, 0}})
                      ->gameObject()
                      ->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Press({540, 150});
    tw.Step();
    MoveTo(c);
    tw.Step();
    ReleaseAt(c);
    tw.Step();
    // The tap lands one frame later at the very point of the release. If letting go of a drag
    // counted as a tap, this one would be swallowed as part of a burst.
    Press(c);
    tw.Step();
    ReleaseAt(c);
    tw.Step();
    EXPECT_EQ(clicks, 1) << "a drag let go over the button, then a tap on it";
}

TEST_F(EventTest, AScrollViewTakingTheDragCancelsTheButtonsClick) {
    RectTransform* view = MakeRect("view", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    auto drag = view->owner()->AddComponent<DragOnly>();
    // A child of the view. The press lands on the button, which handles no drags, so the drag goes
    // up to the view around it.
    auto img = MakeImage("button", view, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 100}, {0, 0}});
    auto button = img->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Press({540, 960});
    tw.Step();
    EXPECT_TRUE(button->isPressed());
    // Moves of 4 pixels, to 4, 8, 12, 16 and 20 from the press. The third is the first past the
    // threshold of 10, and it brings both the begin and the first drag.
    for (int y = 1; y <= 5; ++y) {
        MoveTo({540, 960 + y * 4.0f});
        tw.Step();
    }
    EXPECT_EQ(drag->begins, 1) << "begins once the finger is 10 pixels away";
    EXPECT_EQ(drag->drags, 3); // at 12, 16 and 20 pixels
    EXPECT_FALSE(button->isPressed());
    // Still inside the button, which reaches up to y 1010, so it is the drag and not the place of
    // release that costs the click.
    ReleaseAt({540, 980});
    tw.Step();
    EXPECT_EQ(drag->ends, 1);
    EXPECT_EQ(clicks, 0);

    EventSystem::SetPixelDragThreshold(50);
    Press({540, 960});
    tw.Step();
    MoveTo({540, 990});
    tw.Step();
    ReleaseAt({540, 990});
    tw.Step();
    EXPECT_EQ(clicks, 1) << "30 pixels is no drag with a 50-pixel threshold";
    // The threshold is shared by all canvases and later tests count on 10.
    EventSystem::SetPixelDragThreshold(10);
}

TEST_F(EventTest, ListenersCanBeRemovedAndAThrowingHandlerDoesNotStopTheFrame) {
    auto img = MakeImage("button", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 100}, {0, 0}});
    auto button = img->gameObject()->AddComponent<Button>();
    int a = 0, b = 0;
    // The handle returned here is what later removes this one listener and leaves the other.
    auto ha = button->onClick.AddListener([&] { ++a; });
    button->onClick.AddListener([&] { ++b; });
    // The button's own Press fires the listeners directly, with no pointer or frame. The first
    // call reaches both, the second only b, which gives 1 and 2.
    button->Press();
    button->onClick.RemoveListener(ha);
    button->Press();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    button->onClick.RemoveAllListeners();
    Ref<GameObject> gone;
    button->onClick.AddListener([&] { gone->SetActive(false); }); // an empty reference
    // This is the fixture's Press: the throwing listener has to run inside a real frame to show
    // that the frame catches and logs the error.
    Press({540, 960});
    ReleaseAt({540, 960});
    tw.Step();
    EXPECT_TRUE(tw.log.Contains("MissingReference"));
    // One more frame shows that the loop still runs after the error.
    tw.Step();
}

TEST_F(EventTest, AScriptedInputFileClicksAButtonInAHeadlessRun) {
    // Anchored to the bottom edge and raised by 200, it covers x 390..690 and y 200..320, so the
    // scripted press at (540, 260) hits its middle.
    auto img = MakeImage("play", nullptr, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {300, 120}, {0, 200}});
    auto button = img->gameObject()->AddComponent<Button>();
    std::vector<std::uint64_t> clickedOnFrames;
    button->onClick.AddListener([&] { clickedOnFrames.push_back(Time::frameCount()); });
    const std::string path = tw.dataPath() + "/click.txt";
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before LoadScript opens it. The release is about 5 pixels from the press, too
    // little for a drag, so it clicks; the tap at (10, 10) hits nothing.
    std::ofstream(path) << "# tap the play button, then a miss\n"
                           "frame 3 press 540 260\n"
                           "frame 5 release 545 262\n"
                           "frame 8 tap 10 10\n";
    ASSERT_TRUE(Input::LoadScript(path));
    int frames = 0;
    // The limit of 100 keeps a script that never finishes from hanging the test.
    while (!Input::scriptFinished() && frames < 100) {
        tw.Step();
        ++frames;
    }
    EXPECT_EQ(frames, 10);
    ASSERT_EQ(clickedOnFrames.size(), 1u);
}

} // namespace
} // namespace ui_test
