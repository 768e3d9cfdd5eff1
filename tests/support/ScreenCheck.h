#pragma once
// The screen check as a test expectation: nothing on the frame as it stands
// that a player cannot read or press (needs a render device). With
// $BREW_SCREEN_CHECK_PICTURES naming a folder, a frame with findings is kept
// there as "<where>.png".
#include <gtest/gtest.h>

#include <iostream>

#include "tests/support/ScreenCheckPolicy.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/Graphics.h"
#include "engine/ui/ScreenCheck.h"

namespace testing_support {

// `within` limits the check to one screen's texts and buttons (null: all).
inline void ExpectScreenReadable(const std::string& where, const engine::GameObject* within = nullptr) {
    engine::ScreenCheckOptions options;
    options.within = within;
    const auto found = engine::CheckScreen(options);
    if (!found.empty()) {
        if (kScreenFindingsFail)
            ADD_FAILURE() << where << ": what a player cannot read or press\n" << engine::DescribeFindings(found);
        else
            std::cerr << "screen check (not yet failing): " << where << "\n" << engine::DescribeFindings(found);
    }
    const char* keep = std::getenv("BREW_SCREEN_CHECK_PICTURES");
    if (found.empty() || !keep || !*keep) return;
    std::error_code ec;
    std::filesystem::create_directories(keep, ec);
    std::string file = where;
    for (char& c : file)
        if (c == '/' || c == ' ' || c == ',') c = '_';
    engine::ScreenCapture::CaptureScreenshot((std::filesystem::path(keep) / (file + ".png")).string());
}

} // namespace testing_support
