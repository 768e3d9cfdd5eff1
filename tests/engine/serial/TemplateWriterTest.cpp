/*
 * Writes live hierarchies to Json and checks that building from the result gives the same objects
 * back. The main path writes a tree, destroys it, builds a new one from the Json, compares the
 * fields and writes again. References inside the tree are stored as paths from its root, and those
 * that have no place in the written tree become null. The remaining checks cover objects left out
 * by flag, writing to a file and a hide flag value the reader rejects.
 */
#include <gtest/gtest.h>

#include "engine/math/Quat.h"
#include "engine/serial/Template.h"
#include "engine/serial/TemplateWriter.h"
#include "tests/engine/serial/TestTypes.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using serial_test::Probe;

namespace {

class TemplateWriterTest : public ::testing::Test {
protected:
    void SetUp() override { serial_test::SetUpSerialTypes(); }
    testing_support::TestWorld tw;
};

TEST_F(TemplateWriterTest, AWrittenHierarchyBuildsBackTheSame) {
    auto root = GameObject::Create("Root");
    root->SetTag("Player");
    root->SetLayer(5);
    root->transform()->SetLocalPosition(Vector3(1, 2, 3));
    root->transform()->SetLocalRotation(Euler(0, 90, 0));
    root->transform()->SetLocalScale(Vector3(2, 2, 2));
    auto a = GameObject::Create("A");
    a->transform()->SetParent(root->transform());
    a->SetActive(false);
    a->SetHideFlags(static_cast<int>(HideFlags::Hidden));
    auto b = GameObject::Create("B");
    b->transform()->SetParent(a->transform());
    auto probe = root->AddComponent<Probe>();
    probe->speed = 7;
    probe->label = "root";
    probe->target = b;
    auto partner = b->AddComponent<Probe>();
    probe->partner = partner;
    partner->SetEnabled(false);
    // The second anchor is empty on purpose: it has to come back empty and must not make the list
    // shorter.
    probe->waypoints = {{Vector3(1, 0, 0), a->transform()}, {Vector3(0, 1, 0), {}}};
    root->AddComponent<serial_test::Unregistered>();

    Json j = TemplateWriter::Write(*root);
    EXPECT_TRUE(tw.log.Contains("Unregistered")) << "a class templates cannot name is reported";
    // Paths start below the root, so B under A is "A/B" without "Root". A reference to an object
    // needs the path alone, while one to a component adds the class to look for on that object.
    // The probe was added first and is therefore component 0.
    EXPECT_EQ(j["components"][0]["target"], Json({{"ref", "A/B"}}));
    EXPECT_EQ(j["components"][0]["partner"], Json({{"ref", "A/B"}, {"component", "Probe"}}));

    // The original goes before the build, so whatever the copy refers to must come from the Json
    // and cannot be a leftover link to the old tree.
    DestroyImmediate(root);
    Ref<GameObject> copy = Templates::Build(j, "written");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->tag(), "Player");
    EXPECT_EQ(copy->layer(), 5);
    EXPECT_EQ(copy->transform()->localPosition(), Vector3(1, 2, 3));
    // The angle was turned into a rotation and back, so it gets a tolerance; the stored vectors
    // around it must match exactly.
    EXPECT_NEAR(copy->transform()->localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(copy->transform()->localScale(), Vector3(2, 2, 2));
    auto ca = copy->transform()->Find("A");
    ASSERT_TRUE(ca);
    EXPECT_FALSE(ca->owner()->activeSelf());
    EXPECT_TRUE(ca->owner()->HasHideFlag(HideFlags::Hidden));
    auto cb = copy->transform()->Find("A/B");
    ASSERT_TRUE(cb);
    auto cp = copy->GetComponent<Probe>();
    ASSERT_TRUE(cp);
    EXPECT_EQ(cp->speed, 7);
    EXPECT_EQ(cp->label, "root");
    EXPECT_EQ(cp->target.Get(), cb->owner());
    EXPECT_EQ(cp->partner.Get(), cb->owner()->GetComponent<Probe>().Get());
    EXPECT_FALSE(cp->partner->enabled());
    ASSERT_EQ(cp->waypoints.size(), 2u);
    EXPECT_EQ(cp->waypoints[0].anchor.Get(), ca.Get());
    EXPECT_FALSE(cp->waypoints[1].anchor);
    // The second result equals the first even though the copy lacks the unregistered component,
    // because that component was left out of the first one too.
    EXPECT_EQ(TemplateWriter::Write(*copy), j) << "writing is stable";
}

TEST_F(TemplateWriterTest, NotSavedObjectsAreLeftOutAndReferencesToThemAreNull) {
    auto root = GameObject::Create("Root");
    auto made = GameObject::Create("Generated");
    made->transform()->SetParent(root->transform());
    // The flag sits on Generated alone. Below is left out with it, being reached only through its
    // parent, and so a reference to Below has nothing to name.
    made->SetHideFlags(static_cast<int>(HideFlags::NotSaved));
    auto below = GameObject::Create("Below");
    below->transform()->SetParent(made->transform());
    auto outside = GameObject::Create("Outside");
    auto probe = root->AddComponent<Probe>();
    probe->target = below;
    probe->partner = outside->AddComponent<Probe>();

    Json j = TemplateWriter::Write(*root);
    EXPECT_TRUE(j["children"].empty());
    EXPECT_TRUE(j["components"][0]["target"].is_null());
    // A scene object outside the hierarchy has no name in it either.
    EXPECT_TRUE(j["components"][0]["partner"].is_null());
    // The flag counts for the object handed in as well: the result is null and not an empty
    // description.
    EXPECT_TRUE(TemplateWriter::Write(*made).is_null());

    const std::string file = tw.dataPath() + "/written.json";
    EXPECT_TRUE(TemplateWriter::WriteFile(*root, file));
    // The writer does not create missing folders. It returns false and logs the failure.
    EXPECT_FALSE(TemplateWriter::WriteFile(*root, tw.dataPath() + "/no/such/folder/x.json"));
    EXPECT_TRUE(tw.log.Contains("could not write"));
}

// A number outside the allowed range fails the whole build with the field named in the log; it is
// not cut down to the bits that fit.
TEST_F(TemplateWriterTest, HideFlagsOutOfRangeFailTheRead) {
    auto bad = ParseJson(R"({"name": "X", "hideFlags": 9})", "test");
    EXPECT_FALSE(Templates::Build(*bad, "flags"));
    EXPECT_TRUE(tw.log.Contains("hideFlags")) << tw.log.Dump();
}

} // namespace
