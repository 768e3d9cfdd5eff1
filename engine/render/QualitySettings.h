#pragma once
// Graphics quality levels, 0 the highest. The level the game starts at follows
// the renderer graphics start on (StartupLevelFor) unless one was set before
// (the command line); the start-up code's device rules and the debug menu set
// theirs later.
//
//   level  name         MSAA  shadows (map)    render scale  lights
//   0      "Very High"  4x    on (1024, 40 m)  1.0           4
//   1      "Medium"     2x    on (512, 25 m)   1.0           4
//   2      "Low"        off   off              0.85          2
//   3      "Very Low"   off   off              0.6           1
//
// Render scale shrinks the scene the screen's cameras draw, which is then
// brought up to the screen's size for the overlays (the canvas and its texts
// draw at full size); render textures always keep their own size. Level 3 is
// made for a software rasterizer: every pixel is shaded on the processor, so
// its cost follows the pixels the scene covers.
#include <string>
#include <string_view>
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
    // The level to start at on the renderer named so (OpenGL's GL_RENDERER):
    // the lowest on a software rasterizer, which shades every pixel on the
    // processor, the highest on a GPU.
    static int StartupLevelFor(std::string_view renderer);
    // Graphics started on `renderer`: the level becomes its start-up level
    // unless one was set before, and one line says which level and why.
    static void FollowRenderer(std::string_view renderer);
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
