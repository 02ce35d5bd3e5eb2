#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

// The one hand-over from worker threads to the main thread. Workers post; the frame drains in arrival order.
class MainQueue {
public:
    using Task = std::function<void()>;

    // Any thread.
    void post(Task task);
    // Main thread only: runs everything posted so far, unlocked, in order.
    void drain();
    bool empty() const;

private:
    mutable std::mutex mutex_;
    std::vector<Task> tasks_;
};

} // namespace eng
