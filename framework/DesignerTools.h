#pragma once
// Designer-time helpers. In the running game they do nothing.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class IconManager {
public:
    enum class LabelIcon { None = -1, Gray, Blue, Teal, Green, Yellow, Orange, Red, Purple };
    enum class Icon {
        None = -1,
        CircleGray,
        CircleBlue,
        CircleTeal,
        CircleGreen,
        CircleYellow,
        CircleOrange,
        CircleRed,
        CirclePurple,
        DiamondGray,
        DiamondBlue,
        DiamondTeal,
        DiamondGreen,
        DiamondYellow,
        DiamondOrange,
        DiamondRed,
        DiamondPurple
    };
    static void SetIcon(engine::GameObject*, LabelIcon) {}
    static void SetIcon(engine::GameObject*, Icon) {}
    static void RemoveIcon(engine::GameObject*) {}
};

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
