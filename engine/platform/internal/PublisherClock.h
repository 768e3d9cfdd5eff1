#pragma once
// The publisher's place in the frame: its advert timers tick on real time at
// the start of each frame, and a world reset drops what was showing.
#include "engine/core/internal/EngineOnly.h"

namespace engine {
class EngineSystem;
EngineSystem& PublisherFrameClock();
} // namespace engine
