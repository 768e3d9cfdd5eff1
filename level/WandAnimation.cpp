/*
 * Registers the wand's animation component; its behaviour comes from ObjectAnimationBase.
 */
#include "level/WandAnimation.h"

#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(WandAnimation)
