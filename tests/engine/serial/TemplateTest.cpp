/*
 * Follows templates from file, live object or parsed Json to finished objects in the world, and
 * checks that references inside a copy point into that same copy. The creation hook of the test
 * component writes what it sees to a shared journal, so the journal shows both the wake order and
 * that fields and children were in place by then. Failures are judged by the log and by the number
 * of objects in the world. Journal and log are emptied after a test's own preparation where that
 * would blur the result.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/TemplateSource.h"
#include "engine/math/Quat.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Resources.h"
#include "engine/serial/Template.h"
#include "tests/engine/serial/TestTypes.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using serial_test::Journal;
using serial_test::Probe;

namespace {

class TemplateTest : public ::testing::Test {
protected:
    // Files name components by class, and a class that is not registered is left out of the
    // result, so registration has to come before the first template is read.
    void SetUp() override { serial_test::SetUpSerialTypes(); }
    testing_support::TestWorld tw;
};

// Rotations and world positions pick up rounding on the way, so they are compared with a
// tolerance. Values that are stored and copied unchanged are compared exactly in the tests.
void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

} // namespace

TEST_F(TemplateTest, CopyOfATemplateHasItsReferencesBoundInsideIt) {
    // Two copies are made so that the loop can check each one by itself and the lines after it can
    // compare them with each other.
    Ref<GameObject> a = TemplateSource::Instantiate("Tests/Templates/Panel");
    Ref<GameObject> b = TemplateSource::Instantiate("Tests/Templates/Panel");
    ASSERT_TRUE(a && b) << tw.log.Dump();
    EXPECT_EQ(a->name(), "Panel(Clone)");
    EXPECT_EQ(tw.log.Count(LogLevel::Error), 0) << tw.log.Dump();

    for (const Ref<GameObject>& copy : {a, b}) {
        Ref<Probe> root = copy->GetComponent<Probe>();
        Ref<Transform> button = copy->transform()->Find("Body/Button");
        ASSERT_TRUE(root && button);
        Ref<Probe> buttonProbe = button->GetComponent<Probe>();
        EXPECT_EQ(root->speed, 5);
        // Compares identity, not names. The button was looked up in this copy, so a reference left
        // on the loaded template or on the other copy fails.
        EXPECT_EQ(root->target.Get(), button->owner());
        EXPECT_EQ(root->partner.Get(), buttonProbe.Get());
        ASSERT_EQ(root->waypoints.size(), 1u);
        EXPECT_EQ(root->waypoints[0].anchor.Get(), copy->transform()->Find("Body").Get());
        EXPECT_EQ(root->waypoints[0].offset, Vector3(0, 1, 0));
        EXPECT_EQ(buttonProbe->partner.Get(), root.Get()); // "" is the template's root
        EXPECT_FALSE(buttonProbe->enabled());
        ASSERT_TRUE(root->material);
        EXPECT_EQ(root->material->shader, "Unlit");
        EXPECT_EQ(root->spawn.path(), "Tests/Templates/Small");

        EXPECT_EQ(copy->layer(), 5);
        EXPECT_EQ(button->owner()->layer(), 8);
        EXPECT_EQ(copy->tag(), "Player");
        ExpectNear(copy->transform()->position(), Vector3(1, 2, 3));
        ExpectNear(copy->transform()->eulerAngles(), Vector3(0, 90, 0));
        EXPECT_EQ(copy->transform()->localScale(), Vector3(2));
        // Find must reach inactive children too, otherwise the check below could not be made.
        Ref<Transform> hidden = copy->transform()->Find("Hidden");
        ASSERT_TRUE(hidden);
        EXPECT_FALSE(hidden->owner()->activeSelf());
    }
    EXPECT_EQ(a->GetComponent<Probe>()->material.Get(), b->GetComponent<Probe>()->material.Get()); // one asset
    EXPECT_NE(a->GetComponent<Probe>()->target.Get(), b->GetComponent<Probe>()->target.Get());

    // Each copy woke once it was complete; the inactive child did not wake; the
    // loaded template itself never wakes.
    const std::vector<std::string> woke = {"root.Awake partner=button target=Button children=2",
                                           "button.Awake partner=root target=none children=0"};
    // The journal holds the first copy's lines in full, then the second's, with root before button
    // in both: four lines. The two children counted for the root are Body and Hidden. The button's
    // probe wakes although it is disabled, so waking depends on the object being active and not on
    // the component being enabled.
    std::vector<std::string> expected = woke;
    expected.insert(expected.end(), woke.begin(), woke.end());
    EXPECT_EQ(Journal(), expected);

    // The loaded template is outside every scene.
    EXPECT_EQ(World::Get().FindObjectsOfType<Probe>(true).size(), 6u);
    EXPECT_FALSE(GameObject::Find("Panel"));
    // The two roots are the copies a and b. A loaded template kept in the scene would make a
    // third.
    EXPECT_EQ(SceneManager::GetActiveScene()->rootCount(), 2);
    Ref<GameObject> loaded = Resources::LoadTemplate("Tests/Templates/Panel");
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->GetComponent<Probe>()->awakeCalled());
    EXPECT_EQ(Templates::PathOf(loaded.Get()), "Tests/Templates/Panel");
    tw.Step(3);
    // The second load must return the very same object, and three steps of the world must not have
    // destroyed it.
    EXPECT_TRUE(Resources::LoadTemplate("Tests/Templates/Panel") == loaded.Get());
}

TEST_F(TemplateTest, NestedTemplatesAreCopiedIn) {
    Ref<GameObject> outer = TemplateSource::Instantiate("Tests/Templates/Outer");
    ASSERT_TRUE(outer) << tw.log.Dump();
    Ref<Transform> inner = outer->transform()->Find("Inner");
    ASSERT_TRUE(inner);
    ExpectNear(inner->localPosition(), Vector3(0, 5, 0));
    Ref<Transform> button = outer->transform()->Find("Inner/Body/Button");
    ASSERT_TRUE(button);
    // A reference in the outer template can reach into the nested one, so the nested copy has to
    // exist before the outer references are bound.
    EXPECT_EQ(outer->GetComponent<Probe>()->target.Get(), button->owner());
    // The nested copy's own references point into the nested copy.
    EXPECT_EQ(inner->GetComponent<Probe>()->target.Get(), button->owner());
    // The outer object wakes first, yet its line already names the button two levels inside the
    // nested copy: hooks wait until the whole tree is built and bound.
    EXPECT_EQ(Journal().front(), "outer.Awake partner=none target=Button children=1");
}

TEST_F(TemplateTest, BadTemplatesLogOnceAndMakeNothing) {
    // The path serves twice, as the template to load and as text the error must contain. The
    // second field is a further piece of that error: the place of the bad value or the reason.
    struct Case {
        const char* path;
        const char* mentions;
    };
    const Case cases[] = {
        {"Tests/Templates/Broken", "children[0].components[0].speed: expected an integer"},
        {"Tests/Templates/SelfNested", "includes itself"},
    };
    for (const Case& c : cases) {
        tw.log.Clear();
        // Counted before the first attempt, so the limit below covers everything both attempts may
        // have left behind.
        std::size_t objects = World::Get().objectCount();
        EXPECT_FALSE(TemplateSource::Instantiate(c.path)) << c.path;
        // The second attempt fails as well but must add no second error, so a failed load has to
        // be remembered along with its having been reported.
        EXPECT_FALSE(TemplateSource::Instantiate(c.path)) << c.path;
        EXPECT_EQ(tw.log.Count(LogLevel::Error), 1) << tw.log.Dump();
        EXPECT_TRUE(tw.log.Contains(c.path)) << tw.log.Dump();
        EXPECT_TRUE(tw.log.Contains(c.mentions)) << tw.log.Dump();
        // Only the holder of loaded templates may have appeared.
        EXPECT_LE(World::Get().objectCount(), objects + 1) << c.path;
        EXPECT_TRUE(Journal().empty());
    }

    tw.log.Clear();
    EXPECT_FALSE(TemplateSource::Exists("Tests/Templates/Missing"));
    EXPECT_FALSE(TemplateSource::Instantiate("Tests/Templates/Missing"));
    EXPECT_EQ(tw.log.lines().size(), 0u) << "a miss is the caller's to report";

    // A component class nobody registered is left out; the rest is made.
    Ref<GameObject> odd = TemplateSource::Instantiate("Tests/Templates/UnknownClass");
    ASSERT_TRUE(odd);
    EXPECT_TRUE(odd->GetComponent<Probe>());
    EXPECT_TRUE(tw.log.Contains("NoSuchComponent")) << tw.log.Dump();
}

// Builds a live tree with references of both kinds, into the tree and out of it. In the copy the
// first kind must move to the copied objects and the second must stay as it was.
TEST_F(TemplateTest, InstantiatingALiveObjectRemapsInsideAndKeepsOutside) {
    Ref<GameObject> outside = GameObject::Create("Outside");
    Ref<Probe> outsideProbe = outside->AddComponent<Probe>();
    outsideProbe->label = "outside";

    Ref<GameObject> enemy = GameObject::Create("Enemy");
    Ref<GameObject> gun = GameObject::Create("Gun");
    gun->transform()->SetParent(enemy->transform(), false);
    gun->transform()->SetLocalPosition(Vector3(0, 1, 0));
    Ref<GameObject> off = GameObject::Create("Off");
    off->transform()->SetParent(enemy->transform(), false);
    off->SetActive(false);
    Ref<Probe> gunProbe = gun->AddComponent<Probe>();
    gunProbe->label = "gun";
    gunProbe->partner = outsideProbe;
    Ref<Probe> probe = enemy->AddComponent<Probe>();
    probe->label = "enemy";
    probe->target = gun;
    probe->partner = gunProbe;
    // VisitFields does not list this field, so the copy keeps the default 0 and does not take over
    // the 9.
    probe->runtimeOnly = 9;
    // One anchor of each kind: the first, Gun, lies inside the tree and must become the copied
    // Gun; the second, Outside, must stay the same object. Fields nested in a list are treated
    // like direct ones.
    probe->waypoints = {{Vector3(1), gun->transform()}, {Vector3(2), outside->transform()}};
    probe->SetEnabled(false);
    enemy->AddComponent<serial_test::Unregistered>();
    // Preparation may have written to both, so they start empty here and what follows belongs to
    // the copying alone.
    Journal().clear();
    tw.log.Clear();

    // The pose given here replaces the one the original has. Without a pose the local one is kept,
    // as the gun copy below shows.
    Ref<GameObject> copy = Instantiate(*enemy, Vector3(5, 0, 0), Euler(0, 45, 0));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), "Enemy(Clone)");
    ExpectNear(copy->transform()->position(), Vector3(5, 0, 0));
    ExpectNear(copy->transform()->eulerAngles(), Vector3(0, 45, 0));
    Ref<Probe> p = copy->GetComponent<Probe>();
    Ref<Transform> copyGun = copy->transform()->Find("Gun");
    ASSERT_TRUE(p && copyGun);
    EXPECT_EQ(p->target.Get(), copyGun->owner());
    EXPECT_EQ(p->partner.Get(), copyGun->GetComponent<Probe>().Get());
    EXPECT_EQ(copyGun->GetComponent<Probe>()->partner.Get(), outsideProbe.Get()); // outside the copy: kept
    ASSERT_EQ(p->waypoints.size(), 2u);
    EXPECT_EQ(p->waypoints[0].anchor.Get(), copyGun.Get());
    EXPECT_EQ(p->waypoints[1].anchor.Get(), outside->transform().Get());
    EXPECT_EQ(p->runtimeOnly, 0);
    EXPECT_FALSE(p->enabled());
    ExpectNear(copyGun->localPosition(), Vector3(0, 1, 0));
    EXPECT_FALSE(copy->transform()->Find("Off")->owner()->activeSelf());
    EXPECT_FALSE(copy->GetComponent<serial_test::Unregistered>());
    EXPECT_TRUE(tw.log.Contains("Unregistered")) << tw.log.Dump();

    // Hooks ran once the copy was whole: the enemy saw its copied gun.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"enemy.Awake partner=gun target=Gun children=2",
                                                    "gun.Awake partner=outside target=none children=0"}));

    // A component asks for its own copy; a parent keeps the local pose.
    Ref<Probe> gunCopy = Instantiate(gunProbe, copy->transform());
    ASSERT_TRUE(gunCopy);
    EXPECT_EQ(gunCopy->gameObject()->name(), "Gun(Clone)");
    EXPECT_EQ(gunCopy->transform()->parent().Get(), copy->transform().Get());
    ExpectNear(gunCopy->transform()->localPosition(), Vector3(0, 1, 0));

    tw.log.Clear();
    // An empty reference gives an empty result and exactly one error.
    EXPECT_FALSE(Instantiate(Ref<GameObject>()));
    EXPECT_EQ(tw.log.Count(LogLevel::Error), 1);
}

TEST_F(TemplateTest, TemplateRefLoadsAgainAfterAWorldReset) {
    // The reference holds a path and not just an object, which is what lets it recover once the
    // world has dropped the loaded template.
    TemplateRef<Probe> ref("Tests/Templates/Panel");
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->label, "root");
    EXPECT_EQ(ref.name(), "Panel");
    Ref<GameObject> plain = Resources::LoadTemplate("Tests/Templates/Panel");

    World::Get().Reset();
    EXPECT_FALSE(plain); // a plain reference goes with the world
    // Testing the reference after the reset has to load the template anew from its path. The
    // classes registered in SetUp must outlast the reset, or no Probe would be found.
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->label, "root");
    Ref<Probe> copy = Instantiate(ref);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->gameObject()->name(), "Panel(Clone)");
    EXPECT_EQ(copy->label, "root");
}

TEST_F(TemplateTest, ScenesAreBuiltFromTheirFiles) {
    Resources::RegisterSceneTemplates("Tests/Scenes");
    ASSERT_TRUE(SceneManager::HasScene(7));
    // The scene is swapped in during the call, so it can be examined at once without stepping the
    // world.
    SceneManager::LoadSceneImmediate(7);
    Scene* scene = SceneManager::GetActiveScene();
    EXPECT_EQ(scene->name(), "SerialTest");
    auto roots = scene->GetRootGameObjects();
    ASSERT_EQ(roots.size(), 2u) << tw.log.Dump();
    EXPECT_EQ(roots[0]->name(), "Camera");
    EXPECT_EQ(roots[1]->name(), "Canvas");
    // The canvas refers to an object under another root, so binding has to cover all roots of the
    // scene together. The journal below shows that the target was set before the hooks ran.
    EXPECT_EQ(roots[1]->GetComponent<Probe>()->target.Get(), roots[0].Get()); // across roots
    EXPECT_EQ(roots[1]->layer(), 5);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"camera.Awake partner=none target=none children=0",
                                                    "canvas.Awake partner=none target=Camera children=1"}));
    EXPECT_EQ(tw.log.Count(LogLevel::Error), 0) << tw.log.Dump();
}

TEST_F(TemplateTest, DescriptionsBuildStraightIntoTheScene) {
    std::optional<Json> desc = ParseJson(R"({"name": "Row", "children": [{"name": "A"}, {"name": "B",
        "components": [{"class": "Probe", "label": "b", "target": {"ref": "A"}, "partner": {"ref": "Nope"}}]}]})",
                                         "test");
    ASSERT_TRUE(desc);
    // Reference paths start at the root of the description, not at the object holding the
    // component: B's probe writes "A" and gets its sibling, the child A of Row. The second
    // argument names the source in log lines, as "bad row" does below.
    Ref<GameObject> row = Templates::Build(*desc, "row");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name(), "Row");
    Ref<Probe> b = row->transform()->Find("B")->GetComponent<Probe>();
    EXPECT_EQ(b->target.Get(), row->transform()->Find("A")->owner());
    EXPECT_FALSE(b->partner); // a path that leads nowhere leaves the reference empty, with a line
    EXPECT_TRUE(tw.log.Contains("no object at \"Nope\"")) << tw.log.Dump();

    tw.log.Clear();
    std::size_t before = World::Get().objectCount();
    // This is well-formed JSON, so parsing gives a value to work with. The failure comes from
    // building, where the layer name is unknown.
    std::optional<Json> bad = ParseJson(R"({"name": "X", "layer": "NoSuchLayer", "children": [{}]})", "test");
    EXPECT_FALSE(Templates::Build(*bad, "bad row"));
    // The count must match exactly, so nothing half-built may remain. The template files above are
    // allowed one extra object for their holder; a direct build is not.
    EXPECT_EQ(World::Get().objectCount(), before);
    EXPECT_EQ(tw.log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(tw.log.Contains("bad row")) << tw.log.Dump();
}
