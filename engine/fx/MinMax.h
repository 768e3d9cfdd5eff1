#pragma once
// Particle start values: one constant, or a fresh random pick between two for
// every particle.
#include "engine/fx/Gradient.h"
#include "engine/math/Random.h"

namespace engine {

class FieldVisitor;

enum class MinMaxMode { Constant, TwoConstants };

struct MinMaxFloat {
    MinMaxMode mode = MinMaxMode::Constant;
    float constantMin = 0;
    float constantMax = 0; // the constant in Constant mode

    MinMaxFloat() = default;
    MinMaxFloat(float constant) : constantMin(constant), constantMax(constant) {}
    MinMaxFloat(float min, float max) : mode(MinMaxMode::TwoConstants), constantMin(min), constantMax(max) {}

    float constant() const { return constantMax; }
    // Keeps the mode: in TwoConstants mode it moves the upper end only.
    void SetConstant(float value) {
        constantMax = value;
        if (mode == MinMaxMode::Constant) constantMin = value;
    }
    void VisitFields(FieldVisitor& v);
    float Sample(RandomStream& random) const {
        return mode == MinMaxMode::Constant ? constantMax : random.Range(constantMin, constantMax);
    }
};

enum class GradientMode { Color, TwoColors, RandomInGradient };

struct MinMaxGradient {
    GradientMode mode = GradientMode::Color;
    Color colorMin = Color::white();
    Color colorMax = Color::white(); // the colour in Color mode
    Gradient gradient;               // RandomInGradient picks a point of it per particle

    MinMaxGradient() = default;
    MinMaxGradient(const Color& c) : colorMin(c), colorMax(c) {}
    MinMaxGradient(const Color& min, const Color& max)
        : mode(GradientMode::TwoColors), colorMin(min), colorMax(max) {}
    explicit MinMaxGradient(const Gradient& g) : mode(GradientMode::RandomInGradient), gradient(g) {}

    Color color() const { return colorMax; }
    // Recolours without changing the mode: a two-colour range keeps its lower colour.
    void SetColor(const Color& c) {
        colorMax = c;
        if (mode == GradientMode::Color) colorMin = c;
    }
    void VisitFields(FieldVisitor& v);
    Color Sample(RandomStream& random) const {
        switch (mode) {
        case GradientMode::Color:
            return colorMax;
        case GradientMode::TwoColors: {
            float t = random.Value();
            return colorMin + (colorMax - colorMin) * t;
        }
        case GradientMode::RandomInGradient:
            return gradient.Evaluate(random.Value());
        }
        return colorMax;
    }
};

} // namespace engine
