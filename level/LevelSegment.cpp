/*
 * Registers the level segment component, whose code is in its header.
 */
#include "level/LevelSegment.h"

#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(LevelSegment)
