// The wand step of the shipped first level, drawn headless and played through
// the pointer: the wand waits where the player sees it, most of it drawn in
// the tray shot rather than hidden in the pot, and a finger held where it is
// drawn waves it to its first strike.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "level/Level.h"
#include "minigames/MoveSpoon.h"
#include "minigames/WaveWand.h"
#include "tests/level/LevelRun.h"
#include "tests/minigames/MinigameDrivers.h"

namespace {

using level_run::LevelRun;
using engine::Vector2;

struct HeadlessDrawing {
    HeadlessDrawing() {
        engine::Graphics::Initialize({engine::GraphicsBackend::Headless, 540, 960, "wand"});
        engine::RenderSystem::Get().SetDrawInterval(1 << 20);
    }
    ~HeadlessDrawing() { engine::Graphics::Shutdown(); }
};

std::vector<engine::Color32> Picture() {
    engine::RenderSystem::Get().DrawNow();
    return engine::ScreenCapture::CaptureScreenshotAsTexture()->GetPixels32();
}

void Show(const std::vector<engine::Renderer*>& renderers, bool on) {
    for (auto* r : renderers) r->SetEnabled(on);
}

// The pixels that change when these renderers are left out of the picture, and their middle.
struct Drawn {
    int pixels = 0;
    Vector2 middle{0, 0};
};
Drawn DrawnBy(const std::vector<engine::Renderer*>& renderers) {
    const auto with = Picture();
    Show(renderers, false);
    const auto without = Picture();
    Show(renderers, true);
    Drawn d;
    const int w = engine::Screen::width();
    for (size_t i = 0; i < with.size() && i < without.size(); ++i) {
        const auto &a = with[i], &b = without[i];
        if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 24) continue;
        ++d.pixels;
        d.middle += Vector2(static_cast<float>(i % w), static_cast<float>(i / w));
    }
    if (d.pixels) d.middle /= static_cast<float>(d.pixels);
    return d;
}

// The first level in the tray shot, the merge level in its own.
class WandStep : public ::testing::TestWithParam<bool> {};

TEST_P(WandStep, TheWandWaitsInSightAndAFingerHeldOnItStrikes) {
    const bool merge = GetParam();
    testing_support::TestWorld world;
    LevelRun run(world);
    minigame_drivers::AddAll(run);
    run.answers = std::deque<bool>(12, false);
    ASSERT_TRUE(run.BootToMain()) << world.log.Dump();
    if (merge) {
        ASSERT_TRUE(LevelRun::SaveBrewlingsOf("FrogEgg", 3));
        ASSERT_TRUE(LevelRun::StartMergeLevel());
    } else {
        run.TapPlay();
    }
    auto waving = [] {
        auto level = Level::current;
        auto wave = level && level->wand ? level->wand->gameObject()->GetComponent<WaveWand>() : engine::Ref<WaveWand>();
        return wave && wave->enabled();
    };
    ASSERT_TRUE(run.PlayUntil(waving)) << run.Where();
    run.LiftFinger();
    // Drawn from here on only: the software renderer would slow the whole level down.
    HeadlessDrawing drawing;
    world.Step(60); // the wand has come to its pose and the camera to its shot
    auto level = Level::current;
    auto wave = level->wand->gameObject()->GetComponent<WaveWand>();
    ASSERT_EQ(wave->progress, 0);

    std::vector<engine::Renderer*> wand;
    for (const auto& r : level->wand->GetComponentsInChildren<engine::MeshRenderer>()) wand.push_back(r.Get());
    ASSERT_FALSE(wand.empty()) << "the wand draws no model";
    // In the camera's view: its bounds lie on the screen.
    for (auto* r : wand) {
        const engine::Bounds b = r->bounds();
        for (int c = 0; c < 8; ++c) {
            const Vector2 p = LevelRun::ScreenOf(engine::Vector3(c & 1 ? b.max().x : b.min().x,
                                                                 c & 2 ? b.max().y : b.min().y,
                                                                 c & 4 ? b.max().z : b.min().z));
            EXPECT_TRUE(p.x >= 0 && p.x <= engine::Screen::width() && p.y >= 0 && p.y <= engine::Screen::height())
                << r->gameObject()->name() << " reaches off the screen at " << p.x << ", " << p.y;
        }
    }
    // Most of it drawn: what shows of it in the shot against what it draws with nothing else in the way.
    const Drawn seen = DrawnBy(wand);
    std::vector<engine::Renderer*> others;
    for (auto* r : engine::RenderSystem::Get().renderers())
        if (r->enabled() && std::find(wand.begin(), wand.end(), r) == wand.end()) others.push_back(r);
    Show(others, false);
    const Drawn alone = DrawnBy(wand);
    Show(others, true);
    ASSERT_GT(alone.pixels, 0);
    EXPECT_GT(seen.pixels, alone.pixels * 7 / 10)
        << "only " << seen.pixels << " of the wand's " << alone.pixels << " pixels show";

    // Held where it is drawn, the wand waves to its first strike.
    ASSERT_GT(seen.pixels, 0);
    const Vector2 on = seen.middle;
    run.Press([on] { return on; }, 240);
    ASSERT_TRUE(run.PlayUntil([&] { return wave->progress >= 1; }, 240)) << run.Where();
    run.LiftFinger();
}

INSTANTIATE_TEST_SUITE_P(Shots, WandStep, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Merge" : "FirstLevel"); });

} // namespace
