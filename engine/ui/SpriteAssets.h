#pragma once
// Sprites and sprite sheets by resource name (formats in
// engine/serial/TEMPLATES.md): a sheet is a JSON file naming its picture and
// its sprites' rectangles; a sprite is either a picture on its own
// ("Textures/Coin": all of Coin.png) or one sprite of a sheet
// ("Sheets/Icons/Coin": the sprite "Coin" of the sheet "Sheets/Icons").
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Sprite;
class SpriteSheet;

std::shared_ptr<SpriteSheet> ReadSpriteSheetJson(std::string_view text, const std::string& name);
std::shared_ptr<SpriteSheet> LoadSpriteSheetResource(const std::string& name);
std::shared_ptr<Sprite> LoadSpriteResource(const std::string& name);

} // namespace engine
