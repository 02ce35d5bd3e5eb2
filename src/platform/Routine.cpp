/*
 * Holds how a routine ends on an exception, who destroys its coroutine frame, and when a timed
 * wait is over.
 */
#include "platform/Routine.h"

#include <string>

#include "platform/Log.h"
#include "platform/LogLines.h"
#include "platform/World.h"

namespace eng {

void Routine::promise_type::unhandled_exception() {
    // A routine that throws ends; the game goes on.
    try {
        // Rethrown to learn its type; once logged, the coroutine reaches its final suspend as
        // after a normal return.
        throw;
    } catch (const std::exception& e) {
        Log::write(std::string("routine") + log_lines::kStopped + e.what());
    } catch (...) {
        Log::write(std::string("routine") + log_lines::kStopped + "unknown exception");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_)
            handle_.destroy();
        handle_ = o.handle_;
        // Emptied, so that one owner destroys the frame.
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_)
        handle_.destroy();
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    World& w = World::current();
    p.wait = real_time ? WaitKind::RealTime : WaitKind::GameTime;
    // A point on the chosen clock: 1.5 seconds from 10 gives 11.5.
    p.wake_at = (real_time ? w.real_time() : w.game_time()) + seconds;
}

} // namespace eng
