/*
 * Checks the touch input layer: the gesture recogniser, the joystick that follows the finger, and
 * the shared InputManager. Most tests load a small pointer script, step a simulated world and
 * compare what was heard or read with the scripted frames. The first step is frame 0, so an event
 * scripted for frame 1 shows up in the second step, and in the lists that take one reading per
 * frame the index equals the frame number. The frame length passed to the world matters, since
 * holds depend on time and not on a number of frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/serial/Resources.h"
#include "screens/InputKit.h"
#include "screens/ScreensTypes.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {
// Runs a recogniser in its frame step and writes down what it heard.
class Recorder : public Behaviour {
public:
    GenericInput input;
    std::vector<std::string> events;
    void Awake() override {
        input.Init();
        // Builds a listener that stores only the event's name. It keeps the bare pointer, which is
        // fine because the names passed in are string literals. The second helper differs only in
        // taking two positions, as the drag and swipe events need.
        auto note = [this](const char* name) { return [this, name](Vector3) { events.push_back(name); }; };
        auto note2 = [this](const char* name) { return [this, name](Vector3, Vector3) { events.push_back(name); }; };
        input.OnTap.AddListener(note("tap"));
        input.OnTapRelease.AddListener(note("tapRelease"));
        input.OnHold.AddListener(note("hold"));
        input.OnHoldEnded.AddListener(note("holdEnded"));
        input.OnDrag.AddListener(note2("drag"));
        input.OnDragEnded.AddListener(note2("dragEnded"));
        input.OnSwipe.AddListener(note2("swipe"));
        input.OnSwipeEnded.AddListener(note2("swipeEnded"));
        input.OnInputCancelled.AddListener(note("cancelled"));
    }
    // The recogniser has no frame step of its own here, so events can fire only when this runs,
    // once per frame.
    void Update() override { input.Update(); }
    int Count(const std::string& name) const { return static_cast<int>(std::count(events.begin(), events.end(), name)); }
};

Ref<Recorder> MakeRecorder() { return GameObject::Create("Gestures")->AddComponent<Recorder>(); }
} // namespace

// The press lasts from frame 1 to frame 4 and is released in frame 5, which gives four tap events
// and then one release. The small move of 2 and 1 pixels in frame 3 must not turn it into another
// gesture.
TEST(GenericInput, AShortStillPressIsATap) {
    testing_support::TestWorld tw(0.02f);
    auto rec = MakeRecorder();
    ASSERT_TRUE(Input::LoadScriptText("frame 1 press 100 100\n"
                                      "frame 3 move 102 101\n"
                                      "frame 5 release 102 101\n"));
    tw.Step(10);
    EXPECT_EQ(rec->Count("tap"), 4) << "every held frame, the press frame included";
    EXPECT_EQ(rec->Count("tapRelease"), 1);
    EXPECT_EQ(rec->events.back(), "tapRelease");
    EXPECT_EQ(rec->input.inputState, GenericInput::InputState::None);
}

// Uses a longer frame of 0.05 s so that the press gets old enough for a hold within a few steps.
// The move of 30 pixels in frame 9 then turns the hold into a drag, and from there only the drag
// reports an end, not the hold or the tap.
TEST(GenericInput, AStillPressBecomesAHoldThenMovingMakesItADrag) {
    testing_support::TestWorld tw(0.05f);
    auto rec = MakeRecorder();
    ASSERT_TRUE(Input::LoadScriptText("frame 1 press 100 100\n"
                                      "frame 9 move 130 100\n"
                                      "frame 11 release 140 100\n"));
    // These are frames 0 to 7. The press starts in frame 1, so it has been held for 7 frames of
    // 0.05 s, which is 0.35 s.
    tw.Step(8); // 0.35 s held still
    EXPECT_EQ(rec->input.inputState, GenericInput::InputState::Hold);
    EXPECT_GT(rec->Count("hold"), 0);
    tw.Step(6);
    EXPECT_GT(rec->Count("drag"), 0);
    EXPECT_EQ(rec->Count("dragEnded"), 1);
    EXPECT_EQ(rec->Count("holdEnded"), 0);
    EXPECT_EQ(rec->Count("tapRelease"), 0);
}

// The pointer travels 200 pixels soon after the press. All 12 steps together last only 0.24 s, so
// the movement counts as a swipe and not as a drag. The swipe event repeats while the pointer
// moves, its end comes once.
TEST(GenericInput, AQuickMoveIsASwipeEndedOnce) {
    testing_support::TestWorld tw(0.02f);
    auto rec = MakeRecorder();
    ASSERT_TRUE(Input::LoadScriptText("frame 1 drag 100 100 300 100 6\n"));
    tw.Step(12);
    EXPECT_GT(rec->Count("swipe"), 2);
    EXPECT_EQ(rec->Count("swipeEnded"), 1);
    EXPECT_EQ(rec->Count("drag"), 0);
}

TEST(GenericInput, WithOnlyTapsAMovingPressIsCancelled) {
    testing_support::TestWorld tw(0.02f);
    auto rec = MakeRecorder();
    // With these three switched off, a moving press has no other gesture to change into, so the 20
    // pixels in frame 3 can only cancel the tap.
    rec->input.useHold = rec->input.useDrag = rec->input.useSwipe = false;
    ASSERT_TRUE(Input::LoadScriptText("frame 1 press 100 100\n"
                                      "frame 3 move 120 100\n"
                                      "frame 5 release 120 100\n"));
    tw.Step(10);
    ASSERT_EQ(rec->Count("cancelled"), 1);
    // The count above guarantees that the event is found. The next assertion makes sure that there
    // is an event after it before that one is read.
    auto cancelled = std::find(rec->events.begin(), rec->events.end(), "cancelled");
    ASSERT_NE(cancelled + 1, rec->events.end());
    EXPECT_EQ(*(cancelled + 1), "tap") << "the tap event still fires in the frame of the cancel";
    EXPECT_EQ(cancelled + 2, rec->events.end()) << "nothing fires at release";
}

// The radius is 100 and the finger ends 150 to the right of the start. The output is limited to 1,
// and the centre is pulled along by the excess: 200 + (150 - 100) = 250.
TEST(GenericJoystick, FollowsTheFingerBeyondItsRim) {
    testing_support::TestWorld tw(0.02f);
    GenericJoystick stick(100);
    std::vector<Vector2> upOutputs;
    stick.OnInputUp.AddListener([&](Vector2 v) { upOutputs.push_back(v); });
    stick.InputDown(Vector3(200, 200, 0));
    stick.InputHold(Vector3(350, 200, 0));
    EXPECT_NEAR(stick.joystickOutput().x, 1.0f, 1e-5f);
    EXPECT_NEAR(stick.joystickOutput().y, 0.0f, 1e-5f);
    EXPECT_NEAR(stick.joystickCenter().x, 250.0f, 1e-4f);
    stick.InputUp(Vector3(350, 200, 0));
    // The release listener still receives the last deflection of 1, and the output is zero
    // afterwards. The event therefore has to be sent before the stick is reset.
    ASSERT_EQ(upOutputs.size(), 1u);
    EXPECT_NEAR(upOutputs[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(stick.joystickOutput()), 0.0f, 1e-6f);
}

// A static reading may come before anything has created the manager. It then creates one itself
// and returns zero instead of failing.
TEST(InputManager, ReadingsWithoutAnInstanceMakeOne) {
    testing_support::TestWorld tw(0.02f);
    ASSERT_FALSE(InputManager::Instance());
    Vector2 d = InputManager::GetDeltaViewPortInput();
    EXPECT_EQ(d, Vector2(0.0f));
    EXPECT_TRUE(InputManager::Instance());
}

TEST(InputManager, IsMadeFromItsTemplateAndOnlyOnce) {
    testing_support::TestWorld tw(0.02f);
    Resources::Install();
    RegisterScreensTypes();
    InputManager::CheckSingltonExists();
    auto first = InputManager::Instance();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->gameObject()->name().starts_with("InputManager"));
    // A second manager is added by hand. It gets one frame to notice that an instance exists and
    // remove itself, and the first one must stay in place.
    GameObject::Create("Second")->AddComponent<InputManager>();
    tw.Step(1);
    EXPECT_EQ(InputManager::Instance().Get(), first.Get());
    EXPECT_EQ(World::Get().FindObjectsOfType<InputManager>(true).size(), 1u) << "the late one removes itself";
}

TEST(InputManager, FixedJoystickIsZeroInThePressAndReleaseFrames) {
    testing_support::TestWorld tw(0.02f);
    InputManager::CheckSingltonExists();
    std::vector<Vector2> readings;
    auto go = GameObject::Create("Reader");
    // Takes its reading inside its own Update, as a game object would, and writes it to the test's
    // list once per frame.
    struct Reader : Behaviour {
        std::vector<Vector2>* out = nullptr;
        void Update() override { out->push_back(InputManager::GetJoyStickMovement()); }
    };
    go->AddComponent<Reader>()->out = &readings;
    ASSERT_TRUE(Input::LoadScriptText("frame 1 press 100 100\n"
                                      "frame 2 move 150 100\n"
                                      "frame 3 release 150 100\n"));
    tw.Step(5);
    ASSERT_GE(readings.size(), 5u);
    EXPECT_EQ(readings[1], Vector2(0.0f)) << "press frame";
    EXPECT_GT(readings[2].x, 0.0f) << "held and moved right";
    EXPECT_EQ(readings[3], Vector2(0.0f)) << "release frame";
}

// In viewport units the pointer goes from (0.5, 0.5) to (0.7, 0.5) and then to (0.7, 0.4). The
// horizontal radius is 0.1, so the anchor follows to 0.7 - 0.1 = 0.6. The vertical radius is 0.1 *
// 1000 / 500 = 0.2, so 0.1 down gives -0.5.
TEST(InputManager, MovableJoystickDragsItsAnchorAlongOnBothAxes) {
    testing_support::TestWorld tw(0.02f);
    Screen::SetResolution(1000, 500); // the vertical radius is twice the horizontal in viewport units
    InputManager::CheckSingltonExists();
    ASSERT_TRUE(Input::LoadScriptText("frame 1 press 500 250\n"
                                      "frame 2 move 700 250\n"
                                      "frame 3 move 700 200\n"));
    std::vector<Vector2> readings;
    for (int i = 0; i < 4; ++i) {
        tw.Step(1);
        // Read once after each step, so the anchor sees the pointer in all the scripted positions
        // one after the other.
        readings.push_back(InputManager::GetMoveableJoyStick(0.1f));
    }
    EXPECT_EQ(readings[1], Vector2(0.0f)) << "press frame";
    EXPECT_NEAR(readings[2].x, 1.0f, 1e-4f) << "0.2 right of a 0.1 radius: on the rim";
    EXPECT_NEAR(InputManager::Instance()->moveableJoystickPos.x, 0.6f, 1e-4f);
    EXPECT_NEAR(readings[3].y, -0.5f, 1e-4f) << "0.1 down inside a 0.2 radius";
}

// The delta is the movement since the previous frame, not the distance from the press. It is
// positive in frame 2, when the pointer moves by 10 pixels, and already zero again in frame 3,
// although the pointer is still away from where it started.
TEST(InputManager, DragDeltaFollowsTheHeldPointerInViewportUnits) {
    testing_support::TestWorld tw(0.02f);
    InputManager::CheckSingltonExists();
    ASSERT_TRUE(Input::LoadScriptText("frame 1 press 100 100\n"
                                      "frame 2 move 110 100\n"
                                      "frame 4 release 110 100\n"));
    std::vector<Vector2> deltas;
    for (int i = 0; i < 5; ++i) {
        tw.Step(1);
        deltas.push_back(InputManager::GetDeltaViewPortInput(true));
    }
    EXPECT_EQ(deltas[1], Vector2(0.0f)) << "no movement in the press frame";
    EXPECT_GT(deltas[2].x, 0.0f);
    EXPECT_EQ(deltas[3], Vector2(0.0f)) << "held still";
    EXPECT_EQ(deltas[4], Vector2(0.0f)) << "released";
}
