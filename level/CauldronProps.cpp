/*
 * Registers CauldronSmoke and WandMagic as components with the type registry.
 */
#include "engine/serial/TypeRegistry.h"
#include "level/CauldronSmoke.h"
#include "level/WandMagic.h"

BREW_REGISTER_COMPONENT(CauldronSmoke)
BREW_REGISTER_COMPONENT(WandMagic)
