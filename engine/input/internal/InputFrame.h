#pragma once
// Input's place in the frame: the snapshot of the queued events at the start
// of each frame, and a clean slate on a world reset. engine::Install puts it
// into the frame after the render system, which pumps the window's events.
#include "engine/core/internal/EngineOnly.h"

namespace engine {
class EngineSystem;
EngineSystem& InputFrameSystem();
} // namespace engine
