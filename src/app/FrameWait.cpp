#include "app/FrameWait.h"

#include <algorithm>

#include "platform/Backend.h"
#include "platform/World.h"

namespace {
// While nothing moves, the longest wait between two frames: controllers that look at the clock in update() (a
// countdown's text, a toast's end) are seen at least this often.
constexpr double kLongestWait = 0.1;
} // namespace

double frame_wait(const eng::Backend& backend, const eng::World& world, double pace) {
    if (!backend.still())
        return 0;
    const double due = world.due_in();
    if (due <= pace)
        return 0;
    return backend.wait_limit(std::min(due, kLongestWait));
}
