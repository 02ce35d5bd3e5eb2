#pragma once
#include <memory>
#include <string>

#include "platform/Advertising.h"
#include "platform/Behaviour.h"

// The primary advertising network: interstitial, rewarded video, rewarded interstitial and banner. On the
// connection object, so the loading, home and table scenes all reach it.
class PrimaryAdsController : public eng::Behaviour {
public:
    static inline PrimaryAdsController* instance = nullptr;

    std::shared_ptr<eng::BannerView> bannerView;
    std::shared_ptr<eng::InterstitialAd> interstitial;
    eng::RewardBasedVideo* rewardBasedVideo = nullptr;
    std::shared_ptr<eng::RewardedInterstitialAd> rewardedInterstitialAd;
    static inline bool iscompleteWatch = false;
    // Ad unit ids: settings of the same names, defaults below. Only the Android ones are used.
    std::string androidInterstitial;
    std::string iosInterstitial;
    std::string androidBanner;
    std::string iosBanner;
    std::string androidReward;
    std::string iosReward;
    std::string androidRewardedInterstitial;
    std::string iosRewardedInterstitial;

    void awake() override;
    void start() override;
    void on_destroy() override;

    void RequestInterstitial();
    void RequestRewardedInterstitial();
    void InitRewardedVideo();
    void RequestRewardBasedVideo();
    void RequestBanner();
    void ShowInterstitial();
    void ShowRewardBasedVideo();
    void ShowRewardedInterstitialAd();
    void ShowBanner();
    void HideBanner();

    bool InterstitialLoaded() const;
    bool RewardedVideoLoaded() const;

    // The rewarded video's handlers.
    void HandleRewardBasedVideoRewarded(const eng::AdReward& reward);
    void HandleRewardBasedVideoClosed();
    // The rewarded interstitial's load and reward callbacks.
    void adLoadCallback(std::shared_ptr<eng::RewardedInterstitialAd> ad, const std::string& error);
    void userEarnedRewardCallback(const eng::AdReward& reward);

    static eng::AdRequest StandardRequest();

private:
    eng::PrimaryAdNetwork* network() const;
    // Handlers hold this, not the controller: they may outlive it inside the network.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
