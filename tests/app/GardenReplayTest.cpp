// The garden's own roads replayed on the executable: a building bought, built, worked and claimed,
// the mana tree, the flowerbed and the work-speed boost, and what waits after time away.
#include <gtest/gtest.h>

#include "tests/app/Roads.h"
