#pragma once
// Pointer, touch and key state as the game reads it: a snapshot taken once per
// frame (at the start of the frame loop) of everything that arrived since the
// previous frame. Events come from the window (FeedSdlEvent), from tests (the
// Queue* calls) or from a scripted file played frame by frame.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/math/MathTypes.h"

union SDL_Event;

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{0.0f};      // pixels, origin bottom-left, y up
    Vector2 deltaPosition{0.0f}; // since the previous frame; zero when it began
    TouchPhase phase = TouchPhase::Began;
    float deltaTime = 0;
    int tapCount = 1;
};

class Input {
public:
    // Mouse buttons: 0 left (the finger), 1 right, 2 middle.
    static bool GetMouseButtonDown(int button); // went down this frame
    static bool GetMouseButton(int button);     // down at the end of the frame's events
    static bool GetMouseButtonUp(int button);   // went up this frame
    // Pixels from the bottom-left corner; z is always 0.
    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();

    static int touchCount();
    // Index 0..touchCount()-1; an index out of range gives a default touch.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    static bool touchSupported() { return true; }

    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();
    // Characters typed this frame (text fields read it).
    static const std::string& inputString();

    // Window events. Mouse coordinates are flipped to y up with the window's
    // size and scaled to drawable pixels.
    static void FeedSdlEvent(const SDL_Event& event);

    // Events for the next frame, already in pixels with y up.
    static void QueueMouseMove(Vector2 position);
    static void QueueMouseButton(int button, bool down, Vector2 position);
    static void QueueScroll(Vector2 delta);
    static void QueueKey(KeyCode key, bool down);
    static void QueueText(const std::string& text);
    // A real finger of a touch screen (any number of them). While fingers are
    // down the touches come from them instead of from the mouse; ids are the
    // lowest free numbers from 0, kept for the whole press.
    enum class FingerAction { Down, Move, Up };
    static void QueueFinger(std::int64_t finger, FingerAction action, Vector2 position);
    // Lets go of everything (window focus lost): held buttons read as released
    // next frame and open touches end as Canceled.
    static void QueueReleaseAll();
    // The press in progress reaches no one from now on: until every button and
    // finger is up, the buttons read as up and there are no touches, and the
    // release itself goes unseen. Nothing happens when nothing is pressed.
    static void SwallowPress();
    static bool swallowingPress();

    // A scripted feed (see README-input.md for the format). Replaces any script
    // already playing; frame 0 is the first frame after loading. False (and an
    // error) when the file cannot be read; bad lines are skipped with a warning.
    static bool LoadScript(const std::string& path);
    static bool LoadScriptText(const std::string& text, const std::string& sourceName = "script");
    static bool scriptLoaded();
    // True once every event of the loaded script has been played.
    static bool scriptFinished();
    // The files the script's screenshot lines asked for this frame, handed
    // over once: the frame loop writes them after the frame is drawn.
    static std::vector<std::string> TakeScriptScreenshots();

    // Forgets all state and queued events (the world reset does it).
    static void Clear();
};

} // namespace engine
