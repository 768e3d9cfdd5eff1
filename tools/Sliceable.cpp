/*
 * Registers the Sliceable component, whose code is all in its header.
 */
#include "tools/Sliceable.h"

#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(Sliceable)
