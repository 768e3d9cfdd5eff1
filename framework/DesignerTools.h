#pragma once
// Designer-time helpers. In the running game they do nothing.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class ZipUtil {
public:
    static void Unzip(const std::string&, const std::string&) {}
    static void Zip(const std::string&, const std::vector<std::string>&) {}
    // No archive support in the game: callers get nothing back.
    static const std::vector<std::string>* ZipDirectoryContents(const std::string&, const std::string&) {
        return nullptr;
    }
};

// A marker put on generated objects so designer tools leave them alone.
class Unselect : public engine::Behaviour {};

// Writes numbered screenshots into the data folder's "_Game" folder.
class ScreenShotTool : public engine::Behaviour {
public:
    std::string sSName = "scrShot_";

    void DoTakeScreenShot() { TakeScreenShot(sSName, ""); }
    static void TakeAScreenShot() { TakeScreenShot("", ""); }
    // Takes the first free name from 001 to 998; returns the file written, or "" when none was.
    static std::string TakeScreenShot(const std::string& screenShotName, const std::string& path = "");
};
