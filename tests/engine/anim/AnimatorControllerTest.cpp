/*
 * Checks how JSON text becomes controllers and clips, and how the result then plays. The tests go
 * from text that must be refused, through curve sampling and loading by name, to a three-layer
 * controller run in a stepped world. The text source and the controller and clip registries
 * outlive a single test, so the tests that fill them empty them again before returning.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "tests/engine/anim/AnimTestUtil.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

TEST(AnimatorController, MalformedFilesSayWhy) {
    struct Case {
        const char* json;
        const char* fragment;
    };
    const Case cases[] = {
        {"[1, 2]", "JSON object"},
        {"{}", "needs \"states\""},
        {R"({"states": [{"name": "A"}], "defaultState": "B"})", "default state \"B\""},
        {R"({"states": [{"name": "A", "transitions": [{"to": "Z", "exitTime": 1}]}]})",
         "missing state \"Z\""},
        {R"({"states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"if": "go"}]}]}]})",
         "missing parameter \"go\""},
        {R"({"states": [{"name": "A", "clip": "Nowhere"}]})", "missing clip \"Nowhere\""},
        {R"({"clips": {"c": {"curves": [{"property": "colour", "keys": [[0, 1]]}]}}, "states": [{"name": "A"}]})",
         "unknown property \"colour\""},
        {R"({"parameters": [{"name": "p", "type": "vector"}], "states": [{"name": "A"}]})",
         "unknown parameter type"},
        {R"({"parameters": [{"name": "p", "type": "float"}, {"name": "p", "type": "int"}], "states": [{"name": "A"}]})",
         "declared twice"},
        {R"({"states": [{"name": "A", "timeParameter": "t"}]})", "missing parameter \"t\""},
        {"{\"states\": [", ""}, // not JSON at all: the parser's own message
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AnimatorController::FromJson("bad", c.json, error), nullptr) << c.json;
        // Returning null is not enough: the error has to name the offending item, so that someone
        // editing a controller can find it. The JSON is printed on failure because the cases share
        // this loop.
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.json << " -> " << error;
        EXPECT_FALSE(error.empty());
    }
}

TEST(AnimatorController, CurveInterpolationForms) {
    std::string error;
    auto clip = AnimationClip::FromJson("c", R"({"length": 2, "curves": [
        {"property": "localPosition.x", "keys": [[0, 0], [1, 10], [2, 0]]},
        {"property": "localPosition.y", "interpolation": "constant", "keys": [[0, 0], [1, 10]]},
        {"property": "localPosition.z", "keys": [{"time": 0, "value": 0, "in": 0, "out": 0}, {"time": 1, "value": 1}]}]})",
                                        error);
    ASSERT_TRUE(clip) << error;
    ASSERT_EQ(clip->curves().size(), 3u);
    // Keys without tangents join in straight lines: half way from 0 to 10 is 5, and half way back
    // down from 10 to 0 is 5 again.
    EXPECT_NEAR(clip->curves()[0].curve.Evaluate(0.5f), 5.0f, 1e-4f);
    EXPECT_NEAR(clip->curves()[0].curve.Evaluate(1.5f), 5.0f, 1e-4f);
    // A constant curve holds the earlier key right up to the next one, then jumps: still 0 at
    // 0.99, and 10 at exactly 1.
    EXPECT_FLOAT_EQ(clip->curves()[1].curve.Evaluate(0.99f), 0.0f);
    EXPECT_FLOAT_EQ(clip->curves()[1].curve.Evaluate(1.0f), 10.0f);
    // A flat start tangent eases in: below the straight line early on.
    EXPECT_LT(clip->curves()[2].curve.Evaluate(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(clip->length(), 2.0f);
}

TEST(AnimatorController, LoadsByNameThroughTheTextSourceOnce) {
    TestWorld tw;
    // Counts calls into the source, which shows whether the second Load was answered from the
    // registry.
    int reads = 0;
    AnimatorController::SetTextSource([&](const std::string& name) -> std::optional<std::string> {
        ++reads;
        if (name != "Chest") return std::nullopt;
        return R"({"states": [{"name": "Closed"}, {"name": "Opening Chest"}]})";
    });
    auto a = AnimatorController::Load("Chest");
    auto b = AnimatorController::Load("Chest");
    ASSERT_TRUE(a);
    // Both loads must give the same shared controller, not two equal ones. The read count is taken
    // before another name is asked for, as that could raise it.
    EXPECT_EQ(a, b);
    EXPECT_EQ(reads, 1);
    // The text has neither "layers" nor "defaultState": top-level states become layer 0, and the
    // first one listed is the default.
    EXPECT_EQ(a->layers[0].defaultState, "Closed");
    EXPECT_EQ(AnimatorController::Load("Missing"), nullptr);
    EXPECT_TRUE(tw.log.Contains("no controller named Missing"));
    // The source captures a local by reference, so it has to be taken out before this test
    // returns.
    AnimatorController::SetTextSource(nullptr);
    AnimatorController::ClearRegistry();
}

TEST(AnimatorController, RegisteredClipsAndLayersOverride) {
    TestWorld tw(0.1f);
    auto bob = std::make_shared<AnimationClip>("Bob", 1.0f, true);
    bob->SetCurve("", AnimatedProperty::LocalPositionY, AnimationCurve::Linear(0, 0, 1, 1));
    bob->SetCurve("", AnimatedProperty::LocalPositionX, AnimationCurve::Constant(0, 1, 7));
    // Must come before the parse, because a state naming a clip that is neither in the file nor
    // registered makes the whole controller fail to load.
    AnimationClip::Register("Bob", bob);
    auto ctrl = ParseController(
        R"({"clips": {"Lift": {"curves": [{"property": "localPosition.y", "keys": [[0, 5], [1, 5]]}]}},
      "layers": [
        {"name": "Base", "states": [{"name": "Bob", "clip": "Bob"}]},
        {"name": "Over", "defaultState": "Rest", "states": [{"name": "Rest"}, {"name": "Lift", "clip": "Lift"}]},
        {"name": "Muted", "weight": 0, "states": [{"name": "Lift", "clip": "Lift"}]}]})");
    ASSERT_TRUE(ctrl);
    auto go = GameObject::Create("Layered");
    auto anim = go->AddComponent<Animator>(ctrl);
    EXPECT_EQ(anim->layerCount(), 3);
    tw.Step(2);
    // Two 0.1 s steps put Bob's 0-to-1 rise at 0.2. "Over" rests in a state without a clip, and
    // "Muted" does play Lift, which would give 5 if its weight counted.
    EXPECT_NEAR(go->transform()->localPosition().y, 0.2f, 1e-4f) << "a weight-0 layer poses nothing";
    // Layer -1 finds the first layer holding the state; naming a layer targets it.
    anim->Play("Lift", 1);
    tw.Step();
    // A later layer replaces the value of an earlier one: Bob alone would give 0.3 by now, and a
    // sum would give 5.3.
    EXPECT_FLOAT_EQ(go->transform()->localPosition().y, 5.0f);
    // Lift has no x curve, so Bob's constant 7 still comes through.
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 7.0f) << "the base layer's other values stay";
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(1).IsName("Lift"));
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Bob"));
    EXPECT_TRUE(anim->HasState(2, AnimatorStringToHash("Lift")));
    EXPECT_FALSE(anim->HasState(0, AnimatorStringToHash("Lift")));
    AnimationClip::ClearRegistry();
}

} // namespace
