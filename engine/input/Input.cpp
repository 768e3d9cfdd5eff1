/*
 * Gathers input from the window, the Queue calls and a playing script in one queue, and turns it
 * into a per-frame snapshot that the getters read. BeginFrame runs Snapshot, which applies last
 * frame's scripted key releases, then what was already queued, then what the script has due, and
 * finally builds the touch list. Touches come from real fingers if there are any, else from a
 * wheel pinch, else from the left button with an optional mirrored finger. The state lives in one
 * object reached through S(). Swallowing a press hides it in the button and touch getters and
 * leaves the stored state alone.
 */
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"
#include "engine/input/internal/InputFrame.h"
#include "engine/render/Window.h"

namespace engine {
namespace {

constexpr int kButtons = 3;
constexpr int kKeys = static_cast<int>(KeyCode::Count);
// Wheel pinch: the two fingers start this far apart, each wheel notch moves
// them this much, and the gesture ends after this many frames without a notch.
constexpr float kPinchStartSpread = 200.0f;
constexpr float kPinchPerNotch = 20.0f;
// Keeps the two fingers apart: without a floor, scrolling on would bring the spread to zero and
// then swap their sides.
constexpr float kPinchMinSpread = 20.0f;
constexpr int kPinchIdleFrames = 8;

enum class EventKind { Move, Button, Scroll, Key, Text, ReleaseAll, Finger };
// One input of any kind; code holds a button, a KeyCode or a FingerAction depending on kind. The
// finger field stays last so that the five-value initialisers used by the Queue calls and
// PlayScript can leave it out.
struct QueuedEvent {
    EventKind kind;
    Vector2 vec{0.0f};
    int code = 0;
    bool down = false;
    std::string text;
    std::int64_t finger = 0;
};

// One emulated finger: decides the phase from whether it should be down.
struct Finger {
    bool live = false;
    bool endNext = false; // pressed and released within one frame
    Vector2 pos{0.0f};
    Vector2 lastPos{0.0f};

