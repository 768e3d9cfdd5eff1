#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {
std::vector<std::string> journal;

class Recorder : public Behaviour {
public:
    std::string label = "r";
    void Awake() override { journal.push_back(label + ".Awake"); }
    void OnEnable() override { journal.push_back(label + ".OnEnable"); }
    void Start() override { journal.push_back(label + ".Start"); }
    void Update() override { journal.push_back(label + ".Update"); }
    void LateUpdate() override { journal.push_back(label + ".LateUpdate"); }
    void FixedUpdate() override { journal.push_back(label + ".FixedUpdate"); }
    void OnDisable() override { journal.push_back(label + ".OnDisable"); }
    void OnDestroy() override { journal.push_back(label + ".OnDestroy"); }
};

Ref<Recorder> AddRecorder(const Ref<GameObject>& go, const std::string& label) {
    auto r = go->AddComponent<Recorder>();
    r->label = label;
    return r;
}

// Awake runs inside AddComponent, before the label can be set; relabel it.
void Relabel(const std::string& label) {
    for (auto& j : journal)
        if (j.rfind("r.", 0) == 0) j = label + j.substr(1);
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    TestWorld tw{0.02f};
};
} // namespace

TEST_F(LifecycleTest, HooksRunInFrameOrder) {
    auto go = GameObject::Create("A");
    auto r = AddRecorder(go, "a");
    Relabel("a");
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    journal.clear();
    tw.Step(); // 0.02 s: exactly one physics step
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    journal.clear();
    Destroy(go);
    EXPECT_TRUE(r); // deferred to the end of the frame
    tw.Step();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_FALSE(r);
    EXPECT_FALSE(go);
    EXPECT_THROW(r->label, MissingReference);
}

TEST_F(LifecycleTest, AddingToInactiveObjectDefersCreationUntilActivation) {
    auto go = GameObject::Create("A");
    go->SetActive(false);
    auto r = AddRecorder(go, "a");
    EXPECT_TRUE(journal.empty());
    tw.Step();
    EXPECT_TRUE(journal.empty());
    go->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
}

TEST_F(LifecycleTest, ActivationCascadesInHierarchyOrder) {
    auto root = GameObject::Create("root");
    auto child = GameObject::Create("child");
    auto grandchild = GameObject::Create("grandchild");
    auto sibling = GameObject::Create("sibling");
    child->transform()->SetParent(root->transform());
    grandchild->transform()->SetParent(child->transform());
    sibling->transform()->SetParent(root->transform());
    AddRecorder(root, "root");
    AddRecorder(child, "child");
    AddRecorder(grandchild, "grand");
    AddRecorder(sibling, "sib");
    journal.clear();

    root->SetActive(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"root.OnDisable", "child.OnDisable", "grand.OnDisable",
                                                 "sib.OnDisable"}));
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());

    journal.clear();
    child->SetActive(false); // already off in the hierarchy: no hooks
    root->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"root.OnEnable", "sib.OnEnable"}));
    EXPECT_FALSE(grandchild->activeInHierarchy());
}

TEST_F(LifecycleTest, DisabledBehaviourIsCreatedButNotUpdated) {
    auto go = GameObject::Create("A");
    go->SetActive(false);
    auto r = AddRecorder(go, "a");
    r->SetEnabled(false);
    go->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake"}));
    journal.clear();
    tw.Step();
    EXPECT_TRUE(journal.empty());
    r->SetEnabled(true);
    tw.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
    auto go = GameObject::Create("A");
    auto r = AddRecorder(go, "a");
    Destroy(r);
    EXPECT_TRUE(go->GetComponent<Recorder>() == nullptr); // pending destroys are not found
    tw.Step();
    EXPECT_FALSE(r);
    EXPECT_TRUE(go);
}

