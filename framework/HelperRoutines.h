#pragma once
// Routine bodies that run on the caller's own component rather than on the
// shared routine host, so they end with the caller's object.
#include <functional>

#include "engine/core/Routine.h"

class HelperRoutines {
public:
    // Waits secs seconds of real time, then calls cb. Not started: hand it to StartRoutine.
    static engine::Routine WaitFor(float secs, std::function<void()> cb);
    // Calls onUpdate with the unclamped ratio from the first resumption on; no call at the start.
    static engine::Routine AnimateValueChange(std::function<void(float)> onUpdate, float duration,
                                              std::function<void()> onComplete, bool fixedUpdate);
};
