#pragma once
// The design-time steps of a 2D object template, run with the game stopped:
// every object controller sets its object up (theme, collider, movement), and
// every other shape rebuilds its meshes and collider. Template runners and
// tests call this on the built hierarchy before writing or showing it.
#include "engine/core/GameObject.h"

class Shape2DSetup {
public:
    static void Run(engine::GameObject& root);
};
