#include "app/FrameLoop.h"

#include <chrono>
#include <thread>

#include "app/FrameWait.h"
#include "app/Narrator.h"
#include "app/SessionTape.h"
#include "platform/App.h"
#include "platform/Backend.h"
#include "platform/ScriptDriver.h"
#include "platform/World.h"

void FrameLoop::run(const volatile std::sig_atomic_t& stop) {
    using clock = std::chrono::steady_clock;
    const double pace = tape->frame_pace(1.0 / 60);
    const auto frame_time = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(pace));
    auto last = clock::now();
    auto next = last + frame_time;
    // Frames as fast as they come (a replay at max speed): the game runs every one, the window shows about 60 a
    // second. Drawing each would hold the game to the display's pace.
    const bool unpaced = frame_time == clock::duration::zero();
    constexpr auto kShown = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / 60));
    auto drawn = last - kShown;
    while (!stop && !app->quit_requested()) {
        if (!backend->pump(*world))
            break;
        const auto now = clock::now();
        world->frame(tape->frame_step(std::chrono::duration<double>(now - last).count()));
        last = now;
        if (narrator)
            narrator->tick();
        tape->tick();
        if (tape->replay_finished() && !driver)
            break;
        if (driver) {
            driver->tick();
            if (driver->quit_requested())
                break;
        }
        if (!unpaced || driver || clock::now() - drawn >= kShown) {
            backend->draw(*world);
            drawn = clock::now();
        }
        // A replay keeps its recording's pace.
        if (const double idle = frame_wait(*backend, *world, pace); idle > 0 && !tape->replaying()) {
            backend->wait(*world, idle);
            next = clock::now() + frame_time;
            continue;
        }
        std::this_thread::sleep_until(next);
        next += frame_time;
        if (next < clock::now())
            next = clock::now() + frame_time; // fell behind: do not try to catch up
    }
}
