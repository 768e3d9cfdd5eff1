#pragma once
#include <memory>
#include <string>

#include "engine/render/backend/GlSurface.h"

namespace engine {

// A headless OpenGL context: EGL on Mesa's surfaceless platform (no display, no
// GPU needed; llvmpipe draws on the CPU), falling back to the default display
// with a tiny pbuffer. The context is current on return.
std::unique_ptr<GlSurface> CreateEglSurface(std::string* error);

} // namespace engine
