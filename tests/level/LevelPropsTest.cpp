// The cauldron, its smoke, the recipe book and tablet, and the bubbles.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/fx/ParticleSystem.h"
#include "engine/anim/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/serial/Resources.h"
#include "engine/ui/Text.h"
#include "engine/serial/Instantiate.h"
#include "level/BubbleObject.h"
#include "level/IngredientAnimation.h"
#include "level/WandAnimation.h"
#include "level/Cauldron.h"
#include "level/CauldronSmoke.h"
#include "level/CurveManager.h"
#include "level/Level.h"
#include "level/LevelTypes.h"
#include "level/MagicManual.h"
#include "level/RockManual.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

// The false passed to SetParent keeps the local placement, so the child sits at its parent's
// origin. Activity is set last and is the child's own flag; under an inactive parent it still is
// not active in the hierarchy.
Ref<GameObject> Child(const std::string& name, const Ref<GameObject>& parent, bool active = true) {
    auto go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    go->SetActive(active);
    return go;
}

// Each call makes its own material, so changing one renderer's colour cannot show on another. The
// fade starts at 1, which makes a later reading of 0 the work of the code under test.
Ref<MeshRenderer> WithMaterial(const Ref<GameObject>& go, const Color& c) {
    auto r = go->AddComponent<MeshRenderer>();
    auto m = std::make_shared<Material>("Unlit/Transparent");
    m->SetColor("_Color", c);
    m->SetFloat("_Fade", 1);
    r->SetSharedMaterial(m);
    return r;
}

class LevelPropsTest : public ::testing::Test {
protected:
    // The curve manager is a single shared instance, dropped before and after each test so that
    // none sees the curves of another.
    void SetUp() override {
        Resources::Install();
        RegisterLevelTypes();
        CurveManager::ResetInstance();
    }
    void TearDown() override {
        // Level::current is static and would otherwise still refer to this test's level when the
        // next one begins.
        Level::current = {};
        CurveManager::ResetInstance();
    }
    // Frames last 0.02 seconds, which is what turns the step counts below into times: 50 frames
    // make one second.
    testing_support::TestWorld tw{0.02f};
};

