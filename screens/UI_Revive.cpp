/*
 * Registers both screens' types, which add no behaviour here.
 */
#include "screens/UI_Revive.h"

#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(UI_Revive)
BREW_REGISTER_COMPONENT(UI_Skins)
