#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/Advertising.h"
#include "platform/desktop/ads/AdSchedule.h"
#include "platform/desktop/ads/AdSimulation.h"

namespace eng {

// The secondary advertising network on the desktop: after initialisation every placement that the simulation
// fills becomes ready after the load delay, and again after each showing.
class SimulatedSecondaryAds : public SecondaryAdNetwork {
public:
    explicit SimulatedSecondaryAds(const AdSimulation& settings);
    ~SimulatedSecondaryAds() override;

    void add_listener(SecondaryAdListener* listener) override;
    void remove_listener(SecondaryAdListener* listener) override;
    void initialize(const std::string& game_id, bool test_mode) override;
    bool is_ready(const std::string& placement) const override;
    void show(const std::string& placement) override;
    void set_banner_position(AdPosition position) override;
    void show_banner(const std::string& placement) override;
    void hide_banner(bool destroy) override;

private:
    void each_listener(const std::function<void(SecondaryAdListener&)>& fn);
    void finish(const std::string& placement, AdShowResult result);

    std::vector<SecondaryAdListener*> listeners_;
    bool initialized_ = false;
    bool initializing_ = false;
    // Placements shown and not reloaded yet.
    std::map<std::string, bool> reloading_;
    std::string banner_;
    // Last, so that it is the first to go: nothing the network scheduled or shows outlives it.
    AdSchedule schedule_;
};

} // namespace eng
