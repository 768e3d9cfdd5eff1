// The ingredient purchase popup and its list row, the ingredients overview
// and the crystal counter, on a catalogue of ingredients built in code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/serial/Instantiate.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/PlayerData.h"
#include "level/IngredientBase.h"
#include "level/LevelAssets.h"
#include "screens/IngredientsOverviewElement.h"
#include "screens/PurchasableIngredientElement.h"
#include "screens/UI_IngredientPurchase.h"
#include "screens/UI_IngredientsOverview.h"
#include "screens/UI_ManacrystalCollected.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

// Gives the templates a concrete ingredient type whose start does nothing, so the screens can be
// tested without any ingredient behaviour.
struct TestIngredient : IngredientBase {
    void StartedIngredient() override {}
};

// Supplies a replaceable ingredient catalogue and small factories for the button and text objects
// that the screens expect to be wired to. The world is declared first among the members and so
// outlives the templates and the catalogue override.
class IngredientScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Locked until unlocked: the catalogue's ingredients that can be won (their templates say so).
        PlayerData::ResetCachedRecords();
    }
    // The catalogue override is released while the world that owns its templates still exists. The
    // cached player records are dropped as well, so balances and unlocks don't carry over to the
    // next test.
    void TearDown() override {
        catalogue.reset();
        PlayerData::ResetCachedRecords();
        SaveStore::Close();
    }
    // n ingredients "Ing0" ..: the first unlockable ones can be won, every one costs 25.
    void Catalogue(int n, int unlockable) {
        // Assigning a new unique_ptr directly would construct the new override while the old one
        // was still alive. Resetting first means that there is at most one at a time, which
        // matters when a test calls this twice.
        catalogue.reset();
        templates.clear();
        for (int i = 0; i < n; ++i) {
            auto go = GameObject::Create("Ing" + std::to_string(i));
            // Inactive objects serve as templates here; they are never meant to run in the scene
            // themselves.
            go->SetActive(false);
            auto ing = go->AddComponent<TestIngredient>();
            ing->crystalPurchasePrice = 25;
            // Only the leading entries can be won. Catalogue(10, 7) makes Ing0 to Ing6 unlockable
            // and leaves Ing7 to Ing9 out.
            ing->isUnlockable = i < unlockable;
            templates.push_back(go);
        }
        // The callback captures its own copy of the list, so it doesn't depend on the member,
        // which the next call clears.
        auto refs = templates;
        catalogue = std::make_unique<testing_support::CatalogueOverride<LevelAssets>>([refs](LevelAssets& a) {
            for (const auto& t : refs)
                a.ingredients.push_back(TemplateRef<>(t));
        });
    }
    // Makes a separate object on each call, so the popup and the row in the same test don't share
    // a button or its listeners.
    static Ref<Button> MakeButton() {
        auto go = GameObject::Create("Buy", std::make_unique<RectTransform>());
        go->AddComponent<Image>();
        return go->AddComponent<Button>();
    }
    static Ref<Text> MakeText() {
        return GameObject::Create("Price", std::make_unique<RectTransform>())->AddComponent<Text>();
    }

    testing_support::TestWorld tw;
    std::vector<Ref<GameObject>> templates;
    std::unique_ptr<testing_support::CatalogueOverride<LevelAssets>> catalogue;
};

// Takes the popup through a purchase at exactly the price, a second click and a close, then tries
// the row with one crystal too few. The popup and the row are set up on different ingredients,
// because Ing0 is already unlocked by the time the row is tested.
TEST_F(IngredientScreensTest, APriceTheBalanceCoversBuysOnceAndTheRowSellsTheSameWay) {
    Catalogue(2, 2);
    // The popup, opened with an empty name, sells the ingredient it shows.
    auto popupObject = GameObject::Create("IngredientPurchase", std::make_unique<RectTransform>());
    popupObject->SetActive(false);
    auto popup = popupObject->AddComponent<UI_IngredientPurchase>();
    popup->btn = MakeButton();
    popup->text = MakeText();
    popup->ingredientName = "Ing0";
    int bought = 0, cancelled = 0;
    // Exactly the price, the lowest balance that may buy. The purchase leaves 25 - 25 = 0, which
    // in turn switches the button off.
    PlayerData::SetManaCrystals(25);
    popup->Setup("", [&] { ++bought; }, [&] { ++cancelled; });
    EXPECT_EQ(popup->text->text(), "25 <sprite=0>");
    ASSERT_TRUE(popup->btn->interactable()) << "25 against 25";
    popup->btn->onClick.Invoke();
    EXPECT_EQ(PlayerData::ManaCrystals(), 0);
    EXPECT_TRUE(PlayerData::IsIngredientUnlocked("Ing0"));
    EXPECT_EQ(bought, 1);
    EXPECT_FALSE(popup->btn->interactable());
    // Invoke raises the event directly although the button is no longer interactable. It is
    // therefore the popup's own check that has to refuse the second purchase, not the button
    // state.
    popup->btn->onClick.Invoke();
    EXPECT_EQ(bought, 1) << "a second click buys nothing";
    // The cancel callback runs on closing even though the purchase went through, so a caller can't
    // take it as a sign that nothing was bought.
    popup->Close();
    EXPECT_EQ(cancelled, 1) << "closing always tells the caller";

    // The row: short of crystals its button is off and a click that still comes buys nothing.
    auto row = GameObject::Create("Row", std::make_unique<RectTransform>())->AddComponent<PurchasableIngredientElement>();
    row->btn = MakeButton();
    row->text = MakeText();
    // One below the price of 25, the highest balance that must still be refused.
    PlayerData::SetManaCrystals(24);
    row->Setup("Ing1", [&] { ++bought; });
    EXPECT_FALSE(row->btn->interactable());
    row->btn->onClick.Invoke();
    EXPECT_FALSE(PlayerData::IsIngredientUnlocked("Ing1"));
    EXPECT_EQ(PlayerData::ManaCrystals(), 24);
}

