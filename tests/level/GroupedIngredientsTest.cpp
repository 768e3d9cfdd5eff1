// The ingredient tray on a table seen from straight above, driven by scripted
// pointer input: which gestures take, scroll or leave an ingredient, how it
// unlocks them, and what it does with odd templates and saved lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/math/Quat.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Publisher.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/serial/Resources.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypesRegistry.h"
#include "framework/GameManager.h"
#include "framework/PlayerData.h"
#include "level/GroupedIngredients.h"
#include "level/Level.h"
#include "level/LevelAssets.h"
#include "level/LevelTypes.h"
#include "tests/support/Catalogues.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::CatalogueOverride;

namespace {

// Counts how often the tray handed it over.
class TrayIngredient : public IngredientBase {
public:
    // Stays at zero until the tray hands this ingredient over, so a test can tell a tap that took
    // it from one that only scrolled, unlocked or did nothing.
    int grabs = 0;
    void StartedIngredient() override {}
    void GrabIngredient(std::function<void()> release, std::function<void()> complete) override {
        // Counted before the base class runs, and the base still gets both callbacks, so the grab
        // goes on as it would for a real ingredient.
        ++grabs;
        IngredientBase::GrabIngredient(std::move(release), std::move(complete));
    }
};

// The lock settings of one template. A row that names only the ingredient, such as {"Frog"},
// leaves each flag false and the price 0, which makes a plain ingredient that is free from the
// start.
struct Kind {
    const char* name;
    bool unlockable = false, purchasable = false, video = false;
    int price = 0;
};

// Builds a world with a camera looking straight down, a catalogue made to order and a tray filled
// from it. A test calls Catalogue first and StartedTray after it, since the tray looks up group
// "G" and its templates there, and then drives the tray with Gesture.
class GroupedIngredientsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::Install();
        RegisterUiTypes();
        RegisterLevelTypes();
        // The game's own registration cannot know this class, which exists only in these tests, so
        // it is registered here by name.
        TypeRegistry::RegisterComponent<TrayIngredient>("TrayIngredient");
        Screen::SetResolution(1080, 1920);
        PublisherSettings settings;
        // With no playing time and no need of a connection, a rewarded video can finish within the
        // few steps a test waits after a tap.
        settings.rewardedSeconds = 0;
        settings.adsNeedConnection = false;
        Publisher::Get().Configure(settings);
        Publisher::Get().Initialize();
        auto camObject = GameObject::Create("Main Camera");
        camObject->SetTag("MainCamera");
        camObject->transform()->SetPosition({0, 20, 0});
        // Turned 90 degrees about x, the camera at height 20 looks down on the table, so a row
        // laid out along x can be pressed and swiped on the screen.
        camObject->transform()->SetRotation(Euler(90, 0, 0));
        cam = camObject->AddComponent<Camera>();
    }
    // Clears what outlives the fixture object: the queued input, the static references to a level
    // and a grabbed ingredient, the catalogue in use, the cached player records and the open
    // store. Anything left here would be seen by the next test.
    void TearDown() override {
        // A test that stopped in the middle of a gesture would otherwise leave the button held
        // down for the next one.
        Input::QueueReleaseAll();
        Level::current = {};
        GroupedIngredients::grabbedIngredient = {};
        catalogue.reset();
        PlayerData::ResetCachedRecords();
        SaveStore::Close();
    }

    // Nothing saved, as for a new player.
    void Fresh() {
        catalogue.reset();
        SaveStore::DeleteAll();
        // The cached records have to go along with the store. If they stayed, a later row in the
        // same test would still read the unlocks and crystals of the row before it.
        PlayerData::ResetCachedRecords();
    }

    // A catalogue whose one group "G" lists these ingredients, each a template with a collider.
    void Catalogue(std::vector<Kind> kinds, bool videoSwitch = false, std::vector<std::string> extraIds = {}) {
        catalogue.emplace([kinds, videoSwitch, extraIds](LevelAssets& a) {
            LevelAssets::IngredientGroup group{"G", {}};
            for (const auto& k : kinds) {
                auto go = GameObject::Create(k.name);
                // Templates are switched off so that they do not stand in the scene as ingredients
                // themselves.
                go->SetActive(false);
                go->AddComponent<BoxCollider>();
                auto i = go->AddComponent<TrayIngredient>();
                i->isUnlockable = k.unlockable;
                i->isPurchasable = k.purchasable;
                i->isUnlockWithRV = k.video;
                i->crystalPurchasePrice = k.price;
                // The same name goes into the catalogue's templates and into the group's list,
                // which is how the group's entry finds its template.
                a.ingredients.push_back(TemplateRef<>(go));
                group.ingredients.push_back({k.name});
            }
            // These ids go into the group without any template, which gives a test an entry that
            // names nothing.
            for (const auto& id : extraIds) group.ingredients.push_back({id});
            a.ingredientGroups.push_back(group);
            // The one funnel has no levels, as a tray needs none. It is there to carry the switch
            // that decides whether videos may unlock ingredients.
            testing_support::UseFunnel(a, {}).unlockIngredientsWithRV = videoSwitch;
            a.lockCanvas = TemplateRef<>("Level/Badges/LockCanvas");
            a.rarityCanvas = TemplateRef<>("Level/Badges/RarityCanvas");
            a.newTagCanvas = TemplateRef<>("Level/Badges/NewTagCanvas");
            a.unlockRVCanvas = TemplateRef<>("Level/Badges/UnlockRVCanvas");
        });
    }

    // A tray at the origin with slots `spacing` apart.
    Ref<GroupedIngredients> Tray(int slots = 3, float spacing = 3) {
        auto go = GameObject::Create("Tray");
        // Switched off while it is put together, so the tray component first becomes active with
        // its whole list of slots in place.
        go->SetActive(false);
        auto tray = go->AddComponent<GroupedIngredients>();
        for (int i = 0; i < slots; ++i) {
            auto slot = GameObject::Create("Slot" + std::to_string(i));
            slot->transform()->SetParent(go->transform(), false);
            // Slot i lies at spacing times i, so six slots 3 apart stand at 0, 3, 6, 9, 12 and 15.
            slot->transform()->SetLocalPosition({spacing * i, 0, 0});
            tray->ingredientPositions.push_back(slot->transform());
        }
        go->SetActive(true);
        return tray;
    }

    // Takes a tray through the order the tests rely on: Setup fills the slots, StartGroup brings
    // it to life, and one step lets the frame's work happen before any input arrives.
    Ref<GroupedIngredients> StartedTray(int slots = 3, float spacing = 3) {
        auto tray = Tray(slots, spacing);
        tray->Setup(*LevelAssets::GetIngredientGroup("G"), 0);
        tray->StartGroup();
        tw.Step();
        return tray;
    }

    TrayIngredient& Ingredient(GroupedIngredients& tray, const std::string& name) {
        // Empty entries are passed over. The cast holds because Catalogue gives each of its
        // templates a TrayIngredient; a tray filled from another catalogue must not be searched
        // with this.
        for (auto& i : tray.ingredients)
            if (i && i->gameObject()->name() == name) return static_cast<TrayIngredient&>(*i);
        // Throwing ends the test at once, where a null answer would have to be checked by each
        // caller before using the reference.
        throw std::runtime_error("no ingredient " + name);
    }

    Vector2 ScreenOf(const Vector3& world) const {
        const Vector3 s = cam->WorldToScreenPoint(world);
        return {s.x, s.y};
    }

    // Press on the point, move by (dx, dy) screen heights over a few frames, release there.
    // Answers whether the ingredient under the press was taken before the release.
    bool Gesture(const Vector3& at, Vector2 move, TrayIngredient* watch = nullptr) {
        const Vector2 start = ScreenOf(at);
        // Both directions are measured in screen heights, so equal numbers are equal distances. At
        // 1920 pixels high, a move of (-0.1, 0.02) is 192 pixels sideways and 38.4 along the other
        // axis.
        const float h = static_cast<float>(Screen::height());
        Input::QueueMouseButton(0, true, start);
        // The press gets a frame of its own, so the tray sees the button go down before the
        // pointer starts to move.
        tw.Step();
        const int steps = 4;
        for (int i = 1; i <= steps; ++i) {
            // Each frame moves to a fraction of the whole path measured from the start, so nothing
            // adds up in error. A move of -0.1 goes 48 pixels a frame and ends at 192.
            Input::QueueMouseMove(start + move * h * (static_cast<float>(i) / steps));
            tw.Step();
        }
        // Read while the button is still down, which is what separates a drag that takes the
        // ingredient from a tap that takes it on release. Without a watched ingredient the answer
        // is false, and one that had been grabbed earlier would count too.
        const bool takenBeforeRelease = watch && watch->grabs > 0;
        Input::QueueMouseButton(0, false, start + move * h);
        tw.Step();
        return takenBeforeRelease;
    }

    // Declared before the camera and the catalogue, so it is built first and destroyed last, and
    // both can rely on the world for as long as they exist.
    testing_support::TestWorld tw{0.02f};
    Ref<Camera> cam;
    std::optional<CatalogueOverride<LevelAssets>> catalogue;
};

