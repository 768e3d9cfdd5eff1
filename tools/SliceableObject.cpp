/*
 * Registers SliceableObject, so SliceRequest can find its type and copy it.
 */
#include "tools/SliceableObject.h"

#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(SliceableObject)
