/*
 * Builds colour gradients from two independent key lists and evaluates them at a point. SetKeys
 * sorts both lists by time, and Evaluate relies on that order when it samples each list and joins
 * the results. Outside the keyed range the nearest end key holds.
 */
#include "engine/fx/Gradient.h"

#include <algorithm>

namespace engine {

Gradient::Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
    SetKeys(std::move(colors), std::move(alphas));
}

Gradient Gradient::Blend(const Color& from, const Color& to) {
    return Gradient({{from, 0.0f}, {to, 1.0f}}, {{from.a, 0.0f}, {to.a, 1.0f}});
}

void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
    colorKeysSorted = std::move(colors);
    alphaKeysSorted = std::move(alphas);
    // Stable, so keys sharing a time keep the order given: the blend arrives at the first and
    // leaves from the last, which makes a hard colour step.
    std::stable_sort(colorKeysSorted.begin(), colorKeysSorted.end(),
                     [](const GradientColorKey& a, const GradientColorKey& b) { return a.time < b.time; });
    std::stable_sort(alphaKeysSorted.begin(), alphaKeysSorted.end(),
                     [](const GradientAlphaKey& a, const GradientAlphaKey& b) { return a.time < b.time; });
}

namespace {
template <typename Key, typename Value, typename Get, typename Mix>
Value Sample(const std::vector<Key>& keys, float t, Value fallback, Get get, Mix mix) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    // Finds the first key at or after t and blends from the one before. With keys at 0.2 and 0.6,
    // t = 0.3 gives f = 0.1 / 0.4 = 0.25.
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].time) continue;
        float span = keys[i].time - keys[i - 1].time;
        float f = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
        return mix(get(keys[i - 1]), get(keys[i]), f);
    }
    return get(keys.back());
}
} // namespace

Color Gradient::Evaluate(float t) const {
    Color rgb = Sample(
        colorKeysSorted, t, Color::white(), [](const GradientColorKey& k) { return k.color; },
        [](const Color& a, const Color& b, float f) { return a + (b - a) * f; });
    float alpha = Sample(
        alphaKeysSorted, t, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; },
        [](float a, float b, float f) { return a + (b - a) * f; });
    // Replaces the alpha blended from the colour keys, so only alpha keys set opacity; without any
    // it is 1.
    rgb.a = alpha;
    return rgb;
}

} // namespace engine