// Each row puts one ingredient on a new tray, makes one gesture on it and checks three things:
// whether it was taken, whether that happened before the release, and whether the row moved.
TEST_F(GroupedIngredientsTest, GesturesTakeScrollOrLeaveAnIngredient) {
    enum class Outcome { Taken, TakenBeforeRelease, Scrolled, Left };
    struct Row {
        const char* what;
        Kind kind;
        bool videoSwitch;
        Vector2 move;
        Outcome outcome;
    };
    // A tap still wanders by 0.01 of the height each way, about 19 pixels, so the tray must allow
    // for an unsteady finger. The other two differ in which axis is clearly the longer: 0.1
    // against 0.02, and 0.1 against 0.005.
    const Vector2 tap(0.01f, 0.01f), sideways(-0.1f, 0.02f), up(0.005f, 0.1f);
    const std::vector<Row> rows = {
        {"tap on a plain ingredient", {"Frog"}, false, tap, Outcome::Taken},
        {"mostly sideways", {"Frog"}, false, sideways, Outcome::Scrolled},
        {"mostly up", {"Frog"}, false, up, Outcome::TakenBeforeRelease},
        {"tap on a locked purchasable", {"Ruby", true, true, false, 5}, false, tap, Outcome::Left},
        {"drag on a locked purchasable", {"Ruby", true, true, false, 5}, false, up, Outcome::Left},
        {"tap on a locked video ingredient, switch on", {"Moth", true, false, true}, true, tap, Outcome::Left},
        {"tap on a locked loot-and-video ingredient, switch off", {"Moth", true, false, true}, false, tap,
         Outcome::Left},
        {"drag on a locked video ingredient, switch on", {"Moth", true, false, true}, true, up, Outcome::Left},
        {"tap on a video-only ingredient, switch off (not unlockable)", {"Bat", false, false, true}, false, tap,
         Outcome::Taken},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Fresh();
        Catalogue({r.kind}, r.videoSwitch);
        // With no crystals the purchasable rows cannot buy their way out of the lock, so a tap on
        // the Ruby at price 5 has to leave everything as it was.
        PlayerData::SetManaCrystals(0);
        // Six slots give the row room to move, which a short tray lacks; without it the sideways
        // row could not show any scrolling.
        auto tray = StartedTray(6);
        auto& ingredient = Ingredient(*tray, r.kind.name);
        const float x0 = tray->transform()->position().x;
        const bool early = Gesture(ingredient.transform()->position(), r.move, &ingredient);
        // Gives the tray a few more frames to follow the pointer before its place is compared with
        // where it started.
        tw.Step(5);
        const bool scrolled = std::abs(tray->transform()->position().x - x0) > 0.01f;
        switch (r.outcome) {
        case Outcome::Taken:
            EXPECT_EQ(ingredient.grabs, 1);
            // A tap cannot be told from the start of a swipe until the finger lifts, so a grab
            // before the release would be wrong here.
            EXPECT_FALSE(early);
            break;
        case Outcome::TakenBeforeRelease:
            EXPECT_EQ(ingredient.grabs, 1);
            EXPECT_TRUE(early);
            break;
        case Outcome::Scrolled:
            EXPECT_EQ(ingredient.grabs, 0);
            EXPECT_TRUE(scrolled);
            break;
        case Outcome::Left:
            EXPECT_EQ(ingredient.grabs, 0);
            // A locked ingredient must also not let the gesture turn into a scroll, so the row is
            // expected to stay in place as well.
            EXPECT_FALSE(scrolled);
            break;
        }
        if (ingredient.grabs) {
            EXPECT_FALSE(tray->enabled()) << "a tray whose ingredient is in play takes no touches";
            EXPECT_EQ(GroupedIngredients::grabbedIngredient.Get(), &ingredient);
        }
        Level::current = {};
        // The grabbed ingredient is a static reference, so it is cleared before the next row
        // builds its tray, and the step then carries out the destruction.
        GroupedIngredients::grabbedIngredient = {};
        Destroy(tray->gameObject());
        tw.Step();
    }
}