TEST_F(LifecycleTest, DestroyImmediateRunsHooksAndEmptiesReferencesAtOnce) {
    auto root = GameObject::Create("root");
    auto child = GameObject::Create("child");
    child->transform()->SetParent(root->transform());
    auto r = AddRecorder(child, "c");
    journal.clear();
    DestroyImmediate(root);
    EXPECT_EQ(journal, (std::vector<std::string>{"c.OnDisable", "c.OnDestroy"}));
    EXPECT_FALSE(root);
    EXPECT_FALSE(child);
    EXPECT_FALSE(r);
    EXPECT_EQ(tw.world().objectCount(), 0u);
}

// The children go as Destroy of each would (hooks at the end of the frame, the
// kept one staying), and until then they stand where they stood, each still
// finding its ancestors and counted among the live objects.
TEST_F(LifecycleTest, DestroyChildrenGoesAtTheEndOfTheFrameKeepingTheChosenChild) {
    auto parent = GameObject::Create("parent");
    parent->transform()->SetPosition({10, 0, 0});
    std::vector<Ref<GameObject>> kids;
    for (const char* name : {"a", "keep", "b"}) {
        auto kid = GameObject::Create(name);
        kid->transform()->SetParent(parent->transform(), false);
        kid->transform()->SetLocalPosition({1, 2, 3});
        AddRecorder(kid, name);
        kids.push_back(kid);
    }
    auto grandchild = GameObject::Create("grandchild");
    grandchild->transform()->SetParent(kids[0]->transform(), false);
    journal.clear();
    const Transform* kept = kids[1]->transformPtr();

    DestroyChildren(*parent->transformPtr(), [kept](const Transform& t) { return &t == kept; });
    EXPECT_TRUE(journal.empty()) << "no hook runs before the end of the frame";
    EXPECT_EQ(kids[0]->transform()->position(), Vector3(11, 2, 3));
    EXPECT_TRUE(kids[2]->transform()->IsChildOf(*parent->transformPtr()));
    EXPECT_TRUE(kids[0]->activeInHierarchy());
    EXPECT_TRUE(kids[0]->destroyRequested());
    EXPECT_FALSE(kids[1]->destroyRequested());

    tw.Step();
    std::vector<std::string> ends;
    for (const auto& j : journal)
        if (j.find(".OnD") != std::string::npos) ends.push_back(j);
    EXPECT_EQ(ends, (std::vector<std::string>{"a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy"}));
    EXPECT_FALSE(kids[0]);
    EXPECT_FALSE(kids[2]);
    EXPECT_FALSE(grandchild);
    ASSERT_EQ(parent->transform()->childCount(), 1);
    EXPECT_EQ(parent->transform()->GetChildPtr(0), kept);
    EXPECT_EQ(tw.world().objectCount(), 2u);
}

TEST_F(LifecycleTest, DestroyChildrenImmediateRunsTheHooksBeforeItReturns) {
    auto parent = GameObject::Create("parent");
    auto kid = GameObject::Create("kid");
    kid->transform()->SetParent(parent->transform(), false);
    auto r = AddRecorder(kid, "k");
    journal.clear();
    DestroyChildrenImmediate(*parent->transformPtr());
    EXPECT_EQ(journal, (std::vector<std::string>{"k.OnDisable", "k.OnDestroy"}));
    EXPECT_FALSE(kid);
    EXPECT_FALSE(r);
    EXPECT_EQ(parent->transform()->childCount(), 0);
    EXPECT_EQ(tw.world().objectCount(), 1u);
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Behaviour {
        bool spawned = false;
        void Update() override {
            if (spawned) return;
            spawned = true;
            auto r = gameObject()->AddComponent<Recorder>();
            r->label = "late";
        }
    };
    auto go = GameObject::Create("A");
    go->AddComponent<Spawner>();
    tw.Step();
    Relabel("late");
    EXPECT_EQ(journal, (std::vector<std::string>{"late.Awake", "late.OnEnable"}))
        << "a component added mid-frame takes no part in the rest of that frame";
    journal.clear();
    tw.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"late.Start", "late.FixedUpdate", "late.Update", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, MessagesByNameReachRegisteredReceiversOnly) {
    struct Receiver : Behaviour {
        int hits = 0;
        float last = 0;
        void Awake() override {
            RegisterMessage("Ping", [this] { ++hits; });
            RegisterMessage("Value", [this](const std::any& a) { last = std::any_cast<float>(a); });
        }
    };
    auto go = GameObject::Create("A");
    auto r = go->AddComponent<Receiver>();
    go->SendMessage("Ping");
    go->SendMessage("Value", 2.5f);
    go->SendMessage("Nobody"); // no receiver: no error
    EXPECT_EQ(r->hits, 1);
    EXPECT_FLOAT_EQ(r->last, 2.5f);
}

