// Runs the built game executable the way CI and the README do.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Png.h"
#include "tests/app/AppRun.h"

namespace {
using app_run::PixelAt;
using app_run::RunApp;
using app_run::TempPath;

// A picture taken with --check-screens: what its screen check found beside it.
void ExpectChecked(const std::string& picture, const std::string& test) {
    const std::filesystem::path at(picture);
    app_run::ExpectScreenCheck(at.parent_path().string(), at.filename().string(), test);
    std::filesystem::remove(picture + ".check.json.seen");
}

TEST(AppTest, HeadlessRunWritesAPortraitScreenshotOfTheScene) {
    std::string shot = TempPath("shot.png");
    // A data folder of its own: a second copy of the game on a shared one stops at start.
    const std::string dataDir = TempPath("shot-data");
    ASSERT_EQ(RunApp({"--headless", "--check-screens", "--frames", "120", "--data-dir", dataDir, "--screenshot", shot}), 0);
    std::filesystem::remove_all(dataDir);
    auto img = engine::ReadPng(shot);
    ExpectChecked(shot, "AppTest.HeadlessRunWritesAPortraitScreenshotOfTheScene");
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

TEST(AppTest, BootsToTheMainPanelAndOpensAndClosesSettingsByTouch) {
    const std::string dataDir = TempPath("e2e-data");
    const std::string shot = TempPath("e2e.png");
    std::filesystem::remove_all(dataDir);
    ASSERT_EQ(RunApp({"--headless", "--check-screens", "--draw-pictures-only", "--data-dir", dataDir, "--input",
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
    ExpectChecked(shot, "AppTest.BootsToTheMainPanelAndOpensAndClosesSettingsByTouch");
    std::filesystem::remove(shot);
    std::filesystem::remove_all(dataDir);
}

// A saved level index at the top of the int range (the store saturates
// larger numbers to it) is played as the catalogue's last level, never as a
// wrapped negative one.
TEST(AppTest, PlayOnTheLargestSavedLevelIndexReportsItsMission) {
    const std::string dataDir = TempPath("top-level");
    std::filesystem::remove_all(dataDir);
    {
        sqlite3* db = nullptr;
        engine::KeyValueStore store;
        ASSERT_TRUE(store.Open(dataDir + "/" + engine::SaveStore::fileName));
        store.Close();
        // Written from outside, past what the game itself could store.
        ASSERT_EQ(sqlite3_open((dataDir + "/" + engine::SaveStore::fileName).c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "INSERT INTO entries(key, kind, value) VALUES('PlayerData:selectedLevelIdx', 0, "
                               "9000000000000000000)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_EQ(RunApp({"--headless", "--draw-pictures-only", "--data-dir", dataDir, "--input",
                      std::string(BREW_SOURCE_DIR) + "/tests/app/scripts/tap_play.txt"}),
              0);
    std::ifstream events(dataDir + "/analytics.jsonl");
    int missions = 0;
    for (std::string line; std::getline(events, line);)
        if (line.find("\"type\":\"missionStarted\"") != std::string::npos) {
            ++missions;
            // The shipped level order has eleven levels: the index reads as the last.
            EXPECT_NE(line.find("\"mission\":11,"), std::string::npos) << line;
        }
    EXPECT_EQ(missions, 1);
    std::filesystem::remove_all(dataDir);
}

// A set wall clock runs with the frames and the script's clock line moves it
// on; the script's screenshots are real pictures, written relative to the
// working folder.
TEST(AppTest, SetClockRunsWithTheFramesAndTheScriptTakesPictures) {
    const std::string work = TempPath("clock-run");
    const std::string dataDir = work + "/data";
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    std::string errors;
    ASSERT_EQ(RunApp({"--headless", "--check-screens", "--draw-pictures-only", "--clock", "2026-03-01 08:00:00", "--data-dir", dataDir, "--input",
                      std::string(BREW_SOURCE_DIR) + "/tests/app/scripts/clock_screenshots.txt"},
                     &errors, work),
              0)
        << errors;

    // Play was tapped between frames 200 and 230: 3.3 to 3.8 s after the start, plus the hour.
    std::ifstream events(dataDir + "/analytics.jsonl");
    std::vector<std::string> missionTimes;
    for (std::string line; std::getline(events, line);)
        if (line.find("\"type\":\"missionStarted\"") != std::string::npos)
            missionTimes.push_back(line.substr(0, line.find(',')));
    EXPECT_EQ(missionTimes, std::vector<std::string>{"{\"time\":\"2026-03-01 09:00:03\""});

    auto first = engine::ReadPng(work + "/preloader.png");
    auto second = engine::ReadPng(work + "/after play.png");
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->width * 16, first->height * 9);
    EXPECT_EQ(second->width, first->width);
    EXPECT_EQ(second->height, first->height);
    // Two different frames: the preloader, then the screen Play opened.
    EXPECT_NE(first->pixels, second->pixels);
    app_run::ExpectScreenChecks(work, "AppTest.SetClockRunsWithTheFramesAndTheScriptTakesPictures");
    std::filesystem::remove_all(work);
}

// A script's picture that cannot be written fails the run, as --screenshot
// does, and a folder in the way is left alone.
TEST(AppTest, ScriptScreenshotOntoAFolderFailsTheRun) {
    const std::string work = TempPath("shot-folder");
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work + "/shot.png");
    {
        std::ofstream(work + "/script.txt") << "frame 2 screenshot shot.png\n";
    }
    EXPECT_EQ(RunApp({"--headless", "--data-dir", work + "/data", "--input", work + "/script.txt"}, nullptr, work),
              1);
    EXPECT_TRUE(std::filesystem::is_directory(work + "/shot.png"));
    std::filesystem::remove_all(work);
}

// Each bad option gets one line naming it, then the usage, and status 2.
TEST(AppTest, BadArgumentsAreRefusedBeforeAnythingStarts) {
    const std::string folder = TempPath("not-a-script");
    std::filesystem::create_directories(folder);
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"--bogus"}, "brewlings: --bogus: unknown option"},
        {{"--frames", "ten"}, "brewlings: --frames: needs a whole number of frames"},
        {{"--frames", "-3"}, "brewlings: --frames: needs a whole number"},
        {{"--frames", "99999999999999999999"}, "brewlings: --frames: needs a whole number"},
        {{"--frames", ""},
         "brewlings: --frames: needs a whole number of frames from 0 to 9223372036854775807, not \"\""},
        {{"--headless", "--frames"}, "brewlings: --frames: needs a value"},
        {{"--quality", "abc"}, "brewlings: --quality: needs a quality level from 0 to 3, not \"abc\""},
        {{"--quality", "4"}, "brewlings: --quality: needs a quality level"},
        {{"--quality=-1"}, "brewlings: --quality: needs a quality level"},
        {{"--input", folder}, "brewlings: --input: \"" + folder + "\" is a folder, not a script file"},
        {{"--input", "/nonexistent/script.txt"},
         "brewlings: --input: \"/nonexistent/script.txt\" does not exist"},
        {{"--screenshot", ""}, "brewlings: --screenshot: needs a file name"},
        {{"--data-dir", ""}, "brewlings: --data-dir: needs a folder"},
        {{"--data-dir="}, "brewlings: --data-dir: needs a folder"},
        {{"--headless=yes"}, "brewlings: --headless: takes no value"},
        {{"--shader-level", "4x"}, "brewlings: --shader-level: needs a whole number, not \"4x\""},
        {{"--ad-seconds", "soon"}, "brewlings: --ad-seconds: needs a number of seconds"},
        {{"--clock", "2026-02-30 08:00:00"},
         "brewlings: --clock: needs a date and time as \"YYYY-MM-DD hh:mm:ss\", not \"2026-02-30 08:00:00\""},
        {{"--clock=tomorrow"}, "brewlings: --clock: needs a date and time"},
        {{"--clock"}, "brewlings: --clock: needs a value"},
        {{"--seed", "-1"}, "brewlings: --seed: needs a whole number from 0 to 4294967295, not \"-1\""},
        {{"--seed=4294967296"}, "brewlings: --seed: needs a whole number"},
        {{"--bad\x1b[2J"}, "brewlings: --bad\\x1b[2J: unknown option"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        std::string errors;
        EXPECT_EQ(RunApp(c.args, &errors), 2);
        EXPECT_EQ(errors.rfind(c.error, 0), 0u) << errors;
        EXPECT_NE(errors.find("\nusage: brewlings [options]\n"), std::string::npos) << errors;
        EXPECT_EQ(errors.find('\x1b'), std::string::npos);
    }
    std::filesystem::remove_all(folder);
    std::string usage;
    EXPECT_EQ(RunApp({"--help"}, &usage), 0);
    EXPECT_EQ(usage.rfind("usage: brewlings [options]", 0), 0u) << usage;
}

// A second copy of the game on data another one holds stops at once, saying
// why, instead of running on values it could never save.
TEST(AppTest, SecondCopyOnTheSameDataFolderStopsAtStart) {
    const std::string dataDir = TempPath("shared-data");
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    engine::KeyValueStore first;
    ASSERT_TRUE(first.Open(dataDir + "/" + engine::SaveStore::fileName));
    first.SetInt("PlayerData:selectedLevelIdx", 4);

    std::string errors;
    EXPECT_EQ(RunApp({"--headless", "--frames", "5", "--data-dir", dataDir}, &errors), 1);
    EXPECT_NE(errors.find("brewlings: the saved data in " + dataDir +
                          " is in use by another copy of the game; close that one first"),
              std::string::npos)
        << errors;
    EXPECT_EQ(first.GetInt("PlayerData:selectedLevelIdx"), 4);
    first.Close();

    // Once the first copy is gone the folder is free again.
    EXPECT_EQ(RunApp({"--headless", "--frames", "5", "--data-dir", dataDir}), 0);
    ASSERT_TRUE(first.Open(dataDir + "/" + engine::SaveStore::fileName));
    EXPECT_EQ(first.GetInt("PlayerData:selectedLevelIdx"), 4);
    first.Close();
    std::filesystem::remove_all(dataDir);
}

// A file-size limit (ulimit -f) is a full disk, not the end of the game: the
// store says once that writing failed and keeps its values, and the run plays
// to its end.
TEST(AppTest, AFileSizeLimitActsAsAFullDisk) {
    const std::string dataDir = TempPath("file-size-limit");
    std::filesystem::remove_all(dataDir);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        const rlimit limit{16 * 1024, 16 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string script = std::string(BREW_SOURCE_DIR) + "/tests/app/scripts/tap_play.txt";
        execl(BREW_APP_EXE, BREW_APP_EXE, "--headless", "--draw-pictures-only", "--data-dir", dataDir.c_str(),
              "--input", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string log;
    char chunk[4096];
    for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) log.append(chunk, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_FALSE(WIFSIGNALED(status)) << app_run::EndedBySignal(WTERMSIG(status), log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
    EXPECT_NE(log.find("Saved data: writing to " + dataDir), std::string::npos) << log;
    EXPECT_NE(log.find("values are kept in memory"), std::string::npos) << log;
    std::filesystem::remove_all(dataDir);
}

// Without --quality the game starts at the level its renderer calls for, and
// one line says which and why; --quality is kept. The device rule's lines
// are logged either way.
TEST(AppTest, StartsAtTheRenderersQualityLevelUnlessOneIsGiven) {
    const std::string dataDir = TempPath("quality-data");
    auto lineOf = [](const std::string& log, const std::string& start) {
        const size_t at = log.find(start);
        return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
    };
    std::string errors;
    ASSERT_EQ(RunApp({"--headless", "--frames", "3", "--data-dir", dataDir}, &errors), 0) << errors;
    const std::string chosen = lineOf(errors, "Graphics quality: ");
    const bool software = chosen.find("draws in software") != std::string::npos;
    EXPECT_EQ(chosen.rfind(software ? "Graphics quality: starting at level 3 (Very Low): the renderer \""
                                    : "Graphics quality: starting at level 0 (Very High): the renderer \"",
                           0),
              0u)
        << errors;
    EXPECT_NE(errors.find("Using default Very High Quality Level!"), std::string::npos) << errors;

    ASSERT_EQ(RunApp({"--headless", "--frames", "3", "--quality", "1", "--data-dir", dataDir}, &errors), 0);
    EXPECT_EQ(lineOf(errors, "Graphics quality: ").rfind("Graphics quality: level 1 (Medium), as set before graphics "
                                                        "started (the renderer \"",
                                                        0),
              0u)
        << errors;
    std::filesystem::remove_all(dataDir);
}

// The start-up pass seeds and saves the first world; then saved Brewlings (a
// body each) are placed on its cells, the garden button is unlocked, and,
// unless readyToWork, nothing in the world is ready for work. The world saved.
nlohmann::json SeedWorldWithBrewlings(const std::string& dataDir,
                                      const std::vector<std::pair<std::string, std::pair<int, int>>>& brewlings,
                                      bool readyToWork) {
    EXPECT_EQ(RunApp({"--headless", "--draw-pictures-only", "--frames", "200", "--data-dir", dataDir, "--clock", "2026-12-18 12:00:00"}), 0);
    const std::string store = dataDir + "/" + engine::SaveStore::fileName;
    if (!engine::SaveStore::Open(store)) {
        ADD_FAILURE() << "no saved data in " << dataDir;
        return {};
    }
    auto grid = nlohmann::json::parse(engine::SaveStore::GetString("PlayerData:gardenGrid"));
    nlohmann::json saved = nlohmann::json::array(), placed = nlohmann::json::array();
    int id = 0;
    for (const auto& [body, cell] : brewlings) {
        ++id;
        saved.push_back({{"brewlingId", id},
                         {"firstName", "Pip"},
                         {"contributions", {{{"contributionType", 0}, {"bodyId", {{"name", body}}}}}}});
        placed.push_back({{"brewlingId", id}, {"position", {{"x", cell.first}, {"y", cell.second}}}, {"stamina", 100}});
    }
    grid["brewlings"] = placed;
    if (!readyToWork)
        for (auto& column : grid["grid"])
            for (auto& c : column["column"]) {
                c["isReadyToExecute"] = false;
                // A building not shown yet would draw the camera away from the scripts' points.
                if (c["cellType"] == 5) c["data"] = R"({"hasFocussed":true})";
            }
    engine::SaveStore::SetString("PlayerData:gardenGrid", grid.dump());
    engine::SaveStore::SetString("PlayerData:savedBrewlings", nlohmann::json{{"brewlings", saved}}.dump());
    engine::SaveStore::SetInt("PlayerData:selectedLevelIdx", 1);
    EXPECT_TRUE(engine::SaveStore::Save());
    engine::SaveStore::Close();
    return grid;
}

// A world saved with Brewlings, shown through the main screen's garden button
// and played by touch: a Brewling is picked up and dropped on another cell,
// a drag on open ground pans and the wheel's pinch zooms in. Back puts the
// garden away: the world saved then says so, and later drags leave it be.
TEST(AppTest, GardenBrewlingsArePickedUpAndDroppedAndTheCameraPansAndPinches) {
    const std::string work = TempPath("garden-touch");
    const std::string dataDir = work + "/data";
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    // Nothing is ready for work, so the Brewlings stay where they were put.
    const std::string store = dataDir + "/" + engine::SaveStore::fileName;
    nlohmann::json grid;
    ASSERT_NO_FATAL_FAILURE(grid = SeedWorldWithBrewlings(
                                dataDir, {{"Body_Blob", {2, 1}}, {"Body_Bunny", {0, 3}}, {"Body_Drake", {5, 2}}}, false));

    std::string errors;
    ASSERT_EQ(RunApp({"--headless", "--check-screens", "--draw-pictures-only", "--clock", "2026-12-18 12:10:00", "--data-dir", dataDir, "--input",
                      std::string(BREW_SOURCE_DIR) + "/tests/app/scripts/garden_carry_pan_pinch.txt"},
                     &errors, work),
              0)
        << errors;

    ASSERT_TRUE(engine::SaveStore::Open(store));
    const auto after = nlohmann::json::parse(engine::SaveStore::GetString("PlayerData:gardenGrid"));
    engine::SaveStore::Close();
    ASSERT_EQ(after["brewlings"].size(), 3u);
    std::map<int, std::pair<int, int>> at;
    for (const auto& b : after["brewlings"])
        at[b["brewlingId"].get<int>()] = {b["position"]["x"].get<int>(), b["position"]["y"].get<int>()};
    EXPECT_EQ(at[1], std::make_pair(1, 0)) << "the carried Brewling";
    EXPECT_EQ(at[2], std::make_pair(0, 3));
    EXPECT_EQ(at[3], std::make_pair(5, 2));
    // Dragging the finger down the screen moves the camera's ground point away from the camera.
    EXPECT_GT(after["cameraPos"]["z"].get<float>(), grid["cameraPos"]["z"].get<float>() + 1.0f);
    auto zoom = [](const nlohmann::json& g) {
        const auto& o = g["cameraOffset"];
        const float x = o["x"], y = o["y"], z = o["z"];
        return std::sqrt(x * x + y * y + z * z);
    };
    EXPECT_NEAR(zoom(grid), 18.0f, 0.01f);
    EXPECT_LT(zoom(after), 17.0f) << "spreading the fingers moves the camera in";
    EXPECT_TRUE(engine::ReadPng(work + "/garden.png"));
    EXPECT_TRUE(engine::ReadPng(work + "/garden after.png"));
    app_run::ExpectScreenChecks(work, "AppTest.GardenBrewlingsArePickedUpAndDroppedAndTheCameraPansAndPinches");
    std::filesystem::remove_all(work);
}

// The seeded first world, shown through the main screen's garden button with
// three saved Brewlings placed in it: they clear shrubs on their own, the
// clearing pays into the world's stock, and leaving the garden saves it.
TEST(AppTest, GardenBrewlingsClearShrubsOfTheSeededWorldAndTheStockGrows) {
    const std::string work = TempPath("garden-clearing");
    const std::string dataDir = work + "/data";
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    const std::string store = dataDir + "/" + engine::SaveStore::fileName;
    nlohmann::json grid;
    ASSERT_NO_FATAL_FAILURE(grid = SeedWorldWithBrewlings(
                                dataDir, {{"Body_Blob", {3, 1}}, {"Body_Blob", {1, 3}}, {"Body_Blob", {5, 3}}}, true));
    auto shrubCells = [](const nlohmann::json& g) {
        int n = 0;
        for (const auto& column : g["grid"])
            for (const auto& c : column["column"])
                if (c["cellType"].get<int>() == 1) ++n;
        return n;
    };
    const int shrubsBefore = shrubCells(grid);
    ASSERT_GT(shrubsBefore, 0);

    std::string errors;
    ASSERT_EQ(RunApp({"--headless", "--check-screens", "--draw-pictures-only", "--clock", "2026-12-18 12:10:00", "--data-dir", dataDir, "--input",
                      std::string(BREW_SOURCE_DIR) + "/tests/app/scripts/garden_clearing.txt"},
                     &errors, work),
              0)
        << errors;

    ASSERT_TRUE(engine::SaveStore::Open(store));
    const auto after = nlohmann::json::parse(engine::SaveStore::GetString("PlayerData:gardenGrid"));
    engine::SaveStore::Close();
    EXPECT_LT(shrubCells(after), shrubsBefore) << "shrubs were cleared";
    const int rocks = after["inventory"]["_rocks"].get<int>(), wood = after["inventory"]["_wood"].get<int>();
    EXPECT_GT(rocks + wood, 0) << "the clearing paid into the stock";
    for (const char* shot : {"garden clearing.png", "garden cleared.png", "garden left.png"})
        EXPECT_TRUE(engine::ReadPng(work + "/" + shot)) << shot;
    app_run::ExpectScreenChecks(work, "AppTest.GardenBrewlingsClearShrubsOfTheSeededWorldAndTheStockGrows");
    std::filesystem::remove_all(work);
}

// The garden screen played by touch in the app: the cards of the saved
// Brewlings not yet placed, one dragged up into the garden, the ripe tree
// collected into the crystal counter, and Back.
TEST(AppTest, GardenScreenCardsPlaceABrewlingAndTheTreeFillsTheCrystalCounter) {
    const std::string work = TempPath("garden-screen");
    const std::string dataDir = work + "/data";
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    const std::string store = dataDir + "/" + engine::SaveStore::fileName;
    nlohmann::json grid;
    ASSERT_NO_FATAL_FAILURE(grid = SeedWorldWithBrewlings(
                                dataDir, {{"Body_Blob", {2, 1}}, {"Body_Bunny", {0, 3}}, {"Body_Drake", {5, 2}}}, false));
    // Saved, but in neither world: each has a card.
    grid["brewlings"] = nlohmann::json::array();
    ASSERT_TRUE(engine::SaveStore::Open(store));
    engine::SaveStore::SetString("PlayerData:gardenGrid", grid.dump());
    engine::SaveStore::SetInt("PlayerData:manaCrystals", 0);
    ASSERT_TRUE(engine::SaveStore::Save());
    engine::SaveStore::Close();

    std::string errors;
    ASSERT_EQ(RunApp({"--headless", "--check-screens", "--draw-pictures-only", "--clock", "2026-12-18 12:10:00", "--data-dir", dataDir, "--input",
                      std::string(BREW_SOURCE_DIR) + "/tests/app/scripts/garden_screen_cards.txt"},
                     &errors, work),
              0)
        << errors;

    ASSERT_TRUE(engine::SaveStore::Open(store));
    const auto after = nlohmann::json::parse(engine::SaveStore::GetString("PlayerData:gardenGrid"));
    const auto saved = nlohmann::json::parse(engine::SaveStore::GetString("PlayerData:savedBrewlings"));
    const int crystals = engine::SaveStore::GetInt("PlayerData:manaCrystals", -1);
    engine::SaveStore::Close();
    ASSERT_EQ(after["brewlings"].size(), 1u) << "the dragged card's Brewling is in the garden";
    EXPECT_EQ(after["brewlings"][0]["brewlingId"].get<int>(), 1);
    EXPECT_TRUE(saved["brewlings"][0]["hideNewTag"].get<bool>()) << "its card's \"new\" tag is used up";
    EXPECT_EQ(crystals, 25) << "the tree's first level pays 25";

    // The cards: the paper of the first card's name strip, then the strip's own shade where it was.
    const app_run::Region firstCardName{124, 642, 210, 666, {0xF4, 0xEB, 0xD9}};
    auto cards = engine::ReadPng(work + "/garden cards.png");
    ASSERT_TRUE(cards);
    EXPECT_EQ(app_run::CheckRegion(*cards, firstCardName, 0.6), "");
    auto placed = engine::ReadPng(work + "/garden placed.png");
    ASSERT_TRUE(placed);
    EXPECT_NE(app_run::CheckRegion(*placed, firstCardName, 0.6), "") << "the first card has flown out";
    // The other two close up round the middle of the strip.
    EXPECT_EQ(app_run::CheckRegion(*placed, {176, 642, 262, 666, {0xF4, 0xEB, 0xD9}}, 0.6), "");
    for (const char* shot : {"garden collected.png", "garden left.png"})
        EXPECT_TRUE(engine::ReadPng(work + "/" + shot)) << shot;
    app_run::ExpectScreenChecks(work, "AppTest.GardenScreenCardsPlaceABrewlingAndTheTreeFillsTheCrystalCounter");
    std::filesystem::remove_all(work);
}

} // namespace
