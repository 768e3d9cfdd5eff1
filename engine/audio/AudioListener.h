#pragma once
#include "engine/core/Component.h"

namespace engine {

// The ears of the scene. Optional: sources are heard without one. Its static
// volume is the master gain of everything the mixer plays.
class AudioListener : public Behaviour {
public:
    static float volume();
    static void SetVolume(float value); // clamped to [0, 1]
};

} // namespace engine
