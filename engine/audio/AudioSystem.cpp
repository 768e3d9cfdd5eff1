#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
bool systemDown = false;
}

bool AudioSystem::alive() {
    return !systemDown;
}

AudioSystem& AudioSystem::Get() {
    static AudioSystem system;
    return system;
}

AudioSystem::AudioSystem() {
    // The world must outlive this system: its destructor leaves the frame.
    World::Get();
}

AudioSystem::~AudioSystem() {
    systemDown = true;
    CloseDevice();
    World::Get().RemoveSystem(this);
}

bool AudioSystem::OpenDevice() {
    if (device) return true;
    auto sdl = std::make_unique<SdlAudioDevice>();
    if (!sdl->Open(mix)) return false;
    device = std::move(sdl);
    pendingFrames = 0.0;
    return true;
}

void AudioSystem::CloseDevice() {
    if (!device) return;
    device->Close();
    device.reset();
}

bool AudioSystem::deviceOpen() const {
    return device != nullptr;
}

std::string AudioSystem::driverName() const {
    return device ? device->driverName() : std::string();
}

void AudioSystem::Register(AudioSource* source) {
    sources.emplace_back(source);
}

void AudioSystem::AdvanceWithoutDevice(double seconds) {
    pendingFrames += seconds * Mixer::kSampleRate;
    // Frame deltas arrive as floats (0.02f is a hair under 0.02); without the
    // small allowance every frame would come out one sample short.
    int frames = static_cast<int>(std::floor(pendingFrames + 1e-3));
    pendingFrames -= frames;
    constexpr int kChunk = 1024;
    scratch.resize(static_cast<std::size_t>(kChunk) * Mixer::kChannels);
    while (frames > 0) {
        int n = std::min(frames, kChunk);
        mix.Render(scratch.data(), n);
        frames -= n;
    }
}

void AudioSystem::BeginFrame() {
    // Sound runs on real time: pausing the game through the time scale must not
    // freeze music and effects mid-note.
    if (!device) AdvanceWithoutDevice(Time::unscaledDeltaTime());

    std::erase_if(sources, [](const Ref<AudioSource>& s) { return !s; });
    for (auto& s : sources)
        s.Get()->RefreshState();
    mix.Collect();
}

void AudioSystem::OnWorldReset() {
    mix.StopAll();
    mix.Collect();
    mix.SetMasterVolume(1.0f);
    sources.clear();
    pendingFrames = 0.0;
}

} // namespace engine
