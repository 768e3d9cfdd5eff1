#pragma once
// A rectangle of a texture, as images and inline text sprites show it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Geometry.h"

namespace engine {

class Texture;

class Sprite : public Object {
public:
    // rect is in texture pixels from the bottom-left; textureSize is the whole
    // texture's size (so the uvs need no texture query).
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Vector2 textureSize,
                                          const Rect& rect, const std::string& name = "Sprite");

    const std::shared_ptr<Texture>& texture() const { return tex; }
    const Rect& rect() const { return pixelRect; }
    // uv of the bottom-left and top-right corners.
    Vector2 uvMin() const;
    Vector2 uvMax() const;
    float aspect() const { return pixelRect.height > 0 ? pixelRect.width / pixelRect.height : 1.0f; }

private:
    std::shared_ptr<Texture> tex;
    Vector2 texSize{1.0f};
    Rect pixelRect;
};

// Sprites cut from one texture, by index: what "<sprite=N>" in a text refers to.
// Sprites cut from one picture, found by index ("<sprite=N>") or by name.
class SpriteSheet : public Object {
public:
    std::vector<std::shared_ptr<Sprite>> sprites;
    // A sheet of equal cells, row by row from the top-left.
    static std::shared_ptr<SpriteSheet> Grid(std::shared_ptr<Texture> texture, Vector2 textureSize,
                                             int columns, int rows, const std::string& name = "Sprites");
    const Sprite* Get(int index) const {
        return index >= 0 && index < static_cast<int>(sprites.size())
                   ? sprites[static_cast<size_t>(index)].get()
                   : nullptr;
    }
    const Sprite* Find(const std::string& spriteName) const;
};

} // namespace engine
