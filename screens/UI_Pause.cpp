/*
 * Registers the pause popup's type; it adds no behaviour here.
 */
#include "screens/UI_Pause.h"

#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(UI_Pause)
