/*
 * Converts colours between RGB and a red-yellow-blue paint model and averages them there.
 * GetAverage and GetAverageSqrt turn the colours into RYB with ToRYB, average the channels and
 * convert the result back. White becomes 0, 0, 0 in RYB and black 1, 1, 1, as with paint on paper.
 */
#include "framework/ColorRYB.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

namespace {
float Min3(float a, float b, float c) { return std::min({a, b, c}); }
float Max4(float a, float b, float c, float d) { return std::max({a, b, c, d}); }
} // namespace

ColorRYB::ColorRYB(const engine::Color& c) : ColorRYB(RGBToRYB(c)) {}

ColorRYB ColorRYB::RGBToRYB(const engine::Color& rgb) {
    const float w = Min3(rgb.r, rgb.g, rgb.b);
    const float k = Min3(1 - rgb.r, 1 - rgb.g, 1 - rgb.b);
    const float r = rgb.r - w, g = rgb.g - w, b = rgb.b - w;
    // Equal parts of red and green are yellow: RGB 1, 1, 0 has m = 1 and becomes RYB 0, 1, 0.
    const float m = std::min(r, g);
    const float r2 = r - m;
    const float y2 = (g + m) * 0.5f;
    const float b2 = (b + g - m) * 0.5f;
    // The 1 in each maximum rules out a division by zero and leaves n at 1 while no channel
    // exceeds 1.
    const float n = Max4(r2, y2, b2, 1) / Max4(r, g, b, 1);
    return {k + r2 / n, k + y2 / n, k + b2 / n, rgb.a};
}

engine::Color ColorRYB::RYBToRGB(const ColorRYB& ryb) {
    const float w = Min3(ryb.r, ryb.y, ryb.b);
    const float k = Min3(1 - ryb.r, 1 - ryb.y, 1 - ryb.b);
    const float r = ryb.r - w, y = ryb.y - w, b = ryb.b - w;
    const float m = std::min(y, b);
    const float red = r + y - m;
    const float green = y + 2 * m;
    const float blue = 2 * (b - m);
    // RYB 0, 1, 1 gives green 3 before scaling; n = 3 brings it back to RGB 0, 1, 0.
    const float n = Max4(red, green, blue, 1) / Max4(r, y, b, 1);
    return {k + red / n, k + green / n, k + blue / n, ryb.a};
}

ColorRYB ColorRYB::GetAverageRYB(const std::vector<ColorRYB>& colors) {
    ColorRYB sum;
    for (const auto& c : colors) {
        sum.r += c.r;
        sum.y += c.y;
        sum.b += c.b;
        sum.a += c.a;
    }
    // The list must hold at least one colour, as its size is the divisor.
    const float n = static_cast<float>(colors.size());
    return {sum.r / n, sum.y / n, sum.b / n, sum.a / n};
}

// The root mean square favours strong channels: 0 and 1 average to about 0.71 instead of 0.5.
// Alpha keeps the plain mean.
ColorRYB ColorRYB::GetAverageRYBSqrt(const std::vector<ColorRYB>& colors) {
    ColorRYB sum;
    for (const auto& c : colors) {
        sum.r += c.r * c.r;
        sum.y += c.y * c.y;
        sum.b += c.b * c.b;
        sum.a += c.a;
    }
    const float n = static_cast<float>(colors.size());
    return {std::sqrt(sum.r / n), std::sqrt(sum.y / n), std::sqrt(sum.b / n), sum.a / n};
}

namespace {
std::vector<ColorRYB> ToRYB(const std::vector<engine::Color>& colors) {
    std::vector<ColorRYB> out;
    out.reserve(colors.size());
    for (const auto& c : colors) out.push_back(ColorRYB::RGBToRYB(c));
    return out;
}
} // namespace

engine::Color ColorRYB::GetAverage(const std::vector<engine::Color>& colors) {
    return RYBToRGB(GetAverageRYB(ToRYB(colors)));
}

engine::Color ColorRYB::GetAverageSqrt(const std::vector<engine::Color>& colors) {
    return RYBToRGB(GetAverageRYBSqrt(ToRYB(colors)));
}

// Leaves out alpha because equality ignores it, and equal colours must hash alike.
std::size_t ColorRYB::GetHashCode() const {
    std::hash<float> h;
    return h(r) ^ h(y) ^ h(b);
}
