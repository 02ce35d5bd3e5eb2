#pragma once
#include <functional>
#include <string>

namespace eng {

class AdSimulation;

// The delayed calls of one simulated network: each runs after the simulation's load delay and is tagged with the
// network, so that the calls and what the network shows on the AdStage end when it goes.
class AdSchedule {
public:
    // `network` is the owner its showings name on the AdStage; `kind` goes into the tag.
    AdSchedule(const void* network, const char* kind, const AdSimulation& settings);
    ~AdSchedule();
    AdSchedule(const AdSchedule&) = delete;
    AdSchedule& operator=(const AdSchedule&) = delete;

    void later(std::function<void()> fn);
    const AdSimulation& settings() const { return settings_; }

private:
    const void* network_;
    const AdSimulation& settings_;
    std::string tag_;
};

} // namespace eng