    // present: held at the end of the frame; pressed: went down this frame.
    bool Step(bool present, bool pressed, bool canceled, Vector2 at, int id, std::vector<Touch>& out) {
        Touch t;
        t.fingerId = id;
        t.deltaTime = Time::unscaledDeltaTime();
        if (!live) {
            if (!present && !pressed) return false;
            live = true;
            endNext = !present;
            pos = lastPos = at;
            t.phase = TouchPhase::Began;
        } else if (endNext || !present) {
            lastPos = pos;
            // A touch ending through endNext stays where it began, so its last delta is zero;
            // otherwise the finger ends at its latest position.
            if (!endNext) pos = at;
            t.phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
            live = false;
            endNext = false;
        } else {
            lastPos = pos;
            pos = at;
            t.phase = pos == lastPos ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        t.position = pos;
        t.deltaPosition = t.phase == TouchPhase::Began ? Vector2(0.0f) : pos - lastPos;
        out.push_back(t);
        return true;
    }
};

struct State;

class InputSystem : public EngineSystem {
public:
    const char* systemName() const override { return "Input"; }
    void BeginFrame() override;
    void OnWorldReset() override;

private:
    void Snapshot();
};

// The held arrays carry over from frame to frame, while the down and up arrays describe changes
// within the current frame and are cleared by Snapshot. InputSystem is stored by value here, so
// its class has to be defined above.
struct State {
    std::vector<QueuedEvent> queue;
    // Frame snapshot.
    std::array<bool, kButtons> held{}, down{}, up{};
    std::array<bool, kKeys> keyHeld{}, keyDown{}, keyUp{};
    Vector2 mouse{0.0f};
    Vector2 scroll{0.0f};
    std::string typed;
    std::vector<Touch> touches;
    // Real fingers, by the device's id.
    struct RealFinger {
        int id = 0;
        Finger finger;
        Vector2 pos{0.0f};
        bool down = false;
        bool pressed = false;
    };
    // An entry outlives the finger's release until its Ended or Canceled touch has been reported,
    // which keeps its id reserved until then.
    std::map<std::int64_t, RealFinger> real;
    // Emulated fingers.
    Finger primary, mirror, pinchA, pinchB;
    Vector2 mirrorAnchor{0.0f};
    bool mirroring = false;
    bool pinching = false;
    float pinchSpread = kPinchStartSpread;
    Vector2 pinchCentre{0.0f};
    int pinchIdle = 0;
    // Script.
    InputScript script;
    bool scriptLoaded = false;
    size_t scriptNext = 0;
    long scriptFrame = 0;
    double scriptTime = 0;
    std::vector<std::string> screenshots;
    // A swallowed press: the snapshot reads empty until it has been let go, and the frame of its release too.
    bool swallowing = false;
    bool swallowEnds = false;
    // Stays empty; touches() returns a reference, so it needs a lasting object to refer to while a
    // press is swallowed.
    std::vector<Touch> noTouches;
    InputSystem system;
};

// Reads the stored state directly, because the public getters report nothing while a press is
// being swallowed. Touches in their final phase count as let go, and keys are not considered.
bool AnyPressed(const State& s) {
    for (bool h : s.held)
        if (h) return true;
    for (const Touch& t : s.touches)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return true;
    return false;
}

State& S() {
    static auto* s = new State(); // the world keeps a pointer to its system until exit
    return *s;
}

void Push(QueuedEvent e) {
    S().queue.push_back(std::move(e));
}

// Queues the script events that have come due. Events play in file order and the loop stops at the
// first one not due, so a line for frame 5 written after one for frame 10 plays in frame 10.
void PlayScript(State& s) {
    if (!s.scriptLoaded) return;
    // Frame 0 adds no time, so "at 0" is due in the first frame after loading and later times
    // count from there.
    if (s.scriptFrame > 0) s.scriptTime += Time::unscaledDeltaTime();
    const auto& events = s.script.events;
    while (s.scriptNext < events.size()) {
        const ScriptEvent& e = events[s.scriptNext];
        // The small tolerance keeps rounding in the summed frame times from delaying an event by a
        // whole frame.
        bool due = e.bySeconds ? e.seconds <= s.scriptTime + 1e-6 : e.frame <= s.scriptFrame;
        if (!due) break;
        ++s.scriptNext;
        switch (e.action) {
        case ScriptAction::Press:
            s.queue.push_back({EventKind::Button, e.position, e.button, true, {}});
            break;
        case ScriptAction::Release:
            s.queue.push_back({EventKind::Button, e.position, e.button, false, {}});
            break;
        case ScriptAction::Move:
            s.queue.push_back({EventKind::Move, e.position, 0, false, {}});
            break;
        case ScriptAction::Scroll:
            s.queue.push_back({EventKind::Scroll, e.position, 0, false, {}});
            break;
        case ScriptAction::KeyPress:
            // Down now, up in the next frame, so GetKey holds for one frame.
            s.queue.push_back({EventKind::Key, {}, static_cast<int>(e.key), true, {}});
            s.script.pendingKeyUps.push_back(e.key);
            break;
        case ScriptAction::KeyDown:
            s.queue.push_back({EventKind::Key, {}, static_cast<int>(e.key), true, {}});
            break;
        case ScriptAction::KeyUp:
            s.queue.push_back({EventKind::Key, {}, static_cast<int>(e.key), false, {}});
            break;
        case ScriptAction::Text:
            s.queue.push_back({EventKind::Text, {}, 0, false, e.text});
            break;
        case ScriptAction::ClockSet:
            WallClock::Set(DateTime::FromTicks(e.clockTicks));
            break;
        case ScriptAction::ClockAdvance:
            WallClock::Advance(TimeSpan::FromTicks(e.clockTicks));
            break;
        case ScriptAction::Screenshot:
            s.screenshots.push_back(e.text);
            break;
        // As the window's events: a focus lost lets go of the pointer too.
        case ScriptAction::Pause:
            World::Get().SendApplicationPause(true);
            break;
        case ScriptAction::Resume:
            World::Get().SendApplicationPause(false);
            break;
        case ScriptAction::Unfocus:
            // The release joins the queue that Snapshot drains right after this function, so it
            // takes effect in the same frame.
            Input::QueueReleaseAll();
            World::Get().SendApplicationFocus(false);
            break;
        case ScriptAction::Focus:
            World::Get().SendApplicationFocus(true);
            break;
        }
    }
    // Counted after the loop, so the first call after loading plays frame 0.
    ++s.scriptFrame;
}

// Ends a swallow one frame after the release. If a press swallowed in frame 10 is let go in frame
// 15, that frame sets swallowEnds and still reads empty; frame 16 clears both flags before taking
// its snapshot, so a new press there is seen.
void InputSystem::BeginFrame() {
    State& s = S();
    if (s.swallowEnds) s.swallowing = false;
    s.swallowEnds = false;
    Snapshot();
    // The frame that lets the swallowed press go is still swallowed; the next one reads again.
    if (s.swallowing && !AnyPressed(s)) s.swallowEnds = true;
}

void InputSystem::Snapshot() {
    State& s = S();
    // Key presses of the script from the previous frame are let go first.
    std::vector<QueuedEvent> events;
    // Releases go ahead of the new events so that the same key can be pressed by the script in
    // consecutive frames: with "key" in frames 4 and 5, frame 5 sees up, then down, and reports a
    // fresh press. The other way round, the down would find the key still held and be ignored.
    for (KeyCode k : s.script.pendingKeyUps)
        events.push_back({EventKind::Key, {}, static_cast<int>(k), false, {}});
    s.script.pendingKeyUps.clear();
    // Has to run before the queue is moved out, since it adds its events to that queue; they land
    // behind whatever the window queued earlier.
    PlayScript(s);
    events.insert(events.end(), std::make_move_iterator(s.queue.begin()),
                  std::make_move_iterator(s.queue.end()));
    s.queue.clear();

    s.down.fill(false);
    s.up.fill(false);
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    s.scroll = Vector2(0.0f);
    s.typed.clear();
    bool canceled = false;
    for (const QueuedEvent& e : events) {
        switch (e.kind) {
        case EventKind::Move:
            s.mouse = e.vec;
            break;
        case EventKind::Button:
            // The code indexes the arrays below, so a button outside 0 to 2 is dropped, position
            // included.
            if (e.code < 0 || e.code >= kButtons) break;
            s.mouse = e.vec;
            // Only a change counts: a second down while held reports nothing new. A press and
            // release in the same frame set both down and up and leave held false.
            if (e.down && !s.held[e.code]) s.down[e.code] = true;
            if (!e.down && s.held[e.code]) s.up[e.code] = true;
            s.held[e.code] = e.down;
            break;
        case EventKind::Scroll:
            s.scroll += e.vec;
            break;
        case EventKind::Key:
            if (e.code <= 0 || e.code >= kKeys) break;
            if (e.down && !s.keyHeld[e.code]) s.keyDown[e.code] = true;
            if (!e.down && s.keyHeld[e.code]) s.keyUp[e.code] = true;
            s.keyHeld[e.code] = e.down;
            break;
        case EventKind::Text:
            s.typed += e.text;
            break;
        case EventKind::Finger: {
            auto action = static_cast<Input::FingerAction>(e.code);
            auto it = s.real.find(e.finger);
            if (it == s.real.end()) {
                // A finger enters the map by going down; a move or release from an unknown one is
                // ignored.
                if (action != Input::FingerAction::Down) break;
                // Finds the lowest id not in use: with 0 and 2 taken, 0 is rejected, 1 is free and
                // the loop stops there.
                int id = 0;
                for (bool taken = true; taken; ++id) {
                    taken = false;
                    for (auto& [key, f] : s.real)
                        taken = taken || f.id == id;
                    if (!taken) break;
                }
                State::RealFinger f;
                f.id = id;
                it = s.real.emplace(e.finger, f).first;
            }
            it->second.pos = e.vec;
            if (action == Input::FingerAction::Down) {
                it->second.down = true;
                // Remembered separately from down, so a finger that also lifts before the snapshot
                // still yields a touch.
                it->second.pressed = true;
            } else if (action == Input::FingerAction::Up) {
                it->second.down = false;
            }
            break;
        }
        case EventKind::ReleaseAll:
            // The entries stay in the map so that Step can report the end of their touches below.
            for (auto& [key, f] : s.real)
                f.down = false;
            for (int b = 0; b < kButtons; ++b)
                if (s.held[b]) {
                    s.held[b] = false;
                    s.up[b] = true;
                }
            for (int k = 0; k < kKeys; ++k)
                if (s.keyHeld[k]) {
                    s.keyHeld[k] = false;
                    s.keyUp[k] = true;
                }
            // Holds for the whole frame: a touch that ends in this snapshot gets Canceled instead
            // of Ended.
            canceled = true;
            break;
        }
    }

    s.touches.clear();
    const bool ctrl = s.keyHeld[static_cast<int>(KeyCode::LeftControl)] ||
                      s.keyHeld[static_cast<int>(KeyCode::RightControl)];
    const bool primaryPresent = s.held[0];
    const bool primaryPressed = s.down[0];

    // Real fingers replace the mouse-driven touches entirely. Synthesised mouse events also set
    // button 0, and without this early return one finger would show up as two touches.
    if (!s.real.empty()) {
        std::vector<std::pair<int, State::RealFinger*>> order;
        for (auto& [key, f] : s.real)
            order.emplace_back(f.id, &f);
        // The map is ordered by the device's ids, so the touches are sorted by the small ids the
        // game sees.
        std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [id, f] : order) {
            f->finger.Step(f->down, f->pressed, canceled, f->pos, id, s.touches);
            // Cleared once used; left set, it would start another touch after this one ended.
            f->pressed = false;
        }
        // Fingers whose final touch was just reported leave the map, which frees their ids for
        // later presses.
        for (auto it = s.real.begin(); it != s.real.end();)
            it = it->second.finger.live ? std::next(it) : s.real.erase(it);
        s.primary = Finger{};
        return;
    }

