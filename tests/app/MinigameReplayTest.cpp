// Levels replayed on the executable for the cutting board, the pouring bottle and the scooping
// vial.
#include <gtest/gtest.h>

#include "tests/app/Roads.h"
