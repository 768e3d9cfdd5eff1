#pragma once
// The base of the game-flow singleton: a component found in the scene or made
// on demand, kept across scene loads. The level-flow slots are added with the
// start-up sequence.
#include "framework/Singletons.h"

template <typename T> class GameManagerBase : public SingletonCreate<T> {};