// The row may travel from its resting place to the left by the distance between the second slot
// and the last but one, and no further either way.
TEST_F(GroupedIngredientsTest, ScrollingStaysBetweenTheTableAndTheSpanOfTheInnerSlots) {
    Catalogue({{"Frog"}});
    auto tray = StartedTray(6, 3);
    const Vector3 at = tray->ingredientPositions[2]->position();
    // Far to the right first: the row never moves right of where it rests.
    Gesture(at, {0.4f, 0});
    tw.Step(20);
    EXPECT_NEAR(tray->transform()->position().x, 0, 1e-3f);
    // Then far to the left, repeatedly: at most slot 4 minus slot 1, 9 units.
    for (int i = 0; i < 3; ++i) {
        // The slot's position is read again for each swipe, because the swipe before it has moved
        // the row and the press has to follow.
        Gesture(tray->ingredientPositions[4]->position(), {-0.45f, 0});
        tw.Step(20);
    }
    // Slot 4 rests at 12 and slot 1 at 3, so the limit is 12 - 3 = 9 units to the left. Three
    // swipes of 0.45 screen heights are made to run well into it.
    EXPECT_NEAR(tray->transform()->position().x, -9, 1e-2f);

    // A row of two has nothing to scroll past and must not jump right.
    Destroy(tray->gameObject());
    // For two slots the same sum is slot 0 minus slot 1, or 0 - 3 = -3, a limit on the wrong side
    // of the resting place. The tray has to treat that as no room at all.
    auto two = StartedTray(2, 3);
    Gesture(two->ingredientPositions[0]->position(), {-0.3f, 0});
    tw.Step(20);
    EXPECT_NEAR(two->transform()->position().x, 0, 1e-3f);
}

