#pragma once
// The base of components that the slicing layer (SliceRequest) may cut. Each
// new half made by a cut gets a component of the same class with the same
// field values, so it can be cut again.
#include "tools/Sliceable.h"

class SliceableObject : public Sliceable {};