TEST_F(LifecycleTest, CreationMessageRunsOnlyNotYetCreatedComponents) {
    auto go = GameObject::Create("A");
    go->SetActive(false);
    AddRecorder(go, "a");
    go->SendMessage("Awake");
    Relabel("a");
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake"}));
    go->SendMessage("Awake");
    go->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
}

TEST_F(LifecycleTest, ExceptionInAHookIsLoggedAndTheLoopGoesOn) {
    struct Thrower : Behaviour {
        void Update() override { throw std::runtime_error("boom"); }
    };
    auto go = GameObject::Create("A");
    go->AddComponent<Thrower>();
    auto r = AddRecorder(go, "a");
    journal.clear();
    tw.Step();
    EXPECT_TRUE(tw.log.Contains("boom"));
    EXPECT_NE(std::find(journal.begin(), journal.end(), "a.Update"), journal.end());
}

TEST_F(LifecycleTest, FindObjectsOfTypeHonoursInactiveFlag) {
    auto a = GameObject::Create("A");
    auto b = GameObject::Create("B");
    AddRecorder(a, "a");
    AddRecorder(b, "b");
    b->SetActive(false);
    EXPECT_EQ(tw.world().FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(tw.world().FindObjectsOfType<Recorder>(true).size(), 2u);
    EXPECT_TRUE(GameObject::Find("A"));
    EXPECT_FALSE(GameObject::Find("B"));
}

namespace {
// Destroys its own object at once from OnEnable (as a screen that throws away
// what it built), with more components after it on the same object.
class SelfDestroyer : public Behaviour {
public:
    void OnEnable() override { DestroyImmediate(gameObject()); }
};
} // namespace

TEST_F(LifecycleTest, AnObjectDestroyedAtOnceInsideItsOwnOnEnableIsNotReadAfter) {
    // Reading the freed object after the hook is an error the sanitizers catch.
    auto go = GameObject::Create("go");
    go->SetActive(false);
    go->AddComponent<SelfDestroyer>();
    AddRecorder(go, "after");
    go->SetActive(true);
    EXPECT_FALSE(go) << "destroyed by its own hook";
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "after.OnEnable"), 0)
        << "the component after it is never enabled";
    tw.Step();
}

// Behaviours destroyed a few at a time (too few for the list to be closed
// up), one of them at once from inside another's hook, and others made in
// between: every frame each live behaviour's hooks run once, in the order
// the behaviours were made, and no destroyed one is called.
TEST_F(LifecycleTest, HookWalksKeepOrderWhileBehavioursComeAndGo) {
    struct Killer : Behaviour {
        Ref<GameObject> victim;
        void Update() override {
            if (victim) DestroyImmediate(victim.Get());
        }
    };
    std::vector<std::pair<std::string, Ref<GameObject>>> live;
    int made = 0;
    auto make = [&] {
        const std::string label = "b" + std::to_string(made++);
        auto go = GameObject::Create(label);
        AddRecorder(go, label);
        live.emplace_back(label, go);
    };
    for (int i = 0; i < 12; ++i) make();
    auto killer = GameObject::Create("killer")->AddComponent<Killer>();
    tw.Step();
    for (int frame = 0; frame < 4; ++frame) {
        // One going at the end of the frame (it still runs in it), two made,
        // the newest of them destroyed at once by the killer, which runs first.
        Destroy(live[static_cast<std::size_t>(frame)].second.Get());
        make();
        make();
        killer->victim = live.back().second;
        std::vector<std::string> expected;
        for (std::size_t i = 0; i + 1 < live.size(); ++i) expected.push_back(live[i].first);
        journal.clear();
        tw.Step();
        std::vector<std::string> updated;
        for (const auto& j : journal)
            if (j.size() > 7 && j.compare(j.size() - 7, 7, ".Update") == 0) updated.push_back(j.substr(0, j.size() - 7));
        EXPECT_EQ(updated, expected) << "frame " << frame;
        std::erase_if(live, [](const auto& l) { return !l.second; });
    }
}

