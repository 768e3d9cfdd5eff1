#pragma once
// The desktop window's events. The window backend pumps SDL events once per
// frame (at the start of the frame loop's input phase); quit, resize, focus and
// minimise it handles itself, and every event is handed to the hooks so the
// input module can read mouse and keys without a second event loop.
#include <functional>
#include <string>

#include "engine/math/MathTypes.h"
#include "engine/render/RenderTypes.h"

union SDL_Event;

namespace engine {

class Window {
public:
    using EventHook = std::function<void(const SDL_Event&)>;
    static int AddEventHook(EventHook hook);
    static void RemoveEventHook(int handle);
    // True while an SDL window is open.
    static bool isOpen();
    // SDL's window coordinates (top-left origin, window points) to screen pixels
    // (bottom-left origin), through the letterbox the game is drawn in.
    static Vector2 WindowToScreenPoint(const Vector2& windowPoint);
    static void SetTitle(const std::string& title);

    // Backend side.
    static void DispatchEvent(const SDL_Event& event);
    struct Mapping {
        Vector2 windowSize{0.0f};   // in window points
        Vector2 drawableSize{0.0f}; // in pixels
        RectInt letterbox;          // where the screen is drawn, drawable pixels, bottom-left origin
        Vector2Int screen{0, 0};
    };
    static void SetMapping(const Mapping& mapping, bool open);
    static void SetTitleHandler(std::function<void(const std::string&)> handler);
};

} // namespace engine
