#pragma once
// Graphics quality levels, 0 the highest. The start-up code picks one per
// device; the debug menu cycles through them.
//
//   level  name         MSAA  shadows (map)    render scale  lights
//   0      "Very High"  4x    on (1024, 40 m)  1.0           4
//   1      "Medium"     2x    on (512, 25 m)   1.0           4
//   2      "Low"        off   off              0.85          2
//   3      "Very Low"   off   off              0.7           1
//
// Render scale shrinks the screen's back buffer (then stretched to the window);
// render textures always keep their own size.
#include <string>
#include <vector>

namespace engine {

struct QualityLevel {
    std::string name;
    int antiAliasing = 1; // samples per pixel of the screen
    bool shadows = false;
    int shadowResolution = 0;
    float shadowDistance = 0.0f;
    float renderScale = 1.0f;
    int pixelLightCount = 4;
};

class QualitySettings {
public:
    static int GetQualityLevel();
    // Levels outside 0..3 are clamped with a warning.
    static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
    static const std::vector<std::string>& names();
    static const QualityLevel& current();
    static const QualityLevel& Level(int level);
    static int levelCount();

    static int antiAliasing() { return current().antiAliasing; }
    static bool shadows() { return current().shadows; }
    static float renderScale() { return current().renderScale; }
    static int pixelLightCount() { return current().pixelLightCount; }
    // Bumped on every change so the render system can re-apply the settings.
    static unsigned changeCount();
};

} // namespace engine
