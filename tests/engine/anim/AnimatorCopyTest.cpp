/*
 * Checks that an instantiated animator shares its source's controller and settings but not its
 * playback position, and that controllers can be loaded as named assets.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/serial/Assets.h"
#include "engine/serial/Instantiate.h"
#include "tests/engine/anim/AnimTestUtil.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

const char* kIdle =
    R"({"clips": {"Idle": {"length": 1, "curves": [{"property": "localPosition.y", "keys": [[0, 0], [1, 1]]}]}},
  "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Run"}]})";

TEST(AnimatorCopy, CopiesPlayTheSameControllerFromItsDefaultState) {
    TestWorld tw(0.1f);
    auto body = GameObject::Create("Body");
    auto anim = body->AddComponent<Animator>(ParseController(kIdle));
    anim->speed = 2.0f;
    tw.Step(2);
    // Moves the source out of its default state, so that finding the copy in Idle proves the
    // current state was not copied along.
    anim->Play("Run");
    auto copy = Instantiate(body);
    auto canim = copy->GetComponent<Animator>();
    ASSERT_TRUE(canim);
    EXPECT_EQ(canim->controller(), anim->controller());
    EXPECT_FLOAT_EQ(canim->speed, 2.0f);
    EXPECT_TRUE(canim->GetCurrentAnimatorStateInfo().IsName("Idle")) << "a copy starts in the default state";
    tw.Step();
    // One 0.1 s step at the copied speed of 2 is 0.2 s into a clip that rises from 0 to 1 in one
    // second.
    EXPECT_NEAR(copy->transform()->localPosition().y, 0.2f, 1e-4f);
}

TEST(AnimatorCopy, ControllersAreAssetsByName) {
    TestWorld tw;
    AnimatorController::Register("Wand", ParseController(kIdle));
    auto ref = Assets::Load<AnimatorController>("Wand");
    ASSERT_TRUE(ref);
    // The asset path and the controller's own Load must lead to the same object.
    EXPECT_EQ(ref.Get(), AnimatorController::Load("Wand").get());
    AnimatorController::ClearRegistry();
}

} // namespace
