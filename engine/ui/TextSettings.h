#pragma once
// Settings every text shares, from Resources/TextSettings.json:
//     {"class": "TextSettings", "defaultSpriteAsset": "Sprites/InlineIcons"}
// The default sprite sheet serves "<sprite=N>" in texts that name no sheet.
#include <memory>

#include "engine/core/DataAsset.h"

namespace engine {

class FieldVisitor;
class SpriteSheet;

class TextSettings : public ScriptableObject {
public:
    std::shared_ptr<SpriteSheet> defaultSpriteAsset;
    void VisitFields(FieldVisitor& v);

    // The default sheet of Resources/TextSettings, looked up again after the
    // kept assets are cleared; nullptr without one.
    static SpriteSheet* DefaultSpriteSheet();
};

} // namespace engine
