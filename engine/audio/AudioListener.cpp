/*
 * Reads and writes the shared mixer's master gain, so the volume is global and needs no listener
 * object.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"

namespace engine {

float AudioListener::volume() {
    return AudioSystem::Get().mixer().masterVolume();
}

void AudioListener::SetVolume(float value) {
    // Non-finite input means silence.
    AudioSystem::Get().mixer().SetMasterVolume(std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f);
}

} // namespace engine
