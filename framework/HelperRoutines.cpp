/*
 * Two coroutine bodies that wait on the engine's clocks and call back into the caller. The
 * callbacks are taken by value, so they live in the coroutine across its waits.
 */
#include "framework/HelperRoutines.h"

#include "engine/core/Time.h"

engine::Routine HelperRoutines::WaitFor(float secs, std::function<void()> cb) {
    co_await engine::WaitForSecondsRealtime{secs};
    cb();
}

engine::Routine HelperRoutines::AnimateValueChange(std::function<void(float)> onUpdate, float duration,
                                                   std::function<void()> onComplete, bool fixedUpdate) {
    auto clock = [fixedUpdate] { return fixedUpdate ? engine::Time::fixedTime() : engine::Time::time(); };
    const float start = clock();
    for (;;) {
        if (fixedUpdate)
            co_await engine::WaitForFixedUpdate{};
        else
            co_await engine::WaitForEndOfFrame{};
        const float r = (clock() - start) / duration;
        onUpdate(r);
        // With duration 0 the ratio is infinite or, if the clock has not moved, NaN. The negated
        // test ends the routine in both cases, where r >= 1 would miss NaN.
        if (!(r < 1.0f)) {
            if (onComplete) onComplete();
            co_return;
        }
    }
}
