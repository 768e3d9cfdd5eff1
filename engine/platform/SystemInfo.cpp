/*
 * Answers questions about the device from a shared cache. A getter fills its empty slot on first
 * use, a setter fills or replaces it beforehand, and a reset empties all slots. The string getters
 * return references into that cache, so copy the text if it must outlast a later set or reset.
 */
#include "engine/platform/SystemInfo.h"

#include <sys/utsname.h>

#include <fstream>
#include <optional>

namespace engine {
namespace {

constexpr int kDefaultShaderLevel = 35;

std::string Trim(std::string s) {
    auto first = s.find_first_not_of(" \t\r\n");
    // Blank text ends here, since substr would throw on a start of npos.
    if (first == std::string::npos) return {};
    auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

std::string ReadFirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    // A file that cannot be opened leaves the line empty, the same result as a blank one.
    if (in) std::getline(in, line);
    return Trim(line);
}

std::string MachineModel() {
    std::string model = ReadFirstLine("/sys/devices/virtual/dmi/id/product_name");
    if (model.empty()) model = ReadFirstLine("/proc/device-tree/model"); // single-board computers
    // Firmware that leaves the field unset fills it with placeholders; treat those as missing.
    if (model == "To be filled by O.E.M." || model == "System Product Name" || model == "Default string")
        model.clear();
    return model;
}

std::string MachineSystem() {
    utsname u{};
    if (uname(&u) != 0) return "Unknown";
    return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

struct Values {
    // An empty optional means not asked yet. An empty model string is a stored answer, so the
    // files are not read again.
    std::optional<std::string> model, system;
    std::optional<int> shaderLevel;
};

Values& State() {
    static Values v;
    return v;
}

} // namespace

const std::string& SystemInfo::deviceModel() {
    auto& v = State();
    if (!v.model) v.model = MachineModel();
    return *v.model;
}

const std::string& SystemInfo::operatingSystem() {
    auto& v = State();
    if (!v.system) v.system = MachineSystem();
    return *v.system;
}

int SystemInfo::graphicsShaderLevel() {
    auto& v = State();
    // No machine query here: the default stands until a level is set, and returns after a reset.
    if (!v.shaderLevel) v.shaderLevel = kDefaultShaderLevel;
    return *v.shaderLevel;
}

void SystemInfo::SetDeviceModel(std::string model) {
    State().model = std::move(model);
}
void SystemInfo::SetOperatingSystem(std::string text) {
    State().system = std::move(text);
}
void SystemInfo::SetGraphicsShaderLevel(int level) {
    State().shaderLevel = level;
}
void SystemInfo::ResetToMachine() {
    State() = Values{};
}

} // namespace engine
