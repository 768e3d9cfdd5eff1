/*
 * Fills a particle system with non-default settings, instantiates its object and checks that the
 * copy holds the same values. References inside the copied hierarchy must point at the copy's own
 * objects, and the copy must obey playOnAwake. At the end the original's fields are written as
 * JSON to confirm that the modules appear under their names.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Json.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

TEST(ParticleTemplate, CopiesKeepEveryModuleAndPointInsideTheCopy) {
    TestWorld tw(0.05f);
    auto root = GameObject::Create("Splash");
    auto plane = GameObject::Create("Surface");
    // Being a child of the root makes the plane part of what is copied, so the reference in
    // collision.planes has a counterpart to follow to.
    plane->transform()->SetParent(root->transform());
    auto ps = root->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.startColor = MinMaxGradient(Color::red(), Color::blue());
    ps->main.stopAction = ParticleSystemStopAction::Destroy;
    ps->emission.rateOverTime = 0.0f;
    // Two cycles and a range of 4 to 6 cover both a plain field and a nested MinMaxFloat inside a
    // list element.
    ps->emission.bursts = {{0.0f, MinMaxFloat(4.0f, 6.0f), 2, 0.1f}};
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = Gradient::Blend(Color::white(), Color::clear());
    ps->collision.enabled = true;
    ps->collision.planes = {plane->transform()};
    ps->useAutoRandomSeed = false;
    ps->randomSeed = 99;

    auto copy = Instantiate(root);
    auto cps = copy->GetComponent<ParticleSystem>();
    ASSERT_TRUE(cps);
    EXPECT_EQ(cps->main.startColor.mode, GradientMode::TwoColors);
    EXPECT_EQ(cps->main.startColor.colorMin, Color::red());
    EXPECT_EQ(cps->main.stopAction, ParticleSystemStopAction::Destroy);
    ASSERT_EQ(cps->emission.bursts.size(), 1u);
    EXPECT_EQ(cps->emission.bursts[0].cycleCount, 2);
    EXPECT_FLOAT_EQ(cps->emission.bursts[0].count.constantMin, 4.0f);
    // The end of the gradient is compared, as it shows that the colour keys were copied and not
    // just the enabled flag.
    EXPECT_EQ(cps->colorOverLifetime.color.Evaluate(1.0f), Color::clear());
    EXPECT_EQ(cps->randomSeed, 99);
    ASSERT_EQ(cps->collision.planes.size(), 1u);
    EXPECT_EQ(cps->collision.planes[0].Get(), copy->transform()->Find("Surface").Get())
        << "the plane reference follows into the copy";
    EXPECT_FALSE(cps->isPlaying()) << "playOnAwake was off";

    // The saved form lists the modules by name.
    std::string json = DumpJson(WriteObjectFields(*ps));
    // Only the presence of each key is checked, so the order and layout of the saved form can
    // change freely.
    for (const char* key : {"\"main\"", "\"emission\"", "\"bursts\"", "\"collision\"", "\"flyIn\""})
        EXPECT_NE(json.find(key), std::string::npos) << key;
}

} // namespace
