#pragma once
// Holds the level in play: the level object is a child of the controller's
// object, so destroying the controller takes the level with it.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class GameController : public engine::Behaviour {
public:
    // The level object (the object carrying the level component).
    engine::Ref<engine::GameObject> currentLevel;

    // Without a level, makes a copy of the selected level from the catalogue;
    // otherwise adopts the given level object.
    void LoadLevel(engine::Ref<engine::GameObject> aLevel);
    void PlayerRevived() {}
};
