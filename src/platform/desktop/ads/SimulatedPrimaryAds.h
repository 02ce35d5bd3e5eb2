#pragma once
#include <memory>
#include <string>

#include "platform/desktop/ads/AdSimulation.h"
#include "platform/Advertising.h"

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
    void later(std::function<void()> fn);
    const AdSimulation& settings() const { return settings_; }
    const std::string& tag() const { return tag_; }

private:
    const AdSimulation& settings_;
    std::string tag_;
    std::shared_ptr<RewardBasedVideo> video_;
};

} // namespace eng
