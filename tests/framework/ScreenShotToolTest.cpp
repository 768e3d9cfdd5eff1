/*
 * Checks that a screenshot is saved under the first unused number, in portrait shape, and that a
 * name leading out of the data folder is refused.
 */
#include <gtest/gtest.h>

#include "engine/render/Graphics.h"
#include "engine/storage/DataFiles.h"
#include "engine/storage/Png.h"
#include "framework/DesignerTools.h"
#include "tests/support/TestWorld.h"

using namespace engine;

TEST(ScreenShotTool, TakesTheFirstFreeNumber) {
    testing_support::TestWorld tw;
    if (Graphics::backend() != GraphicsBackend::Headless) {
        GraphicsOptions o;
        o.backend = GraphicsBackend::Headless;
        o.width = 90;
        o.height = 160;
        ASSERT_TRUE(Graphics::Initialize(o));
    }
    tw.Step();
    // Plain text is enough here: a number counts as taken because its file exists.
    ASSERT_TRUE(DataFiles::WriteText("_Game/scrShot_001.png", "taken"));
    ASSERT_TRUE(DataFiles::WriteText("_Game/scrShot_002.png", "taken"));
    const std::string written = ScreenShotTool::TakeScreenShot("");
    EXPECT_EQ(written, *DataFiles::PathOf("_Game/scrShot_003.png"));
    auto image = ReadPng(written);
    ASSERT_TRUE(image);
    // A 9:16 picture, compared without division: 90 * 16 and 160 * 9 are both 1440.
    EXPECT_EQ(image->width * 16, image->height * 9);
    EXPECT_EQ(ScreenShotTool::TakeScreenShot("../escape"), "") << "names stay inside the data folder";
}