// A tap on a locked ingredient tries to pay for it, with crystals or with a video. The rows cover
// a purse that is short, one that is exactly enough, and a video that does and does not pay.
TEST_F(GroupedIngredientsTest, UnlockingByCrystalsOrVideo) {
    struct Row {
        const char* what;
        Kind kind;
        bool videoSwitch;
        int crystals;
        bool videoAvailable;
        bool unlocked;
        int crystalsAfter;
    };
    const std::vector<Row> rows = {
        {"2 crystals against 5", {"Ruby", true, true, false, 5}, false, 2, true, false, 2},
        {"25 against 25", {"Ruby", true, true, false, 25}, false, 25, true, true, 0},
        {"a video that pays", {"Moth", true, false, true}, true, 0, true, true, 0},
        {"a video that fails", {"Moth", true, false, true}, true, 0, false, false, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Fresh();
        PublisherSettings settings;
        // A new settings object starts from its defaults, so the two values from SetUp are given
        // again beside the one this row changes.
        settings.rewardedSeconds = 0;
        settings.adsNeedConnection = false;
        settings.rewardedVideosAvailable = r.videoAvailable;
        Publisher::Get().Configure(settings);
        Catalogue({r.kind}, r.videoSwitch);
        PlayerData::SetManaCrystals(r.crystals);
        // Emptied for each row, so that the message about missing crystals can only come from the
        // tap made in this one.
        tw.log.Clear();
        auto tray = StartedTray();
        auto& ingredient = Ingredient(*tray, r.kind.name);
        if (r.kind.purchasable) {
            ASSERT_TRUE(ingredient.lockCanvas);
            auto price = ingredient.lockCanvas->GetComponentInChildren<Text>(true);
            ASSERT_TRUE(price);
            const bool red = price->text().find("<color=red>") != std::string::npos;
            // The price is red only when the purse is short: 2 against 5 is red, while 25 against
            // 25 is enough and is not.
            EXPECT_EQ(red, r.crystals < r.kind.price) << price->text();
            EXPECT_NE(price->text().find("<sprite=2>"), std::string::npos);
        } else {
            EXPECT_TRUE(ingredient.unlockRVCanvas) << "the video badge stands for the lock";
            EXPECT_FALSE(ingredient.lockCanvas);
        }
        // A press and release on the same spot, the plainest tap there is.
        Gesture(ingredient.transform()->position(), {0, 0});
        tw.Step(3);
        EXPECT_EQ(PlayerData::IsIngredientUnlocked(r.kind.name), r.unlocked);
        EXPECT_EQ(PlayerData::ManaCrystals(), r.crystalsAfter);
        EXPECT_EQ(ingredient.grabs, 0) << "unlocking does not take it";
        if (r.kind.purchasable && !r.unlocked) {
            EXPECT_TRUE(tw.log.Contains("Not enough crystals"));
        }
        if (r.unlocked) {
            // Which badge stood for the lock depends on how the ingredient is unlocked, so the
            // check follows the same choice as the one made before the tap.
            const auto* badge = r.kind.purchasable ? &ingredient.lockCanvas : &ingredient.unlockRVCanvas;
            EXPECT_FALSE((*badge)->gameObject()->activeSelf()) << "the badge hides";
            // Comparing the whole list also catches an unlock that was written down twice.
            EXPECT_EQ(PlayerData::UnlockedIngredients(), std::vector<std::string>{r.kind.name})
                << "recorded once";
        }
        Destroy(tray->gameObject());
        tw.Step();
    }
}

TEST_F(GroupedIngredientsTest, AnUnlockIsRecordedEvenWithoutABadge) {
    Catalogue({{"Ruby", true, true, false, 5}});
    auto tray = StartedTray();
    auto& ruby = Ingredient(*tray, "Ruby");
    Destroy(ruby.lockCanvas->gameObject());
    // Destruction is carried out by the step, so by the next line the badge is really gone and the
    // unlock has to manage without it.
    tw.Step();
    tray->UnlockIngredient(ruby);
    EXPECT_TRUE(PlayerData::IsIngredientUnlocked("Ruby"));
}

// The three ingredients cover the badge cases: the Frog is free and marked as new, the Ruby has a
// price, and the Moth is locked without one. StartGroup runs twice, once inside StartedTray and
// once here, and the second run must add neither badges nor an event.
TEST_F(GroupedIngredientsTest, StartingTwiceGivesOneBadgeOfEachKindAndOneEventPerTray) {
    GameManager::miniLevelEventsForGroups = true;
    Catalogue({{"Frog"}, {"Ruby", true, true, false, 5}, {"Moth", true}});
    PlayerData::AddNewIngredient("Frog");
    auto levelObject = GameObject::Create("Level");
    levelObject->SetActive(false);
    Level::current = levelObject->AddComponent<Level>();
    auto tray = StartedTray();
    tray->StartGroup();
    tw.Step();
    for (auto& i : tray->ingredients) {
        int rarity = 0, locks = 0, fresh = 0;
        for (int c = 0; c < i->transform()->childCount(); ++c) {
            const std::string& n = i->transform()->GetChild(c)->gameObject()->name();
            // A match adds 1 and a miss 0. Only the beginning of the name is compared, so whatever
            // may follow it in a copied template's name does not matter.
            rarity += n.starts_with("RarityCanvas");
            locks += n.starts_with("LockCanvas");
            fresh += n.starts_with("NewTagCanvas");
        }
        const std::string& name = i->gameObject()->name();
        EXPECT_EQ(rarity, 1) << name;
        // The Moth cannot be bought but is still locked, so it carries the lock badge just as the
        // Ruby does.
        EXPECT_EQ(locks, name == "Frog" ? 0 : 1) << name;
        EXPECT_EQ(fresh, name == "Frog" ? 1 : 0) << name;
    }
    int started = 0;
    for (const auto& line : Publisher::Get().recentEventLines())
        started += line.find("\"miniLevelStarted\"") != std::string::npos;
    EXPECT_EQ(started, 1);
    // The flag is static and TearDown does not touch it. The checks above are all of the kind that
    // carries on after a failure, so a failed count does not leave it on.
    GameManager::miniLevelEventsForGroups = false;
}

// "Add more" starts the tray again: an ingredient already used shows no badge over its emptied slot.
TEST_F(GroupedIngredientsTest, AUsedIngredientGetsNoBadgeWhenTheTrayStartsAgain) {
    Catalogue({{"Frog"}, {"Moth"}});
    auto levelObject = GameObject::Create("Level");
    levelObject->SetActive(false);
    Level::current = levelObject->AddComponent<Level>();
    auto tray = StartedTray();
    ASSERT_EQ(tray->ingredients.size(), 2u);
    auto used = tray->ingredients[0];
    ASSERT_TRUE(used->rarityCanvas);
    // Grabbing it and marking it done by hand puts it in the state of a finished ingredient
    // without playing its minigame.
    used->GrabIngredient({}, {});
    used->isDone = true;
    tray->StartGroup();
    tw.Step();
    auto shownBadges = [](IngredientBase& i) {
        int shown = 0;
        for (int c = 0; c < i.transform()->childCount(); ++c) {
            auto child = i.transform()->GetChild(c)->gameObject();
            // Counts what would be seen rather than what exists: a badge that is still a child but
            // switched off, itself or through a parent, adds nothing.
            shown += child->name().find("Canvas") != std::string::npos && child->activeInHierarchy();
        }
        return shown;
    };
    EXPECT_EQ(shownBadges(*used), 0);
    EXPECT_EQ(shownBadges(*tray->ingredients[1]), 1) << "the other keeps its rarity";
}

// The badges say what can be taken now: while a minigame runs (or the level is
// paused) the tray takes nothing, and its badges are not drawn over the close-up.
TEST_F(GroupedIngredientsTest, TheBadgesAreDrawnOnlyWhileTheTrayIsLive) {
    Catalogue({{"Frog"}, {"Ruby", true, true, false, 5}});
    PlayerData::SetManaCrystals(0);
    auto tray = StartedTray();
    auto& frog = Ingredient(*tray, "Frog");
    auto& ruby = Ingredient(*tray, "Ruby");
    // The texts of an ingredient's badges the canvas draws: shown, on a canvas that is on.
    auto drawn = [](IngredientBase& ingredient) {
        // A text counts only if it is on, the canvas above it is on and it has something to say,
        // so hiding a badge at any of these levels makes it vanish from the list.
        std::vector<std::string> texts;
        for (const auto& text : ingredient.gameObject()->GetComponentsInChildren<Text>()) {
            auto canvas = text->gameObject()->GetComponentInParent<Canvas>();
            if (text->isActiveAndEnabled() && canvas && canvas->isActiveAndEnabled() && !text->text().empty())
                texts.push_back(text->text());
        }
        return texts;
    };
    EXPECT_EQ(drawn(frog), std::vector<std::string>{"Common"});
    EXPECT_EQ(drawn(ruby).size(), 2u) << "its rarity and its price";

    // A tap with slight wandering takes the frog, and that switches the tray off. The badges of
    // the whole row must go with it, not just those of the ingredient taken.
    Gesture(frog.transform()->position(), {0.01f, 0.01f});
    ASSERT_EQ(frog.grabs, 1);
    EXPECT_TRUE(drawn(frog).empty());
    EXPECT_TRUE(drawn(ruby).empty()) << "the rest of the tray waits, unlabelled, while the frog is in play";

    frog.ReleasedIngredient(); // given back: the tray is live again
    tw.Step();
    ASSERT_TRUE(tray->enabled());
    EXPECT_EQ(drawn(frog), std::vector<std::string>{"Common"});
    EXPECT_EQ(drawn(ruby).size(), 2u);

    tray->SetEnabled(false); // as the level's pause leaves it
    EXPECT_TRUE(drawn(frog).empty());
    EXPECT_TRUE(drawn(ruby).empty());
    tray->SetEnabled(true);
    EXPECT_EQ(drawn(frog), std::vector<std::string>{"Common"});
}

// The group lists Ruby, Frog, Moth and a name without a template. With the Moth unlocked
// beforehand, the free ones move to the front in their listed order and the locked Ruby goes last.
TEST_F(GroupedIngredientsTest, UnlockedIngredientsComeFirstAndOddTemplatesLeaveEmptySlots) {
    Catalogue({{"Ruby", true, true, false, 5}, {"Frog"}, {"Moth", true}}, false, {"Nowhere"});
    PlayerData::UnlockIngredient("Moth", true, 1);
    auto tray = Tray(2);
    tray->Setup(*LevelAssets::GetIngredientGroup("G"), 0);
    ASSERT_EQ(tray->ingredients.size(), 3u);
    EXPECT_EQ(tray->ingredients[0]->gameObject()->name(), "Frog");
    EXPECT_EQ(tray->ingredients[1]->gameObject()->name(), "Moth");
    EXPECT_EQ(tray->ingredients[2]->gameObject()->name(), "Ruby");
    EXPECT_EQ(tray->ingredientPositions.size(), 4u) << "extended in line to the group's size";
    // The two given slots are 3 apart, so the added ones continue at 6 and 9. The unknown name
    // still counts towards the size of four, though only three ingredients are made.
    EXPECT_NEAR(tray->ingredientPositions[3]->position().x, 9, 1e-4f);
    EXPECT_TRUE(tw.log.Contains("names no ingredient \"Nowhere\""));

    // One slot cannot be extended: the rest stay off, said once.
    tw.log.Clear();
    auto one = Tray(1);
    one->Setup(*LevelAssets::GetIngredientGroup("G"), 0);
    // A direction and a distance take two slots to work out, so with one slot only the first
    // ingredient finds a place.
    EXPECT_EQ(one->ingredients.size(), 1u);
    EXPECT_TRUE(tw.log.Contains("needs at least two slots"));

    // A merge tray without its Brewling ingredient stays empty.
    tw.log.Clear();
    auto merge = Tray(3);
    // The group "G" is of no use here: the merge tray looks for one ingredient by a fixed name,
    // and this catalogue does not hold it.
    merge->SetupBrewlingMerge(0);
    EXPECT_TRUE(merge->ingredients.empty());
    EXPECT_TRUE(tw.log.Contains("TestBrewlingIngredient"));
}

TEST_F(GroupedIngredientsTest, SavedListsNamingUnknownIngredientsAreKeptAndSaidOnce) {
    Catalogue({{"Frog"}});
    // Written straight into the store, in the form in which the list is saved, to stand for a save
    // that names an ingredient the catalogue no longer has.
    SaveStore::SetString("PlayerData:unlockedIngredients", R"({"values":["Frog","Gone"]})");
    PlayerData::SetNewIngredients({"Vanished"});
    auto tray = Tray();
    tray->Setup(*LevelAssets::GetIngredientGroup("G"), 0);
    auto again = Tray();
    // A second tray reads the same lists again, which is what shows that each unknown name is
    // logged once and not once per tray.
    again->Setup(*LevelAssets::GetIngredientGroup("G"), 0);
    EXPECT_EQ(tw.log.CountContaining("unknown ingredient \"Gone\""), 1);
    EXPECT_EQ(tw.log.CountContaining("unknown ingredient \"Vanished\""), 1);
    // The unknown name is passed over when the tray is filled but stays in the saved list, so the
    // player's record is not cut down by a catalogue that lacks it.
    EXPECT_EQ(PlayerData::UnlockedIngredients(), (std::vector<std::string>{"Frog", "Gone"}));
    EXPECT_EQ(PlayerData::NewIngredients(), std::vector<std::string>{"Vanished"});
}

} // namespace

