/*
 * Registers the level sequence component, whose code is in its header.
 */
#include "level/LevelSequence.h"

#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(LevelSequence)
