/*
 * Names the framework's registered classes in one function, components such as GameManager and
 * data assets such as GameSettings alike; the registration macros themselves stand elsewhere, as
 * in GameSettings.cpp.
 */
#include "framework/FrameworkTypes.h"

#include "engine/serial/TypeRegistry.h"

void RegisterFrameworkTypes() {
    BREW_USE_TYPE(AudioSourceCtrl);
    BREW_USE_TYPE(BackgroundController);
    BREW_USE_TYPE(GameController);
    BREW_USE_TYPE(GameManager);
    BREW_USE_TYPE(Preloader);
    BREW_USE_TYPE(GameSettings);
    BREW_USE_TYPE(ImageDataDisplayer);
    BREW_USE_TYPE(LayerManager);
    BREW_USE_TYPE(Localization);
    BREW_USE_TYPE(ObjectPool);
    BREW_USE_TYPE(ParticleFXBasic);
    BREW_USE_TYPE(PooledPS);
    BREW_USE_TYPE(SoundManager);
    BREW_USE_TYPE(TextDataDisplayer);
}
