// The garden's pools: shrub visuals per kind and the workers' clearing effects.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "garden/GardenPool.h"
#include "level/MeshAssets.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

using engine::Ref;
using ShrubType = GardenShrub::ShrubType;

namespace {

// Works on the one shared pool, which the static calls reach through GardenPool::Instance(). A
// test first holds a Catalogue(), then calls MakePool(), because the pool makes its shrub visuals
// from the catalogue's rows when it becomes active.
class GardenPoolTest : public ::testing::Test {
protected:
    testing_support::TestWorld tw;
    Ref<engine::GameObject> grass, rock, dust;

    void SetUp() override {
        // The instance and the quit flag are static and outlive a test. They are reset before and
        // after each one, so that a test which ends in the quitting state cannot affect the next.
        GardenPool::ResetInstance();
        GardenPool::quit = false;
        grass = engine::GameObject::Create("GrassVisual");
        grass->SetActive(false);
        grass->AddComponent<ShrubObject>();
        rock = engine::GameObject::Create("RockVisual");
        rock->SetActive(false);
        // The grass visual keeps its default size of 1 x 1, so the size of a handed-out shrub
        // tells which template it was made from.
        rock->AddComponent<ShrubObject>()->size = {2, 2};
        dust = engine::GameObject::Create("Dust");
        dust->SetActive(false);
        dust->AddComponent<PooledPS>();
    }
    void TearDown() override {
        GardenPool::ResetInstance();
        GardenPool::quit = false;
    }
    // A catalogue whose rows name the visuals; a second row for a kind repeats it.
    testing_support::CatalogueOverride<MeshAssets> Catalogue(bool repeatGrass = false) {
        // The rows read grass and rock through this, so SetUp must have made them first.
        return testing_support::CatalogueOverride<MeshAssets>([this, repeatGrass](MeshAssets& m) {
            m.shrubs.push_back({"TallGrass", ShrubType::TallGrass, engine::TemplateRef<ShrubObject>(grass), 0, 1});
            m.shrubs.push_back({"Rock_01", ShrubType::Rock_01, engine::TemplateRef<ShrubObject>(rock), 4, 0});
            if (repeatGrass)
                m.shrubs.push_back({"TallGrass", ShrubType::TallGrass, engine::TemplateRef<ShrubObject>(rock), 0, 0});
        });
    }
    Ref<GardenPool> MakePool() {
        auto go = engine::GameObject::Create("GardenPool");
        // Off until the effect template is assigned, so the pool never becomes active without it.
        go->SetActive(false);
        auto pool = go->AddComponent<GardenPool>();
        pool->clearShrubPfx = dust->GetComponent<PooledPS>();
        go->SetActive(true);
        // Returns the registered instance rather than the local component, so a pool that failed
        // to register shows up as an empty reference in the tests.
        return GardenPool::Instance();
    }
};

TEST_F(GardenPoolTest, HandsOutVisualsOfTheAskedKindAndTakesThemBack) {
    auto catalogue = Catalogue();
    auto pool = MakePool();
    ASSERT_TRUE(pool);
    ASSERT_EQ(pool->shrubs.size(), 2u);
    // Five visuals of each kind are made up front.
    EXPECT_EQ(pool->shrubs[ShrubType::TallGrass]->unusedObjects.size(), 5u);

    auto a = GardenPool::GetShrub(ShrubType::Rock_01);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->shrubType, ShrubType::Rock_01);
    EXPECT_EQ(a->size, engine::Vector2Int(2, 2));
    EXPECT_TRUE(a->gameObject()->activeSelf());
    // Handed out, it still hangs under the pool until a site takes it.
    EXPECT_EQ(a->transform()->parent(), pool->transform());

    // Moves the visual away as a site would, so that the return has to bring it back under the
    // pool.
    auto site = engine::GameObject::Create("Site");
    a->transform()->SetParent(site->transform());
    GardenPool::ReturnShrub(a);
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_EQ(a->transform()->parent(), pool->transform());
    EXPECT_EQ(pool->shrubs[ShrubType::Rock_01]->unusedObjects.size(), 5u);

    // More than were made up front: the pool grows.
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(GardenPool::GetShrub(ShrubType::TallGrass));
}

TEST_F(GardenPoolTest, KindWithoutAPoolAndReturnsWhileQuittingChangeNothing) {
    auto catalogue = Catalogue(true);
    auto pool = MakePool();
    EXPECT_TRUE(tw.log.Contains("listed twice"));
    // The repeated row names the rock visual, whose size is 2 x 2. Getting 1 x 1 shows that the
    // first row counts and the second is passed over.
    EXPECT_EQ(GardenPool::GetShrub(ShrubType::TallGrass)->size, engine::Vector2Int(1, 1));

    tw.log.Clear();
    // The catalogue has no row for this kind, so the answer is an empty reference and a log line
    // with the kind's number.
    EXPECT_FALSE(GardenPool::GetShrub(ShrubType::Cauldron));
    EXPECT_TRUE(tw.log.Contains("no pool for shrub kind 29"));

    auto held = GardenPool::GetShrub(ShrubType::Rock_01);
    // Called directly to put the pool in its quitting state. From then on a return leaves the
    // visual as it is, and a request is answered with none even for a kind that has a pool.
    pool->OnApplicationQuit();
    GardenPool::ReturnShrub(held);
    EXPECT_TRUE(held->gameObject()->activeSelf());
    EXPECT_FALSE(GardenPool::GetShrub(ShrubType::Rock_01));
}

TEST_F(GardenPoolTest, EffectsComeBackOneByOneOrAllAtOnce) {
    auto catalogue = Catalogue();
    auto pool = MakePool();
    auto a = GardenPool::GetClearShrubPfx();
    auto b = GardenPool::GetClearShrubPfx();
    ASSERT_TRUE(a && b);
    // Effects leave the pool's object while they play.
    EXPECT_EQ(a->transform()->parent(), nullptr);
    EXPECT_TRUE(a->gameObject()->activeSelf());
    GardenPool::ReturnClearShrubPfx(a);
    EXPECT_FALSE(a->gameObject()->activeSelf());
    // Only b is still out, which is what the call for all of them then has to find.
    EXPECT_EQ(pool->clearShrubsPfxs->usedObjects.size(), 1u);
    GardenPool::ReturnAllClearShrubPfx();
    EXPECT_FALSE(b->gameObject()->activeSelf());
    EXPECT_TRUE(pool->clearShrubsPfxs->usedObjects.empty());
}

TEST_F(GardenPoolTest, NoPoolInTheSceneAnswersNone) {
    auto catalogue = Catalogue();
    EXPECT_FALSE(GardenPool::GetShrub(ShrubType::TallGrass));
    EXPECT_FALSE(GardenPool::GetClearShrubPfx());
    // There is nothing to check afterwards: an empty reference with no pool must simply pass
    // without a crash.
    GardenPool::ReturnShrub({});
}

} // namespace
