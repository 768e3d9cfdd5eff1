#include "engine/render/QualitySettings.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {
namespace {
const std::vector<QualityLevel>& Levels() {
    static const std::vector<QualityLevel> levels = {
        {"Very High", 4, true, 1024, 40.0f, 1.0f, 4},
        {"Medium", 2, true, 512, 25.0f, 1.0f, 4},
        {"Low", 1, false, 0, 0.0f, 0.85f, 2},
        {"Very Low", 1, false, 0, 0.0f, 0.7f, 1},
    };
    return levels;
}
int currentLevel = 0;
unsigned changes = 0;
} // namespace

int QualitySettings::GetQualityLevel() {
    return currentLevel;
}

void QualitySettings::SetQualityLevel(int level, bool) {
    int clamped = std::clamp(level, 0, levelCount() - 1);
    if (clamped != level)
        Log::Warning("QualitySettings: level " + std::to_string(level) + " does not exist; using " +
                     std::to_string(clamped));
    if (clamped == currentLevel) return;
    currentLevel = clamped;
    ++changes;
}

const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> n = [] {
        std::vector<std::string> out;
        for (auto& l : Levels())
            out.push_back(l.name);
        return out;
    }();
    return n;
}

const QualityLevel& QualitySettings::current() {
    return Levels()[static_cast<size_t>(currentLevel)];
}

const QualityLevel& QualitySettings::Level(int level) {
    return Levels()[static_cast<size_t>(std::clamp(level, 0, levelCount() - 1))];
}

int QualitySettings::levelCount() {
    return static_cast<int>(Levels().size());
}

unsigned QualitySettings::changeCount() {
    return changes;
}

} // namespace engine
