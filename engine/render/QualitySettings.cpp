/*
 * Keeps the current graphics quality level as an index into a fixed table of presets. The level
 * changes through an explicit SetQualityLevel or through FollowRenderer, which picks one from the
 * renderer's name. Both go through Apply, which counts real changes so that others can notice them
 * by comparing changeCount. An explicit choice wins over the renderer's, so it has to be made
 * before FollowRenderer runs to prevent the automatic one.
 */
#include "engine/render/QualitySettings.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"

namespace engine {
namespace {
const std::vector<QualityLevel>& Levels() {
    static const std::vector<QualityLevel> levels = {
        {"Very High", 4, true, 1024, 40.0f, 1.0f, 4},
        {"Medium", 2, true, 512, 25.0f, 1.0f, 4},
        {"Low", 1, false, 0, 0.0f, 0.85f, 2},
        {"Very Low", 1, false, 0, 0.0f, 0.6f, 1},
    };
    return levels;
}
int currentLevel = 0;
unsigned changes = 0;
bool chosen = false; // a level was set, not just started at

void Apply(int level) {
    // Setting the same level again must not raise the counter, or the settings would be applied
    // again for nothing.
    if (level == currentLevel) return;
    currentLevel = level;
    ++changes;
}

std::string Describe(int level) {
    return std::to_string(level) + " (" + QualitySettings::Level(level).name + ")";
}
} // namespace

int QualitySettings::GetQualityLevel() {
    return currentLevel;
}

void QualitySettings::SetQualityLevel(int level, bool) {
    int clamped = std::clamp(level, 0, levelCount() - 1);
    if (clamped != level)
        Log::Warning("QualitySettings: level " + std::to_string(level) + " does not exist; using " +
                     std::to_string(clamped));
    // Set even when the level stays the same: asking for level 0 while at 0 still counts as a
    // choice and stops FollowRenderer from lowering it.
    chosen = true;
    Apply(clamped);
}

int QualitySettings::StartupLevelFor(std::string_view renderer) {
    std::string lower(renderer);
    // Lower case on both sides makes the search ignore case; the unsigned char parameter keeps
    // std::tolower defined for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::string_view software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(software) != std::string::npos) return levelCount() - 1;
    // Unknown and empty names also land here, at the highest level.
    return 0;
}

void QualitySettings::FollowRenderer(std::string_view renderer) {
    const int level = StartupLevelFor(renderer);
    const std::string named = "the renderer \"" + std::string(renderer) + "\" " +
                              (level == 0 ? "is a GPU" : "draws in software, on the processor");
    if (chosen) {
        Log::Info("Graphics quality: level " + Describe(currentLevel) + ", as set before graphics started (" +
                  named + ": it would start at " + std::to_string(level) + ")");
        return;
    }
    Apply(level);
    Log::Info("Graphics quality: starting at level " + Describe(level) + ": " + named);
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
    // No clamp needed: currentLevel starts at 0 and Apply is only given levels within the table.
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
