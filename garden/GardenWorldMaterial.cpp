/*
 * Picks a material, a colour and a texture by the current world's index each time the object is
 * enabled, and puts them on its renderer. The material goes first, because the colour and the
 * texture are then written into whatever material the renderer holds.
 */
#include "garden/GardenWorldMaterial.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/serial/Assets.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/PlayerData.h"

BREW_REGISTER_COMPONENT(GardenWorldMaterial)

void GardenWorldMaterial::VisitFields(engine::FieldVisitor& v) {
    v("materials", materials);
    v("sharedMaterial", sharedMaterial);
    v("colors", colors);
    v("colorName", colorName);
    v("textures", textures);
    v("textureName", textureName);
}

namespace {
// The entry for world i, or none (logged) when the list is set but too short.
template <typename T> const T* ForWorld(const std::vector<T>& list, int i, const char* what, const std::string& who) {
    // An empty list means this part is not set per world, so it passes without a log. With two
    // entries, index 1 gives the second and index 2 is logged.
    if (list.empty()) return nullptr;
    if (i < 0 || static_cast<std::size_t>(i) >= list.size()) {
        engine::Log::Error("GardenWorldMaterial on " + who + ": no " + what + " for world " + std::to_string(i) +
                           " (" + std::to_string(list.size()) + " set); left as it is");
        return nullptr;
    }
    return &list[static_cast<std::size_t>(i)];
}
} // namespace

void GardenWorldMaterial::OnEnable() {
    r = GetComponent<engine::Renderer>();
    if (!r) return;
    const int i = PlayerData::WorldIdx();
    const std::string who = gameObject()->name();
    if (const auto* m = ForWorld(materials, i, "material", who); m && *m) {
        auto owned = engine::Assets::Shared(m->Get());
        auto mat = owned ? std::dynamic_pointer_cast<engine::Material>(owned) : nullptr;
        if (mat) {
            // A shared material is handed over as it is, so the colour and texture set below show
            // on its other users too; otherwise the renderer gets a copy.
            if (sharedMaterial)
                r->SetSharedMaterial(mat);
            else
                r->SetMaterial(std::make_shared<engine::Material>(*mat));
        }
    }
    // Read back from the renderer, not taken from the block above, so colours and textures also
    // work with no material entry.
    auto target = sharedMaterial ? r->sharedMaterial() : r->material();
    if (!target) return;
    if (const auto* c = ForWorld(colors, i, "colour", who)) target->SetColor(colorName, *c);
    if (const auto* t = ForWorld(textures, i, "texture", who); t && *t) {
        auto owned = engine::Assets::Shared(t->Get());
        if (auto tex = owned ? std::dynamic_pointer_cast<engine::Texture>(owned) : nullptr)
            target->SetTexture(textureName, tex);
    }
}
