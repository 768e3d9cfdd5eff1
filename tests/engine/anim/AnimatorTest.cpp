/*
 * Runs animators in a world stepped by a fixed time and checks their state, the values they pose
 * and the events they send. Most tests build a Rig from a JSON controller, set parameters or call
 * Play, step, and then look at the object and its recorded calls. Parameter changes move the state
 * machine during a step, while Play and SetController show their new state at once. Time scale and
 * property binders are shared beyond one test, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/PropertyBinder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "tests/engine/anim/AnimTestUtil.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// A wand that rises 2 units as "WaveProgress" goes 0..1, with a strike event half way.
const char* kWave = R"({
  "parameters": [{"name": "WaveProgress", "type": "float"}],
  "clips": {"Wave": {"length": 2, "curves": [
      {"path": "Pivot", "property": "localPosition.y", "keys": [[0, 0], [2, 2]]},
      {"path": "Pivot", "property": "localRotation.z", "keys": [[0, 0], [2, 90]]}],
    "events": [{"time": 1, "function": "Strike", "int": 1}]}},
  "states": [{"name": "Wave", "clip": "Wave", "timeParameter": "WaveProgress"}]
})";

// Open plays once and reports its end; Close likewise. A trigger and a bool lead between them.
const char* kPopup = R"({
  "parameters": [{"name": "Close", "type": "trigger"}, {"name": "Hidden", "type": "bool"}],
  "clips": {
    "Open": {"length": 0.25, "curves": [{"path": "", "property": "localScale.x", "keys": [[0, 0], [0.25, 1]]}],
      "events": [{"time": 0, "function": "Began"}, {"time": 0.1, "function": "Mid", "float": 0.5},
                 {"time": 0.2, "function": "Late", "string": "x"}, {"time": 0.25, "function": "OpenAnimationComplete"}]},
    "Shut": {"length": 0.5, "curves": [{"path": "", "property": "localScale.x", "keys": [[0, 1], [0.5, 0]]}],
      "events": [{"time": 0.5, "function": "CloseAnimationComplete"}]}
  },
  "defaultState": "Open",
  "states": [
    {"name": "Open", "clip": "Open", "transitions": [{"to": "Closing", "conditions": [{"trigger": "Close"}]}]},
    {"name": "Closing", "clip": "Shut", "transitions": [{"to": "Gone", "exitTime": 1}]},
    {"name": "Gone"}
  ],
  "anyState": [{"to": "Gone", "conditions": [{"if": "Hidden"}]}]
})";

// Handles to one animated object; the recorder sits on the same object as the animator, where the
// clip events arrive.
struct Rig {
    Ref<GameObject> go;
    Ref<Animator> anim;
    Ref<EventRecorder> events;
};

// Builds a parent with a child called "Pivot", the path the test clips use. The child is attached
// and the recorder listening before the animator is added, so both are in place for events at time
// 0. Messages left out of listen are not recorded.
Rig MakeRig(const char* json, std::initializer_list<const char*> listen = {}) {
    Rig r;
    r.go = GameObject::Create("Animated");
    auto pivot = GameObject::Create("Pivot");
    pivot->transform()->SetParent(r.go->transform());
    r.events = r.go->AddComponent<EventRecorder>();
    for (const char* m : listen)
        r.events->Listen(m);
    r.anim = r.go->AddComponent<Animator>(ParseController(json));
    return r;
}

TEST(Animator, TimeParameterPosesTheClip) {
    TestWorld tw;
    Rig r = MakeRig(kWave);
    auto pivot = r.go->transform()->Find("Pivot");
    struct Case {
        float progress, y, z;
    };
    // Past 1 the clip holds its last pose; the clock never moves it.
    for (Case c : {Case{0.5f, 1.0f, 45.0f}, Case{0.25f, 0.5f, 22.5f}, Case{1.0f, 2.0f, 90.0f},
                   Case{1.4f, 2.0f, 90.0f}, Case{0.0f, 0.0f, 0.0f}}) {
        // The parameter is a fraction of the clip: 0.5 of the 2 s Wave is its 1 s mark, giving
        // height 1 and angle 45.
        r.anim->SetFloat("WaveProgress", c.progress);
        tw.Step(3);
        EXPECT_NEAR(pivot->localPosition().y, c.y, 1e-4f) << c.progress;
        EXPECT_NEAR(pivot->localEulerAngles().z, c.z, 1e-3f) << c.progress;
        // The reported time is not clamped like the pose: at 1.4 the pose stays at 2 and 90, but
        // normalizedTime still reads 1.4.
        EXPECT_NEAR(r.anim->GetCurrentAnimatorStateInfo().normalizedTime, c.progress, 1e-5f);
    }
}

TEST(Animator, TimeParameterFiresEventsOnlyMovingForward) {
    TestWorld tw;
    Rig r = MakeRig(kWave, {"Strike"});
    // Strike lies at 1 s of 2 s, so at progress 0.5. The first step up to 0.6 already counts as
    // passing it; going on to 0.9 crosses nothing.
    r.anim->SetFloat("WaveProgress", 0.6f);
    tw.Step();
    r.anim->SetFloat("WaveProgress", 0.9f);
    tw.Step();
    EXPECT_EQ(r.events->calls, (std::vector<std::string>{"Strike(1)"}));
    // Going back rearms without firing; passing again fires again.
    r.anim->SetFloat("WaveProgress", 0.0f);
    tw.Step();
    EXPECT_EQ(r.events->calls.size(), 1u);
    // Overshooting the end still fires the event passed on the way, and just once.
    r.anim->SetFloat("WaveProgress", 1.2f);
    tw.Step();
    EXPECT_EQ(r.events->calls.size(), 2u);
}

TEST(Animator, EveryEventOfALongFrameFiresOnceInOrder) {
    // 0.3 s frames are longer than the whole 0.25 s open clip.
    TestWorld tw(0.3f);
    Rig r = MakeRig(kPopup, {"Began", "Mid", "Late", "OpenAnimationComplete"});
    tw.Step();
    // One step covers the whole clip, including the events exactly at its start (0) and its end
    // (0.25), neither of which may be lost.
    EXPECT_EQ(r.events->calls,
              (std::vector<std::string>{"Began", "Mid(0.50)", "Late(x)", "OpenAnimationComplete"}));
    EXPECT_FLOAT_EQ(r.go->transform()->localScale().x, 1.0f);
    tw.Step(5);
    EXPECT_EQ(r.events->calls.size(), 4u) << "a finished clip fires nothing more";
}

TEST(Animator, LoopingClipFiresOncePerLoopPassed) {
    TestWorld tw;
    auto ctrl = ParseController(R"({"clips": {"Spin": {"length": 1, "loop": true,
        "events": [{"time": 0.5, "function": "Tick"}]}}, "states": [{"name": "Spin", "clip": "Spin"}]})");
    auto go = GameObject::Create("Spinner");
    auto rec = go->AddComponent<EventRecorder>();
    rec->Listen("Tick");
    auto anim = go->AddComponent<Animator>(ctrl);
    // Advance moves the animator by the given seconds without a world step, so a single call can
    // span nearly three loops.
    anim->Advance(2.75f);
    EXPECT_EQ(rec->calls.size(), 3u); // 0.5, 1.5, 2.5
    anim->Advance(0.5f);              // 2.75 -> 3.25: none
    EXPECT_EQ(rec->calls.size(), 3u);
    anim->Advance(0.5f); // -> 3.75: 3.5
    EXPECT_EQ(rec->calls.size(), 4u);
    // Looping time is not wrapped: 2.75 + 0.5 + 0.5 seconds of a 1 s clip reads 3.75, the whole
    // part being the loops finished and the rest the place in the current one.
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo().normalizedTime, 3.75f, 1e-4f);
}

TEST(Animator, TriggerMovesTheMachineAndIsUsedUp) {
    TestWorld tw(0.1f);
    Rig r = MakeRig(kPopup, {"CloseAnimationComplete"});
    tw.Step(5);
    // Half a second is well past the 0.25 s clip, yet the state stays, because its only way on
    // needs the trigger.
    EXPECT_TRUE(r.anim->GetCurrentAnimatorStateInfo().IsName("Open"));
    r.anim->SetTrigger("Close");
    // A trigger stays set until a transition uses it, which happens in the next step and not in
    // SetTrigger.
    EXPECT_TRUE(r.anim->GetTrigger("Close"));
    tw.Step();
    EXPECT_TRUE(r.anim->GetCurrentAnimatorStateInfo().IsName("Closing"));
    EXPECT_FALSE(r.anim->GetTrigger("Close"));
    // Exit time: Closing (0.5 s) hands over to Gone once its end is reached, end event first.
    tw.Step(3);
    // At most 0.4 s of the 0.5 s clip has run by now, even if the step that took the trigger also
    // moved it on. Three more steps go past its end.
    EXPECT_TRUE(r.anim->GetCurrentAnimatorStateInfo().IsName("Closing"));
    EXPECT_TRUE(r.events->calls.empty());
    tw.Step(3);
    EXPECT_TRUE(r.anim->GetCurrentAnimatorStateInfo().IsName("Gone"));
    EXPECT_EQ(r.events->calls, (std::vector<std::string>{"CloseAnimationComplete"}));
    // Gone has no clip and poses nothing, so the object keeps the last scale that Closing gave it.
    EXPECT_NEAR(r.go->transform()->localScale().x, 0.0f, 1e-5f);
}

TEST(Animator, ResetTriggerAndAnyStateBool) {
    TestWorld tw(0.1f);
    Rig r = MakeRig(kPopup);
    r.anim->SetTrigger("Close");
    // Both calls come before the step, so the state machine gets no chance to see the trigger.
    r.anim->ResetTrigger("Close");
    tw.Step();
    EXPECT_TRUE(r.anim->GetCurrentAnimatorStateInfo().IsName("Open"));
    // Open has no transition of its own that looks at Hidden; this one applies from whatever state
    // is current.
    r.anim->SetBool("Hidden", true);
    tw.Step();
    EXPECT_TRUE(r.anim->GetCurrentAnimatorStateInfo().IsName("Gone"));
    // The any-state transition does not restart the state it already leads to.
    tw.Step(3);
    // The bool is still true in each of these steps. If it led into Gone again every time, the
    // state's time would keep falling back to its start and not add up past 0.25.
    EXPECT_GT(r.anim->GetCurrentAnimatorStateInfo().normalizedTime, 0.25f);
}

TEST(Animator, ConditionModes) {
    auto ctrl = ParseController(R"({
      "parameters": [{"name": "f", "type": "float"}, {"name": "i", "type": "int"}, {"name": "b", "type": "bool"}],
      "states": [{"name": "A", "transitions": [
          {"to": "Greater", "conditions": [{"mode": "greater", "parameter": "f", "threshold": 0.5}]},
          {"to": "Less", "conditions": [{"mode": "less", "parameter": "f", "threshold": -0.5}]},
          {"to": "Equals", "conditions": [{"mode": "equals", "parameter": "i", "threshold": 3}]},
          {"to": "Both", "conditions": [{"mode": "notEqual", "parameter": "i", "threshold": 0}, {"ifNot": "b"}]}]},
        {"name": "Greater"}, {"name": "Less"}, {"name": "Equals"}, {"name": "Both"}]})");
    struct Case {
        float f;
        int i;
        bool b;
        const char* expected;
    };
    // Limits are strict: 0.5 is not greater than 0.5, so A stays, while 0.51 moves on. With i = 3
    // both "Equals" and "Both" hold, and the transition listed first wins. With i = 2 only "Both"
    // is left, and since all its conditions must hold, b = true blocks it.
    for (Case c : {Case{0.5f, 0, false, "A"}, Case{0.51f, 0, false, "Greater"}, Case{-0.6f, 0, false, "Less"},
                   Case{0, 3, false, "Equals"}, Case{0, 2, false, "Both"}, Case{0, 2, true, "A"}}) {
        // A new world and a new animator for each case, so that no state reached in one case is
        // the starting point of the next; only the controller is shared.
        TestWorld tw;
        auto anim = GameObject::Create("x")->AddComponent<Animator>(ctrl);
        anim->SetFloat("f", c.f);
        anim->SetInteger("i", c.i);
        anim->SetBool("b", c.b);
        tw.Step();
        EXPECT_EQ(anim->GetCurrentAnimatorStateInfo().name, c.expected) << c.f << " " << c.i << " " << c.b;
    }
}

TEST(Animator, PlayRestartsAndUnknownNamesWarn) {
    TestWorld tw(0.1f);
    Rig r = MakeRig(kPopup, {"Began"});
    tw.Step(4);
    EXPECT_EQ(r.events->calls.size(), 1u);
    r.anim->Play("Open");
    // Play rewinds at once, even for the state that is already current, but its events wait for
    // the next step.
    EXPECT_FLOAT_EQ(r.anim->GetCurrentAnimatorStateInfo().normalizedTime, 0.0f);
    tw.Step();
    EXPECT_EQ(r.events->calls.size(), 2u) << "replaying fires the start event again";
    // The last argument is a fraction of the clip and not seconds: 0.5 starts the 0.5 s Shut clip
    // at 0.25 s.
    r.anim->Play("Closing", 0, 0.5f);
    EXPECT_NEAR(r.anim->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f, 1e-5f);
    r.anim->Play("Nope");
    EXPECT_TRUE(tw.log.Contains("no state"));
    // A failed Play must leave the running state alone.
    EXPECT_TRUE(r.anim->GetCurrentAnimatorStateInfo().IsName("Closing"));
    r.anim->SetFloat("Missing", 1);
    r.anim->SetFloat("Hidden", 1); // a bool, not a float
    // One warning for the unknown name and one for the wrong type.
    EXPECT_EQ(tw.log.CountContaining("parameter '"), 2);
    // The rejected float must not have been turned into true.
    EXPECT_FALSE(r.anim->GetBool("Hidden"));
}

TEST(Animator, AddedAtRunTimePlaysItsDefaultState) {
    TestWorld tw(0.1f);
    auto go = GameObject::Create("Late");
    // Lets the object live for a while first, so the animator joins one that is already running.
    tw.Step(2);
    auto rec = go->AddComponent<EventRecorder>();
    rec->Listen("Began");
    auto anim = go->AddComponent<Animator>(ParseController(kPopup));
    // The default state can be read before any step has run.
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("Open"));
    tw.Step();
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"Began"}));
    // The first step after adding already plays: 0.1 s of the 0.25 s clip gives a scale of 0.4.
    EXPECT_NEAR(go->transform()->localScale().x, 0.4f, 1e-4f);
    // And a controller given later starts its default state too.
    auto other = GameObject::Create("Later")->AddComponent<Animator>();
    other->SetController(ParseController(kWave));
    EXPECT_TRUE(other->GetCurrentAnimatorStateInfo().IsName("Wave"));
}

TEST(Animator, EndEventThatHidesTheObjectStopsTheRest) {
    TestWorld tw(0.3f);
    Rig r = MakeRig(kPopup, {"Late"});
    // Lets Mid hide the object the first time only. Without it the second run would be cut short
    // too, and Late would never arrive.
    bool hidden = false;
    r.events->RegisterMessage("Mid", [&] {
        if (!hidden) r.go->SetActive(false);
        hidden = true;
    });
    // This 0.3 s step passes both Mid (0.1) and Late (0.2), so Late is already due when Mid's
    // handler switches the object off.
    tw.Step();
    EXPECT_TRUE(r.events->calls.empty()) << "events after the one that hid the object are dropped";
    // Shown again, the animator starts over in its default state.
    r.go->SetActive(true);
    tw.Step();
    EXPECT_EQ(r.events->calls, (std::vector<std::string>{"Late(x)"}));
}

TEST(Animator, PlayWhileOffWinsOverTheRestartOnEnable) {
    TestWorld tw(0.1f);
    Rig r = MakeRig(kPopup);
    r.go->SetActive(false);
    // Enabling normally restarts the default state, here Open, so a Play made while the object is
    // off has to be remembered until then.
    r.anim->Play("Closing");
    r.go->SetActive(true);
    EXPECT_TRUE(r.anim->GetCurrentAnimatorStateInfo().IsName("Closing"));
}

TEST(Animator, SpeedScaledAndUnscaledTime) {
    TestWorld tw(0.1f);
    Rig scaled = MakeRig(kPopup);
    Rig unscaled = MakeRig(kPopup);
    unscaled.anim->updateMode = AnimatorUpdateMode::UnscaledTime;
    scaled.anim->speed = 0.5f;
    // With scaled time stopped, only the animator on unscaled time moves: 0.1 s of 0.25 s is 0.4.
    Time::SetTimeScale(0.0f);
    tw.Step();
    EXPECT_FLOAT_EQ(scaled.anim->GetCurrentAnimatorStateInfo().normalizedTime, 0.0f);
    EXPECT_NEAR(unscaled.anim->GetCurrentAnimatorStateInfo().normalizedTime, 0.4f, 1e-4f);
    Time::SetTimeScale(1.0f);
    tw.Step();
    // Half speed applies on top of the time scale: 0.1 s * 0.5 / 0.25 s = 0.2.
    EXPECT_NEAR(scaled.anim->GetCurrentAnimatorStateInfo().normalizedTime, 0.2f, 1e-4f);
}

// Keeps material values in maps under "object.property" and accepts any name, so a test can read
// what the animator wrote without a renderer.
class FakeBinder : public PropertyBinder {
public:
    std::map<std::string, float> floats;
    std::map<std::string, Color> colors;
    bool SetFloat(GameObject& go, const std::string& p, float v) override {
        floats[go.name() + "." + p] = v;
        return true;
    }
    bool GetColor(GameObject& go, const std::string& p, Color& c) override {
        auto it = colors.find(go.name() + "." + p);
        // Gives a recognisable colour until one has been written, and after that the written one.
        // This shows whether the animator reads the current colour before it changes a single
        // channel.
        c = it == colors.end() ? Color(0.2f, 0.4f, 0.6f, 1) : it->second;
        return true;
    }
    bool SetColor(GameObject& go, const std::string& p, const Color& c) override {
        colors[go.name() + "." + p] = c;
        return true;
    }
};

TEST(Animator, MaterialValuesAndActiveFlag) {
    TestWorld tw(0.1f);
    auto binder = std::make_shared<FakeBinder>();
    AnimationBindings::AddBinder(binder);
    auto ctrl = ParseController(R"({"clips": {"Glow": {"length": 1, "curves": [
        {"path": "Pivot", "property": "material._Glow", "keys": [[0, 0], [1, 10]]},
        {"path": "Pivot", "property": "material._Color.a", "keys": [[0, 1], [1, 0]]},
        {"path": "Pivot", "property": "active", "keys": [[0, 1], [0.45, 0]]}]}},
      "states": [{"name": "Glow", "clip": "Glow"}]})");
    auto go = GameObject::Create("Root");
    auto pivot = GameObject::Create("Pivot");
    pivot->transform()->SetParent(go->transform());
    go->AddComponent<Animator>(ctrl);
    tw.Step(3);
    // Names reach the binder without the "material." prefix, and for single channels without the
    // ".a". After 0.3 s the glow is 0.3 * 10 = 3 and the alpha 1 - 0.3 = 0.7.
    EXPECT_NEAR(binder->floats["Pivot._Glow"], 3.0f, 1e-4f);
    Color c = binder->colors["Pivot._Color"];
    EXPECT_NEAR(c.a, 0.7f, 1e-4f);
    EXPECT_FLOAT_EQ(c.r, 0.2f) << "channels the clip does not key are kept";
    // Blending would already have brought the flag down to about 0.33 at 0.3 s; stepping keeps it
    // at 1 until the 0.45 s key.
    EXPECT_TRUE(pivot->activeSelf());
    tw.Step(2);
    EXPECT_FALSE(pivot->activeSelf()) << "the active flag steps, it is not blended";
    // Binders are registered globally, so this one is removed before other tests run.
    AnimationBindings::RemoveBinder(binder);
}

TEST(Animator, DestroyedAnimatorLeavesTheSystem) {
    TestWorld tw;
    // The system is shared, so the test compares with the count found here and does not assume it
    // starts at zero.
    size_t before = AnimationSystem::Get().animatorCount();
    auto go = GameObject::Create("Gone");
    go->AddComponent<Animator>(ParseController(kPopup));
    EXPECT_EQ(AnimationSystem::Get().animatorCount(), before + 1);
    Destroy(go);
    // The count is read only after a step has followed Destroy.
    tw.Step();
    EXPECT_EQ(AnimationSystem::Get().animatorCount(), before);
}

} // namespace

// An idle default state that poses nothing, and a close clip that leaves the
// object shrunk, moved, turned and with a child hidden: after an off and on the
// object must look as it did before the first clip touched it.
TEST(Animator, SwitchedOffAndOnRestartsAndPutsDrivenValuesBack) {
    const char* kScreen = R"({
      "clips": {"Shut": {"length": 0.2, "curves": [
          {"path": "", "property": "localScale.x", "keys": [[0, 1], [0.2, 0.85]]},
          {"path": "", "property": "localScale.y", "keys": [[0, 1], [0.2, 0.85]]},
          {"path": "Pivot", "property": "localPosition.y", "keys": [[0, 0], [0.2, 5]]},
          {"path": "Pivot", "property": "localRotation.z", "keys": [[0, 0], [0.2, 40]]},
          {"path": "Pivot", "property": "active", "keys": [[0, 1], [0.2, 0]]}]}},
      "defaultState": "Idle",
      "states": [{"name": "Idle"}, {"name": "Shut", "clip": "Shut"}]
    })";
    TestWorld tw(0.1f);
    Rig r = MakeRig(kScreen);
    auto pivot = r.go->transform()->Find("Pivot");
    // These values differ from the clip's first keys (scale 1, height 0), so getting them back
    // proves they were taken from the object and not from the start of the clip.
    r.go->transform()->SetLocalScale(Vector3(2, 3, 1));
    pivot->SetLocalPosition(Vector3(1, 2, 3));
    tw.Step();
    r.anim->Play("Shut");
    // 0.3 s is beyond the 0.2 s clip, so every curve has reached its last key.
    tw.Step(3);
    // The checks further down mean something only if the clip really changed the object, so the
    // test stops here otherwise.
    ASSERT_NEAR(r.go->transform()->localScale().x, 0.85f, 1e-4f);
    ASSERT_FALSE(pivot->owner()->activeSelf());

    // No step runs between off and on or before the checks, so the values must be back as soon as
    // the switch is done.
    r.go->SetActive(false);
    r.go->SetActive(true);
    EXPECT_TRUE(r.anim->GetCurrentAnimatorStateInfo().IsName("Idle"));
    EXPECT_EQ(r.go->transform()->localScale(), Vector3(2, 3, 1));
    EXPECT_EQ(pivot->localPosition(), Vector3(1, 2, 3));
    EXPECT_NEAR(pivot->localEulerAngles().z, 0.0f, 1e-3f);
    EXPECT_TRUE(pivot->owner()->activeSelf());
    // Further steps must not bring back anything from the Shut clip.
    tw.Step(2);
    EXPECT_EQ(r.go->transform()->localScale(), Vector3(2, 3, 1)) << "the idle state poses nothing";

    // Kept state: the values stay where the clip left them.
    r.anim->Play("Shut");
    tw.Step(3);
    // Set while the clip's end pose is still on the object, so the next off and on must leave x at
    // 0.85 and not return it to 2.
    r.anim->keepStateOnDisable = true;
    r.go->SetActive(false);
    r.go->SetActive(true);
    EXPECT_NEAR(r.go->transform()->localScale().x, 0.85f, 1e-4f);
}
