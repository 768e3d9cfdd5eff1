/*
 * Hands out ids from one counter shared by all callers, incremented before it is returned.
 */
#include "tools/SliceIdProvider.h"

namespace {
int lastId = -1;
}

int SliceIdProvider::NewId() {
    return ++lastId;
}
