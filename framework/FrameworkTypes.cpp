#include "framework/FrameworkTypes.h"

#include "engine/serial/TypeRegistry.h"

void RegisterFrameworkTypes() {
    BREW_USE_TYPE(ObjectPool);
    BREW_USE_TYPE(PooledPS);
    BREW_USE_TYPE(ParticleFXBasic);
}
