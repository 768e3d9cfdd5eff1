#pragma once
// Paint-like colour mixing: colours are averaged in a red-yellow-blue model
// where blue and yellow make green. Results above 1 are kept on purpose.
#include <vector>

#include "engine/math/MathTypes.h"

struct ColorRYB {
    float r = 0;
    float y = 0;
    float b = 0;
    float a = 0;

    ColorRYB() = default;
    ColorRYB(float r_, float y_, float b_, float a_) : r(r_), y(y_), b(b_), a(a_) {}
    explicit ColorRYB(const engine::Color& c);

    engine::Color rgb() const { return RYBToRGB(*this); }

    static ColorRYB RGBToRYB(const engine::Color& rgb);
    static engine::Color RYBToRGB(const ColorRYB& ryb);
    static engine::Color GetAverage(const std::vector<engine::Color>& colors);
    static engine::Color GetAverageSqrt(const std::vector<engine::Color>& colors);
    static ColorRYB GetAverageRYB(const std::vector<ColorRYB>& colors);
    static ColorRYB GetAverageRYBSqrt(const std::vector<ColorRYB>& colors);

    // Alpha takes no part in equality.
    friend bool operator==(const ColorRYB& item1, const ColorRYB& item2) {
        return item1.r == item2.r && item1.y == item2.y && item1.b == item2.b;
    }
    friend bool operator!=(const ColorRYB& item1, const ColorRYB& item2) { return !(item1 == item2); }
    bool Equals(const ColorRYB* obj) const { return obj && *this == *obj; }
    std::size_t GetHashCode() const;
};

class ColorExtensions {
public:
    static ColorRYB RYB(const engine::Color& c) { return ColorRYB::RGBToRYB(c); }
};
