#pragma once
// The wand's keyed moves: in to the cauldron for stirring, out again, and up
// to the waving pose for the tapping step.
#include "framework/ObjectAnimationBase.h"

namespace wand_animation_detail {
enum class IngredientPosition { StartPosition = 0, CauldronPosition = 1, ExitPosition = 2, WavePosition = 3 };
}

class WandAnimation : public ObjectAnimationBase<wand_animation_detail::IngredientPosition> {
public:
    using IngredientPosition = wand_animation_detail::IngredientPosition;
};
