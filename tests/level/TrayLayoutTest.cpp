// Every shipped tray as the player sees it on the 540 x 960 screen, in the
// shipped game scene: each group of the catalogue on the tray of a new player
// (the chests' prizes locked and last) and of one who has unlocked everything,
// and the merge tray with a row of saved Brewlings. Every item stands on the
// board and apart from the others; the first three show whole at rest and the
// rest come into view as the row is swiped along; its rarity (or a Brewling's
// name) reads at a phone's text size, its rarity's coloured mark at the item's
// foot rather than over it, and the screen check finds nothing cut,
// overrun or run together wherever the row stands; and a press on each item,
// through the pointer, touches that item and no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/PlayerData.h"
#include "level/BrewlingNames.h"
#include "level/GroupedIngredients.h"
#include "level/Level.h"
#include "level/LevelAssets.h"
#include "screens/CameraPositions.h"
#include "tests/level/LevelRun.h"
#include "tests/support/ScreenCheck.h"

namespace {

using level_run::LevelRun;

// A screen rectangle in pixels, y up.
struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    bool Empty() const { return x1 < x0; }
    void Add(const engine::Vector2& p) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    bool Within(const Box& o, float slack) const {
        return x0 >= o.x0 - slack && x1 <= o.x1 + slack && y0 >= o.y0 - slack && y1 <= o.y1 + slack;
    }
    // How far the two run into each other sideways (0 when apart).
    float OverlapX(const Box& o) const {
        if (y1 <= o.y0 || o.y1 <= y0) return 0;
        return std::max(0.0f, std::min(x1, o.x1) - std::max(x0, o.x0));
    }
    std::string Say() const {
        return "[" + std::to_string(static_cast<int>(x0)) + ".." + std::to_string(static_cast<int>(x1)) + " x " +
               std::to_string(static_cast<int>(y0)) + ".." + std::to_string(static_cast<int>(y1)) + "]";
    }
};

// A stretch along the tray's row (world x).
struct Span {
    float x0 = 1e9f, x1 = -1e9f;
    bool Empty() const { return x1 < x0; }
    void Add(float x) { x0 = std::min(x0, x), x1 = std::max(x1, x); }
    bool Within(const Span& o) const { return x0 >= o.x0 - 0.01f && x1 <= o.x1 + 0.01f; }
    bool Meets(const Span& o) const { return x0 < o.x1 && o.x0 < x1; }
    std::string Say() const { return "[" + std::to_string(x0) + ".." + std::to_string(x1) + "]"; }
};

bool UnderCanvas(const engine::Transform* t, const engine::Transform* stop) {
    for (; t && t != stop; t = t->parent().Get())
        if (t->gameObject()->GetComponent<engine::Canvas>()) return true;
    return false;
}

bool UnderAny(const engine::Transform* t, const std::vector<engine::Ref<IngredientBase>>& items) {
    for (; t; t = t->parent().Get())
        for (const auto& i : items)
            if (i && i->transform().Get() == t) return true;
    return false;
}

// The screen box of what is drawn under root: its models, not its badges; on the tray, not its items.
Box ModelsBox(const engine::GameObject& root, const std::vector<engine::Ref<IngredientBase>>& leaveOut = {}) {
    Box box;
    for (const auto& r : root.GetComponentsInChildren<engine::Renderer>()) {
        if (!r->enabled() || !r->gameObject()->activeInHierarchy() || UnderCanvas(r->transform().Get(), root.transform().Get())) continue;
        if (!leaveOut.empty() && UnderAny(r->transform().Get(), leaveOut)) continue;
        const engine::Bounds b = r->bounds();
        for (int c = 0; c < 8; ++c) {
            const engine::Vector3 corner(c & 1 ? b.max().x : b.min().x, c & 2 ? b.max().y : b.min().y,
                                         c & 4 ? b.max().z : b.min().z);
            box.Add(LevelRun::ScreenOf(corner));
        }
    }
    return box;
}

