#pragma once
// The tray's and the ingredients' keyed moves: from off screen to the table
// and out again.
#include <functional>

#include "framework/ObjectAnimationBase.h"

class IngredientBase;

namespace ingredient_animation_detail {
enum class IngredientPosition { StartPosition = 0, TablePosition = 1, ExitPosition = 2 };
}

class IngredientAnimation : public ObjectAnimationBase<ingredient_animation_detail::IngredientPosition> {
public:
    using IngredientPosition = ingredient_animation_detail::IngredientPosition;
    using ObjectAnimationBase::Move;

    // The ingredient's rigid body eases to the target's pose.
    void Move(IngredientBase& ingredient, IngredientPosition position, std::function<void()> onComplete);
};
