/*
 * Cuts sprites out of textures and turns their pixel rectangles into uvs. A grid sheet is a row of
 * such sprites sharing one texture, numbered from the top-left although rectangles count from the
 * bottom-left.
 */
#include "engine/ui/Sprite.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Vector2 textureSize,
                                       const Rect& rect, const std::string& name) {
    auto s = std::make_shared<Sprite>();
    s->tex = std::move(texture);
    // The uvs divide by this size, so a zero or negative side is replaced by 1.
    s->texSize = Vector2(textureSize.x > 0 ? textureSize.x : 1.0f, textureSize.y > 0 ? textureSize.y : 1.0f);
    s->pixelRect = rect;
    s->SetName(name);
    return s;
}

Vector2 Sprite::uvMin() const {
    return pixelRect.min() / texSize;
}
Vector2 Sprite::uvMax() const {
    return pixelRect.max() / texSize;
}

std::shared_ptr<SpriteSheet> SpriteSheet::Grid(std::shared_ptr<Texture> texture, Vector2 textureSize,
                                               int columns, int rows, const std::string& name) {
    auto sheet = std::make_shared<SpriteSheet>();
    sheet->SetName(name);
    // A grid without cells gives a named, empty sheet and not null.
    if (columns < 1 || rows < 1) return sheet;
    float w = textureSize.x / static_cast<float>(columns), h = textureSize.y / static_cast<float>(rows);
    // Rows are counted from the top: in a texture 128 high with 2 rows, row 0 starts at y = 64 and
    // row 1 at y = 0.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            sheet->sprites.push_back(Sprite::Create(
                texture, textureSize,
                Rect(static_cast<float>(c) * w, textureSize.y - static_cast<float>(r + 1) * h, w, h),
                name + "_" + std::to_string(r * columns + c)));
    return sheet;
}

// The first match wins when names repeat; empty slots are skipped.
const Sprite* SpriteSheet::Find(const std::string& spriteName) const {
    for (const auto& s : sprites)
        if (s && s->name() == spriteName) return s.get();
    return nullptr;
}

} // namespace engine
