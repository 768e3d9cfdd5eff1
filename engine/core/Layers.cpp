/*
 * Keeps one table of layer names, filled on first use, and converts between names, layer numbers
 * and bit masks. SetLayerName changes the same table, so later lookups see the new name.
 */
#include "engine/core/Layers.h"

#include <array>

namespace engine {
namespace {
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        n[8] = "Garden";
        n[9] = "Trigger";
        n[10] = "Dynamic";
        n[11] = "RT";
        n[12] = "PourArea";
        n[13] = "NoCollision";
        n[14] = "Beastiary";
        n[15] = "DefaultAlt";
        n[16] = "BrewlingImages";
        return n;
    }();
    return names;
}
} // namespace

int LayerMask::NameToLayer(const std::string& name) {
    auto& n = Names();
    // Unnamed slots such as 3, 6 and 7 never match; if two layers share a name, the lower number
    // wins.
    for (int i = 0; i < 32; ++i)
        if (!n[i].empty() && n[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return "";
    return Names()[layer];
}

void LayerMask::SetLayerName(int layer, const std::string& name) {
    if (layer >= 0 && layer < 32) Names()[layer] = name;
}

int LayerMask::GetMask(std::initializer_list<std::string> names) {
    int mask = 0;
    for (const auto& name : names) {
        int l = NameToLayer(name);
        // Unknown names add no bit. "Default" and "UI" give 1 | 32 = 33.
        if (l >= 0) mask |= 1 << l;
    }
    return mask;
}

} // namespace engine