    // Wheel pinch only while the finger is up: two fingers around the cursor.
    if (s.scroll.y != 0.0f && !primaryPresent && !s.primary.live) {
        // The first notch only puts the fingers down at the starting spread; later ones change it.
        // From 200, one notch up gives 220 and one down gives 180, and nine down reach the minimum
        // of 20, where it stays.
        if (!s.pinching) {
            s.pinching = true;
            s.pinchSpread = kPinchStartSpread;
            s.pinchCentre = s.mouse;
        } else {
            s.pinchSpread = std::max(kPinchMinSpread, s.pinchSpread + s.scroll.y * kPinchPerNotch);
        }
        // A notch restarts the count. Without one, eight frames keep the fingers down, and on the
        // ninth the count of 9 exceeds the limit and the pinch ends.
        s.pinchIdle = 0;
    } else if (s.pinching && ++s.pinchIdle > kPinchIdleFrames) {
        s.pinching = false;
    }
    // When the pinch stops, its fingers are still live and need one more step to report their end.
    // Both are stepped together, so checking the first is enough. A button pressed meanwhile
    // begins its touch after that frame.
    if (s.pinching || s.pinchA.live) {
        Vector2 half(s.pinchSpread * 0.5f, 0.0f);
        s.pinchA.Step(s.pinching, false, canceled, s.pinchCentre - half, 0, s.touches);
        s.pinchB.Step(s.pinching, false, canceled, s.pinchCentre + half, 1, s.touches);
        return;
    }

