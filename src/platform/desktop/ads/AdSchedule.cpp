/*
 * Queues callbacks on the world's timer with the stage object as their owner; on destruction it
 * cancels those still waiting by tag, then withdraws the network's ad.
 */
#include "platform/desktop/ads/AdSchedule.h"

#include <sstream>

#include "platform/World.h"
#include "platform/desktop/ads/AdSimulation.h"
#include "platform/desktop/ads/AdStage.h"

namespace eng {

AdSchedule::AdSchedule(const void* network, const char* kind, const AdSimulation& settings)
    : network_(network), settings_(settings) {
    std::ostringstream s;
    // The address keeps two networks of one kind apart.
    s << kind << "@" << network;
    tag_ = s.str();
}

AdSchedule::~AdSchedule() {
    if (auto* w = World::current_or_null()) {
        // Looked up, not made: anchor() would build a stage.
        if (Object* o = w->persistent_root().find("Ad_Stage"))
            w->cancel_invoke(*o, tag_);
        AdStage::withdraw(network_);
    }
}

void AdSchedule::later(std::function<void()> fn) {
    world().invoke(AdStage::anchor(), settings_.load_delay, std::move(fn), tag_);
}

} // namespace eng
