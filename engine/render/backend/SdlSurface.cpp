/*
 * Opens an SDL window with an OpenGL context, then handles its events, buffer swaps and frame
 * pacing. CreateSdlSurface hands the object out only once Open has succeeded, and the other
 * methods rely on the window and context it made. PumpEvents offers each event to Window first,
 * then turns quit, focus and minimize events into calls on Application and World. Present shows
 * the frame and lets either the display or the pacer set the rhythm.
 */
#include "engine/core/Application.h"
#include "engine/render/backend/SdlSurface.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/FramePacer.h"
#include "engine/render/Window.h"

namespace engine {
namespace {

class SdlSurface : public GlSurface {
public:
    // Also runs after a failed Open, so the window and context may be null. The title handler
    // captures this object and must be gone before it is; the context goes before the window it
    // was made for.
    ~SdlSurface() override {
        Window::SetMapping({}, false);
        Window::SetTitleHandler(nullptr);
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        // SDL's video (and the GL driver, held by Open) stay loaded until the
        // process ends: unloading the driver strands its own allocations, and a
        // new window would load it all again.
    }

    bool Open(const std::string& title, int width, int height, std::string* error) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            if (error) *error = std::string("SDL video: ") + SDL_GetError();
            return false;
        }
        // One reference of our own, never given back, keeps the GL driver loaded
        // when the window goes (see the destructor).
        static const bool driverHeld = SDL_GL_LoadLibrary(nullptr) == 0;
        (void)driverHeld;
        // Shrink to fit the desktop, keeping the portrait aspect.
        SDL_Rect usable;
        // Only the height is tested, and one factor scales both sides. With 1000 usable rows, a
        // 1080 x 1920 request gives k = 900 / 1920 = 0.46875 and a window of 506 x 900.
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && height > usable.h * 9 / 10) {
            float k = static_cast<float>(usable.h) * 0.9f / static_cast<float>(height);
            width = std::max(1, static_cast<int>(std::lround(width * k)));
            height = std::max(1, static_cast<int>(std::lround(height * k)));
        }
        // Desktop GL is tried first, then ES. SDL reads these attributes when it creates the
        // window, so each try sets them beforehand and needs a window of its own.
        for (bool es : {false, true}) {
            // Clears what the previous try set, so the ES try starts from SDL's defaults.
            SDL_GL_ResetAttributes();
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                                es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0); // we draw into our own back buffer
            window =
                SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                 SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
            // Only a failed context leads to the ES try; a window that can't be created ends the
            // loop.
            if (!window) break;
            context = SDL_GL_CreateContext(window);
            if (context) {
                glDialect = es ? GlslDialect::Es300 : GlslDialect::Glsl330;
                break;
            }
            // This window was made for the profile that just failed, so it can't serve the next
            // try. Nulling the pointer keeps the destructor from destroying it again.
            SDL_DestroyWindow(window);
            window = nullptr;
        }
        if (!window || !context) {
            if (error) *error = std::string("SDL window: ") + SDL_GetError();
            return false;
        }
        SDL_GL_MakeCurrent(window, context);
        // Matches the initial value of swapInterval, which Present compares against to decide
        // whether to call SDL.
        SDL_GL_SetSwapInterval(0);
        Log::Info(std::string("Window: ") + std::to_string(width) + "x" + std::to_string(height) +
                  " on SDL's \"" + SDL_GetCurrentVideoDriver() + "\" video driver");
        Window::SetTitleHandler([this](const std::string& t) { SDL_SetWindowTitle(window, t.c_str()); });
        return true;
    }

    const char* kind() const override { return "OpenGL (window)"; }
    bool hasWindow() const override { return true; }
    GlslDialect dialect() const override { return glDialect; }
    Vector2Int drawableSize() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        return {w, h};
    }
    Vector2Int windowSize() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return {w, h};
    }
    void SetWindowSize(int width, int height) override { SDL_SetWindowSize(window, width, height); }

    bool PumpEvents() override {
        // Collected over the whole queue: several size changes in one call still give a single
        // true, and later events don't reset it.
        bool resized = false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            Window::DispatchEvent(e);
            if (e.type == SDL_QUIT) {
                Application::Quit();
            } else if (e.type == SDL_WINDOWEVENT) {
                switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    resized = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    World::Get().SendApplicationFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    World::Get().SendApplicationFocus(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimized = true;
                    World::Get().SendApplicationPause(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    // SDL also sends this event when a maximized window returns to normal size, so
                    // the flag makes sure a resume follows only a pause.
                    if (minimized) World::Get().SendApplicationPause(false);
                    minimized = false;
                    break;
                default:
                    break;
                }
            }
        }
        return resized;
    }

    void Present() override {
        // Without a target the display's refresh paces us; with one we sleep it out.
        int target = Application::targetFrameRate();
        // A target of 60 gives interval 0, so the swap doesn't wait for the display as well as the
        // pacer; a target of 0 or below gives 1.
        int interval = target > 0 ? 0 : 1;
        if (interval != swapInterval) {
            SDL_GL_SetSwapInterval(interval);
            swapInterval = interval;
        }
        // The swap comes before the wait, so a finished frame is shown first and the sleep falls
        // after it.
        SDL_GL_SwapWindow(window);
        pacer.Wait(target);
    }

private:
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool minimized = false;
    // The interval last requested, kept so that SDL is called only when the choice changes.
    int swapInterval = 0;
    GlslDialect glDialect = GlslDialect::Glsl330;
    FramePacer pacer;
};

} // namespace

std::unique_ptr<GlSurface> CreateSdlSurface(const std::string& title, int width, int height,
                                            std::string* error) {
    auto s = std::make_unique<SdlSurface>();
    // On failure the destructor releases whatever Open had made, and the reason is in error if the
    // caller passed one.
    if (!s->Open(title, width, height, error)) return nullptr;
    return s;
}

} // namespace engine
