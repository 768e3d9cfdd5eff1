/*
 * Looks up liquid looks by name and colours by type in the shared asset, answering copies so that
 * callers cannot change the asset through them. Lookups scan from the front, which makes the order
 * of the lists matter; OnValueChanged fills and sorts the colour list.
 */
#include "level/ColorStyles.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_DATA_ASSET(ColorStyles)

namespace {
// A new ColorType must be added here as well, or OnValueChanged will not create its entry.
constexpr ColorType kAllTypes[] = {ColorType::Safe,   ColorType::Dangerous, ColorType::Red,
                                   ColorType::Blue,   ColorType::Green,     ColorType::Yellow,
                                   ColorType::Purple, ColorType::Orange};
} // namespace

const char* ColorTypeName(ColorType type) {
    switch (type) {
    case ColorType::Safe:
        return "Safe";
    case ColorType::Dangerous:
        return "Dangerous";
    case ColorType::Red:
        return "Red";
    case ColorType::Blue:
        return "Blue";
    case ColorType::Green:
        return "Green";
    case ColorType::Yellow:
        return "Yellow";
    case ColorType::Purple:
        return "Purple";
    case ColorType::Orange:
        return "Orange";
    }
    return "";
}

// A list of Blue and Red gains the six other types in transparent black, then starts with Safe
// (-2), Dangerous (-1) and Red (0).
void ColorStyles::OnValueChanged() {
    for (ColorType type : kAllTypes) {
        const bool present = std::any_of(colorStyles.begin(), colorStyles.end(),
                                         [type](const ColorStyleData& d) { return d.colorType == type; });
        if (!present) colorStyles.push_back({type, engine::Color{0, 0, 0, 0}});
    }
    // Stable, so entries of the same type keep their order and GetColorStyle goes on finding the
    // same one.
    std::stable_sort(colorStyles.begin(), colorStyles.end(),
                     [](const ColorStyleData& a, const ColorStyleData& b) {
                         return static_cast<int>(a.colorType) < static_cast<int>(b.colorType);
                     });
}

ColorStyles::IngredientTextures ColorStyles::GetIngredientTexture(const std::string& ingrName) {
    if (ColorStyles* self = Instance())
        for (const auto& t : self->ingredientTextures)
            if (t.name == ingrName) return t;
    // Apart from its name, the answer carries the struct's defaults, so it can still be drawn as a
    // plain white look.
    IngredientTextures missing;
    missing.name = "Error";
    return missing;
}

ColorStyles::ColorStyleData ColorStyles::GetColorStyle(ColorType ct) {
    ColorStyles* self = Instance();
    if (self)
        for (const auto& d : self->colorStyles)
            if (d.colorType == ct) return d;
    engine::Log::Error(std::string("No colorStyle for type: ") + ColorTypeName(ct));
    return GetDefaultColorStyle();
}

ColorStyles::ColorStyleData ColorStyles::GetDefaultColorStyle() {
    ColorStyles* self = Instance();
    // After OnValueChanged the front entry is the one for Safe, the lowest value.
    if (self && !self->colorStyles.empty()) return self->colorStyles.front();
    return {ColorType::Red, engine::Color{0, 0, 0, 0}};
}

std::vector<std::string> ColorStyles::ingredientTextureNames() {
    std::vector<std::string> names;
    if (ColorStyles* self = Instance())
        for (const auto& t : self->ingredientTextures)
            names.push_back(t.name);
    return names;
}
