// Runs the built game executable the way CI and the README do.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Png.h"

extern char** environ;

namespace {

// The exit status of the app run with these arguments (no shell in between).
int RunApp(std::vector<std::string> args) {
    args.insert(args.begin(), BREW_APP_EXE);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, BREW_APP_EXE, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("brewlings-app-" + std::to_string(getpid()) + "-" + name))
        .string();
}

TEST(AppTest, HeadlessRunWritesAPortraitScreenshotOfTheScene) {
    std::string shot = TempPath("shot.png");
    ASSERT_EQ(RunApp({"--headless", "--frames", "120", "--screenshot", shot}), 0);
    auto img = engine::ReadPng(shot);
    std::filesystem::remove(shot);
    ASSERT_TRUE(img) << "no PNG at " << shot;
    EXPECT_EQ(img->width * 16, img->height * 9) << img->width << " x " << img->height;
    // Something was drawn: many colours, and far apart.
    std::set<std::uint32_t> colours;
    int minLum = 255 * 3, maxLum = 0;
    for (size_t i = 0; i + 3 < img->pixels.size(); i += 4) {
        const std::uint8_t* p = &img->pixels[i];
        colours.insert(p[0] | (p[1] << 8) | (p[2] << 16));
        minLum = std::min(minLum, p[0] + p[1] + p[2]);
        maxLum = std::max(maxLum, p[0] + p[1] + p[2]);
    }
    EXPECT_GT(colours.size(), 100u);
    EXPECT_GT(maxLum - minLum, 200);
}

// Reads the first pixel's colour of a row band of the screenshot (RGB).
std::array<int, 3> PixelAt(const engine::ImageRGBA& img, int x, int yFromTop) {
    const std::uint8_t* p = &img.pixels[(static_cast<size_t>(yFromTop) * img.width + x) * 4];
    return {p[0], p[1], p[2]};
}

TEST(AppTest, BootsToTheMainPanelAndOpensAndClosesSettingsByTouch) {
    const std::string dataDir = TempPath("e2e-data");
    const std::string shot = TempPath("e2e.png");
    std::filesystem::remove_all(dataDir);
    ASSERT_EQ(RunApp({"--headless", "--data-dir", dataDir, "--input",
                      std::string(BREW_SOURCE_DIR) + "/tests/app/scripts/settings_open_close.txt",
                      "--screenshot", shot}),
              0);

    // The sound switch inside the settings popup was reached and saved.
    ASSERT_TRUE(engine::SaveStore::Open(dataDir + "/" + engine::SaveStore::fileName));
    EXPECT_EQ(engine::SaveStore::GetInt("PlayerData:soundEnabled", -1), 0);
    engine::SaveStore::Close();

    // The popup is gone again: its pale card no longer covers the lower left of the screen.
    auto img = engine::ReadPng(shot);
    ASSERT_TRUE(img);
    const auto middle = PixelAt(*img, img->width / 9, img->height * 73 / 100);
    EXPECT_LT(middle[0] + middle[1] + middle[2], 3 * 200)
        << middle[0] << "," << middle[1] << "," << middle[2];
    std::filesystem::remove(shot);
    std::filesystem::remove_all(dataDir);
}

TEST(AppTest, BadArgumentsAreRefusedBeforeAnythingStarts) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"}, {"--frames", "ten"}, {"--frames", "-3"}, {"--headless", "--frames"}};
    for (const auto& args : cases)
        EXPECT_EQ(RunApp(args), 2) << args.front() << " " << args.back();
    EXPECT_EQ(RunApp({"--help"}), 0);
}

} // namespace
