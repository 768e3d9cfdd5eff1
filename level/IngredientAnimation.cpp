/*
 * Moves an ingredient by handing its rigid body to the shared keyed-move code.
 */
#include "level/IngredientAnimation.h"

#include "engine/serial/TypeRegistry.h"
#include "level/IngredientBase.h"

BREW_REGISTER_COMPONENT(IngredientAnimation)

void IngredientAnimation::Move(IngredientBase& ingredient, IngredientPosition position,
                               std::function<void()> onComplete) {
    // The body is looked up on first use and kept on the ingredient for later moves.
    if (!ingredient.rb) ingredient.rb = ingredient.GetComponent<engine::Rigidbody>();
    if (!ingredient.rb) {
        engine::Log::Warning("IngredientAnimation: \"" + ingredient.gameObject()->name() + "\" has no rigid body");
        return;
    }
    ObjectAnimationBase::Move(ingredient.rb, position, std::move(onComplete));
}
