/*
 * Builds sprites and sprite sheets from resource files. A sheet's JSON is read into plain structs,
 * its picture is loaded, and then grid cells and listed rectangles become sprites in one numbered
 * list. A single sprite is looked for in a sheet first and as a picture of its own after that.
 * Broken sheet data is logged and still yields a sheet, while a missing resource yields null.
 */
#include "engine/ui/SpriteAssets.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/serial/Assets.h"
#include "engine/serial/Json.h"
#include "engine/serial/Resources.h"
#include "engine/ui/Sprite.h"

namespace engine {
namespace {

struct SheetSprite {
    std::string name;
    // In pixels from the picture's top-left corner, as image editors show it.
    Rect rect;
    void VisitFields(FieldVisitor& v) {
        v("name", name);
        v("rect", rect);
    }
};

// Zero columns or rows, the default, mean the sheet has no grid.
struct SheetGrid {
    int columns = 0;
    int rows = 0;
    void VisitFields(FieldVisitor& v) {
        v("columns", columns);
        v("rows", rows);
    }
};

struct SheetFile {
    std::string texture;
    std::vector<SheetSprite> sprites;
    SheetGrid grid;
    void VisitFields(FieldVisitor& v) {
        v("texture", texture);
        v("sprites", sprites);
        v("grid", grid);
    }
};

// Gives shared ownership, which the sprites need to hold on to their picture; null when no
// Texture2D comes back.
std::shared_ptr<Texture2D> PictureOf(const std::string& textureName) {
    return std::dynamic_pointer_cast<Texture2D>(Assets::Shared(Assets::Load<Texture2D>(textureName).Get()));
}

} // namespace

// Does not answer null: text that fails to parse or read gives an empty sheet bearing the name.
std::shared_ptr<SpriteSheet> ReadSpriteSheetJson(std::string_view text, const std::string& name) {
    const std::string what = "sprite sheet \"" + name + "\"";
    auto sheet = std::make_shared<SpriteSheet>();
    sheet->SetName(name);
    std::optional<Json> j = ParseJson(text, what);
    if (!j) return sheet;
    SheetFile f;
    JsonReader reader(what);
    if (!reader.ReadFields(*j, &f, FieldTypeOf<SheetFile>().visit)) {
        reader.LogFailure();
        return sheet;
    }
    std::shared_ptr<Texture2D> picture = f.texture.empty() ? nullptr : PictureOf(f.texture);
    if (!picture) {
        Log::Error(what + " at texture: no texture \"" + f.texture + "\"; its sprites are white");
        // The sheet keeps its sprites and their numbers. From here on the white texture's size is
        // the one rectangles are checked against.
        picture = Texture2D::whiteTexture();
    }
    const Vector2 size(static_cast<float>(picture->width()), static_cast<float>(picture->height()));
    // Grid cells come before listed sprites, so after a 4 x 2 grid the first listed sprite has
    // index 8. A grid of more than 4096 cells is left out.
    if (f.grid.columns > 0 && f.grid.rows > 0 && f.grid.columns * f.grid.rows <= 4096) {
        auto grid = SpriteSheet::Grid(picture, size, f.grid.columns, f.grid.rows, name);
        sheet->sprites = std::move(grid->sprites);
    }
    for (std::size_t i = 0; i < f.sprites.size(); ++i) {
        const SheetSprite& s = f.sprites[i];
        const Rect& r = s.rect;
        // Written as the negation of a valid rectangle so that NaN values, which fail comparisons,
        // are caught too.
        if (!(r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 && r.x + r.width <= size.x &&
              r.y + r.height <= size.y)) {
            Log::Error(what + " at sprites[" + std::to_string(i) + "].rect: outside the " +
                       std::to_string(picture->width()) + "x" + std::to_string(picture->height()) +
                       " picture; the whole picture is used");
            sheet->sprites.push_back(Sprite::Create(picture, size, Rect(0, 0, size.x, size.y), s.name));
            continue;
        }
        // The file counts y from the top and Sprite from the bottom: in a picture 128 high, y = 0
        // with height 32 becomes 96.
        sheet->sprites.push_back(
            Sprite::Create(picture, size, Rect(r.x, size.y - r.y - r.height, r.width, r.height), s.name));
    }
    return sheet;
}

std::shared_ptr<SpriteSheet> LoadSpriteSheetResource(const std::string& name) {
    std::optional<Json> j = Resources::LoadAssetFile(name, "SpriteSheet");
    if (!j) return nullptr;
    // SheetFile has no field for this key, so it is removed before the fields are read.
    j->erase("asset");
    return ReadSpriteSheetJson(j->dump(), name);
}

std::shared_ptr<Sprite> LoadSpriteResource(const std::string& name) {
    // One sprite of a sheet: the sheet's name, then the sprite's.
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) {
        // Pictures in folders have a slash in their name too, so when no sheet answers, the whole
        // name is tried as a picture below.
        Ref<SpriteSheet> sheet = Assets::Load<SpriteSheet>(name.substr(0, slash));
        if (sheet) {
            for (const auto& s : sheet->sprites)
                if (s && s->name() == name.substr(slash + 1)) return s;
            Log::Error("sprite sheet \"" + name.substr(0, slash) + "\" has no sprite \"" + name.substr(slash + 1) +
                       "\"");
            return nullptr;
        }
    }
    // A name without a .png ends here with null, before a texture load is tried.
    if (!Resources::LoadBytes(name, {".png"})) return nullptr;
    std::shared_ptr<Texture2D> picture = PictureOf(name);
    if (!picture) return nullptr;
    const Vector2 size(static_cast<float>(picture->width()), static_cast<float>(picture->height()));
    return Sprite::Create(picture, size, Rect(0, 0, size.x, size.y), name);
}

} // namespace engine
