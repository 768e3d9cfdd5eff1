// What the minigames put into the cauldron lands in its mouth, in a whole level played by the
// finger: every load the scooping spoon tips and every chunk the mortar pours comes down through the
// rim, not onto the table beside the pot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshFilter.h"
#include "framework/PlayerData.h"
#include "level/Cauldron.h"
#include "level/Level.h"
#include "minigames/Liquid.h"
#include "minigames/DropIngredient.h"
#include "minigames/MortarBreakable.h"
#include "minigames/MortarIngredient.h"
#include "minigames/MoveSpoon.h"
#include "minigames/WaterBouancy.h"
#include "tests/level/LevelRun.h"
#include "tests/minigames/MinigameDrivers.h"

namespace {

using level_run::LevelRun;

// The cauldron's mouth in the world: the height of its rim and the radius inside the rim, read from
// the model the level shows.
struct Mouth {
    engine::Vector3 centre{0.0f};
    float rimY = 0, radius = 0;
    // The brew's surface as it stands: what went in floats there.
    float surfaceY = 0;
};

Mouth MouthOf(const Level& level) {
    Mouth m;
    if (!level.cauldron || !level.cauldronPivot) return m;
    m.centre = level.cauldronPivot->position();
    auto filter = level.cauldron->GetComponentInChildren<engine::MeshFilter>();
    if (!filter || !filter->sharedMesh()) return m;
    const auto model = filter->transform();
    float top = -1e9f;
    for (const auto& v : filter->sharedMesh()->vertices()) top = std::max(top, model->TransformPoint(v).y);
    // The rim's top ring: its innermost vertex is the edge of the mouth.
    float inner = 1e9f;
    for (const auto& v : filter->sharedMesh()->vertices()) {
        const engine::Vector3 w = model->TransformPoint(v);
        if (w.y > top - 0.05f) inner = std::min(inner, std::hypot(w.x - m.centre.x, w.z - m.centre.z));
    }
    m.rimY = top;
    m.radius = inner;
    return m;
}

// Follows pieces falling into the cauldron: a piece seen above the rim is marked where it next comes
// down through the rim's height.
struct Falls {
    struct Piece {
        std::string what;
        bool above = false, crossed = false;
        float off = 0; // its distance from the cauldron's axis as it came down past the rim
        engine::Vector3 last{0.0f};
    };
    std::map<const engine::GameObject*, Piece> pieces;

