#pragma once
// A colour over a 0..1 parameter (a particle's life, a bar's fill), from colour
// keys and alpha keys blended linearly. No keys: white.
#include <vector>

#include "engine/math/MathTypes.h"

namespace engine {

class FieldVisitor;

struct GradientColorKey {
    Color color;
    float time = 0;
    void VisitFields(FieldVisitor& v);
};
struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
    void VisitFields(FieldVisitor& v);
};

class Gradient {
public:
    Gradient() = default;
    Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
    // Two colours, start to end (alpha from their alphas).
    static Gradient Blend(const Color& from, const Color& to);

    void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
    const std::vector<GradientColorKey>& colorKeys() const { return colorKeysSorted; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeysSorted; }

    Color Evaluate(float time) const;
    // Saved keys are read back in the order written: keep them in time order.
    void VisitFields(FieldVisitor& v);

private:
    std::vector<GradientColorKey> colorKeysSorted;
    std::vector<GradientAlphaKey> alphaKeysSorted;
};

} // namespace engine
