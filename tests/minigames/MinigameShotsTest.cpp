// The camera shots of the shipped game scene, each taken in turn over the
// shipped first level: what a minigame is played with shows on the screen,
// clear of the banner at the bottom and the in-level header at the top (and,
// while the tray waits, of the instruction box above the banner).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "level/IngredientAnimation.h"
#include "level/Level.h"
#include "screens/CameraPositions.h"
#include "tests/level/LevelRun.h"

namespace {

using engine::Vector3;
using Shot = CameraPositions::CameraPosition;

struct Point {
    const char* what;
    Vector3 at;
};

TEST(MinigameShots, EachShotShowsWhatItsMinigameIsPlayedWith) {
    testing_support::TestWorld world;
    level_run::LevelRun run(world);
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    auto level = Level::current;
    ASSERT_TRUE(level && level->cauldronPivot && level->pourArea && level->ingredientAnimation);
    Vector3 table(0.0f);
    for (const auto& m : level->ingredientAnimation->ingredientMoves)
        if (m.ingredientPosition == IngredientAnimation::IngredientPosition::TablePosition && m.transform)
            table = m.transform->position();
    const Vector3 pot = level->cauldronPivot->position();
    const Vector3 area = level->pourArea->position();
    const Vector3 up(0, 1, 0), right(1, 0, 0), forward(0, 0, 1);

    struct Case {
        Shot shot;
        // The lowest screen height, as a share of the screen, that the points may show at.
        float bottom;
        std::vector<Point> points;
    };
    const std::vector<Case> cases = {
        {Shot::Start, 0.27f,
         {{"the tray's left slot", table - 1.1f * right},
          {"the tray's right slot", table + 1.1f * right},
          {"the pot's back rim", pot + 6.6f * up + 3.9f * forward},
          {"a bottle held over the pour area", Vector3(area.x, 11, area.z)},
          {"a bottle held on the near side of the pour area", Vector3(area.x + 2.2f, 11, area.z - 2.2f)},
          {"the vial at its scooping place", pot + 2.5f * right + 9.0f * up}}},
        {Shot::Table, 0.16f,
         {{"the board's near left corner", table - 2.8f * right - 1.3f * forward},
          {"the board's far right corner", table + 2.8f * right + 1.3f * forward},
          {"the pestle over the bowl", table + 0.5f * forward + 2.0f * up}}},
        {Shot::Melt, 0.16f,
         {{"the burner", table},
          {"the pot held low on the left", Vector3(table.x - 2.0f, 2, table.z)},
          {"the pot held high on the right", Vector3(table.x + 2.0f, 6, table.z)}}},
        {Shot::Grating, 0.16f,
         {{"the ingredient over the pot", Vector3(pot.x, 9, pot.z)},
          {"the grater's left end", Vector3(pot.x - 3.7f, 9, pot.z)},
          {"the grater's right end", Vector3(pot.x + 3.7f, 9, pot.z)},
          {"the liquid's middle", pot + 2.0f * up}}},
    };
    const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shot));
        CameraPositions::ForcePosition(c.shot);
        auto cam = engine::Camera::main();
        ASSERT_TRUE(cam);
        for (const Point& p : c.points) {
            const Vector3 s = cam->WorldToScreenPoint(p.at);
            EXPECT_GT(s.z, 0.0f) << p.what << " is behind the camera";
            EXPECT_TRUE(s.x >= 0 && s.x <= w) << p.what << " at x " << s.x << " of " << w;
            EXPECT_TRUE(s.y >= c.bottom * h && s.y <= 0.79f * h)
                << p.what << " at " << s.y / h << " of the screen's height";
        }
    }
}

} // namespace
