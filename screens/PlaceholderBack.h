#pragma once
// The way back from a stand-in screen whose own content (and its own way out)
// comes with a later part of the game: its button closes the screen and shows
// the main panel, so a player is never stranded on a placeholder.
#include "engine/core/Component.h"

class PlaceholderBack : public engine::Behaviour {
public:
    void Awake() override;
    void ClickedBack();
};
