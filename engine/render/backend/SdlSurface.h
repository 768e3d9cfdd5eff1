#pragma once
#include <memory>
#include <string>

#include "engine/render/backend/GlSurface.h"

namespace engine {

// A resizable SDL2 window with an OpenGL 3.3 core context (OpenGL ES 3.0 where
// that is all there is). The context is current on return.
std::unique_ptr<GlSurface> CreateSdlSurface(const std::string& title, int width, int height,
                                            std::string* error);

} // namespace engine
