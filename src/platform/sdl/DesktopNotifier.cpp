/*
 * Hands notifications from the caller to a detached worker thread through a small locked queue.
 * The caller logs and enqueues, then wakes the worker, which takes one entry at a time and makes
 * the library call with the lock released. Both sides hold the same state block, whose flags end
 * the worker or turn later posts into log lines only.
 */
#include "platform/sdl/DesktopNotifier.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include <libnotify/notify.h>

#include "platform/Log.h"

namespace eng::sdl {

struct DesktopNotifier::Shared {
    // Guards the queue and both flags.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<std::string, std::string>> queue;
    bool stop = false;
    bool failed = false;
};

namespace {

// The entry being shown has already left the queue, so while one call hangs four more wait and the
// next post is dropped.
constexpr size_t kMaxWaiting = 4;

bool show(const std::string& title, const std::string& text, std::string& error) {
    NotifyNotification* n = notify_notification_new(title.c_str(), text.c_str(), "applications-games");
    notify_notification_set_urgency(n, NOTIFY_URGENCY_NORMAL);
    GError* err = nullptr;
    const gboolean ok = notify_notification_show(n, &err);
    if (!ok)
        error = err && err->message ? err->message : "no notification service";
    if (err)
        g_error_free(err);
    g_object_unref(G_OBJECT(n));
    return ok;
}

} // namespace

DesktopNotifier::DesktopNotifier() : shared_(std::make_shared<Shared>()) {
    // The worker owns libnotify; it holds the shared state, so it may outlive this object while a call hangs.
    std::thread([s = shared_] {
        bool ready = notify_init("Kalvo-Tenri");
        for (;;) {
            std::pair<std::string, std::string> next;
            {
                std::unique_lock lock(s->mutex);
                s->wake.wait(lock, [&] { return s->stop || !s->queue.empty(); });
                // Checked before the queue is read, as stop also ends the wait with an empty
                // queue.
                if (s->stop)
                    break;
                next = std::move(s->queue.front());
                s->queue.pop_front();
            }
            std::string error = ready ? std::string() : "libnotify did not start";
            if (ready && show(next.first, next.second, error))
                continue;
            Log::write("notification not shown (" + error + "); no more notifications this run");
            std::lock_guard lock(s->mutex);
            // The loop goes on: with posts now refused, the worker sleeps until stop is set.
            s->failed = true;
            s->queue.clear();
        }
        if (ready)
            notify_uninit();
    }).detach();
}

DesktopNotifier::~DesktopNotifier() {
    // No join: a call in progress finishes on its own, and waiting entries are discarded.
    std::lock_guard lock(shared_->mutex);
    shared_->stop = true;
    shared_->queue.clear();
    shared_->wake.notify_all();
}

void DesktopNotifier::post(const std::string& title, const std::string& text) {
    std::lock_guard lock(shared_->mutex);
    if (shared_->failed) {
        Log::write("notification: " + title + " / " + text + " (no notification service)");
        return;
    }
    if (shared_->queue.size() >= kMaxWaiting) {
        Log::write("notification dropped: " + title + " / " + text + " (the service is not answering)");
        return;
    }
    Log::write("notification: " + title + " / " + text);
    shared_->queue.emplace_back(title, text);
    shared_->wake.notify_one();
}

} // namespace eng::sdl