    // Stepped before the mirror, which depends on the resulting live flag: when the primary touch
    // ends, the mirrored one ends in the same frame.
    s.primary.Step(primaryPresent, primaryPressed, canceled, s.mouse, 0, s.touches);
    // Ctrl while dragging: a second finger mirrored about where Ctrl took hold.
    bool wantMirror = ctrl && s.primary.live;
    // The anchor is fixed when mirroring starts, so both fingers begin at the same point and move
    // apart. With the anchor at (300, 200) and the mouse at (320, 210), the second finger is at
    // (280, 190).
    if (wantMirror && !s.mirroring) s.mirrorAnchor = s.mouse;
    s.mirroring = wantMirror;
    Vector2 mirrored = s.mirrorAnchor * 2.0f - s.mouse;
    s.mirror.Step(wantMirror, false, canceled, mirrored, 1, s.touches);
}

void InputSystem::OnWorldReset() {
    Input::Clear();
}

// Translates SDL's button numbers, where middle is 2 and right is 3, to the order used here. Extra
// buttons give -1, which FeedSdlEvent discards.
int ButtonFromSdl(Uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

KeyCode KeyFromSdl(SDL_Keycode k) {
    // The three range conversions need KeyCode to list letters, digits and function keys
    // consecutively in SDL's order: SDLK_c is 2 past SDLK_a and becomes KeyCode::A + 2.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_ESCAPE:
        return KeyCode::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Return;
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_DELETE:
        return KeyCode::Delete;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    case SDLK_LSHIFT:
        return KeyCode::LeftShift;
    case SDLK_RSHIFT:
        return KeyCode::RightShift;
    case SDLK_LCTRL:
        return KeyCode::LeftControl;
    case SDLK_RCTRL:
        return KeyCode::RightControl;
    case SDLK_LALT:
        return KeyCode::LeftAlt;
    case SDLK_RALT:
        return KeyCode::RightAlt;
    // The phone's back button arrives as AC_BACK; the game treats it as Escape.
    case SDLK_AC_BACK:
        return KeyCode::Escape;
    default:
        return KeyCode::None;
    }
}

// Window coordinates (y down, logical size) to screen pixels with y up.
Vector2 WindowToPixels(Uint32 windowId, int x, int y) {
    // The window knows the letterbox the game is drawn in.
    if (Window::isOpen())
        return Window::WindowToScreenPoint({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
    // Without an open game window the conversion uses the SDL window alone, or the raw coordinates
    // if the id matches none.
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    if (!w) return {static_cast<float>(x), static_cast<float>(y)};
    int ww = 1, wh = 1, dw = 0, dh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GL_GetDrawableSize(w, &dw, &dh);
    if (dw <= 0 || dh <= 0) {
        dw = ww;
        dh = wh;
    }
    // In an 800x600 window with a 1600x1200 drawable both scales are 2. The half added below aims
    // at the pixel's centre, so (10, 20) becomes (21, 1159). The lower bound of 1 prevents a
    // division by zero.
    float sx = static_cast<float>(dw) / static_cast<float>(std::max(1, ww));
    float sy = static_cast<float>(dh) / static_cast<float>(std::max(1, wh));
    return {(static_cast<float>(x) + 0.5f) * sx,
            static_cast<float>(dh) - (static_cast<float>(y) + 0.5f) * sy};
}

} // namespace

// The range test comes first because the number indexes the array directly; an unknown button
// reads as not pressed.
bool Input::GetMouseButtonDown(int b) {
    return b >= 0 && b < kButtons && !S().swallowing && S().down[b];
}
bool Input::GetMouseButton(int b) {
    return b >= 0 && b < kButtons && !S().swallowing && S().held[b];
}
bool Input::GetMouseButtonUp(int b) {
    return b >= 0 && b < kButtons && !S().swallowing && S().up[b];
}
// Position and scroll stay readable while a press is swallowed.
Vector3 Input::mousePosition() {
    return {S().mouse.x, S().mouse.y, 0.0f};
}
Vector2 Input::mouseScrollDelta() {
    return S().scroll;
}
int Input::touchCount() {
    return static_cast<int>(touches().size());
}
Touch Input::GetTouch(int index) {
    const auto& t = touches();
    if (index < 0 || index >= static_cast<int>(t.size())) return {};
    return t[static_cast<size_t>(index)];
}
// The reference leads to the live list, whose contents change with the next snapshot; copy the
// touches to keep them longer.
const std::vector<Touch>& Input::touches() {
    return S().swallowing ? S().noTouches : S().touches;
}

void Input::SwallowPress() {
    State& s = S();
    // Also accepts the frame in which a button was released, so the release itself can still be
    // hidden. Nothing is pressed any more then, swallowEnds is set at once and the next BeginFrame
    // lifts the swallow.
    if (!AnyPressed(s) && !std::any_of(s.up.begin(), s.up.end(), [](bool u) { return u; })) return;
    s.swallowing = true;
    s.swallowEnds = !AnyPressed(s);
}

bool Input::swallowingPress() {
    return S().swallowing;
}

// Codes of 0 or below and those past the table read as not pressed, matching the range Snapshot
// accepts for key events.
static bool KeyIn(const std::array<bool, kKeys>& a, KeyCode k) {
    int i = static_cast<int>(k);
    return i > 0 && i < kKeys && a[static_cast<size_t>(i)];
}
bool Input::GetKeyDown(KeyCode key) {
    return KeyIn(S().keyDown, key);
}
bool Input::GetKey(KeyCode key) {
    return KeyIn(S().keyHeld, key);
}
bool Input::GetKeyUp(KeyCode key) {
    return KeyIn(S().keyUp, key);
}
// Mouse buttons count as keys here and in anyKeyDown.
bool Input::anyKey() {
    const State& s = S();
    return std::any_of(s.keyHeld.begin(), s.keyHeld.end(), [](bool b) { return b; }) ||
           std::any_of(s.held.begin(), s.held.end(), [](bool b) { return b; });
}
bool Input::anyKeyDown() {
    const State& s = S();
    return std::any_of(s.keyDown.begin(), s.keyDown.end(), [](bool b) { return b; }) ||
           std::any_of(s.down.begin(), s.down.end(), [](bool b) { return b; });
}
const std::string& Input::inputString() {
    return S().typed;
}

void Input::QueueMouseMove(Vector2 p) {
    Push({EventKind::Move, p, 0, false, {}});
}
void Input::QueueMouseButton(int button, bool down, Vector2 p) {
    Push({EventKind::Button, p, button, down, {}});
}
void Input::QueueScroll(Vector2 d) {
    Push({EventKind::Scroll, d, 0, false, {}});
}
void Input::QueueKey(KeyCode key, bool down) {
    Push({EventKind::Key, {}, static_cast<int>(key), down, {}});
}
void Input::QueueText(const std::string& text) {
    Push({EventKind::Text, {}, 0, false, text});
}
void Input::QueueFinger(std::int64_t finger, FingerAction action, Vector2 position) {
    // The action travels in code, which is what Snapshot reads for fingers.
    QueuedEvent e{EventKind::Finger, position, static_cast<int>(action), action != FingerAction::Up, {}};
    e.finger = finger;
    Push(std::move(e));
}
void Input::QueueReleaseAll() {
    Push({EventKind::ReleaseAll, {}, 0, false, {}});
}

void Input::FeedSdlEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEMOTION:
        QueueMouseMove(WindowToPixels(e.motion.windowID, e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int b = ButtonFromSdl(e.button.button);
        if (b >= 0)
            QueueMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN,
                             WindowToPixels(e.button.windowID, e.button.x, e.button.y));
        break;
    }
    case SDL_MOUSEWHEEL: {
        float dy = static_cast<float>(e.wheel.y), dx = static_cast<float>(e.wheel.x);
        // SDL reports reversed values when the system uses flipped scrolling; negating them gives
        // the same sign in both modes.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            dx = -dx;
            dy = -dy;
        }
        QueueScroll({dx, dy});
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Auto-repeat is not a new press, so repeated events are dropped.
        if (e.key.repeat) break;
        KeyCode k = KeyFromSdl(e.key.keysym.sym);
        if (k != KeyCode::None) QueueKey(k, e.type == SDL_KEYDOWN);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Normalised to the window; the synthesised mouse events still drive button 0.
        // Only touch screens: a laptop's touchpad moves the mouse instead.
        if (SDL_GetTouchDeviceType(e.tfinger.touchId) != SDL_TOUCH_DEVICE_DIRECT) break;
        SDL_Window* w = SDL_GetMouseFocus();
        int ww = 0, wh = 0;
        if (w) SDL_GetWindowSize(w, &ww, &wh);
        // SDL gives finger positions as fractions of the window, so a size is needed: 0.5 across a
        // width of 800 becomes 400.
        if (ww <= 0 || wh <= 0) break;
        Vector2 p =
            WindowToPixels(w ? SDL_GetWindowID(w) : 0, static_cast<int>(e.tfinger.x * static_cast<float>(ww)),
                           static_cast<int>(e.tfinger.y * static_cast<float>(wh)));
        FingerAction a = e.type == SDL_FINGERDOWN ? FingerAction::Down
                         : e.type == SDL_FINGERUP ? FingerAction::Up
                                                  : FingerAction::Move;
        QueueFinger(static_cast<std::int64_t>(e.tfinger.fingerId), a, p);
        break;
    }
    case SDL_TEXTINPUT:
        QueueText(e.text.text);
        break;
    case SDL_WINDOWEVENT:
        // Releases that happen while another window has the focus may not arrive here, which would
        // leave keys and buttons held.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) QueueReleaseAll();
        break;
    default:
        break;
    }
}

