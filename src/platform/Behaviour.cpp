/*
 * Destroying a behaviour clears static references still pointing at it, then unregisters it from
 * the world.
 */
#include "platform/Behaviour.h"

#include "platform/World.h"

namespace eng {

Behaviour::~Behaviour() {
    for (void** slot : instance_slots_)
        if (*slot == static_cast<void*>(this))
            *slot = nullptr;
    // There may be no current world by now; then nothing needs forgetting.
    if (live_)
        if (World* w = World::current_or_null())
            w->forget(*this);
}

} // namespace eng
