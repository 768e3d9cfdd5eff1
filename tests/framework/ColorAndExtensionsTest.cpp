/*
 * Checks colour mixing in red, yellow and blue, the helpers that walk and blend transforms, the
 * list shuffle, and the helpers that start and stop a tree of particle systems. Each test calls
 * the static helpers directly and compares with fixed numbers. Tests that build game objects first
 * create a TestWorld and keep it until they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"
#include "framework/ColorRYB.h"
#include "framework/Extensions.h"
#include "engine/math/Quat.h"
#include "engine/math/Random.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {
void ExpectColor(const Color& c, float r, float g, float b, float eps = 1e-4f) {
    EXPECT_NEAR(c.r, r, eps);
    EXPECT_NEAR(c.g, g, eps);
    EXPECT_NEAR(c.b, b, eps);
}
} // namespace

// The way back is neither an exact inverse nor clamped: pure blue becomes RYB (0, 0, 0.5) and
// returns as (0.5, 0.5, 1.5). White maps to all zeros and black to all ones, as with paint, where
// more pigment is darker.
TEST(ColorRYB, WorkedConversions) {
    struct Case {
        Color rgb;
        ColorRYB ryb;
        Color back;
    } cases[] = {
        {{1, 0, 0}, {1, 0, 0, 1}, {1, 0, 0}},           {{1, 1, 0}, {0, 1, 0, 1}, {1, 1, 0}},
        {{0, 0, 1}, {0, 0, 0.5f, 1}, {0.5f, 0.5f, 1.5f}}, {{0, 1, 0}, {0, 0.5f, 0.5f, 1}, {0.5f, 1.5f, 0.5f}},
        {{1, 0.5f, 0}, {0.5f, 0.5f, 0, 1}, {1.5f, 1, 0.5f}}, {{1, 1, 1}, {0, 0, 0, 1}, {1, 1, 1}},
        {{0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0}},           {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        ColorRYB ryb = ColorRYB::RGBToRYB(c.rgb);
        EXPECT_NEAR(ryb.r, c.ryb.r, 1e-5f);
        EXPECT_NEAR(ryb.y, c.ryb.y, 1e-5f);
        EXPECT_NEAR(ryb.b, c.ryb.b, 1e-5f);
        ExpectColor(ColorRYB::RYBToRGB(ryb), c.back.r, c.back.g, c.back.b);
    }
    ExpectColor(ColorRYB::RYBToRGB({0, 0, 1, 1}), 0, 0, 1);
    ExpectColor(ColorRYB::RYBToRGB({0, 1, 1, 1}), 0, 1, 0);
    ExpectColor(ColorRYB::RYBToRGB({1, 1, 0, 1}), 1, 0.5f, 0);
    ExpectColor(ColorRYB::RYBToRGB({1, 0, 1, 1}), 0.5f, 0, 1);
}

TEST(ColorRYB, AveragesAndEquality) {
    std::vector<Color> blueYellow{{0, 0, 1, 1}, {1, 1, 0, 1}};
    // The two averages differ for the same pair: the last channel is 0.29289, which is 1 -
    // sqrt(0.5), against 0.5 for the plain average.
    ExpectColor(ColorRYB::GetAverageSqrt(blueYellow), 0.54289f, 1.29289f, 0.29289f);
    ExpectColor(ColorRYB::GetAverage(blueYellow), 0.75f, 1.5f, 0.5f);
    // Alpha is averaged plainly even here: 1 and 0 give 0.5, where a root of the mean square would
    // give 0.707.
    EXPECT_NEAR(ColorRYB::GetAverageSqrt({{1, 0, 0, 1}, {1, 1, 1, 0}}).a, 0.5f, 1e-6f);
    // Comparison ignores alpha, so the hash must ignore it too, or equal colours could land in
    // different buckets of a hash table.
    ColorRYB a(0.1f, 0.2f, 0.3f, 1), b(0.1f, 0.2f, 0.3f, 0);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_FALSE(a.Equals(nullptr));
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_TRUE(a != ColorRYB(0.1f, 0.2f, 0.4f, 1));
}

// Both direct children come before the first grandchild, siblings keep the order in which they
// were attached, and the root itself is not listed.
TEST(TransformExtensions, ChildWalkOrderAndTags) {
    TestWorld tw;
    auto root = GameObject::Create("root")->transform();
    auto make = [](const char* name, const Ref<Transform>& parent) {
        auto t = GameObject::Create(name)->transform();
        t->SetParent(parent);
        return t;
    };
    auto a = make("A", root), b = make("B", root);
    make("A1", a)->owner()->SetTag("Pick");
    make("A2", a);
    make("B1", b)->owner()->SetTag("Pick");
    std::vector<std::string> names;
    for (auto& t : TransformExtensions::GetAllChildren(*root, true)) names.push_back(t->owner()->name());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "A1", "A2", "B1"}));
    // GetChild(1) of A is A2, a leaf, so the list is empty.
    EXPECT_EQ(TransformExtensions::GetAllChildren(*a->GetChild(1), false).size(), 0u);
    EXPECT_EQ(TransformExtensions::GetChildrenWithTag(*root, "Pick").size(), 2u);
}

TEST(TransformExtensions, ResetWorldAndLerp) {
    TestWorld tw;
    auto parent = GameObject::Create("p")->transform();
    parent->SetLocalScale(Vector3(2));
    auto child = GameObject::Create("c")->transform();
    child->SetParent(parent);
    // The parent is scaled by 2, so a world scale of 1 needs a local scale of 1 / 2 = 0.5.
    TransformExtensions::ResetWorld(*child);
    EXPECT_NEAR(child->localScale().x, 0.5f, 1e-6f);
    EXPECT_NEAR(child->lossyScale().x, 1.0f, 1e-6f);

    auto from = GameObject::Create("from")->transform();
    auto to = GameObject::Create("to")->transform();
    to->SetPosition({4, 0, 2});
    to->SetRotation(Euler(0, 90, 0));
    auto t = GameObject::Create("t")->transform();
    // Time 1.5 is held at 1, so the result is the target itself; unclamped, x would reach 6
    // instead of 4.
    TransformExtensions::Lerp(*t, *from, *to, 1.5f);
    EXPECT_EQ(t->position(), to->position());
    EXPECT_NEAR(QuatAngle(t->rotation(), to->rotation()), 0.0f, 1e-3f);
}

// Half way the transform sits half way in position, rotation and (when asked)
// scale; a lerp that jumped to the target or ignored the scale flag fails here.
TEST(TransformExtensions, LerpBlendsPositionRotationAndScaleByTime) {
    TestWorld tw;
    auto from = GameObject::Create("from")->transform();
    auto to = GameObject::Create("to")->transform();
    from->SetPosition({0, 2, 0});
    to->SetPosition({4, 2, 8});
    to->SetRotation(Euler(0, 90, 0));
    from->SetLocalScale(Vector3(1));
    to->SetLocalScale(Vector3(3));
    // Position at 0.25 is (0, 2, 0) + 0.25 * (4, 0, 8) = (1, 2, 2), and scale stays 1 because the
    // flag is off. At 0.5 with the flag on, scale is 1 + 0.5 * 2 = 2. Time -1 is held at 0.
    struct Case {
        float time;
        bool scale;
        Vector3 position;
        float yaw;
        float scaleX;
    };
    for (const Case& c : {Case{0.25f, false, {1, 2, 2}, 22.5f, 1}, Case{0.5f, true, {2, 2, 4}, 45, 2},
                          Case{-1, true, {0, 2, 0}, 0, 1}, Case{0, false, {0, 2, 0}, 0, 1}}) {
        auto t = GameObject::Create("t")->transform();
        TransformExtensions::Lerp(*t, *from, *to, c.time, c.scale);
        EXPECT_NEAR(glm::distance(t->position(), c.position), 0.0f, 1e-4f) << c.time;
        // Normalised linear blending is not uniform in angle; a few degrees off half way at most.
        EXPECT_NEAR(QuatAngle(t->rotation(), from->rotation()), c.yaw, 3.0f) << c.time;
        EXPECT_NEAR(t->localScale().x, c.scaleX, 1e-4f) << c.time;
    }
}

TEST(ListExtension, ShuffleKeepsEveryElementOnce) {
    std::vector<int> v(50);
    std::iota(v.begin(), v.end(), 0);
    ListExtension::Shuffle(v);
    std::vector<int> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    // After sorting, index i must hold i, so a lost or doubled element shows up.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(sorted[static_cast<size_t>(i)], i);
    std::vector<int> one{7};
    ListExtension::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{7});
    std::vector<int> none;
    ListExtension::Shuffle(none);
    EXPECT_TRUE(none.empty());
}

// Every order of three comes out about as often as the others: a shuffle that
// does nothing, or one that leaves the last place alone, fails here.
TEST(ListExtension, ShuffleDrawsEveryOrderEvenly) {
    // The fixed seed makes the counts repeat, so the tolerance below cannot fail by chance on a
    // later run.
    Random::InitState(1234);
    std::map<std::vector<int>, int> seen;
    // 6000 runs over 3! = 6 orders expect 1000 each, with 6000 / 30 = 200 allowed either way,
    // almost seven standard deviations.
    constexpr int kRuns = 6000;
    for (int i = 0; i < kRuns; ++i) {
        std::vector<int> v{0, 1, 2};
        ListExtension::Shuffle(v);
        ++seen[v];
    }
    // An order that never came up has no entry, so the loop below would miss it.
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, count] : seen)
        EXPECT_NEAR(count, kRuns / 6, kRuns / 30) << order[0] << order[1] << order[2];
}

// Each acts on the system and the systems below it that are switched on; one
// under a switched-off object is left exactly as it was.
TEST(ParticleSystemExstensions, ActOnActiveSystemsAndLeaveAnInactiveChildAlone) {
    TestWorld tw;
    auto root = GameObject::Create("burst");
    auto rootPs = root->AddComponent<ParticleSystem>();
    auto spark = GameObject::Create("spark");
    spark->transform()->SetParent(root->transform());
    auto sparkPs = spark->AddComponent<ParticleSystem>();
    auto hidden = GameObject::Create("hidden");
    hidden->transform()->SetParent(root->transform());
    auto hiddenPs = hidden->AddComponent<ParticleSystem>();
    hiddenPs->main.playOnAwake = false;
    hiddenPs->emission.enabled = false;
    hidden->SetActive(false);
    // Both active systems start in the opposite state, so the checks below see the effect of
    // PlayAllParticles.
    for (auto& p : {rootPs, sparkPs}) {
        p->Stop(false);
        p->emission.enabled = false;
    }

    ParticleSystemExstensions::PlayAllParticles(*rootPs);
    for (auto& p : {rootPs, sparkPs}) {
        EXPECT_TRUE(p->emission.enabled);
        EXPECT_TRUE(p->isPlaying());
    }
    EXPECT_FALSE(hiddenPs->emission.enabled);
    EXPECT_FALSE(hiddenPs->isPlaying());

    // Turned on so that a stop reaching the hidden system would show.
    hiddenPs->emission.enabled = true;
    ParticleSystemExstensions::StopEmissionAllParticles(*rootPs);
    EXPECT_FALSE(rootPs->emission.enabled);
    EXPECT_FALSE(sparkPs->emission.enabled);
    EXPECT_TRUE(hiddenPs->emission.enabled);

    ParticleSystemExstensions::StopAllParticles(*rootPs);
    EXPECT_FALSE(rootPs->isEmitting());
    EXPECT_FALSE(sparkPs->isEmitting());
}
