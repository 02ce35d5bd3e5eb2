#pragma once
#include "platform/Object.h"
#include "platform/Vec.h"

namespace eng {

// Lays the children of `container` out in a line, in child order: the first at `first`, each next one `step`
// further (local positions). Children being destroyed take no place; with `active_only`, hidden ones neither.
void lay_out_line(Object& container, Vec2 first, Vec2 step, bool active_only = false);

} // namespace eng
