#pragma once
// Routes the primary pointer (the mouse, which is also touch 0) to canvas
// objects: press, release, click, and drag start, drag and drag end. Runs at
// the start of each frame, right after the input snapshot, so the frame's
// behaviours see the results of this frame's touches.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class EventSystem {
public:
    // Pixels the pointer must travel from the press before a drag begins.
    static int pixelDragThreshold();
    static void SetPixelDragThreshold(int pixels);
    // Seconds from one tap to the next within which, about a fingertip away,
    // the next continues the same burst of taps: it reaches the object that
    // took the burst's first press, or nothing when that object is gone from
    // under the finger (its screen closed, or covered by what opened there).
    static float tapBurstInterval();
    // Switches pointer routing off (the pointer-over query keeps working).
    static void SetEnabled(bool enabled);
    static bool enabled();

    // Whether the pointer is over a raycast target of any canvas right now.
    // Without an id, the mouse; with one, that pointer. The mouse and touch 0
    // are the same pointer.
    static bool IsPointerOverGameObject();
    static bool IsPointerOverGameObject(int pointerId);

    // Every raycast target under a screen point, topmost first: higher
    // sorting order first, then later in drawing order (later siblings on top).
    static std::vector<RaycastResult> RaycastAll(Vector2 screenPoint);

    // The object that took the current press, if any.
    static Ref<GameObject> currentSelectedGameObject();
    static void SetSelectedGameObject(const Ref<GameObject>& object);

    // Runs one frame of pointer routing. The frame loop calls it.
    static void Process();
    static void Reset();
};

} // namespace engine
