/*
 * Tests the four ways a singleton comes into being: created on demand, copied from a registered
 * template, found in the scene, or loaded as a data asset. Small classes count their set-up calls,
 * so a test can tell a reused instance from one set up twice. The instance of a class is shared by
 * the whole program, so the fixture resets these between tests, and templates and assets a test
 * registers are unregistered again. Save names and layer masks are checked at the end.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/Layers.h"
#include "engine/physics/Physics.h"
#include "framework/LayerManager.h"
#include "framework/Singletons.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {
class Service : public SingletonCreate<Service> {
public:
    int awakes = 0;
    void Awake() override {
        // The base hook runs first; it is where a second instance finds out that it is one too
        // many.
        SingletonCreate::Awake();
        ++awakes;
    }
};

class Loaded : public SingletonLoad<Loaded> {
public:
    int inits = 0;
    void Init() override { ++inits; }
};

class Placed : public SingletonScene<Placed> {
public:
    int awakes = 0;
    void Awake() override {
        SingletonScene::Awake();
        ++awakes;
    }
    void OnValueChanged() override {}
};

class Catalogue : public SingletonAsset<Catalogue> {
public:
    int inits = 0;
    void Init() override { ++inits; }
};

class SaveNamed : public CustomSaveLoadBehaviour {};

// The TestWorld member is built before SetUp runs, so the instances are reset with a fresh world
// already standing.
class SingletonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Service::ResetInstance();
        Loaded::ResetInstance();
        Placed::ResetInstance();
        Catalogue::ResetInstance();
    }
    TestWorld tw;
};
} // namespace

TEST_F(SingletonsTest, CreateMakesANamedObjectThatSurvivesSceneLoads) {
    // The scene builds nothing, so a Service that is there after the load can only be the one made
    // before it.
    SceneManager::RegisterScene(3, "Other", [] {});
    auto s = Service::Instance();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->gameObject()->name(), "Service");
    SceneManager::LoadSceneImmediate(3);
    tw.Step();
    // A Ref reads as false once its object is destroyed, so this asks whether the object survived,
    // and the next line whether the lookup still returns it.
    EXPECT_TRUE(s);
    EXPECT_EQ(Service::Instance().Get(), s.Get());
}

TEST_F(SingletonsTest, TwoPlacedInstancesKeepTheFirstAndRemoveTheOther) {
    auto a = GameObject::Create("a");
    auto b = GameObject::Create("b");
    a->AddComponent<Service>();
    tw.log.Clear();
    b->AddComponent<Service>(); // a later one removes itself in its creation hook
    EXPECT_EQ(tw.log.CountContaining("More than 1 singleton exists: "), 1);
    // The spare object is removed in the course of a step, not inside AddComponent.
    tw.Step();
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(Service::Instance()->gameObject().Get(), a.Get());
}

TEST_F(SingletonsTest, DuplicatesFoundByTheLookupAreRemoved) {
    auto a = GameObject::Create("a");
    auto b = GameObject::Create("b");
    // Bypass the creation hook's own check by resetting between the two adds.
    a->AddComponent<Service>();
    Service::ResetInstance();
    b->AddComponent<Service>();
    Service::ResetInstance();
    tw.log.Clear();
    // With the instance reset, the lookup has to search the world. It meets both objects, keeps
    // the first made and logs the other once.
    auto s = Service::Instance();
    EXPECT_EQ(s->gameObject().Get(), a.Get());
    EXPECT_EQ(tw.log.CountContaining("More than 1 singleton exists: "), 1);
    tw.Step();
    EXPECT_FALSE(b);
}

TEST_F(SingletonsTest, LoadMakesTheTemplateCopyOnceAndInitsIt) {
    // The builder stands in for a stored template; Instance() takes a copy of what it returns.
    TemplateSource::Register("Singletons/Loaded", [] {
        auto go = GameObject::Create("Loaded");
        go->AddComponent<Loaded>();
        return go;
    });
    auto l = Loaded::Instance();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->gameObject()->name(), "Loaded") << "the copy suffix is dropped";
    EXPECT_EQ(l->inits, 1);
    EXPECT_EQ(Loaded::Instance()->inits, 1);
    TemplateSource::Unregister("Singletons/Loaded");

    // With the template unregistered and the old copy destroyed, the next lookup has nothing to
    // load and nothing to find, so it returns empty and logs the path it tried.
    Loaded::ResetInstance();
    DestroyImmediate(l->gameObject());
    EXPECT_FALSE(Loaded::Instance());
    EXPECT_TRUE(tw.log.Contains("Could not find singleton prefab Singletons/Loaded"));
}

TEST_F(SingletonsTest, LoadFromATemplateWithoutTheComponentNamesItAndRemovesTheCopy) {
    TemplateSource::Register("Singletons/Loaded", [] { return GameObject::Create("Loaded"); });
    // Transforms are counted with inactive ones included, so a hidden leftover copy would show up
    // too. Two failed lookups must leave the count as it was.
    const auto before = World::Get().FindObjectsOfType<Transform>(true).size();
    EXPECT_FALSE(Loaded::Instance());
    EXPECT_FALSE(Loaded::Instance());
    TemplateSource::Unregister("Singletons/Loaded");
    EXPECT_TRUE(tw.log.Contains("Singletons/Loaded: the template has no Loaded component"));
    EXPECT_EQ(World::Get().FindObjectsOfType<Transform>(true).size(), before) << "no copy is left behind";
}

TEST_F(SingletonsTest, SceneSingletonIsFoundWhileInactiveAndCreatedOnce) {
    auto go = GameObject::Create("placed");
    go->SetActive(false);
    auto p = go->AddComponent<Placed>();
    // A component added to an inactive object has not had its creation hook yet. The lookup below
    // runs it, and activating the object later must not run it again.
    EXPECT_EQ(p->awakes, 0);
    auto found = Placed::Instance();
    ASSERT_TRUE(found);
    EXPECT_EQ(found.Get(), p.Get());
    EXPECT_EQ(p->awakes, 1) << "the creation message runs the hook of a not yet created component";
    go->SetActive(true);
    EXPECT_EQ(p->awakes, 1) << "and it is never set up twice";

    Placed::ResetInstance();
    DestroyImmediate(go);
    EXPECT_FALSE(Placed::Instance());
    EXPECT_TRUE(tw.log.Contains("Could not find singleton of type: "));
}

TEST_F(SingletonsTest, SceneSingletonEndsWithItsScene) {
    SceneManager::RegisterScene(4, "Game", [] { GameObject::Create("placed")->AddComponent<Placed>(); });
    SceneManager::RegisterScene(5, "Other", [] {});
    SceneManager::LoadSceneImmediate(4);
    auto p = Placed::Instance();
    ASSERT_TRUE(p);
    // Loading another scene destroys the placed object. The held Ref turns empty and the lookup
    // does not hand out the dead instance.
    SceneManager::LoadSceneImmediate(5);
    EXPECT_FALSE(p);
    EXPECT_FALSE(Placed::Instance()) << "a destroyed instance counts as empty";
}

TEST_F(SingletonsTest, AssetLoadsOnceAndReportsAMissOnEveryCall) {
    // A miss is not remembered: both calls log, and once the asset is registered the next call
    // finds it. A hit is kept, so Init runs once.
    EXPECT_EQ(Catalogue::Instance(), nullptr);
    EXPECT_EQ(Catalogue::Instance(), nullptr);
    EXPECT_EQ(tw.log.CountContaining("Could not find singleton asset Catalogue"), 2);

    DataAssets::Register("Catalogue", [] { return std::make_shared<Catalogue>(); });
    Catalogue* c = Catalogue::Instance();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->inits, 1);
    EXPECT_EQ(Catalogue::Instance(), c);
    EXPECT_EQ(c->inits, 1);
    DataAssets::Unregister("Catalogue");
}

TEST_F(SingletonsTest, ValidateSaveName) {
    auto go = GameObject::Create("Level 3");
    auto s = go->AddComponent<SaveNamed>();
    // An empty save name is filled from the object's name. Once the name is set it works the other
    // way round and renames the object.
    s->OnValueChanged();
    EXPECT_EQ(s->saveName, "Level 3");
    s->saveName = "Forest";
    s->OnValueChanged();
    EXPECT_EQ(go->name(), "Forest");
}

TEST_F(SingletonsTest, LayerManager) {
    DataAssets::Register("LayerManager", [] { return std::make_shared<LayerManager>(); });
    LayerManager::ResetInstance();
    EXPECT_EQ(LayerManager::Instance()->defaultLayer, 0);
    // The first argument is a mask, the second a layer number taken modulo 32. Layer 34 becomes
    // bit 2, which is mask 4; layer 33 becomes bit 1, which mask 4 lacks.
    EXPECT_TRUE(LayerManager::ContainsLayer(4, 34));
    EXPECT_FALSE(LayerManager::ContainsLayer(4, 33));
    EXPECT_TRUE(LayerManager::ContainsLayer(1 << 5, 5));
    // The liquid's layer meets no body, every other pair still does.
    const int none = engine::LayerMask::NameToLayer("NoCollision");
    for (int layer : {0, 10, none}) EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(none, layer)) << layer;
    EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(0, 10));
    DataAssets::Unregister("LayerManager");
}
