#pragma once
// Registers the minigame classes that templates name.
void RegisterMinigameTypes();
