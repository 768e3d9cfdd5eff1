#pragma once
// Marks the child of the wand that carries its magic particles; the tapping
// step finds them through it and tints them to the cauldron.
#include "engine/core/Component.h"

class WandMagic : public engine::Behaviour {};
