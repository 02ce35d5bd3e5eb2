/*
 * Spaces the children of a container evenly by writing their local x and y.
 */
#include "platform/LineLayout.h"

namespace eng {

void lay_out_line(Object& container, Vec2 first, Vec2 step, bool active_only) {
    int place = 0;
    for (auto& child : container.children()) {
        if (child->destroy_pending() || (active_only && !child->active()))
            continue;
        // z is left alone; first.x 10 and step.x 50 put place 2 at x 110.
        child->position.x = first.x + step.x * static_cast<float>(place);
        child->position.y = first.y + step.y * static_cast<float>(place);
        ++place;
    }
}

} // namespace eng