// Gives the overview too many rows and then too few, and expects it to end with exactly one per
// winnable ingredient. The catalogue holds 10 entries in both cases, so a row count based on the
// whole catalogue would fail.
TEST_F(IngredientScreensTest, TheOverviewMakesOneRowPerIngredientToWinAndLocksTheLockedOnes) {
    struct Case {
        int unlockable, existingRows;
    };
    // With 7 winnable and 9 rows the overview has to remove two; with 9 winnable and 7 rows it has
    // to add two.
    for (const Case c : {Case{7, 9}, Case{9, 7}}) {
        Catalogue(10, c.unlockable);
        PlayerData::UnlockIngredient("Ing1", false, -1);
        auto popupObject = GameObject::Create("IngredientsOverview", std::make_unique<RectTransform>());
        popupObject->SetActive(false);
        auto rows = GameObject::Create("Rows", std::make_unique<RectTransform>());
        rows->transform()->SetParent(popupObject->transform(), false);
        auto templ = GameObject::Create("Row", std::make_unique<RectTransform>());
        templ->transform()->SetParent(rows->transform(), false);
        templ->AddComponent<Image>();
        templ->AddComponent<Button>();
        auto element = templ->AddComponent<IngredientsOverviewElement>();
        // The lock is a child of the row template, so a copy of the row brings its own lock. The
        // checks at the end rely on that: row 0 shows its lock while row 1 hides its own.
        auto lock = GameObject::Create("Lock", std::make_unique<RectTransform>());
        lock->transform()->SetParent(templ->transform(), false);
        element->lockOverlay = lock->AddComponent<Image>();
        auto popup = popupObject->AddComponent<UI_IngredientsOverview>();
        popup->elementTemplate = element;
        for (int i = 0; i < c.existingRows; ++i)
            popup->overviewElements.push_back(Instantiate(element, rows->transform()));
        // Held from before the popup is shown, to see whether this very row survives. In the first
        // case 7 >= 9 is false and the reference must have become empty; in the second 9 >= 7 is
        // true and the row must still exist.
        auto last = popup->overviewElements.back();
        // Everything is wired before this point, because showing the popup is what makes it match
        // its rows to the catalogue.
        popupObject->SetActive(true);
        tw.Step();
        ASSERT_EQ(popup->overviewElements.size(), static_cast<size_t>(c.unlockable));
        EXPECT_EQ(static_cast<bool>(last), c.unlockable >= c.existingRows) << "the last rows go first";
        EXPECT_FALSE(templ->activeSelf()) << "the template stays hidden";
        EXPECT_FALSE(popup->overviewElements[1]->lockOverlay->gameObject()->activeSelf()) << "Ing1 is unlocked";
        EXPECT_TRUE(popup->overviewElements[0]->lockOverlay->gameObject()->activeSelf()) << "Ing0 is locked";
        popupObject->SetActive(false);
    }
}

// The balance in PlayerData already includes the reward, so the counter has to subtract it for
// display and add it back visibly. The count starts with a particle hit, not when the object is
// shown.
TEST_F(IngredientScreensTest, TheCounterShowsTheBalanceBeforeTheRewardAndCountsUpOnTheFirstHit) {
    PlayerData::SetManaCrystals(110);
    auto go = GameObject::Create("ManaCrystals", std::make_unique<RectTransform>());
    go->SetActive(false);
    auto counter = go->AddComponent<UI_ManacrystalCollected>();
    counter->text = MakeText();
    // The part of the balance that is still to be counted: 110 - 10 = 100 is what the counter
    // shows first.
    counter->totalCrystals = 10;
    go->SetActive(true);
    EXPECT_EQ(counter->BalanceText(), "<sprite=0>100");
    counter->OnParticleCollision(*go);
    counter->OnParticleCollision(*go); // later hits only punch the scale
    for (int i = 0; i < 60; ++i)
        tw.Step();
    EXPECT_EQ(counter->text->text(), "<sprite=0>110");
    EXPECT_EQ(counter->collectedCrystals, 0);

    // A garden site that paid 30 already: the old balance, then up to the new one.
    PlayerData::SetManaCrystals(140);
    // Starts a second collection on the same counter. The text goes back to 140 - 30 = 110 at
    // once, and the next hit must count as a first hit again, although the counter was hit before.
    counter->PlayCollectionEffect(30, Vector3(0));
    EXPECT_EQ(counter->text->text(), "<sprite=0>110");
    counter->OnParticleCollision(*go);
    for (int i = 0; i < 60; ++i)
        tw.Step();
    EXPECT_EQ(counter->text->text(), "<sprite=0>140");
}

} // namespace
