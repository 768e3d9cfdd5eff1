#include <SDL.h>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
void Callback(void* user, Uint8* stream, int len) {
    auto* mixer = static_cast<Mixer*>(user);
    mixer->Render(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float) * Mixer::kChannels));
}
} // namespace

SdlAudioDevice::~SdlAudioDevice() {
    Close();
}

bool SdlAudioDevice::TryOpen(Mixer& mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystemUp = true;
    SDL_AudioSpec want{};
    want.freq = Mixer::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = Mixer::kChannels;
    want.samples = 1024; // about 21 ms: short enough for taps to feel immediate
    want.callback = Callback;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to the device's own format for us.
    deviceId = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (deviceId == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp = false;
        return false;
    }
    const char* name = SDL_GetCurrentAudioDriver();
    driver = name ? name : "";
    SDL_PauseAudioDevice(deviceId, 0);
    return true;
}

bool SdlAudioDevice::Open(Mixer& mixer) {
    if (deviceId != 0) return true;
    if (TryOpen(mixer)) {
        Log::Info("Audio: output opened on the \"" + driver + "\" driver");
        return true;
    }
    std::string reason = SDL_GetError();
    // No sound hardware (a server, a container): SDL's dummy driver still runs
    // the callback in real time, so playback timing stays the same.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (TryOpen(mixer)) {
        Log::Warning("Audio: no sound device (" + reason + "); using the dummy driver");
        return true;
    }
    Log::Warning("Audio: no sound output at all (" + std::string(SDL_GetError()) + ")");
    return false;
}

void SdlAudioDevice::Close() {
    if (deviceId != 0) {
        SDL_CloseAudioDevice(deviceId); // waits for a running callback to finish
        deviceId = 0;
    }
    if (subsystemUp) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp = false;
    }
    driver.clear();
}

} // namespace engine
