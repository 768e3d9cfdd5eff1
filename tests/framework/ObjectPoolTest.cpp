/*
 * Exercises object pools, pooled particle effects and the pool service by taking objects out,
 * giving them back and reading the pool's own lists. Idle objects wait in unusedObjects, are taken
 * from its front and return to its back, while those handed out are tracked in usedObjects. SetUp
 * makes the inactive template and the pivot that most pools here are built from. The effect tests
 * watch emission flags and an end callback instead of the lists.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/serial/Resources.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/FrameworkTypes.h"
#include "framework/ObjectPool.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {
class Pooled : public PooledObject {};

class ObjectPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        TypeRegistry::RegisterComponent<Pooled>("Pooled");
        auto templ = GameObject::Create("shrub");
        // With an inactive template, an object that comes out active was switched on by the pool.
        templ->SetActive(false);
        prefab = templ->AddComponent<Pooled>();
        pivotObject = GameObject::Create("pivot");
        // The pivot is off the origin so that a return which kept the local position would show:
        // (3, 3, 3) would become (3, 8, 3) in the world.
        pivotObject->transform()->SetPosition({0, 5, 0});
    }
    TestWorld tw;
    Ref<Pooled> prefab;
    Ref<GameObject> pivotObject;
};
} // namespace

TEST_F(ObjectPoolTest, HandsOutInOrderGrowsAndReusesTheFirstReturned) {
    ObjectPoolOf<Pooled> pool(prefab, 5, pivotObject->transform(), false);
    ASSERT_EQ(pool.unusedObjects.size(), 5u);
    for (auto& o : pool.unusedObjects) EXPECT_FALSE(o->gameObject()->activeSelf());
    // Noted before the loop, because GetObject takes objects out of this list.
    auto first = pool.unusedObjects.front();
    std::vector<Ref<Pooled>> out;
    for (int i = 0; i < 6; ++i) out.push_back(pool.GetObject());
    EXPECT_EQ(out.front(), first);
    EXPECT_TRUE(out.back()) << "a sixth object is made on demand";
    EXPECT_TRUE(out.back()->gameObject()->activeSelf());
    pool.ReturnObject(out[3]);
    // Object 3 went back first and the rest follow in order, so the idle list is 3, 0, 1, 2, 4, 5
    // and the next request must yield 3.
    for (int i = 0; i < 6; ++i)
        if (i != 3) pool.ReturnObject(out[static_cast<size_t>(i)]);
    EXPECT_EQ(pool.GetObject(), out[3]);
}

TEST_F(ObjectPoolTest, ChangePivotDetachesAndReturnRestoresTheParent) {
    ObjectPoolOf<Pooled> pool(prefab, 1, pivotObject->transform(), true);
    auto obj = pool.GetObject();
    // The pool was built with its last argument true, so an object in use has no parent; the
    // return below puts it back under the pivot without moving it in the world.
    EXPECT_FALSE(obj->transform()->parent());
    obj->transform()->SetPosition({3, 3, 3});
    pool.ReturnObject(obj);
    EXPECT_EQ(obj->transform()->parent().Get(), pivotObject->transformPtr());
    EXPECT_EQ(obj->transform()->position(), Vector3(3, 3, 3));
}

TEST_F(ObjectPoolTest, ForceReturnAllGoesLastToFirstAndStrayReturnsAreLogged) {
    ObjectPoolOf<Pooled> pool(prefab, 3, pivotObject->transform(), false);
    auto a = pool.GetObject(), b = pool.GetObject(), c = pool.GetObject();
    pool.ForceReturnAllObjects();
    // Handed out as a, b, c and taken back from the end, the objects queue as c, b, a, so c would
    // be the next one out.
    EXPECT_EQ(pool.unusedObjects, (std::deque<Ref<Pooled>>{c, b, a}));
    EXPECT_TRUE(pool.usedObjects.empty());

    pool.ReturnObject(a);
    // The second return of a is logged and not queued again. A duplicate entry would let one
    // object be handed out to two users.
    EXPECT_TRUE(tw.log.Contains("Returned object already in unused?"));
    EXPECT_EQ(pool.unusedObjects.size(), 3u);
    auto stranger = GameObject::Create("stranger")->AddComponent<Pooled>();
    pool.ReturnObject(stranger);
    EXPECT_TRUE(tw.log.Contains("Returned object does not belong to this pool?"));
    EXPECT_EQ(pool.unusedObjects.back(), stranger) << "adopted as idle";
}

TEST_F(ObjectPoolTest, PooledEffectSwitchesEmissionOnInItsWholeHierarchy) {
    auto templ = GameObject::Create("effect");
    templ->SetActive(false);
    auto effect = templ->AddComponent<PooledPS>();
    templ->AddComponent<ParticleSystem>();
    auto child = GameObject::Create("spark");
    child->transform()->SetParent(templ->transform());
    child->AddComponent<ParticleSystem>()->emission.enabled = false;
    auto hidden = GameObject::Create("hidden");
    hidden->transform()->SetParent(templ->transform());
    hidden->SetActive(false);
    // Emission is off on an active child and on an inactive one, so a search that skips inactive
    // objects would leave this system silent.
    hidden->AddComponent<ParticleSystem>()->emission.enabled = false;

    ObjectPoolOf<PooledPS> pool(effect, 1, pivotObject->transform(), true);
    auto out = pool.GetObject();
    // The argument true includes inactive objects: the root, the spark and the hidden child make
    // three.
    auto systems = out->gameObject()->GetComponentsInChildren<ParticleSystem>(true);
    ASSERT_EQ(systems.size(), 3u);
    for (auto& s : systems) EXPECT_TRUE(s->emission.enabled);
    EXPECT_EQ(out->pss.size(), 3u);
}

// The effect plays afresh, reports itself once when its system has stopped
// and then leaves the check off until its user enables it again.
TEST_F(ObjectPoolTest, BasicEffectPlaysAfreshAndReportsItsEndOnce) {
    auto go = GameObject::Create("puff");
    auto ps = go->AddComponent<ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 0.2f;
    ps->main.startLifetime = MinMaxFloat{0.1f};
    ps->main.playOnAwake = false;
    auto effect = go->AddComponent<ParticleFXBasic>();
    int returned = 0;
    effect->Init([&](ParticleFXBasic& e) {
        EXPECT_EQ(&e, effect.Get());
        ++returned;
    });
    // These five particles must be gone after Play, which shows that it clears old particles
    // before starting.
    ps->Emit(5);
    effect->Play();
    EXPECT_EQ(ps->particleCount(), 0) << "played afresh";
    EXPECT_TRUE(ps->isPlaying());
    tw.Step(3);
    EXPECT_EQ(returned, 0) << "still playing";

    effect->Stop();
    EXPECT_FALSE(ps->isEmitting());
    // Stop ends emission at once, but the end is reported only in a later frame, by the
    // component's own check.
    tw.Step(2);
    EXPECT_EQ(returned, 1);
    EXPECT_FALSE(effect->enabled());
    // The check switched itself off after reporting, so further frames must not raise the count.
    tw.Step(5);
    EXPECT_EQ(returned, 1);

    // Reused: enabled again, played, and it reports again once its duration is over.
    effect->SetEnabled(true);
    effect->Play();
    // Stop is not called this time, so the 0.2 s duration has to end the effect. The limit of 120
    // frames turns a missing report into a failure instead of an endless loop.
    ASSERT_TRUE(tw.StepUntil([&] { return returned == 2; }, 120));
}

TEST_F(ObjectPoolTest, PoolServiceComesFromItsTemplate) {
    Resources::Install();
    RegisterFrameworkTypes();
    // Dropping any existing instance makes the next call build one, with resources and types
    // already registered.
    ObjectPool::ResetInstance();
    auto service = ObjectPool::Instance();
    ASSERT_TRUE(service);
    EXPECT_EQ(service->gameObject()->name(), "ObjectPool");
    // Nothing has been handed out, so this must simply return.
    service->ForceReturnAllIngameObjects();
}
