/*
 * Checks how a prize body is coloured and given features. The fixture swaps in a catalogue of
 * known palettes and builds a small body with two renderers, a base tail and three feature
 * objects; the tests then pass contributions to the body and read back material channels, active
 * flags and the log. Calls on one body build on each other, so several expected values depend on
 * what an earlier call left behind. The last test goes further, to a feature's own tinting, the
 * animator lookup and a shipped body template.
 */
#include "level/PrizeBody.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/render/Primitive.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Resources.h"
#include "level/LevelTypes.h"
#include "level/PrizeFeature.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::CatalogueOverride;

namespace {

// Red, green and blue all differ for a v above zero, so a swapped component shows up; C(0.6f) is
// about (0.6, 0.3, 0.15, 1).
Color C(float v) {
    return {v, v / 2, v / 4, 1};
}

// Colour i of palette "Pk".
Color P(int k, int i) {
    // Within k 0 to 2 and i 0 to 3 no two results are alike, so a colour tells which palette and
    // slot it came from: P(1, 2) is C(0.5f), while palette 2 runs from 0.7 to 0.85.
    return C(0.1f + k * 0.3f + i * 0.05f);
}

// Palettes "P0" .. "P2" and "DefaultBrewling" of four colours each, and "Short" with three.
void Palettes(MeshAssets& m) {
    for (int k = 0; k < 3; ++k) {
        MeshAssets::PrizeColorList p{"P" + std::to_string(k), {}};
        for (int i = 0; i < 4; ++i)
            p.colors.push_back({static_cast<PrizeColorLocation>(i), P(k, i)});
        m.prizeColors.push_back(p);
    }
    // The palette of a Brewling brewed without colours.
    MeshAssets::PrizeColorList lilac{"DefaultBrewling", {}};
    for (int i = 0; i < 4; ++i)
        lilac.colors.push_back({static_cast<PrizeColorLocation>(i), C(0.6f + i * 0.1f)});
    m.prizeColors.push_back(lilac);
    // Leaves out the fourth colour, so a test can see what happens to a channel that the palette
    // cannot fill.
    m.prizeColors.push_back({"Short",
                             {{PrizeColorLocation::Part1, C(0.9f)},
                              {PrizeColorLocation::Part2, C(0.8f)},
                              {PrizeColorLocation::Part3, C(0.7f)}}});
}

IngredientPrizeContribution ColorOf(const std::string& palette) {
    IngredientPrizeContribution c;
    c.contributionType = IngredientPrizeContribution::ContributionType::Color;
    c.colorId.name = palette;
    return c;
}

IngredientPrizeContribution FeatureOf(PrizeFeatureLocation where, PrizeFeatureTheme theme) {
    IngredientPrizeContribution c;
    c.contributionType = IngredientPrizeContribution::ContributionType::Feature;
    c.featureId = {where, theme};
    return c;
}

// Members are built in the order declared, so the world stands before the catalogue override and
// the objects, and it is torn down after them.
class PrizeBodyTest : public ::testing::Test {
protected:
    PrizeBodyTest() : meshes(Palettes) {
        auto root = GameObject::Create("Body");
        body = root->AddComponent<PrizeBody>();
        // Two renderers, so the tests can see that a colour reaches both and not just the first.
        for (int i = 0; i < 2; ++i) {
            auto part =
                CreatePrimitive(i ? PrimitiveType::Sphere : PrimitiveType::Cube, "Part" + std::to_string(i));
            part->transform()->SetParent(root->transform());
            body->smr.push_back(part->GetComponent<Renderer>());
        }
        tail = GameObject::Create("Tail");
        tail->transform()->SetParent(root->transform());
        body->baseTail = tail;
        // The order matters: Shown() answers in it, so {false, true, false} means that only the
        // dragon wings are on.
        for (auto [where, theme] : {std::pair{PrizeFeatureLocation::Tail, PrizeFeatureTheme::Foxtail},
                                    std::pair{PrizeFeatureLocation::Wings, PrizeFeatureTheme::DragonWings},
                                    std::pair{PrizeFeatureLocation::Head, PrizeFeatureTheme::MushroomCap}}) {
            auto f = GameObject::Create("F" + std::to_string(static_cast<int>(theme)));
            f->transform()->SetParent(root->transform());
            body->featureLocations.push_back({where, theme, f->transform()});
        }
    }

    // Reads the first material slot of one renderer, in the order of PrizeBody::kChannels, so the
    // result can be compared with an expected list position by position.
    std::vector<Color> Channels(int renderer) {
        auto material = body->smr[static_cast<size_t>(renderer)]->materials()[0];
        std::vector<Color> out;
        for (const char* ch : PrizeBody::kChannels)
            out.push_back(material->GetColor(ch));
        return out;
    }
    // Uses each object's own active flag, so the state of its parents does not affect the answer.
    std::vector<bool> Shown() {
        std::vector<bool> out;
        for (const auto& f : body->featureLocations)
            out.push_back(f.transform->gameObject()->activeSelf());
        return out;
    }

