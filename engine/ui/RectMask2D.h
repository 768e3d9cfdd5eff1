#pragma once
#include "engine/core/Component.h"

namespace engine {

// Clips everything below it to its rectangle, for drawing and for touches
// (a scroll view's viewport).
class RectMask2D : public Behaviour {};

} // namespace engine
