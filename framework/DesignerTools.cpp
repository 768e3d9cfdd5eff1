/*
 * Saves a screenshot under the first unused number. Each candidate path is checked and tested for
 * existence before the folder is made and the capture runs; a refused path, a failed capture or
 * 998 taken numbers give an empty result.
 */
#include "framework/DesignerTools.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/render/Graphics.h"
#include "engine/storage/DataFiles.h"

std::string ScreenShotTool::TakeScreenShot(const std::string& screenShotName, const std::string& path) {
    const std::string name = screenShotName.empty() ? "scrShot_" : screenShotName;
    for (int counter = 1; counter < 999; ++counter) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d", counter);
        // Names come from the caller; the data folder's path check keeps them inside it.
        const std::string relative = "_Game/" + path + name + number + ".png";
        if (!engine::DataFiles::IsSafeRelativePath(relative)) {
            engine::Log::Error("ScreenShotTool: refusing the path " + relative);
            return "";
        }
        if (engine::DataFiles::Exists(relative)) continue;
        // path stands directly before the name, so a sub-folder needs its slash; the slash is
        // trimmed here just to create the folder.
        std::string folder = "_Game/" + path;
        while (!folder.empty() && folder.back() == '/') folder.pop_back();
        engine::DataFiles::CreateFolder(folder);
        const auto full = engine::DataFiles::PathOf(relative);
        if (!full || !engine::ScreenCapture::CaptureScreenshot(*full)) return "";
        return *full;
    }
    return "";
}
