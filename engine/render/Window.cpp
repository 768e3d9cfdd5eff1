/*
 * Holds the process-wide window state and passes SDL events to hooks in the order they were added.
 * It opens no window itself: the mapping, the open flag and the title handler are handed in from
 * outside.
 */
#include "engine/render/Window.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {
struct Hook {
    int handle;
    Window::EventHook fn;
};
struct WindowState {
    std::vector<Hook> hooks;
    int next = 1;
    Window::Mapping mapping;
    bool open = false;
    std::function<void(const std::string&)> title;
};
WindowState& State() {
    static WindowState s;
    return s;
}
} // namespace

int Window::AddEventHook(EventHook hook) {
    auto& s = State();
    s.hooks.push_back({s.next, std::move(hook)});
    // Handles count up from 1 and are not reused, so an old handle cannot remove a newer hook.
    return s.next++;
}

void Window::RemoveEventHook(int handle) {
    auto& h = State().hooks;
    h.erase(std::remove_if(h.begin(), h.end(), [&](const Hook& x) { return x.handle == handle; }), h.end());
}

void Window::DispatchEvent(const SDL_Event& event) {
    // With the copy, a hook removed during dispatch may still get this event, and one added waits
    // for the next.
    auto hooks = State().hooks; // a hook may remove itself
    for (auto& h : hooks)
        h.fn(event);
}

bool Window::isOpen() {
    return State().open;
}

void Window::SetMapping(const Mapping& mapping, bool open) {
    State().mapping = mapping;
    State().open = open;
}

Vector2 Window::WindowToScreenPoint(const Vector2& p) {
    const Mapping& m = State().mapping;
    if (!State().open || m.windowSize.x <= 0 || m.windowSize.y <= 0 || m.letterbox.width <= 0 ||
        m.letterbox.height <= 0)
        return p;
    // Scales to drawable pixels, flips y to count from the bottom, then removes the letterbox
    // offset. With window width 800, drawable 1600, letterbox x 200 and width 1200, and screen
    // width 600, x = 400 becomes 800 and then 300.
    Vector2 px(p.x * m.drawableSize.x / m.windowSize.x, p.y * m.drawableSize.y / m.windowSize.y);
    float fromBottom = m.drawableSize.y - px.y;
    return {(px.x - m.letterbox.x) * m.screen.x / m.letterbox.width,
            (fromBottom - m.letterbox.y) * m.screen.y / m.letterbox.height};
}

void Window::SetTitle(const std::string& title) {
    if (State().title) State().title(title);
}

void Window::SetTitleHandler(std::function<void(const std::string&)> handler) {
    State().title = std::move(handler);
}

} // namespace engine