// The world stretch along x of what is drawn under root: its models, not its badges; on the tray, not its items.
Span ModelsSpan(const engine::GameObject& root, const std::vector<engine::Ref<IngredientBase>>& leaveOut = {}) {
    Span span;
    for (const auto& r : root.GetComponentsInChildren<engine::Renderer>()) {
        if (!r->enabled() || !r->gameObject()->activeInHierarchy() ||
            UnderCanvas(r->transform().Get(), root.transform().Get()))
            continue;
        if (!leaveOut.empty() && UnderAny(r->transform().Get(), leaveOut)) continue;
        span.Add(r->bounds().min().x);
        span.Add(r->bounds().max().x);
    }
    return span;
}

// The shown label of the ingredient's rarity badge.
engine::Ref<engine::Text> RarityLabel(IngredientBase& ingredient) {
    if (!ingredient.rarityCanvas) return {};
    for (const auto& t : ingredient.rarityCanvas->GetComponentsInChildren<engine::Text>())
        if (t->isActiveAndEnabled() && !t->text().empty()) return t;
    return {};
}

// The height of a capital letter of the text on the screen, in pixels.
float CapHeightOnScreen(const engine::Text& text) {
    auto font = text.font ? text.font : engine::Font::Default();
    const int size = static_cast<int>(text.fontSizeUsed() > 0 ? text.fontSizeUsed() : text.fontSize);
    const float cap = font->GetGlyph(U'H', size, false).size.y;
    const auto t = text.transform();
    const engine::Vector3 at = t->position();
    const engine::Vector3 top = at + t->up() * (cap * t->lossyScale().y);
    return glm::length(LevelRun::ScreenOf(top) - LevelRun::ScreenOf(at));
}

// A canvas element on the screen.
Box ScreenBox(const engine::GameObject& element) {
    Box box;
    auto rt = element.GetComponent<engine::RectTransform>();
    if (!rt) return box;
    for (const auto& c : rt->GetWorldCorners()) box.Add(LevelRun::ScreenOf(c));
    return box;
}

// The label's plate (or the label itself) on the screen.
Box LabelBox(const engine::Text& text) { return ScreenBox(*text.gameObject()); }

// The rarity's coloured mark: what its badge shows in the colour its label is written in.
std::vector<engine::Ref<engine::Image>> RarityMarks(IngredientBase& ingredient, const engine::Text& label) {
    std::vector<engine::Ref<engine::Image>> marks;
    for (const auto& i : ingredient.rarityCanvas->GetComponentsInChildren<engine::Image>())
        if (i->isActiveAndEnabled() && i->color.r == label.color.r && i->color.g == label.color.g &&
            i->color.b == label.color.b)
            marks.push_back(i);
    return marks;
}

Span LabelSpan(const engine::Text& text) {
    Span span;
    if (auto rt = text.gameObject()->GetComponent<engine::RectTransform>())
        for (const auto& c : rt->GetWorldCorners()) span.Add(c.x);
    return span;
}

class TrayLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drawn headless, so the screen check reads the badges as the player sees them.
        engine::Graphics::Initialize({engine::GraphicsBackend::Headless, 540, 960, "trays"});
        engine::RenderSystem::Get().SetDrawInterval(1 << 20);
        run.emplace(world);
        ASSERT_TRUE(run->BootToMain()) << world.log.Dump();
        run->TapPlay();
        ASSERT_TRUE(world.StepUntil(
            [] {
                auto level = Level::current;
                return level && level->groupedIngredients && level->groupedIngredients->enabled() &&
                       CanvasController::AnimationCount() == 0;
            },
            600));
        world.Step(30);
        // The level's own tray leaves the table to the trays under test.
        Level::current->groupedIngredients->gameObject()->SetActive(false);
    }
    void TearDown() override {
        engine::Input::QueueReleaseAll();
        run.reset();
        engine::Graphics::Shutdown();
    }

    // A copy of the shipped tray resting on the table, filled by fill and live.
    engine::Ref<GroupedIngredients> TrayOnTable(const std::function<void(GroupedIngredients&)>& fill) {
        auto* original = LevelAssets::Instance()->groupedIngredientsPrefab.Get();
        auto level = Level::current;
        const engine::Vector3 table = level->groupedIngredients->tablePosition;
        auto copy = engine::Instantiate(*original, table, engine::Quaternion(1, 0, 0, 0), level->transform());
        auto tray = copy->GetComponent<GroupedIngredients>();
        if (tray->rb) tray->rb->SetPosition(table);
        fill(*tray);
        tray->StartGroup();
        world.Step(5);
        return tray;
    }

    // One tray's layout and presses.
    void ExpectLaidOut(GroupedIngredients& tray, size_t count) {
        std::vector<engine::Ref<IngredientBase>> items;
        for (const auto& i : tray.ingredients)
            if (i && i->gameObject()->activeInHierarchy()) items.push_back(i);
        ASSERT_EQ(items.size(), count);
        // Along the row, in the world: what lies off the screen until a swipe brings it is measured too.
        const Span board = ModelsSpan(*tray.gameObject(), items);
        ASSERT_FALSE(board.Empty()) << "the tray draws no board";
        std::vector<Span> spans, labels;
        for (const auto& i : items) {
            const std::string name = i->gameObject()->name();
            spans.push_back(ModelsSpan(*i->gameObject()));
            EXPECT_TRUE(spans.back().Within(board)) << name << " " << spans.back().Say() << " stands past the board "
                                                    << board.Say();
            auto label = RarityLabel(*i);
            ASSERT_TRUE(label) << name << " shows no rarity";
            EXPECT_GE(CapHeightOnScreen(*label), 12.0f) << name << "'s \"" << label->text() << "\" is too small to read";
            // The rarity's mark reads as the rarity's sign beside its name, at the model's foot, not as a
            // patch over the model: beside it, or in the lowest fifth of its box (the corners of a model's
            // bounds reach past its outline at its foot).
            const Box model = ModelsBox(*i->gameObject());
            const auto marks = RarityMarks(*i, *label);
            const bool isRarity = label->text() == "Common" || label->text() == "Rare" || label->text() == "Epic" ||
                                  label->text() == "Mythical";
            EXPECT_EQ(marks.empty(), !isRarity) << name << "'s \"" << label->text() << "\": a rarity shows its mark";
            for (const auto& mark : marks) {
                const Box at = ScreenBox(*mark->gameObject());
                const bool beside = at.x1 <= model.x0 || at.x0 >= model.x1;
                EXPECT_TRUE(beside || at.y1 <= model.y0 + 0.2f * (model.y1 - model.y0))
                    << name << "'s rarity mark " << at.Say() << " stands over its model " << model.Say();
            }
            labels.push_back(LabelSpan(*label));
        }
        for (size_t a = 0; a < items.size(); ++a)
            for (size_t b = a + 1; b < items.size(); ++b) {
                const std::string pair = items[a]->gameObject()->name() + " and " + items[b]->gameObject()->name();
                EXPECT_FALSE(spans[a].Meets(spans[b])) << pair << " overlap: " << spans[a].Say() << " " << spans[b].Say();
                EXPECT_FALSE(labels[a].Meets(labels[b])) << pair << "'s labels run into each other";
            }
        // At rest the first three show whole, labels and all; a swipe brings the rest.
        for (size_t i = 0; i < std::min<size_t>(3, items.size()); ++i) {
            EXPECT_TRUE(OnScreen(*items[i])) << items[i]->gameObject()->name() << " " << ModelsBox(*items[i]->gameObject()).Say()
                                             << " is not wholly on the screen at rest";
        }
        // What the tray says reads in full wherever the row stands: nothing cut by the screen's edge, run
        // past its box or into another's.
        testing_support::ExpectScreenReadable("the tray at rest", tray.gameObject().Get());
        // A press on each, through the pointer, touches that one and no other: swiped into view first where need be.
        for (const auto& i : items) {
            for (int swipes = 0; swipes < 8 && !OnScreen(*i); ++swipes) {
                SwipeLeft(tray);
                testing_support::ExpectScreenReadable("the tray swiped along to " + i->gameObject()->name(),
                                                      tray.gameObject().Get());
            }
            EXPECT_TRUE(OnScreen(*i)) << i->gameObject()->name() << " never comes onto the screen";
            const engine::Vector2 at = LevelRun::PressPointOn(*i);
            engine::Input::QueueMouseButton(0, true, at);
            world.Step();
            // A chest's prize, neither for sale nor for a video, waits for the chest: a press passes it by.
            const bool offered = GroupedIngredients::IsUnlocked(*i) || i->isPurchasable || i->isUnlockWithRV;
            EXPECT_EQ(tray.touchedIngredient, offered ? i : engine::Ref<IngredientBase>()) << "a press on " << i->gameObject()->name() << " at (" << at.x
                                                 << ", " << at.y << ") touched "
                                                 << (tray.touchedIngredient ? tray.touchedIngredient->gameObject()->name()
                                                                            : std::string("nothing"));
            // Let go without taking it: the press has said what it touched.
            tray.touchedIngredient = {};
            engine::Input::QueueMouseButton(0, false, at);
            world.Step();
        }
    }

    // The item and its label wholly on the screen.
    static bool OnScreen(IngredientBase& item) {
        Box screen;
        screen.Add({0, 0});
        screen.Add({static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())});
        auto label = RarityLabel(item);
        return ModelsBox(*item.gameObject()).Within(screen, 0) && label && LabelBox(*label).Within(screen, 0);
    }

    // A sideways drag along the tray, right to left, as a player scrolls it; then the tray settles.
    void SwipeLeft(GroupedIngredients& tray) {
        const float y = LevelRun::ScreenOf(tray.transform()->position()).y;
        const float w = static_cast<float>(engine::Screen::width());
        const engine::Vector2 from(w * 0.8f, y), to(w * 0.35f, y);
        engine::Input::QueueMouseButton(0, true, from);
        world.Step();
        for (int f = 1; f <= 8; ++f) {
            engine::Input::QueueMouseMove(from + (to - from) * (f / 8.0f));
            world.Step();
        }
        engine::Input::QueueMouseButton(0, false, to);
        world.Step(30);
    }

    testing_support::TestWorld world;
    std::optional<LevelRun> run;
};

