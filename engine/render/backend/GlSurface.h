#pragma once
// Where an OpenGL context comes from: an SDL window or an EGL headless display.
// The GL device draws the same way on both; only presenting and events differ.
#include <string>

#include "engine/math/MathTypes.h"
#include "engine/render/Shader.h"

namespace engine {

class GlSurface {
public:
    virtual ~GlSurface() = default;
    virtual const char* kind() const = 0;
    // The window's default framebuffer in pixels; 0 x 0 without one.
    virtual Vector2Int drawableSize() const = 0;
    // The window in its own coordinates (points); may differ from pixels on high-DPI screens.
    virtual Vector2Int windowSize() const { return drawableSize(); }
    virtual bool hasWindow() const = 0;
    virtual GlslDialect dialect() const = 0;
    // Shows the default framebuffer (windows only) and paces the frame.
    virtual void Present() {}
    // Returns true when the drawable size changed.
    virtual bool PumpEvents() { return false; }
    virtual void SetWindowSize(int width, int height) {}
};

} // namespace engine
