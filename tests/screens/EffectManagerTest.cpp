/*
 * Checks the effect manager, which plays named particle effects from a pool of ready-made copies
 * and can also hand out loose ones. PlayEffect takes a copy from the pool, places it and, without
 * a parent, returns it after its lifetime; SpawnEffect makes a new copy instead. Most tests build
 * a manager in code through ManagerWith, while the first lets the manager come up by itself on the
 * first play. The log is part of what is checked, since an empty pool or an unknown name is
 * reported there.
 */
#include <gtest/gtest.h>

#include "engine/fx/ParticleSystem.h"
#include "engine/math/Quat.h"
#include "engine/serial/Resources.h"
#include "screens/EffectManager.h"
#include "screens/ScreensTypes.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {
class EffectManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::Install();
        RegisterScreensTypes();
    }
    // Steps of 0.02 seconds, so 50 of them make one second.
    testing_support::TestWorld tw{0.02f};

    // A manager made in code with one definition over a live template object.
    Ref<EffectManager> ManagerWith(const std::string& name, float lifeTime, int poolCount, bool pooled = true) {
        auto fxTemplate = GameObject::Create(name + "Template");
        // With playOnAwake off, a copy emits when the manager plays it and not just because it was
        // activated.
        fxTemplate->AddComponent<ParticleSystem>()->main.playOnAwake = false;
        fxTemplate->SetActive(false);
        auto go = GameObject::Create("EffectManager");
        auto manager = go->AddComponent<EffectManager>();
        EffectManager::Effect def;
        def.effectName = name;
        def.effectPrefab = TemplateRef<GameObject>(fxTemplate);
        def.lifeTime = lifeTime;
        def.poolCount = poolCount;
        def.isPoolObject = pooled;
        // The definition is added after the component, and the tests play without stepping a
        // frame, so the pool has to be filled by the first play.
        manager->effects.push_back(def);
        return manager;
    }
};
} // namespace

TEST_F(EffectManagerTest, TheFirstPlayOfASceneFindsItsCopies) {
    // No manager may exist yet, otherwise the test wouldn't show that the first play brings one up
    // together with its pool.
    ASSERT_FALSE(EffectManager::Instance());
    EffectManager::PlayEffect("Sparkle", Vector3(1, 2, 3));
    ASSERT_TRUE(EffectManager::Instance()) << tw.log.Dump();
    EXPECT_FALSE(tw.log.Contains("Effect pool is empty")) << tw.log.Dump();
    auto pool = EffectManager::Instance()->fxPool;
    EXPECT_EQ(std::count_if(pool.begin(), pool.end(),
                            [](auto& fx) { return fx->effectType.effectName == "Sparkle"; }),
              3)
        << "four made, one out";
    // Inactive objects are left out of this search, so the copies waiting in the pool don't count
    // and the one in play is found alone.
    auto played = World::Get().FindObjectsOfType<PooledEffect>(false);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0]->transform()->position(), Vector3(1, 2, 3));
    EXPECT_TRUE(played[0]->GetComponent<ParticleSystem>()->isPlaying());
}

TEST_F(EffectManagerTest, CopiesComeBackAfterTheirLifetime) {
    auto manager = ManagerWith("Burst", 1, 2);
    // Two copies serve the first two plays; the third finds the pool empty and logs the warning
    // once.
    for (int i = 0; i < 3; ++i) EffectManager::PlayEffect("Burst", Vector3(0));
    EXPECT_EQ(tw.log.CountContaining("Effect pool is empty, add more of:Burst"), 1);
    // 52 steps come to 1.04 seconds, past the lifetime of 1.
    tw.Step(52); // just over a second
    EXPECT_EQ(manager->fxPool.size(), 2u);
    for (auto& fx : manager->fxPool) {
        EXPECT_FALSE(fx->gameObject()->activeSelf());
        EXPECT_EQ(fx->transform()->parent().Get(), manager->poolParent->transform().Get());
    }
    // Cleared because the warning from the third play is still in the log and would fail the check
    // below.
    tw.log.Clear();
    EffectManager::PlayEffect("Burst", Vector3(0));
    EXPECT_FALSE(tw.log.Contains("Effect pool is empty"));
}

TEST_F(EffectManagerTest, UnknownNamesLogBothLines) {
    ManagerWith("Burst", 1, 1);
    EffectManager::PlayEffect("Missing", Vector3(0));
    EXPECT_TRUE(tw.log.Contains("Could not find effect by name : 'Missing' ,in the pool or pool"));
    EXPECT_TRUE(tw.log.Contains("Effect pool is empty, add more of:Missing"));
    // Spawning an unknown name returns nothing and logs a line of its own, different from the two
    // that playing gives.
    EXPECT_FALSE(EffectManager::SpawnEffect("Missing"));
    EXPECT_TRUE(tw.log.Contains("No effect named:Missing. Doublecheck spelling"));
}

TEST_F(EffectManagerTest, PlayUnderAParentKeepsTheWorldPoseAndStaysOut) {
    auto manager = ManagerWith("Burst", 0.1f, 1);
    auto parent = GameObject::Create("Holder");
    // The holder is moved and turned, so a position taken as local to it would miss (1, 1, 1) in
    // the world.
    parent->transform()->SetPosition(Vector3(5, 0, 0));
    parent->transform()->SetRotation(Euler(0, 90, 0));
    EffectManager::PlayEffect("Burst", Vector3(1, 1, 1), Euler(0, 45, 0), parent->transform());
    auto played = parent->GetComponentInChildren<PooledEffect>();
    ASSERT_TRUE(played);
    EXPECT_NEAR(glm::length(played->transform()->position() - Vector3(1, 1, 1)), 0.0f, 1e-4f);
    // One second is ten times the lifetime of 0.1, so a copy with a countdown would be back in the
    // pool by now.
    tw.Step(50);
    EXPECT_EQ(played->transform()->parent().Get(), parent->transform().Get()) << "no countdown for this form";
    EXPECT_TRUE(played->gameObject()->activeSelf());
    EXPECT_TRUE(manager->fxPool.empty());
}

TEST_F(EffectManagerTest, SpawnGivesAFreshUnpooledCopyEveryTime) {
    // The definition is unpooled with a count of 0, so both spawns must build new objects, and
    // neither gets a PooledEffect.
    auto manager = ManagerWith("Loose", 1, 0, false);
    auto a = EffectManager::SpawnEffect("Loose");
    auto b = EffectManager::SpawnEffect("Loose");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_FALSE(a->GetComponent<PooledEffect>());
    EXPECT_TRUE(manager->fxPool.empty());
}

TEST_F(EffectManagerTest, EmissionSwitches) {
    auto root = GameObject::Create("Root");
    auto ps = root->AddComponent<ParticleSystem>();
    auto child = GameObject::Create("Child");
    child->transform()->SetParent(root->transform().Get(), false);
    auto childPs = child->AddComponent<ParticleSystem>();
    const bool before = ps->emission.enabled;
    // With no further arguments the call flips the current state, so two calls restore it.
    EffectManager::ToggleEmission(*ps);
    EXPECT_NE(ps->emission.enabled, before);
    EffectManager::ToggleEmission(*ps);
    EXPECT_EQ(ps->emission.enabled, before);
    // Here the state is given outright, and the last argument extends it to the child's particle
    // system.
    EffectManager::ToggleEmission(*ps, false, true);
    EXPECT_FALSE(ps->emission.enabled);
    EXPECT_FALSE(childPs->emission.enabled);
}
