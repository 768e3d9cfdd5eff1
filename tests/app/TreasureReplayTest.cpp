// The garden's treasure and travel replayed on the executable: a chest dug and opened, the gems
// mined, the portal repaired and used, and the world button.
#include <gtest/gtest.h>

#include "tests/app/Roads.h"
