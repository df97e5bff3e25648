// Timed sequences: C++20 coroutines started on a component and resumed by the frame loop.
//
//   Sequence Blink(Component& c) {
//       co_await WaitSeconds(1.0f);      // scaled game time
//       co_await WaitRealSeconds(2.0f);  // real time, runs at time scale 0 too
//       co_await NextFrame();
//       Until ready([this] { return done; });
//       co_await ready;
//       Sequence inner = OtherSequence(name);
//       co_await inner;                  // runs nested, continues when it ends
//   }
//
// A sequence runs synchronously up to its first wait when it is started.
//
// GCC 12 destroys the temporaries of a co_await expression twice (a lambda passed to Until, or
// an argument copied into a nested sequence's parameter). Only waits with trivial arguments may be
// awaited in place (WaitSeconds, WaitRealSeconds, NextFrame); bind anything else to a named local
// first, as above. tests/core/CoroutineUsageTest.cpp checks the tree for it.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class Sequence {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        std::coroutine_handle<> continuation;
        std::exception_ptr error;
        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a sequence runs it nested inside the awaiting one.
    bool await_ready() const noexcept { return Done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
        handle_.promise().continuation = parent;
        return handle_;
    }
    void await_resume() const {
        if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Waits `seconds` of scaled game time (stands still at time scale 0). Reusable: the same value
// can be awaited again and waits afresh each time. A wait always lasts at least one frame.
struct WaitSeconds {
    float seconds = 0.0f;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// Waits `seconds` of real time, unaffected by the time scale.
struct WaitRealSeconds {
    float seconds = 0.0f;
    explicit WaitRealSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// Resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// Resumes in the first frame (from the next one on) in which `condition` is true.
struct Until {
    std::function<bool()> condition;
    explicit Until(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};

// Identifies a started sequence so it can be stopped.
class SequenceHandle {
public:
    SequenceHandle() = default;
    explicit SequenceHandle(uint64_t id) : id_(id) {}
    uint64_t Id() const { return id_; }
    bool Valid() const { return id_ != 0; }

private:
    uint64_t id_ = 0;
};

}  // namespace engine
