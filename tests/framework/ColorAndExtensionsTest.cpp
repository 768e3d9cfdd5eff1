#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "engine/core/GameObject.h"
#include "framework/ColorRYB.h"
#include "framework/Extensions.h"
#include "engine/math/Quat.h"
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
    ExpectColor(ColorRYB::GetAverageSqrt(blueYellow), 0.54289f, 1.29289f, 0.29289f);
    ExpectColor(ColorRYB::GetAverage(blueYellow), 0.75f, 1.5f, 0.5f);
    EXPECT_NEAR(ColorRYB::GetAverageSqrt({{1, 0, 0, 1}, {1, 1, 1, 0}}).a, 0.5f, 1e-6f);
    ColorRYB a(0.1f, 0.2f, 0.3f, 1), b(0.1f, 0.2f, 0.3f, 0);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_FALSE(a.Equals(nullptr));
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_TRUE(a != ColorRYB(0.1f, 0.2f, 0.4f, 1));
}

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
    EXPECT_EQ(TransformExtensions::GetAllChildren(*a->GetChild(1), false).size(), 0u);
    EXPECT_EQ(TransformExtensions::GetChildrenWithTag(*root, "Pick").size(), 2u);
}

TEST(TransformExtensions, ResetWorldAndLerp) {
    TestWorld tw;
    auto parent = GameObject::Create("p")->transform();
    parent->SetLocalScale(Vector3(2));
    auto child = GameObject::Create("c")->transform();
    child->SetParent(parent);
    TransformExtensions::ResetWorld(*child);
    EXPECT_NEAR(child->localScale().x, 0.5f, 1e-6f);
    EXPECT_NEAR(child->lossyScale().x, 1.0f, 1e-6f);

    auto from = GameObject::Create("from")->transform();
    auto to = GameObject::Create("to")->transform();
    to->SetPosition({4, 0, 2});
    to->SetRotation(Euler(0, 90, 0));
    auto t = GameObject::Create("t")->transform();
    TransformExtensions::Lerp(*t, *from, *to, 1.5f);
    EXPECT_EQ(t->position(), to->position());
    EXPECT_NEAR(QuatAngle(t->rotation(), to->rotation()), 0.0f, 1e-3f);
}

TEST(ListExtension, ShuffleKeepsEveryElementOnce) {
    std::vector<int> v(50);
    std::iota(v.begin(), v.end(), 0);
    ListExtension::Shuffle(v);
    std::vector<int> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 50; ++i) EXPECT_EQ(sorted[static_cast<size_t>(i)], i);
    std::vector<int> one{7};
    ListExtension::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{7});
}
