#include "platform/MainQueue.h"

#include <exception>
#include <string>

#include "platform/Log.h"

namespace eng {

void MainQueue::post(Task task) {
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        first = tasks_.empty();
        tasks_.push_back(std::move(task));
    }
    // Later tasks find the loop awake already: it drains them all in its next frame.
    if (first)
        wake();
}

void MainQueue::drain() {
    std::vector<Task> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(tasks_);
    }
    // A task that throws is logged and the rest of the batch still runs: nothing posted is lost.
    for (auto& task : batch) {
        try {
            task();
        } catch (const std::exception& e) {
            Log::write(std::string("main queue: a task failed: ") + e.what());
        }
    }
}

bool MainQueue::empty() const {
    std::lock_guard lock(mutex_);
    return tasks_.empty();
}

} // namespace eng