TEST_F(TrayLayoutTest, EveryGroupsItemsStandApartOnTheBoardAndReadAndTakePresses) {
    auto* assets = LevelAssets::Instance();
    ASSERT_TRUE(assets);
    std::vector<std::string> everything;
    for (const auto& group : assets->ingredientGroups)
        for (const auto& id : group.ingredients) everything.push_back(id.name);
    for (const bool unlockedAll : {false, true}) {
        if (unlockedAll)
            for (const auto& name : everything) PlayerData::UnlockIngredient(name, false, 1);
        for (const auto& group : assets->ingredientGroups) {
            if (group.groupName == "Brewlings") continue;
            SCOPED_TRACE(group.groupName + (unlockedAll ? ", everything unlocked" : ", a new player's"));
            auto tray = TrayOnTable([&](GroupedIngredients& t) { t.Setup(group, 0); });
            ExpectLaidOut(*tray, group.ingredients.size());
            engine::Destroy(tray->gameObject());
            world.Step();
        }
    }
}

std::string LongestFirstName() {
    const auto text = engine::Resources::LoadText("brewlingNames");
    std::string longest;
    for (const auto& name : BrewlingNames::SplitNames(text ? *text : std::string()))
        if (name.size() > longest.size()) longest = name;
    return longest;
}

TEST_F(TrayLayoutTest, TheMergeTraysBrewlingsStandApartOnTheBoardAndReadAndTakePresses) {
    for (const int brewlings : {1, 4}) {
        SCOPED_TRACE(std::to_string(brewlings) + " saved Brewlings");
        PlayerData::SetSavedBrewlings({});
        ASSERT_TRUE(LevelRun::SaveBrewlingsOf("FrogEgg", brewlings));
        // First names are drawn at random; the longest the game can draw is the one that must fit.
        for (auto& saved : PlayerData::GetSavedBrewlings().brewlings) saved.firstName = LongestFirstName();
        CameraPositions::ForcePosition(CameraPositions::CameraPosition::Merge);
        world.Step(2);
        auto tray = TrayOnTable([](GroupedIngredients& t) { t.SetupBrewlingMerge(0); });
        ExpectLaidOut(*tray, static_cast<size_t>(brewlings));
        engine::Destroy(tray->gameObject());
        world.Step();
    }
}

} // namespace
