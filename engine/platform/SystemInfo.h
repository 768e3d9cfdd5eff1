#pragma once
#include <string>

namespace engine {

// What the game may ask about the device it runs on. Values come from the
// machine on first use; tests and command-line options replace them so the
// device-dependent rules (quality level by model and system) can be exercised.
class SystemInfo {
public:
    // The device's model string; empty when the system does not tell.
    static const std::string& deviceModel();
    // The operating system as one line of text, e.g. "Linux 6.1.0-18-amd64 x86_64".
    static const std::string& operatingSystem();
    // Shader capability as a number: 35 for the OpenGL 3.3 / ES 3.0 shaders we
    // write, 45 and above for newer hardware. The renderer sets it once it knows.
    static int graphicsShaderLevel();

    static void SetDeviceModel(std::string model);
    static void SetOperatingSystem(std::string text);
    static void SetGraphicsShaderLevel(int level);
    // Forgets every value set and reads the machine's again.
    static void ResetToMachine();
};

} // namespace engine