namespace {
class Finder : public Behaviour {};
class LateFinder : public Finder {};
} // namespace

// Objects made in an order the hierarchy does not follow (reparented, moved
// among their siblings, some in the scene kept across loads, some switched
// off or disabled, two on one object): a search gives what a walk of every
// object in hierarchy order gives, whether it finds a few or many.
TEST_F(LifecycleTest, FindObjectsOfTypeGivesTheHierarchyWalksOrder) {
    for (const int count : {5, 60}) {
        tw.world().Reset();
        std::vector<Ref<GameObject>> made;
        unsigned seed = 7u + static_cast<unsigned>(count);
        auto next = [&seed](unsigned n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % n;
        };
        for (int i = 0; i < count; ++i) {
            auto go = GameObject::Create("o" + std::to_string(i));
            if (!made.empty() && next(3) != 0) go->transform()->SetParent(made[next(static_cast<unsigned>(made.size()))]->transform());
            if (next(2) == 0) go->AddComponent<Finder>();
            if (next(4) == 0) go->AddComponent<LateFinder>()->SetEnabled(next(2) == 0);
            if (next(5) == 0) go->SetActive(false);
            if (next(4) == 0) go->transform()->SetAsFirstSibling();
            made.push_back(go);
        }
        DontDestroyOnLoad(made[1]);
        for (const bool includeInactive : {false, true}) {
            std::vector<Finder*> walked;
            tw.world().ForEachObject(includeInactive, [&](GameObject& go) {
                for (auto& c : go.allComponents())
                    if (auto* f = dynamic_cast<Finder*>(c.get()); f && (includeInactive || f->enabled())) walked.push_back(f);
            });
            std::vector<Finder*> found;
            for (auto& f : tw.world().FindObjectsOfType<Finder>(includeInactive)) found.push_back(f.Get());
            EXPECT_EQ(found, walked) << count << " objects, inactive " << (includeInactive ? "included" : "left out");
        }
    }
}

namespace {
class BaseWithUpdate : public Behaviour {
public:
    int updates = 0, lateUpdates = 0;
    void Update() override { ++updates; }

protected:
    void LateUpdate() override { ++lateUpdates; }
};
class Leaf : public BaseWithUpdate {};
class Overloads : public Behaviour {
public:
    int fixedSteps = 0;
    void FixedUpdate() override { ++fixedSteps; }
    void FixedUpdate(int) {}
};
} // namespace

// A hook declared anywhere between Behaviour and the type made (a base,
// protected, beside an overload) is still called: only hooks nobody declares
// are left out of the walks before they run.
TEST_F(LifecycleTest, HooksDeclaredByABaseOrBesideAnOverloadStillRun) {
    auto go = GameObject::Create("go");
    auto leaf = go->AddComponent<Leaf>();
    auto overloads = go->AddComponent<Overloads>();
    tw.Step();
    tw.Step();
    EXPECT_EQ(leaf->updates, 2);
    EXPECT_EQ(leaf->lateUpdates, 2);
    EXPECT_EQ(overloads->fixedSteps, 2);
}
