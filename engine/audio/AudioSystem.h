#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/core/World.h"

namespace engine {

class AudioSource;
class AudioDevice;

// Owns the mixer and its output. With a device open, the device's callback pulls
// samples in real time. Without one (tests, headless runs) the mixer is advanced
// by the frame loop's unscaled time, so clips still end on time and a headless
// run plays exactly like a windowed one, only silently.
class AudioSystem : public EngineSystem {
public:
    static AudioSystem& Get();
    // False once the process has torn the system down at exit; components
    // destroyed after that point must not reach for it.
    static bool alive();

    Mixer& mixer() { return mix; }

    // Opens the default output through SDL. When the machine has no sound device
    // it falls back to SDL's dummy driver; true when either opened.
    bool OpenDevice();
    void CloseDevice();
    bool deviceOpen() const;
    // The SDL driver in use, empty without a device.
    std::string driverName() const;

    // Sources report themselves so the frame update can refresh their state.
    void Register(AudioSource* source);

    const char* systemName() const override { return "Audio"; }
    void BeginFrame() override;
    void OnWorldReset() override;

private:
    AudioSystem();
    ~AudioSystem() override;
    void AdvanceWithoutDevice(double seconds);

    Mixer mix;
    std::unique_ptr<AudioDevice> device;
    std::vector<Ref<AudioSource>> sources;
    std::vector<float> scratch;
    double pendingFrames = 0.0;
};

} // namespace engine