    testing_support::TestWorld tw;
    CatalogueOverride<MeshAssets> meshes;
    Ref<PrizeBody> body;
    Ref<GameObject> tail;
};

// The first palette gives channels 0 and 1. Channel 2 takes the first colour of the second
// palette, or the first palette's third when there is none; channel 3 takes the first colour of
// the third palette, or the first palette's fourth. So P2, P1, P0 give P(2, 0), P(2, 1), P(1, 0),
// P(0, 0).
TEST_F(PrizeBodyTest, ChannelsComeFromOneTwoOrThreePalettes) {
    struct Case {
        std::vector<std::string> palettes;
        std::vector<Color> expected;
    };
    const std::vector<Case> cases = {
        {{"P0"}, {P(0, 0), P(0, 1), P(0, 2), P(0, 3)}},
        {{"P0", "P1"}, {P(0, 0), P(0, 1), P(1, 0), P(0, 3)}},
        {{"P0", "P1", "P2"}, {P(0, 0), P(0, 1), P(1, 0), P(2, 0)}},
        {{"P2", "P1", "P0", "P1"}, {P(2, 0), P(2, 1), P(1, 0), P(0, 0)}}, // a fourth is ignored
    };
    for (const auto& c : cases) {
        std::vector<IngredientPrizeContribution> ipc;
        for (const auto& p : c.palettes) {
            // Placed before each colour, so counting palettes by their position in the whole list
            // would give the wrong channels.
            ipc.push_back(FeatureOf(PrizeFeatureLocation::Head,
                                    PrizeFeatureTheme::Mane)); // other kinds are passed over
            ipc.push_back(ColorOf(p));
        }
        body->SetColor(ipc);
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(Channels(r), c.expected) << c.palettes.size() << " palettes, renderer " << r;
    }
    EXPECT_EQ(tw.log.Count(LogLevel::Error), 0) << tw.log.Dump();

    // Each body tints its own material copies; the shared material stays as it was.
    EXPECT_NE(body->smr[0]->materials()[0].get(), DefaultMaterial().get());
    // P(2, 0) comes from the last case above, so finding it here would mean the tint had reached
    // the shared material.
    EXPECT_NE(DefaultMaterial()->GetColor("_ColorR"), P(2, 0));

    // Given a palette instead of contributions, SetColor fills the four channels straight from its
    // four colours.
    body->SetColor(*MeshAssets::GetPrizeColor("P1"));
    EXPECT_EQ(Channels(0), (std::vector<Color>{P(1, 0), P(1, 1), P(1, 2), P(1, 3)}));
}

// A body used again (the collection's pooled miniatures, the portrait studio) that is dressed
// for a Brewling without colours wears the default palette, not the colours it wore before.
TEST_F(PrizeBodyTest, ABrewlingWithoutColoursWearsTheDefaultPalette) {
    // Dressed in P1 first, so that colours left over from before would be noticed; the assert
    // makes sure they really were there.
    body->Dress({ColorOf("P1")}, {});
    ASSERT_EQ(Channels(0)[0], P(1, 0));
    // A feature but no colour: Dress itself falls back to the default palette, whereas SetColor
    // with an empty list keeps the old colours and logs an error.
    body->Dress({}, {FeatureOf(PrizeFeatureLocation::Tail, PrizeFeatureTheme::Foxtail)});
    std::vector<Color> lilac;
    for (const auto& c : MeshAssets::GetPrizeColor("DefaultBrewling")->colors)
        lilac.push_back(c.color);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(Channels(r), lilac) << "renderer " << r;
}

TEST_F(PrizeBodyTest, AMissingOrShortPaletteKeepsTheChannelsItCannotFill) {
    body->SetColor(*MeshAssets::GetPrizeColor("P0"));
    const auto before = Channels(0);

    body->SetColor({ColorOf("Nope")});
    EXPECT_EQ(Channels(0), before);
    EXPECT_EQ(tw.log.CountContaining("no palette \"Nope\""), 1) << tw.log.Dump();

    // Channel 2 is the one the second palette would fill, so it keeps P(0, 2) from before, while
    // P1 still supplies the other three.
    body->SetColor({ColorOf("P1"), ColorOf("Nope")});
    EXPECT_EQ(Channels(0), (std::vector<Color>{P(1, 0), P(1, 1), before[2], P(1, 3)}));

    // Cleared so that the counts below cover only the next call.
    tw.log.Clear();
    // The missing fourth colour leaves channel 3 at P(1, 3), set by the call before.
    body->SetColor({ColorOf("Short")});
    EXPECT_EQ(Channels(0), (std::vector<Color>{C(0.9f), C(0.8f), C(0.7f), P(1, 3)}));
    EXPECT_EQ(tw.log.CountContaining("has no colour 3"), 1);

    tw.log.Clear();
    // The type is spelled out to pick the overload for contributions, as bare braces could also
    // stand for an empty palette.
    body->SetColor(std::vector<IngredientPrizeContribution>{});
    EXPECT_EQ(Channels(0), (std::vector<Color>{C(0.9f), C(0.8f), C(0.7f), P(1, 3)}));
    EXPECT_EQ(tw.log.Count(LogLevel::Error), 1);
}

TEST_F(PrizeBodyTest, FeaturesShowTheFirstThemePerLocationAndATailHidesTheBaseTail) {
    using L = PrizeFeatureLocation;
    using T = PrizeFeatureTheme;
    // Switched off first, so the opening case proves that AddFeature turns the base tail back on.
    tail->SetActive(false);
    struct Case {
        const char* what;
        std::vector<IngredientPrizeContribution> features;
        // Passed on as it is and decides the base tail alone: a Foxtail shown with hasTail false
        // leaves the base tail visible.
        bool hasTail;
        std::vector<bool> shown;
        bool tailShown;
        // The locations as the contributions name them, in their order; a theme the body lacks
        // adds nothing.
        std::vector<L> filled;
    };
    const std::vector<Case> cases = {
        {"the first of a location wins",
         {FeatureOf(L::Wings, T::DragonWings), FeatureOf(L::Wings, T::MushroomCap)},
         false,
         {false, true, false},
         true,
         {L::Wings}},
        {"a theme the body lacks keeps its location free",
         {FeatureOf(L::Head, T::BullHorns), FeatureOf(L::Head, T::MushroomCap)},
         false,
         {false, false, true},
         true,
         {L::Head}},
        {"the theme alone picks the object",
         {FeatureOf(L::Body, T::Foxtail)},
         false,
         {true, false, false},
         true,
         {L::Body}},
        {"a tail the body lacks still hides the base tail",
         {FeatureOf(L::Tail, T::DragonTail)},
         true,
         {false, false, false},
         false,
         {}},
        {"a tail shown",
         {FeatureOf(L::Tail, T::Foxtail), FeatureOf(L::Head, T::MushroomCap)},
         true,
         {true, false, true},
         false,
         {L::Tail, L::Head}},
    };
    for (const auto& c : cases) {
        // The second round must give the same result, so location may not grow from call to call.
        // The body also carries over between cases: the wings shown by the first must be hidden
        // again in the second.
        for (int twice = 0; twice < 2; ++twice) {
            body->AddFeature(c.features, c.hasTail);
            EXPECT_EQ(Shown(), c.shown) << c.what;
            EXPECT_EQ(tail->activeSelf(), c.tailShown) << c.what;
            EXPECT_EQ(body->location, c.filled) << c.what;
        }
    }
}

TEST_F(PrizeBodyTest, BodyTemplatesFindTheirAnimatorAndFeaturesTintTheirParts) {
    auto feature = GameObject::Create("Wing")->AddComponent<PrizeFeature>();
    auto part = CreatePrimitive(PrimitiveType::Quad, "WingPart");
    auto other = CreatePrimitive(PrimitiveType::Quad, "WingEdge");
    feature->colorParts = {{PrizeColorLocation::Part2, {part->GetComponent<MeshRenderer>()}},
                           {PrizeColorLocation::Part4, {other->GetComponent<MeshRenderer>()}}};
    // Only Part2 gets a colour, so the renderer listed under Part4 must not take it.
    feature->SetColors({{PrizeColorLocation::Part2, C(0.6f)}});
    EXPECT_EQ(part->GetComponent<MeshRenderer>()->material()->color(), C(0.6f));
    EXPECT_NE(other->GetComponent<MeshRenderer>()->material()->color(), C(0.6f));

    // The animator is looked up on the body or below it when the body is created.
    auto root = GameObject::Create("Animated");
    // Kept inactive until the rig and its animator are in place, then switched on before anim is
    // read.
    root->SetActive(false);
    auto rig = GameObject::Create("Rig");
    rig->transform()->SetParent(root->transform());
    auto animator = rig->AddComponent<Animator>();
    auto animated = root->AddComponent<PrizeBody>();
    root->SetActive(true);
    EXPECT_EQ(animated->anim.Get(), animator.Get());

    // A shipped body template carries its features hidden and its tail and mallet wired.
    Resources::Install();
    RegisterLevelTypes();
    auto copy = Instantiate(TemplateRef<PrizeBody>("Models/Bodies/Body_Blob"));
    // Stops the test here if the template did not load, since the lines below use the copy.
    ASSERT_TRUE(copy) << tw.log.Dump();
    EXPECT_TRUE(copy->baseTail && copy->mallet);
    ASSERT_EQ(copy->featureLocations.size(), 6u);
    for (const auto& f : copy->featureLocations) {
        ASSERT_TRUE(f.transform);
        EXPECT_FALSE(f.transform->gameObject()->activeSelf());
        // A feature sits two levels below the body, so its grandparent must be the copy's own
        // transform; a reference still pointing into the template would lead elsewhere.
        EXPECT_EQ(f.transform->parent()->parent().Get(), copy->transform().Get())
            << "its own, not the template's";
    }
}

} // namespace
