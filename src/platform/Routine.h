#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace eng {

class Object;

// What a suspended routine waits for.
enum class WaitKind { None, GameTime, RealTime, NextFrame, External };

// A timed routine: a C++20 coroutine that the world runs, owned by an Object and ended with it.
//   Routine blink(Object& o) { co_await wait(1.0); ... }
//   world.start_routine(owner, blink(o));
class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double wake_at = 0;
        bool external_ready = false;
        // Made when the routine first awaits a callback: a timed wait needs none.
        std::shared_ptr<bool> alive;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        ~promise_type() {
            if (alive)
                *alive = false;
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    Handle release() {
        auto h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_{};
};

// Awaiters. Each has a user-declared constructor: g++ 12 miscompiles co_await on brace-initialised aggregates.
struct WaitSeconds {
    WaitSeconds(double seconds, bool real_time) : seconds(seconds), real_time(real_time) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
    double seconds;
    bool real_time;
};

struct NextFrame {
    NextFrame() {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::NextFrame; }
    void await_resume() const noexcept {}
};

// Waits in game time (scaled).
inline WaitSeconds wait(double seconds) {
    return WaitSeconds(seconds, false);
}
// Waits in real time (unscaled).
inline WaitSeconds wait_real(double seconds) {
    return WaitSeconds(seconds, true);
}
inline NextFrame next_frame() {
    return NextFrame();
}

// Awaits a result delivered later on the main thread through a callback:
//   HttpResponse r = co_await Await<HttpResponse>([&](auto done) { http.get(url, false, done); });
template <class T> class Await {
public:
    using Done = std::function<void(const T&)>;
    explicit Await(std::function<void(Done)> start) : start_(std::move(start)), slot_(std::make_shared<Slot>()) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        auto& promise = h.promise();
        promise.wait = WaitKind::External;
        promise.external_ready = false;
        if (!promise.alive)
            promise.alive = std::make_shared<bool>(true);
        std::weak_ptr<bool> alive = promise.alive;
        auto slot = slot_;
        auto* p = &promise;
        start_([slot, alive, p](const T& value) {
            slot->value = value;
            // The routine may have ended with its owner meanwhile.
            if (auto a = alive.lock(); a && *a)
                p->external_ready = true;
        });
    }
    T await_resume() { return std::move(*slot_->value); }

private:
    struct Slot {
        std::optional<T> value;
    };
    std::function<void(Done)> start_;
    std::shared_ptr<Slot> slot_;
};

} // namespace eng
