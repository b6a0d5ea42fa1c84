#pragma once
// A Sequence is a coroutine of a behaviour: `co_await Wait{s}` resumes it in
// the sequence phase of the first frame at which s seconds of game time have
// passed (always a later frame), `co_await NextFrame{}` in the next frame.
// The World's Scheduler owns a started sequence; it stops with its
// behaviour's object.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/core/Coroutine.h"
#include "platform/core/SequenceFrames.h"

namespace pb {

class Scheduler;

class Sequence {
  public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        double resumeTime = 0;
        std::uint64_t resumeFrame = 0;

        Sequence get_return_object() {
            return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        // Suspended until the Scheduler registers it, then run to the first wait.
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        static void* operator new(std::size_t size) { return SequenceFrames::Allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            SequenceFrames::Free(frame, size);
        }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Sequence() { Reset(); }

    Handle Release() { return std::exchange(handle_, {}); }

  private:
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

// The Scheduler keeps the resume times (Scheduler.cpp).
struct Wait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace pb
