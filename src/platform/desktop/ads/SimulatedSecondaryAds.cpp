/*
 * Acts out an ad network whose placements load, show and reload according to the simulation
 * settings, and reports each step to the registered listeners. initialize() has to complete, after
 * the scheduled delay, before a placement counts as ready. show() then hands a Showing to the
 * AdStage, whose callbacks lead into finish(), which starts the reload and reports the result. The
 * reloading_ map links these steps: is_ready() consults it, so a placement cannot be shown again
 * until its reload has run.
 */
#include "platform/desktop/ads/SimulatedSecondaryAds.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/desktop/ads/AdStage.h"

namespace eng {
namespace {
using Fill = AdSimulation::Fill;
}

SimulatedSecondaryAds::SimulatedSecondaryAds(const AdSimulation& settings)
    : schedule_(this, "secondary-ads", settings) {}

SimulatedSecondaryAds::~SimulatedSecondaryAds() = default;

// Null and already registered listeners are ignored, so one listener never hears an event twice.
// The pointers are not owned: a listener must be removed before it is destroyed.
void SimulatedSecondaryAds::add_listener(SecondaryAdListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void SimulatedSecondaryAds::remove_listener(SecondaryAdListener* listener) {
    std::erase(listeners_, listener);
}

void SimulatedSecondaryAds::each_listener(const std::function<void(SecondaryAdListener&)>& fn) {
    // A listener may remove itself meanwhile.
    auto list = listeners_;
    // Walks the copy but checks the live list before each call, so a listener removed by an
    // earlier callback is skipped. One added meanwhile is first called at the next event.
    for (auto* l : list)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end())
            fn(*l);
}

void SimulatedSecondaryAds::initialize(const std::string& game_id, bool test_mode) {
    Log::write("ads (simulated): secondary network initialising, game " + game_id + (test_mode ? ", test mode" : ""));
    if (initialized_ || initializing_)
        return;
    // Neither flag is set here, so a later call with a proper id can still initialise.
    if (game_id.empty()) {
        schedule_.later([this] { each_listener([](SecondaryAdListener& l) { l.on_error("Invalid game id"); }); });
        return;
    }
    initializing_ = true;
    schedule_.later([this] {
        // The flags change before listeners hear on_ready, so a listener that calls show() from
        // that callback already finds the placement ready.
        initializing_ = false;
        initialized_ = true;
        for (auto& [name, fill] : schedule_.settings().named_placements())
            if (fill != Fill::NoFill)
                each_listener([&placement = name](SecondaryAdListener& l) { l.on_ready(placement); });
    });
}

bool SimulatedSecondaryAds::is_ready(const std::string& placement) const {
    if (!initialized_ || placement.empty() || schedule_.settings().secondary(placement) == Fill::NoFill)
        return false;
    auto it = reloading_.find(placement);
    // A placement with no entry has not been shown yet and counts as loaded.
    return it == reloading_.end() || !it->second;
}

void SimulatedSecondaryAds::finish(const std::string& placement, AdShowResult result) {
    // Marked before on_finish goes out: a listener that calls show() again from there gets the
    // not-ready error instead of a second showing during the reload.
    reloading_[placement] = true;
    schedule_.later([this, placement] {
        reloading_[placement] = false;
        if (is_ready(placement))
            each_listener([&](SecondaryAdListener& l) { l.on_ready(placement); });
    });
    each_listener([&](SecondaryAdListener& l) { l.on_finish(placement, result); });
}

void SimulatedSecondaryAds::show(const std::string& placement) {
    if (!is_ready(placement)) {
        each_listener([&](SecondaryAdListener& l) { l.on_error("Placement " + placement + " is not ready"); });
        each_listener([&](SecondaryAdListener& l) { l.on_finish(placement, AdShowResult::Failed); });
        return;
    }
    if (schedule_.settings().secondary(placement) == Fill::ShowFail) {
        each_listener([&](SecondaryAdListener& l) { l.on_error("Simulated failure to show " + placement); });
        finish(placement, AdShowResult::Failed);
        return;
    }
    AdStage::Showing s;
    s.owner = this;
    s.title = "Placement";
    s.unit = placement;
    s.skippable = true;
    s.rewarded = true;
    s.on_skip = [this, placement] { finish(placement, AdShowResult::Skipped); };
    s.on_close = [this, placement](bool watched) {
        finish(placement, watched ? AdShowResult::Finished : AdShowResult::Skipped);
    };
    // If the stage refuses the ad, finish() is bypassed: listeners hear Failed, but no reload
    // starts and the placement stays ready.
    if (!AdStage::present(std::move(s))) {
        each_listener([&](SecondaryAdListener& l) { l.on_finish(placement, AdShowResult::Failed); });
        return;
    }
    each_listener([&](SecondaryAdListener& l) { l.on_start(placement); });
}

void SimulatedSecondaryAds::set_banner_position(AdPosition) {}

void SimulatedSecondaryAds::show_banner(const std::string& placement) {
    if (!is_ready(placement)) {
        each_listener([&](SecondaryAdListener& l) { l.on_error("Banner " + placement + " is not ready"); });
        return;
    }
    banner_ = placement;
    AdStage::show_banner("Banner " + placement);
}

void SimulatedSecondaryAds::hide_banner(bool destroy) {
    AdStage::hide_banner();
    if (destroy)
        banner_.clear();
}

} // namespace eng