TEST_F(LevelPropsTest, CauldronTapHeightGlowAndSmoke) {
    auto go = GameObject::Create("Cauldron");
    // Built while inactive, so the cauldron's fields are filled in before activation lets it use
    // them. The same pattern serves the book, the tablet and the bubbles below.
    go->SetActive(false);
    auto crystal = WithMaterial(Child("Crystal", go), {1, 1, 1, 1});
    auto glow = WithMaterial(Child("Glow", go), {0.2f, 0.6f, 1, 1});
    auto smoke = Child("Smoke", go, false);
    auto smokeMesh = WithMaterial(Child("Cloud", smoke), {1, 1, 1, 1});
    auto trail = Child("Trail", smoke)->AddComponent<ParticleSystem>();
    smoke->AddComponent<CauldronSmoke>()->trailSmoke = trail;
    auto burst = Child("Burst", go)->AddComponent<ParticleSystem>();
    auto cauldron = go->AddComponent<Cauldron>();
    cauldron->crystal = crystal;
    cauldron->crystalGlow = glow;
    cauldron->smoke = smoke;
    go->SetActive(true);

    EXPECT_FLOAT_EQ(cauldron->tapY(), 5.0f);
    EXPECT_NEAR(cauldron->GetTapY(1), 10.0f, 1e-4f);
    EXPECT_NEAR(cauldron->GetTapY(-1), 10.0f, 1e-4f) << "the offset counts either side";
    EXPECT_EQ(crystal->material()->GetFloat("_Fade"), 0.0f) << "dark at creation";
    EXPECT_EQ(glow->material()->GetColor("_Color").a, 0.0f);

    // One charge value drives two different properties: the crystal's fade and the glow's alpha.
    // Green stays at the 0.6 the glow was made with.
    cauldron->UpdateGlow(0.7f);
    EXPECT_FLOAT_EQ(crystal->material()->GetFloat("_Fade"), 0.7f);
    const Color g = glow->material()->GetColor("_Color");
    EXPECT_FLOAT_EQ(g.a, 0.7f);
    EXPECT_FLOAT_EQ(g.g, 0.6f) << "only the alpha follows the charge";

    auto prize = GameObject::Create("PrizeAnim");
    cauldron->ActivateSmoke({0.5f, 0.5f, 0.5f, 1}, prize->transform());
    EXPECT_TRUE(smoke->activeSelf());
    // The shadow is derived from the smoke colour: for a grey of 0.5, red stays at 0.5 while green
    // and blue fall to 0.4, and the alpha stays 1.
    const Color shadow = smokeMesh->material()->GetColor("_ColorShadow");
    EXPECT_FLOAT_EQ(shadow.r, 0.5f);
    EXPECT_FLOAT_EQ(shadow.g, 0.4f);
    EXPECT_FLOAT_EQ(shadow.b, 0.4f);
    EXPECT_FLOAT_EQ(shadow.a, 1.0f);
    EXPECT_FLOAT_EQ(burst->main.startColor.colorMax.r, 0.5f);
    // The trail leaves the smoke object for the prize's transform, at a height of 6 in the prize's
    // own space, and waits there without playing.
    EXPECT_EQ(trail->transform()->parent().Get(), prize->transform().Get());
    EXPECT_FLOAT_EQ(trail->transform()->localPosition().y, 6.0f);
    EXPECT_FALSE(trail->isPlaying());
    // 160 frames of 0.02 seconds are 3.2 seconds, just past the three-second delay.
    tw.Step(160);
    EXPECT_TRUE(trail->isPlaying()) << "the trail rises after three seconds";
}

// A level in play with groups of the given counts; the second is named "Sparkle".
void PlayLevel(const std::vector<int>& counts) {
    auto go = GameObject::Create("Level");
    // The book and the tablet read their groups from Level::current, so a test calls this before
    // it builds either of them.
    Level::current = go->AddComponent<Level>();
    for (size_t i = 0; i < counts.size(); ++i) {
        Level::IngredientGroupData g;
        g.ingredientsToAddCount = counts[i];
        // Only a two-group level shows this name: its second line reads "2x Sparkle", while with
        // three groups the second line reads "2x Color" whatever the group is called.
        g.id.name = i == 1 ? "Sparkle" : "Group" + std::to_string(i);
        Level::current->ingredientGroups.push_back(g);
    }
}

struct Book {
    Ref<MagicManual> book;
    Book() {
        auto go = GameObject::Create("Book");
        go->SetActive(false);
        book = go->AddComponent<MagicManual>();
        book->howtoText = Child("HowTo", go)->AddComponent<Text>();
        book->liquid = Child("Liquid", go)->AddComponent<Text>();
        book->color = Child("Color", go)->AddComponent<Text>();
        book->feature = Child("Feature", go)->AddComponent<Text>();
        book->chargeUp = Child("ChargeUp", go);
        go->SetActive(true);
    }
    // Shown lines in order, "+" for the charge-up line.
    std::string Read() const {
        std::string out;
        // Hidden lines are left out altogether, so the result tells both which lines show and what
        // they say. A fresh book therefore reads as an empty string.
        for (auto* t : {&book->liquid, &book->color, &book->feature})
            if ((*t)->gameObject()->activeSelf()) out += (*t)->text() + "|";
        if (book->chargeUp->activeSelf()) out += "+";
        return out;
    }
};

