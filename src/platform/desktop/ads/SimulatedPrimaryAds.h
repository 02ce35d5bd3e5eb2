#pragma once
#include <memory>
#include <string>

#include "platform/Advertising.h"
#include "platform/desktop/ads/AdSchedule.h"
#include "platform/desktop/ads/AdSimulation.h"

namespace eng {

// The primary advertising network on the desktop: every load ends after the simulation's delay, as its settings
// say; shown ads appear on the AdStage.
class SimulatedPrimaryAds : public PrimaryAdNetwork {
public:
    explicit SimulatedPrimaryAds(const AdSimulation& settings);
    ~SimulatedPrimaryAds() override;

    std::shared_ptr<InterstitialAd> create_interstitial(const std::string& unit_id) override;
    RewardBasedVideo& reward_based_video() override;
    void load_rewarded_interstitial(const std::string& unit_id, const AdRequest& request,
                                    RewardedInterstitialLoaded done) override;
    std::shared_ptr<BannerView> create_banner(const std::string& unit_id, AdSize size, AdPosition position) override;

    // What a rewarded showing reports as earned (the game pays its own amount).
    static constexpr double kNetworkAmount = 10;

    // Internal: runs fn after the load delay, dropped when this network goes.
    void later(std::function<void()> fn) { schedule_.later(std::move(fn)); }
    const AdSimulation& settings() const { return schedule_.settings(); }

private:
    std::shared_ptr<RewardBasedVideo> video_;
    // Last, so that it is the first to go: nothing the network scheduled or shows outlives it.
    AdSchedule schedule_;
};

} // namespace eng