namespace {

// A chest prize's badge reads as a padlock: a gold body under its shackle, standing above the rarity
// label rather than over it, and no price, since crystals do not buy it.
TEST_F(GroupedIngredientsTest, AChestPrizesLockReadsAsAPadlockAboveItsRarity) {
    // Unlockable, but with neither a price nor a video, which is how an ingredient looks that only
    // a chest can give.
    Catalogue({{"Horn", true}});
    auto tray = StartedTray();
    auto& horn = Ingredient(*tray, "Horn");
    ASSERT_TRUE(horn.lockCanvas && horn.rarityCanvas);
    auto body = horn.lockCanvas->transform()->Find("Lock");
    ASSERT_TRUE(body && body->gameObject()->activeInHierarchy());
    const Color gold = body->gameObject()->GetComponent<Image>()->color;
    // Grey has as much red as blue, so asking for red to lead by more than 0.4 rules it out
    // without fixing an exact colour.
    EXPECT_GT(gold.r, gold.b + 0.4f) << "a gold lock, not a grey box";
    int shackle = 0;
    for (int i = 0; i < body->childCount(); ++i)
        if (body->GetChild(i)->gameObject()->name().starts_with("Shackle")) ++shackle;
    EXPECT_EQ(shackle, 3) << "the shackle's two sides and its bow";
    for (const auto& t : horn.lockCanvas->GetComponentsInChildren<Text>())
        EXPECT_FALSE(t->gameObject()->activeInHierarchy() && !t->text().empty()) << "a price: " << t->text();
    // Both badges hang at one point over the ingredient, so their children's rectangles compare in place:
    // the lowest point of the lock against the top of the rarity's mark.
    auto heights = [](const Ref<Transform>& t) {
        auto rt = t->gameObject()->GetComponent<RectTransform>();
        // The rectangle is taken to be centred on its anchored position: at y 10 with height 4 it
        // reaches from 8 to 12.
        const float y = rt->anchoredPosition().y, h = rt->sizeDelta().y;
        return std::make_pair(y - h / 2, y + h / 2);
    };
    auto lowest = [&](const Ref<Transform>& t) { return heights(t).first; };
    auto highest = [&](const Ref<Transform>& t) { return heights(t).second; };
    // The rarity badge may hold several marks of which some are switched off. The loop keeps the
    // last one that is on, and the test stops if there is none.
    Ref<Transform> mark;
    for (int i = 0; i < horn.rarityCanvas->transform()->childCount(); ++i)
        if (horn.rarityCanvas->transform()->GetChild(i)->gameObject()->activeSelf())
            mark = horn.rarityCanvas->transform()->GetChild(i);
    ASSERT_TRUE(mark);
    EXPECT_GT(lowest(body), highest(mark)) << "the lock stands over the rarity's mark";
}

} // namespace

