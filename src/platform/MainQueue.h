#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

// The one hand-over from worker threads to the main thread. Workers post; the frame drains in arrival order.
class MainQueue {
public:
    using Task = std::function<void()>;
    using Waker = void (*)();

    // Any thread.
    void post(Task task);
    // Main thread only: runs everything posted so far, unlocked, in order.
    void drain();
    bool empty() const;

    // A loop that sleeps while nothing moves is woken by `waker` (any thread) when a task comes to an empty queue,
    // and by wake() for news that is not a task (a script's line). None by default: a loop that never sleeps.
    void set_waker(Waker waker) { waker_.store(waker); }
    void wake() const {
        if (Waker w = waker_.load())
            w();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Task> tasks_;
    std::atomic<Waker> waker_{nullptr};
};

} // namespace eng
