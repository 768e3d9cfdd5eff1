/*
 * Holds the coroutine side of routines: who destroys a frame, and what a co_await records. Each
 * awaiter only writes its wait kind, with a wake time or predicate where one applies, into the
 * RoutineState reached through the promise, so that state must be attached before the body reaches
 * its first co_await. Routine owns the frame until Release hands it over; from then on
 * RoutineState destroys it.
 */
#include "engine/core/Routine.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/internal/WorldInternals.h"

namespace engine {

RoutineState::~RoutineState() { DestroyFrame(); }

// A frame must not be destroyed while its own code is executing, so a call made with running set
// leaves it alone. The handle is cleared before destroy() because destructors of the frame's
// locals could lead back here and destroy it a second time.
void RoutineState::DestroyFrame() {
    if (handle && !running) {
        auto h = handle;
        handle = nullptr;
        h.destroy();
    }
}

void Routine::promise_type::unhandled_exception() {
    // A failure ends this routine alone; the others go on.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in a routine: ") + e.what());
    } catch (...) {
        Log::Error("Exception in a routine");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle) handle.destroy();
        handle = other.handle;
        other.handle = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle) handle.destroy();
}

void WaitForNextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    StateOf(h).wait = WaitKind::NextFrame;
}

void WaitForSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    auto& s = StateOf(h);
    s.wait = WaitKind::Seconds;
    // The wait is stored as an absolute time: at time 10, WaitForSeconds{1.5} gives a wakeTime of
    // 11.5.
    s.wakeTime = WorldInternals::time().time + seconds;
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    auto& s = StateOf(h);
    s.wait = WaitKind::RealSeconds;
    s.wakeTime = WorldInternals::time().realtime + seconds;
}

void WaitForEndOfFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    StateOf(h).wait = WaitKind::EndOfFrame;
}

void WaitForFixedUpdate::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    StateOf(h).wait = WaitKind::PhysicsStep;
}

void WaitUntil::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    auto& s = StateOf(h);
    s.wait = WaitKind::Until;
    s.until = predicate;
}

} // namespace engine
