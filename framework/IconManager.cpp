#include "framework/IconManager.h"

namespace {
// The designer's built-in icon names: "sv_label_0" … and "sv_icon_dot0_pix16_gizmo" ….
constexpr int kLabelIcons = 8;
constexpr int kLargeIcons = 16;
} // namespace

void IconManager::SetIcon(engine::GameObject* gObj, LabelIcon icon) {
    if (icon == LabelIcon::None) return;
    const auto& table = labelIcons();
    Internal_SetIcon(gObj, table[static_cast<size_t>(icon)]);
}

void IconManager::SetIcon(engine::GameObject* gObj, Icon icon) {
    if (icon == Icon::None) return;
    const auto& table = largeIcons();
    Internal_SetIcon(gObj, table[static_cast<size_t>(icon)]);
}

void IconManager::SetIcon(engine::GameObject* gObj, const std::shared_ptr<engine::Texture>& texture) {
    Internal_SetIcon(gObj, texture);
}

void IconManager::RemoveIcon(engine::GameObject* gObj) {
    Internal_SetIcon(gObj, nullptr);
}

const IconManager::TextureTable& IconManager::labelIcons() {
    static const TextureTable table = GetTextures("sv_label_", "", 0, kLabelIcons);
    return table;
}

const IconManager::TextureTable& IconManager::largeIcons() {
    static const TextureTable table = GetTextures("sv_icon_dot", "_pix16_gizmo", 0, kLargeIcons);
    return table;
}

void IconManager::Internal_SetIcon(engine::GameObject*, const std::shared_ptr<engine::Texture>&) {
    // There is no scene view to draw the icon in.
}

IconManager::TextureTable IconManager::GetTextures(const std::string&, const std::string&, int, int count) {
    // The designer's icon textures are not shipped with the game: empty slots.
    return TextureTable(static_cast<size_t>(count > 0 ? count : 0));
}