TEST_F(LevelPropsTest, RecipeBookLinesForTwoAndThreeGroups) {
    struct Row {
        std::vector<int> counts;
        // Finished lines stay visible, struck through with the s tag, and the next one appears
        // below. The charge-up line comes only after the last group.
        std::vector<std::string> afterEachGroup; // before any, after group 0, 1, 2
    };
    const std::vector<Row> rows = {
        {{1, 2}, {"1x Body|", "<s>1x Body</s>|2x Sparkle|", "<s>1x Body</s>|<s>2x Sparkle</s>|+"}},
        {{1, 2, 3},
         {"1x Body|", "<s>1x Body</s>|2x Color|", "<s>1x Body</s>|<s>2x Color</s>|3x Feature|",
          "<s>1x Body</s>|<s>2x Color</s>|<s>3x Feature</s>|+"}},
    };
    for (const auto& r : rows) {
        PlayLevel(r.counts);
        Book b;
        // A frame passes first, so that whatever the book does on its first update has happened
        // before it is read as hidden.
        tw.Step();
        EXPECT_EQ(b.Read(), "") << "hidden until the level starts";
        b.book->Init();
        EXPECT_TRUE(b.book->howtoText->gameObject()->activeSelf());
        for (size_t g = 0; g < r.afterEachGroup.size(); ++g) {
            if (g > 0) {
                // TurnPage strikes the line of the group that is still current, so the index
                // points at the group just ended. Step 2 sets it to 1, which strikes the second
                // line and reveals the third.
                Level::current->currentIngredientGroupIdx = static_cast<int>(g - 1);
                b.book->TurnPage();
            }
            EXPECT_EQ(b.Read(), r.afterEachGroup[g]) << r.counts.size() << " groups, step " << g;
        }
        // By now the first group is done, and its line is dimmed to half alpha as well as struck
        // through.
        EXPECT_FLOAT_EQ(b.book->liquid->color.a, 0.5f);
    }

    PlayLevel({1, 2, 3});
    Book b;
    tw.Step();
    Level::current->currentIngredientGroupIdx = 2;
    // CountDown takes the number already added and shows what is left: the third group asks for 3,
    // so 3 minus 1 gives "2x Feature".
    b.book->CountDown(1);
    EXPECT_EQ(b.book->feature->text(), "2x Feature");
}

TEST_F(LevelPropsTest, TheShippedBooksTurnTheirPageByTheirOwnAnimator) {
    for (int i = 1; i <= 12; ++i) {
        // Single digits are padded with a zero, so 3 gives Level_03 and 12 gives Level_12.
        const std::string path = std::string("Levels/Level_") + (i < 10 ? "0" : "") + std::to_string(i);
        auto level = Instantiate(TemplateRef<>(path));
        ASSERT_TRUE(level) << path;
        // The true includes inactive objects, so the book is found even where the level starts
        // with it hidden.
        auto book = level->GetComponentInChildren<MagicManual>(true);
        ASSERT_TRUE(book) << path;
        auto page = book->transform()->Find("Page");
        ASSERT_TRUE(page) << path;
        // The open width is measured before the turn, as each level's page may have its own scale;
        // the checks below are relative to it.
        const float open = page->localScale().x;
        // Messages from loading the level are cleared, so an Animator message found afterwards
        // comes from the page turn.
        tw.log.Clear();
        book->TurnPage();
        auto anim = book->GetComponent<Animator>();
        ASSERT_TRUE(anim) << path;
        EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("TurnPage")) << path;
        EXPECT_FALSE(tw.log.Contains("Animator")) << path << ": " << tw.log.Dump();
        // Half way the page lies folded on its spine; at the end it is open again at its own size, not
        // stretched past the book.
        tw.Step(13);
        // After 13 frames, 0.26 seconds, the page must be under a fifth of its open width.
        EXPECT_LT(page->localScale().x, 0.2f * open) << path;
        // Another 20 frames bring the turn to 0.66 seconds, by which time it must have finished.
        tw.Step(20);
        EXPECT_NEAR(page->localScale().x, open, 1e-3f * open) << path;
        EXPECT_NEAR(page->localScale().x, page->localScale().y, 1e-3f * open) << path << ": the page is drawn out of shape";
        // The level is destroyed and a frame stepped before the next is loaded, so the twelve do
        // not pile up in the scene.
        Destroy(level);
        tw.Step();
    }
}

