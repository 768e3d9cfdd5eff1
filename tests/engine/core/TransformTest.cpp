/*
 * Checks world and local poses, parenting, sibling order and change stamps of transforms. Poses
 * are set on a parent or a child and read back at the other end, which shows how they compose down
 * the hierarchy. Sibling order is checked against a plain vector put through the same moves. The
 * last test runs the same chain of moves twice, with and without reading the pose in between,
 * since reads affect how far a move marks the descendants. Each test makes its TestWorld before
 * any object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>
#include <iterator>

#include "engine/core/GameObject.h"
#include "engine/math/Quat.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {
// Composed rotations and scales pick up rounding errors, so poses are compared within a tolerance,
// axis by axis.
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
    // With false the child keeps its local pose, so the parent's turn and scale apply to what is
    // set next.
    child->SetParent(parent, false);
    child->SetLocalPosition({0, 0, 1});
    ExpectNear(child->position(), {3, 0, 0}); // +z turned to +x, scaled by 2
    ExpectNear(child->forward(), {1, 0, 0});
    // The way back undoes each part: (3, 0, 0) less the parent's position is (2, 0, 0), which
    // halved and turned back is (0, 0, 1).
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
    // Keeping the world height of 1 under a parent at height 5 takes a local height of 1 - 5 = -4.
    ExpectNear(a->localPosition(), {1, -4, 1});
    auto b = GameObject::Create("b")->transform();
    b->SetPosition({1, 1, 1});
    b->SetParent(parent, false);
    // Here the local (1, 1, 1) is kept instead, so the object jumps up by the parent's 5.
    ExpectNear(b->position(), {1, 6, 1});
    // Without a second argument the world pose is kept, so detaching moves nothing.
    b->SetParent(nullptr);
    ExpectNear(b->position(), {1, 6, 1});
    // The roots are the parent and b; a is still a child.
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

// A pool's pivot hands out its oldest child and takes copies back at the
// end, while other code moves children about by sibling index: through any mix
// of these the children stay in the order a plain list would hold them.
TEST(Transform, SiblingOrderHoldsThroughRemovalsAtEitherEndAndBetween) {
    TestWorld tw;
    auto pivot = GameObject::Create("pivot")->transform();
    // The expected order. Every change to the pivot's children below must be made here too, or the
    // comparison means nothing.
    std::vector<Transform*> model;
    std::vector<Ref<Transform>> all;
    for (int i = 0; i < 40; ++i) {
        all.push_back(GameObject::Create(std::to_string(i))->transform());
        all.back()->SetParent(pivot);
        model.push_back(all.back().Get());
    }
    auto expectModel = [&](const char* step) {
        SCOPED_TRACE(step);
        // A wrong count ends the comparison here, before the loop asks for children that are not
        // there.
        ASSERT_EQ(pivot->childCount(), static_cast<int>(model.size()));
        for (size_t i = 0; i < model.size(); ++i) {
            EXPECT_EQ(pivot->GetChildPtr(static_cast<int>(i)), model[i]) << i;
            EXPECT_EQ(model[i]->GetSiblingIndex(), static_cast<int>(i));
        }
        std::vector<Transform*> walked;
        for (int i = 0; i < pivot->childCount(); ++i) walked.push_back(pivot->GetChild(i).Get());
        EXPECT_EQ(walked, model);
    };
    // Takes the entry out of the model and makes the transform a root; the object lives on, so it
    // can be parented again.
    auto detach = [&](size_t at) {
        Transform* t = model[at];
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        t->SetParent(nullptr);
        return t;
    };
    auto place = [&](Transform* t, int index) {
        t->SetSiblingIndex(index);
        auto it = std::find(model.begin(), model.end(), t);
        model.erase(it);
        // The index is clamped after the erase, against the shortened list, so it names the final
        // position and anything too large means last.
        model.insert(model.begin() + std::clamp<std::ptrdiff_t>(index, 0, static_cast<std::ptrdiff_t>(model.size())), t);
    };
    // Oldest first, as copies are handed out, past the point where the freed
    // front is handed back.
    std::vector<Transform*> out;
    for (int i = 0; i < 25; ++i) out.push_back(detach(0));
    expectModel("handed out from the front");
    // 15 children are left: this takes the last, and the next line takes index 7 of the remaining
    // 14.
    out.push_back(detach(model.size() - 1));
    out.push_back(detach(model.size() / 2));
    expectModel("taken from the back and the middle");
    for (Transform* t : out) {
        // All 27 removed children go to the end in the order they left, which brings the count
        // back to 40.
        t->SetParent(pivot.Get());
        model.push_back(t);
    }
    expectModel("returned at the end");
    // Frees room at the front again, so that the moves below work on a list that no longer starts
    // at its first slot.
    for (int i = 0; i < 10; ++i) detach(0);
    place(model.back(), 0);
    place(model[3], 0);
    place(model.front(), 7);
    // An index far past the end is accepted and puts the child last.
    place(model[2], 1 << 30);
    expectModel("moved by sibling index over a freed front");
    while (!model.empty()) detach(model.size() % 3 == 0 ? 0 : model.size() - 1);
    // The loop above took from the front at sizes divisible by three and from the back otherwise,
    // so the list ran empty from both ends.
    expectModel("emptied");
    all.front()->SetParent(pivot.Get());
    model.push_back(all.front().Get());
    expectModel("refilled");
}

TEST(Transform, ParentingToADescendantIsRefused) {
    TestWorld tw;
    auto a = GameObject::Create("a")->transform();
    auto b = GameObject::Create("b")->transform();
    b->SetParent(a);
    // Accepting this would close a loop in which each is the other's ancestor, so both links must
    // stay as they were.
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
    // The object's own flag is untouched; it is off only through its parent.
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

// A move marks the descendants as far down as their poses were read since
// they last moved; every move still shows in each descendant's stamp and
// pose, however the moves and reads interleave.
TEST(Transform, EveryMoveReachesEachDescendantWhetherItsPoseWasReadOrNot) {
    TestWorld tw;
    auto root = GameObject::Create("root")->transform();
    auto mid = GameObject::Create("mid")->transform();
    auto leaf = GameObject::Create("leaf")->transform();
    auto other = GameObject::Create("other")->transform();
    mid->SetParent(root);
    leaf->SetParent(mid);
    leaf->SetLocalPosition(Vector3(0, 0, 1));
    other->SetPosition(Vector3(0, 100, 0));
    ExpectNear(leaf->position(), {0, 0, 1});

    // Each case builds on the state the earlier ones left, so their order matters and leafAt holds
    // the leaf's world position after all moves so far. For example, after the turn the leaf's
    // offset (0, 0, 1) points along +x, and with the root at x = 2 and the middle at height 3 it
    // lands on (3, 3, 0).
    struct Case {
        const char* what;
        std::function<void()> act;
        Vector3 leafAt;
    };
    const Case cases[] = {
        {"the root moved", [&] { root->SetPosition(Vector3(1, 0, 0)); }, {1, 0, 1}},
        {"the root moved again, the leaf unread", [&] { root->SetPosition(Vector3(2, 0, 0)); }, {2, 0, 1}},
        {"the middle moved, unread", [&] { mid->SetLocalPosition(Vector3(0, 3, 0)); }, {2, 3, 1}},
        {"the root turned, unread", [&] { root->SetRotation(AngleAxis(90, Vector3(0, 1, 0))); }, {3, 3, 0}},
        {"the leaf moved itself, then the root", [&] {
             leaf->SetLocalPosition(Vector3(0, 0, 2));
             root->SetPosition(Vector3(0, 0, 0));
         }, {2, 3, 0}},
        {"the middle went under another parent", [&] { mid->SetParent(other, false); }, {0, 103, 2}},
    };
    // The first pass leaves the pose unread until the end, so marks have to add up over several
    // moves; the second reads it after each one.
    for (bool readBetween : {false, true}) {
        for (const Case& c : cases) {
            const auto before = leaf->changeStamp();
            c.act();
            // The stamp must change in both passes, even when the leaf was already marked by an
            // earlier move and not read since.
            EXPECT_NE(leaf->changeStamp(), before) << c.what;
            if (readBetween) ExpectNear(leaf->position(), c.leafAt);
        }
        ExpectNear(leaf->position(), cases[std::size(cases) - 1].leafAt);
        // Back where the cases start from.
        mid->SetParent(root, false);
        mid->SetLocalPosition(Vector3(0.0f));
        // The quaternion is given with w first, so this is no rotation.
        root->SetPositionAndRotation(Vector3(0.0f), Quaternion(1, 0, 0, 0));
        leaf->SetLocalPosition(Vector3(0, 0, 1));
        // This read also brings the leaf's pose up to date, so the second pass starts as the first
        // did.
        ExpectNear(leaf->position(), {0, 0, 1});
    }
}
