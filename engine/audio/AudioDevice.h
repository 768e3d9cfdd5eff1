#pragma once
#include <string>

namespace engine {

class Mixer;

// A sound output that pulls from the mixer on its own thread.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual bool Open(Mixer& mixer) = 0;
    virtual void Close() = 0;
    virtual std::string driverName() const = 0;
};

// SDL's audio output, falling back to its dummy driver where there is no sound device.
class SdlAudioDevice : public AudioDevice {
public:
    ~SdlAudioDevice() override;
    bool Open(Mixer& mixer) override;
    void Close() override;
    std::string driverName() const override { return driver; }

private:
    bool TryOpen(Mixer& mixer);
    unsigned int deviceId = 0;
    bool subsystemUp = false;
    std::string driver;
};

} // namespace engine
