#include "engine/ui/TextSettings.h"

#include "engine/serial/Assets.h"
#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/Sprite.h"

namespace engine {

void TextSettings::VisitFields(FieldVisitor& v) {
    v("defaultSpriteAsset", defaultSpriteAsset);
}

SpriteSheet* TextSettings::DefaultSpriteSheet() {
    // Texts lay out often; the file is read once per generation of kept assets.
    static std::uint64_t generation = 0;
    static std::shared_ptr<SpriteSheet> sheet;
    if (generation != Assets::generation()) {
        generation = Assets::generation();
        // Programs that never registered the class have no settings to read.
        Ref<TextSettings> settings =
            TypeRegistry::Find(typeid(TextSettings)) ? Assets::Load<TextSettings>("TextSettings") : nullptr;
        sheet = settings ? settings->defaultSpriteAsset : nullptr;
    }
    return sheet.get();
}

} // namespace engine
