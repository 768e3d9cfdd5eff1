#pragma once
// Labels and markers that a designer's scene view shows on objects. The game
// has no scene view, so every call is accepted and nothing is set; the icon
// tables exist (empty) so tools written against them keep working.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"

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
    using TextureTable = std::vector<std::shared_ptr<engine::Texture>>;

    static void SetIcon(engine::GameObject* gObj, LabelIcon icon);
    static void SetIcon(engine::GameObject* gObj, Icon icon);
    static void SetIcon(engine::GameObject* gObj, const std::shared_ptr<engine::Texture>& texture);
    static void RemoveIcon(engine::GameObject* gObj);

    // One slot per member (8 label icons, 16 large icons), made on first use.
    static const TextureTable& labelIcons();
    static const TextureTable& largeIcons();

private:
    static void Internal_SetIcon(engine::GameObject* gObj, const std::shared_ptr<engine::Texture>& texture);
    static TextureTable GetTextures(const std::string& baseName, const std::string& postFix, int startIndex,
                                    int count);
};