namespace {

// A row longer than its template: each added slot brings a copy of the last slot's piece of board (never
// of what stands in it), and a badge shows only while all of it is on the screen, as a swipe brings it.
TEST_F(GroupedIngredientsTest, AddedSlotsBringTheirBoardAndBadgesShowOnlyWhollyOnTheScreen) {
    Catalogue({{"Frog"}, {"Moth"}, {"Newt"}, {"Toad"}, {"Wasp"}});
    auto tray = Tray(2);
    // The pieces of board are put in before Setup, since Setup is what copies the last slot's
    // piece into the slots it adds: three here, for five ingredients in two slots.
    for (const auto& slot : tray->ingredientPositions) {
        auto board = GameObject::Create("Board");
        board->transform()->SetParent(slot, false);
        board->transform()->SetLocalPosition({0, -0.1f, 0});
    }
    tray->Setup(*LevelAssets::GetIngredientGroup("G"), 0);
    tray->StartGroup();
    tw.Step();
    ASSERT_EQ(tray->ingredientPositions.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const auto& slot = tray->ingredientPositions[i];
        SCOPED_TRACE("slot " + std::to_string(i));
        // Exactly two children show that a copied slot brought its board and not also a second
        // copy of the ingredient standing in the original.
        ASSERT_EQ(slot->childCount(), 2) << "its board and its ingredient";
        EXPECT_EQ(slot->GetChild(0)->gameObject()->name(), "Board");
        EXPECT_NEAR(slot->GetChild(0)->localPosition().y, -0.1f, 1e-5f);
        EXPECT_EQ(slot->GetChild(1)->gameObject()->name(), tray->ingredients[i]->gameObject()->name());
    }
    // From 20 above, the slots at 0 and 3 are on the screen, those at 9 and 12 are not.
    auto shown = [&](size_t i) { return tray->ingredients[i]->rarityCanvas->enabled(); };
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(4)) << "a label cut by the screen's edge";
    tray->transform()->SetPosition({-12, 0, 0});
    if (tray->rb) tray->rb->SetPosition({-12, 0, 0});
    // The place is set in the transform, in the body if there is one and in the tray's own target.
    // If one of them kept the old value, the step could pull the row back. At -12, slot 4 comes to
    // x = 0 and slot 0 to -12.
    tray->wantedPosition = {-12, 0, 0};
    tw.Step();
    EXPECT_TRUE(shown(4)) << "swiped into view";
    EXPECT_FALSE(shown(0));
}

} // namespace