bool Input::LoadScript(const std::string& path) {
    std::string text, error;
    // On failure the script already playing carries on untouched.
    if (!ReadInputScriptFile(path, text, error)) {
        Log::Error("Input script " + path + " " + error);
        return false;
    }
    return LoadScriptText(text, path);
}

// Rewinds the playback position and drops screenshots not yet collected. Bad lines do not make it
// fail, since ParseInputScript skips them.
bool Input::LoadScriptText(const std::string& text, const std::string& sourceName) {
    State& s = S();
    s.script = ParseInputScript(text, sourceName);
    s.scriptLoaded = true;
    s.scriptNext = 0;
    s.scriptFrame = 0;
    s.scriptTime = 0;
    s.screenshots.clear();
    return true;
}

bool Input::scriptLoaded() {
    return S().scriptLoaded;
}
// Becomes true once the last event has been queued, and at once for a script without events. A
// final "key" line still has its release to come in the next frame.
bool Input::scriptFinished() {
    return S().scriptLoaded && S().scriptNext >= S().script.events.size();
}

// Requests pile up until this is called, and the exchange leaves an empty list behind.
std::vector<std::string> Input::TakeScriptScreenshots() {
    return std::exchange(S().screenshots, {});
}

EngineSystem& InputFrameSystem() {
    return S().system;
}

// Resets the fields in place instead of replacing the State, because the world holds a pointer to
// the system inside it. The mirror anchor and the pinch's spread, centre and idle count are left
// alone, since they are set again when their gesture starts.
void Input::Clear() {
    State& s = S();
    s.queue.clear();
    s.held.fill(false);
    s.down.fill(false);
    s.up.fill(false);
    s.keyHeld.fill(false);
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    s.mouse = Vector2(0.0f);
    s.scroll = Vector2(0.0f);
    s.typed.clear();
    s.touches.clear();
    s.swallowing = s.swallowEnds = false;
    s.primary = s.mirror = s.pinchA = s.pinchB = Finger{};
    s.real.clear();
    s.mirroring = s.pinching = false;
    s.script = InputScript{};
    s.scriptLoaded = false;
    s.scriptNext = 0;
    s.scriptFrame = 0;
    s.scriptTime = 0;
    s.screenshots.clear();
}

} // namespace engine
