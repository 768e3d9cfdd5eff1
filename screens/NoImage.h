#pragma once
// An image that draws nothing but still catches touches: an invisible hit
// area without the cost of a transparent quad.
#include "engine/ui/Image.h"

class NoImage : public engine::Image {
public:
    void Populate(engine::UiDrawList& list, const engine::UiDrawCommand& state,
                  const engine::Color& multiplier) const override;
};
