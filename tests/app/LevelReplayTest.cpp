// Levels replayed on the executable, one road per kind of minigame: the tray, the minigame, the
// stirring, the add-more question, both interstitials, the wand, the saved Brewling and the game-over
// popup's Next to the garden.
#include <gtest/gtest.h>

#include "tests/app/Roads.h"
