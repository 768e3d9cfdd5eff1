#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Object.h"

namespace engine {

class Behaviour;

enum class WaitKind { None, NextFrame, Seconds, RealSeconds, EndOfFrame, PhysicsStep, Until };

// The bookkeeping of one running routine, shared by the scheduler and handles.
struct RoutineState {
    std::coroutine_handle<> handle;
    Ref<Behaviour> owner;
    WaitKind wait = WaitKind::None;
    double wakeTime = 0;
    std::function<bool()> until;
    std::uint64_t waitFrame = 0; // frame in which the wait began
    std::uint64_t waitStep = 0;  // physics step count when the wait began
    bool running = false;
    bool stopped = false;
    bool finished = false;
    ~RoutineState();
    void DestroyFrame();
};

// The return type of a routine body: `Routine MyRoutine(...) { ...; co_await WaitForSeconds{1}; ... }`.
// Parameters are copied into the routine, so pass values, not references to temporaries.
class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    // Hands the coroutine frame over to the scheduler.
    std::coroutine_handle<promise_type> Release() {
        auto h = handle;
        handle = nullptr;
        return h;
    }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle(h) {}
    std::coroutine_handle<promise_type> handle;
};

// What StartRoutine returns. Empty, or naming a routine that may have ended.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state(std::move(s)) {}
    bool IsRunning() const {
        auto s = state.lock();
        return s && !s->finished && !s->stopped;
    }
    bool valid() const { return !state.expired(); }
    std::shared_ptr<RoutineState> lock() const { return state.lock(); }
    bool operator==(const RoutineHandle& other) const {
        return !state.owner_before(other.state) && !other.state.owner_before(state);
    }

private:
    std::weak_ptr<RoutineState> state;
};

namespace detail {
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
protected:
    static RoutineState& StateOf(std::coroutine_handle<Routine::promise_type> h) { return *h.promise().state; }
};
} // namespace detail

// Resumes in the next frame, after the frame hooks.
struct WaitForNextFrame : detail::WaitBase {
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
// Resumes once this many seconds of scaled game time have passed.
struct WaitForSeconds : detail::WaitBase {
    float seconds = 0;
    explicit WaitForSeconds(float s) : seconds(s) {}
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
// Resumes once this many seconds of real time have passed, whatever the time scale.
struct WaitForSecondsRealtime : detail::WaitBase {
    float seconds = 0;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
// Resumes at the end of the current frame, after it has been drawn.
struct WaitForEndOfFrame : detail::WaitBase {
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
// Resumes after the next physics step.
struct WaitForFixedUpdate : detail::WaitBase {
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
// Resumes at the first frame (after the frame hooks) at which the predicate holds.
struct WaitUntil : detail::WaitBase {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};

} // namespace engine