    void See(const engine::GameObject& go, const std::string& what, const Mouth& mouth) {
        auto& p = pieces[&go];
        p.what = what;
        const engine::Vector3 at = go.transform()->position();
        if (at.y > mouth.rimY) p.above = true;
        else if (p.above && !p.crossed) {
            p.crossed = true;
            p.off = std::hypot(at.x - mouth.centre.x, at.z - mouth.centre.z);
        }
        p.last = at;
    }
    int Count(const std::string& what) const {
        return static_cast<int>(std::count_if(pieces.begin(), pieces.end(),
                                              [&](const auto& kv) { return kv.second.what == what; }));
    }
    // Each piece of that kind that did not come down through the mouth, said.
    std::string Missed(const std::string& what, const Mouth& mouth) const {
        std::ostringstream out;
        for (const auto& [go, p] : pieces) {
            if (p.what != what) continue;
            if (!p.above)
                out << what << " never rose over the rim (last at " << p.last.x << "," << p.last.y << "," << p.last.z
                    << ")\n";
            else if (!p.crossed)
                out << what << " never came down past the rim (last at " << p.last.x << "," << p.last.y << ","
                    << p.last.z << ")\n";
            else if (p.off >= mouth.radius)
                out << what << " came down " << p.off << " from the axis, outside the mouth of radius " << mouth.radius
                    << "\n";
            else if (const float end = std::hypot(p.last.x - mouth.centre.x, p.last.z - mouth.centre.z);
                     end >= mouth.radius)
                out << what << " came in but drifted out through the pot's wall to " << end << " from the axis\n";
            else if (p.last.y < mouth.surfaceY - 0.5f)
                out << what << " sank through the brew, whose surface is at " << mouth.surfaceY << ", to "
                    << p.last.y << "\n";
        }
        return out.str();
    }
};

TEST(IntoTheCauldron, ScoopedLoadsAndPouredMortarChunksComeDownThroughTheMouth) {
    testing_support::TestWorld world;
    LevelRun run(world);
    PlayerData::SetSelectedLevelIdx(1);
    minigame_drivers::AddAll(run);
    minigame_drivers::FollowPlan(run, {"FrogEgg", "EmeraldMoss", "RubyDust"});
    run.answers = {true, false};
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    auto level = Level::current;
    ASSERT_TRUE(level);
    Mouth mouth = MouthOf(*level);
    ASSERT_GT(mouth.radius, 1.0f) << "no cauldron model to read the mouth from";

    Falls falls;
    // What lay in the cauldron before the vial was taken is not the spoon's.
    size_t beforeScoops = 0;
    bool scooping = false;
    run.everyFrame = [&] {
        if (level->liquid) mouth.surfaceY = level->liquid->transform()->position().y;
        auto grabbed = GroupedIngredients::grabbedIngredient;
        const std::string kind = grabbed ? GroupedIngredients::KindOf(*grabbed) : "";
        if (kind == "ScoopIngredient" && !scooping) beforeScoops = MoveSpoon::objectsInCauldron.size();
        scooping = kind == "ScoopIngredient";
        if (scooping)
            for (size_t i = beforeScoops; i < MoveSpoon::objectsInCauldron.size(); ++i)
                if (const auto& go = MoveSpoon::objectsInCauldron[i]) falls.See(*go, "a scooped load", mouth);
        // The chunks of the crushing that is over: those the set carries to the cauldron.
        auto* mortar = dynamic_cast<MortarIngredient*>(grabbed.Get());
        if (mortar && mortar->progress > 1)
            for (const auto& chunk : MortarBreakable::awakeBreakables)
                if (chunk) falls.See(*chunk->gameObject(), "a mortar chunk", mouth);
    };
    run.TapPlay();
    ASSERT_TRUE(run.PlayToWin()) << run.Where();
    EXPECT_EQ(level->addedIngredients, (std::vector<std::string>{"FrogEgg", "EmeraldMoss", "RubyDust"}));

    EXPECT_EQ(falls.Count("a scooped load"), 2);
    EXPECT_GE(falls.Count("a mortar chunk"), 1);
    EXPECT_EQ(falls.Missed("a scooped load", mouth), "");
    EXPECT_EQ(falls.Missed("a mortar chunk", mouth), "");
}

// A drop-in carried from the tray to the cauldron by the finger shows just under it all the way, once it
// has risen from its slot, and drops in where the finger lets it go over the pot: the frog egg of the first
// level and a Brewling of the merge level, whose shot stands closer to its pot. The finger lets go low
// enough on the screen to leave the level's header clear, with the tray still in the shot.
TEST(IntoTheCauldron, ACarriedDropInShowsUnderTheFingerOverThePotsMouth) {
    struct Case {
        const char* what;
        bool merge;
    };
    for (const Case& c : {Case{"a frog egg", false}, Case{"a merge Brewling", true}}) {
        SCOPED_TRACE(c.what);
        testing_support::TestWorld world;
        LevelRun run(world);
        PlayerData::SetSelectedLevelIdx(0);
        if (c.merge) {
            ASSERT_TRUE(LevelRun::SaveBrewlingsOf("FrogEgg", 3));
        } else {
            minigame_drivers::FollowPlan(run, {"FrogEgg"});
        }
        ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
        if (c.merge) {
            ASSERT_TRUE(LevelRun::StartMergeLevel());
        }
        engine::Ref<DropIngredient> carried;
        int frames = 0;
        float farthest = 0, settled = 0;
        engine::Vector2 letGo{0.0f}, onTray{0.0f};
        run.everyFrame = [&] {
            auto grabbed = GroupedIngredients::grabbedIngredient;
            auto* drop = dynamic_cast<DropIngredient*>(grabbed.Get());
            if (!drop || !drop->isPickedUp() || !drop->rb) return;
            carried = engine::Ref<DropIngredient>(drop);
            if (frames == 0) onTray = LevelRun::ScreenOf(drop->rb->position());
            // The first frames it rises out of its slot to the finger.
            if (++frames <= 6) return;
            const engine::Vector3 finger = engine::Input::mousePosition();
            letGo = {finger.x, finger.y};
            const engine::Vector2 shown = LevelRun::ScreenOf(drop->rb->position());
            const float apart = glm::length(shown - letGo);
            farthest = std::max(farthest, apart);
            settled = apart;
        };
        if (!c.merge) run.TapPlay();
        ASSERT_TRUE(run.PlayUntil([&] { return carried && carried->IsDone(); }, 60 * 30)) << run.Where();
        EXPECT_GT(frames, 20) << "carried across the screen";
        // The finger crosses the screen at 15 pixels a frame and the carried one eases half way to it each
        // frame: it trails by a little while the finger moves, and sits under it once the finger holds still.
        EXPECT_LT(farthest, 50.0f) << "pixels between the carried one and the moving finger";
        EXPECT_LT(settled, 5.0f) << "pixels between the carried one and the finger held over the pot";
        const float h = static_cast<float>(engine::Screen::height());
        EXPECT_LT(letGo.y, 0.72f * h) << "the finger let go up among the level's header, at " << letGo.y;
        EXPECT_TRUE(onTray.y > 0 && onTray.x > 0 && onTray.x < engine::Screen::width())
            << "the tray out of the shot: taken at " << onTray.x << ", " << onTray.y;
    }
}

// Whatever lands on the brew by the pot's wall stays in the pot and floats there, outside the reach of the
// surface's floating square too: a piece let fall from the carrying height just inside the rim, or onto
// the rim's top, slides in off the wall and floats, never sinking through the pot or resting on its rim.
TEST(IntoTheCauldron, APieceLandingByTheWallStaysInThePotAndFloats) {
    testing_support::TestWorld world;
    LevelRun run(world);
    PlayerData::SetSelectedLevelIdx(0);
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    auto level = Level::current;
    ASSERT_TRUE(level && level->liquid && level->cauldron);
    Mouth mouth = MouthOf(*level);
    ASSERT_GT(mouth.radius, 1.0f) << "no cauldron model to read the mouth from";
    mouth.surfaceY = level->liquid->transform()->position().y;
    struct Case {
        float off, degrees; // from the pot's axis
        const char* where;
    };
    // Beside the floating square's edges, where the brew reaches past it to the wall.
    const Case cases[] = {
        {mouth.radius - 0.1f, 0, "just inside the rim, right"},
        {mouth.radius - 0.1f, 90, "just inside the rim, far side"},
        {mouth.radius - 0.1f, 270, "just inside the rim, near side"},
        {mouth.radius + 0.25f, 180, "on the rim's top, left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const float a = glm::radians(c.degrees);
        auto piece = engine::GameObject::Create("Piece");
        piece->transform()->SetPosition(mouth.centre + engine::Vector3(c.off * std::cos(a), 0, c.off * std::sin(a)) +
                                        engine::Vector3(0, level->cauldron->ingredientOverCauldronY, 0));
        auto body = piece->AddComponent<engine::Rigidbody>();
        body->SetMass(0.3f);
        piece->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
        piece->AddComponent<WaterBouancy>();
        world.Step(60 * 5);
        const engine::Vector3 at = piece->transform()->position();
        const float end = std::hypot(at.x - mouth.centre.x, at.z - mouth.centre.z);
        EXPECT_LT(end, mouth.radius) << "out of the pot, " << end << " from its axis at height " << at.y;
        EXPECT_GT(at.y, mouth.surfaceY - 0.5f) << "sank through the brew, whose surface is at " << mouth.surfaceY;
        EXPECT_LT(at.y, mouth.surfaceY + 0.5f) << "not afloat: held at " << at.y << " over the brew at " << mouth.surfaceY;
        engine::Destroy(piece.Get());
        world.Step();
    }
}

} // namespace
