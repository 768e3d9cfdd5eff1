// The merge level replayed on the executable: three first-tier Brewlings brewed into one of the
// second tier from the garden's merge cauldron.
#include <gtest/gtest.h>

#include "tests/app/Roads.h"
