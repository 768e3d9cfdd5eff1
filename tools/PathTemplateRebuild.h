#pragma once
// The design-time steps for a template of level pieces, without an editor:
// build it with the game stopped, run every path's value-changed rebuild, the
// makers' validation and the 2D objects' set-up (Shape2DSetup), and give back
// the template as it is to be saved. The generator in tools_gen/paths and the
// tests run the same steps.
#include <optional>
#include <string_view>

#include "engine/serial/Json.h"

class PathTemplateRebuild {
public:
    // The rebuilt template, or nothing (with a log line) when it does not build.
    static std::optional<engine::Json> Run(const engine::Json& description, std::string_view what);
};
