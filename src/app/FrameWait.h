#pragma once

namespace eng {
class Backend;
class World;
} // namespace eng

// How long a run may go without a frame: nothing changed on screen in the last one and nothing is due before the
// next, so it waits for input, a posted task or the next timed thing instead of drawing the same picture again.
// 0 when the next frame is needed at the frames' `pace` (seconds).
double frame_wait(const eng::Backend& backend, const eng::World& world, double pace);
