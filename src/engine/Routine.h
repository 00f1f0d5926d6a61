#pragma once
#include <functional>
#include <memory>
#include <utility>

#include "engine/Coroutine.h"

namespace engine {

class Component;
class Scene;

namespace detail {
// Scheduler-side state of one running routine.
struct RoutineState {
    enum class Wait { None, GameTime, RealTime, NextFrame, Until };
    co::coroutine_handle<> handle;
    Scene* scene = nullptr;
    uint32_t ownerId = 0, ownerGen = 0;
    uint64_t serial = 0;
    Wait wait = Wait::None;
    double target = 0;
    int64_t frame = 0;
    std::function<bool()> predicate;
    bool running = false;
    bool done = false;
    bool cancelled = false;
};
}  // namespace detail

// A timed routine: a coroutine started with Component::startRoutine. Its body runs at once up to
// its first co_await; after that it resumes after the frame's updates. It ends with its
// component's object (deactivation or destroy) or by stopRoutine.
class Routine {
public:
    struct promise_type {
        std::shared_ptr<detail::RoutineState> state = std::make_shared<detail::RoutineState>();
        Routine get_return_object() {
            return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
        }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept {
            state->done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    // Hands the coroutine over to the scheduler.
    co::coroutine_handle<promise_type> release() { return std::exchange(h_, {}); }

    // Awaiting a routine runs it as a child of the awaiting routine's component; the parent goes on
    // once the child has finished.
    struct ChildAwaiter {
        co::coroutine_handle<promise_type> child;
        std::shared_ptr<detail::RoutineState> childState;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(co::coroutine_handle<promise_type> parent);
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && { auto h = release(); return {h, h.promise().state}; }

private:
    explicit Routine(co::coroutine_handle<promise_type> h) : h_(h) {}
    co::coroutine_handle<promise_type> h_;
};

// Identifies a started routine so it can be stopped.
struct RoutineHandle {
    std::weak_ptr<detail::RoutineState> state;
    bool running() const {
        auto s = state.lock();
        return s && !s->done && !s->cancelled;
    }
};

namespace detail {
struct WaitAwaiter {
    RoutineState::Wait kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(co::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};
struct UntilAwaiter {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(co::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits `seconds` of game time (stands still while the time scale is 0).
inline detail::WaitAwaiter wait(double seconds) {
    return {detail::RoutineState::Wait::GameTime, seconds};
}
// Waits `seconds` of unscaled time.
inline detail::WaitAwaiter waitRealtime(double seconds) {
    return {detail::RoutineState::Wait::RealTime, seconds};
}
// Resumes on the next frame.
inline detail::WaitAwaiter nextFrame() { return {detail::RoutineState::Wait::NextFrame, 0}; }
// Tests `predicate` once per frame, from the next frame on, and resumes when it holds.
inline detail::UntilAwaiter until(std::function<bool()> predicate) {
    return {std::move(predicate)};
}

}  // namespace engine
