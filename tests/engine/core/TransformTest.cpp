#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/math/Quat.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(Transform, WorldPoseComposesThroughParents) {
    TestWorld tw;
    auto parent = GameObject::Create("parent")->transform();
    auto child = GameObject::Create("child")->transform();
    parent->SetPosition({1, 0, 0});
    parent->SetRotation(Euler(0, 90, 0));
    parent->SetLocalScale({2, 2, 2});
    child->SetParent(parent, false);
    child->SetLocalPosition({0, 0, 1});
    ExpectNear(child->position(), {3, 0, 0}); // +z turned to +x, scaled by 2
    ExpectNear(child->forward(), {1, 0, 0});
    ExpectNear(parent->InverseTransformPoint(child->position()), {0, 0, 1});
    ExpectNear(child->lossyScale(), {2, 2, 2});
}

TEST(Transform, SetParentKeepsWorldPoseOrLocalPose) {
    TestWorld tw;
    auto parent = GameObject::Create("parent")->transform();
    parent->SetPosition({0, 5, 0});
    auto a = GameObject::Create("a")->transform();
    a->SetPosition({1, 1, 1});
    a->SetParent(parent, true);
    ExpectNear(a->position(), {1, 1, 1});
    ExpectNear(a->localPosition(), {1, -4, 1});
    auto b = GameObject::Create("b")->transform();
    b->SetPosition({1, 1, 1});
    b->SetParent(parent, false);
    ExpectNear(b->position(), {1, 6, 1});
    b->SetParent(nullptr);
    ExpectNear(b->position(), {1, 6, 1});
    EXPECT_EQ(b->owner()->scene()->rootCount(), 2);
}

TEST(Transform, FindByPathAndSiblingOrder) {
    TestWorld tw;
    auto root = GameObject::Create("Screen")->transform();
    auto pages = GameObject::Create("PageSelect")->transform();
    pages->SetParent(root);
    for (const char* n : {"1", "2", "3"}) GameObject::Create(n)->transform()->SetParent(pages);
    auto third = root->Find("PageSelect/3");
    ASSERT_TRUE(third);
    EXPECT_EQ(third->GetSiblingIndex(), 2);
    EXPECT_FALSE(root->Find("PageSelect/4"));
    third->SetAsFirstSibling();
    EXPECT_EQ(pages->GetChild(0)->owner()->name(), "3");
    EXPECT_TRUE(third->IsChildOf(*root));
}

TEST(Transform, ParentingToADescendantIsRefused) {
    TestWorld tw;
    auto a = GameObject::Create("a")->transform();
    auto b = GameObject::Create("b")->transform();
    b->SetParent(a);
    a->SetParent(b);
    EXPECT_EQ(b->parent().Get(), a.Get());
    EXPECT_FALSE(a->parent());
    EXPECT_TRUE(tw.log.Contains("descendant"));
}

TEST(Transform, ReparentingUnderAnInactiveParentSwitchesTheObjectOff) {
    TestWorld tw;
    auto off = GameObject::Create("off");
    off->SetActive(false);
    auto child = GameObject::Create("child");
    child->transform()->SetParent(off->transform());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
}

TEST(Transform, LookAtAndChangeStamp) {
    TestWorld tw;
    auto t = GameObject::Create("t")->transform();
    auto child = GameObject::Create("c")->transform();
    child->SetParent(t);
    auto before = child->changeStamp();
    t->LookAt(Vector3(0, 0, -5));
    ExpectNear(t->forward(), {0, 0, -1});
    EXPECT_NE(child->changeStamp(), before) << "moving a parent marks its children";
}
