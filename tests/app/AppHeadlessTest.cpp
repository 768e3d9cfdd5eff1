// Runs the built game executable the way CI and the README do.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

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

TEST(AppTest, BadArgumentsAreRefusedBeforeAnythingStarts) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"}, {"--frames", "ten"}, {"--frames", "-3"}, {"--headless", "--frames"}};
    for (const auto& args : cases)
        EXPECT_EQ(RunApp(args), 2) << args.front() << " " << args.back();
    EXPECT_EQ(RunApp({"--help"}), 0);
}

} // namespace