TEST_F(LevelPropsTest, TabletLightsTheLineOfTheGroupThatEnded) {
    PlayLevel({1, 1, 1});
    auto go = GameObject::Create("Tablet");
    go->SetActive(false);
    auto tablet = go->AddComponent<RockManual>();
    tablet->bodyText = Child("Body", go)->AddComponent<Text>();
    tablet->colText = Child("Col", go)->AddComponent<Text>();
    tablet->featureText = Child("Feature", go)->AddComponent<Text>();
    tablet->activatedMaterial = std::make_shared<Material>("Unlit/Transparent");
    go->SetActive(true);
    tw.Step();
    EXPECT_EQ(tablet->bodyText->color, tablet->disabledCol);
    // The line is chosen by the current group index: 1 is the second group, so the colour line
    // lights. The body line stays unlit although its group comes earlier, because NextStep was not
    // called for it.
    Level::current->currentIngredientGroupIdx = 1;
    tablet->NextStep();
    EXPECT_EQ(tablet->colText->color, tablet->activeCol);
    EXPECT_EQ(tablet->colText->material, tablet->activatedMaterial);
    EXPECT_EQ(tablet->bodyText->color, tablet->disabledCol);
}

TEST_F(LevelPropsTest, BubblesTakeTheLiquidColourUnlessTheyKeepTheirOwn) {
    for (bool ignore : {false, true}) {
        auto go = GameObject::Create("Bubbles");
        go->SetActive(false);
        auto inner = Child("Inner", go)->AddComponent<ParticleSystem>();
        auto bubbles = go->AddComponent<BubbleObject>();
        bubbles->ignoreColor = ignore;
        go->SetActive(true);
        // The child's particle system is found by the bubbles themselves on activation; the test
        // never adds it to the list.
        EXPECT_EQ(bubbles->pfxs.size(), 1u);
        bubbles->SetColours({1, 0, 0, 1});
        // Green tells the two apart: pure red has a green of 0, while the system's own untouched
        // colour has a green of 1.
        EXPECT_FLOAT_EQ(inner->main.startColor.colorMax.g, ignore ? 1.0f : 0.0f) << ignore;
    }
}

TEST_F(LevelPropsTest, MoveTargetsAreFieldsACopyCarries) {
    auto go = GameObject::Create("Moves");
    // The target is a child of the copied object, which lets the copy point at its own table. One
    // that kept the old reference would move its ingredient to the original's table.
    auto table = Child("Table", go);
    auto anim = go->AddComponent<WandAnimation>();
    WandAnimation::ObjectMove move;
    move.ingredientPosition = WandAnimation::IngredientPosition::WavePosition;
    move.transform = table->transform();
    move.moveDuration = 0.4f;
    move.splitAxis = true;
    anim->ingredientMoves.push_back(move);

    auto copy = Instantiate(*go);
    auto copied = copy->GetComponent<WandAnimation>();
    ASSERT_TRUE(copied);
    ASSERT_EQ(copied->ingredientMoves.size(), 1u);
    const auto& m = copied->ingredientMoves[0];
    EXPECT_TRUE(copied->HasMove(WandAnimation::IngredientPosition::WavePosition));
    // Only the wave position was given a move, so HasMove has to compare positions and not just
    // see that the list has an entry.
    EXPECT_FALSE(copied->HasMove(WandAnimation::IngredientPosition::CauldronPosition));
    EXPECT_FLOAT_EQ(m.moveDuration, 0.4f);
    EXPECT_TRUE(m.splitAxis);
    EXPECT_EQ(m.transform.Get(), copy->transform()->Find("Table").Get()) << "the target inside the copy";
}

} // namespace
