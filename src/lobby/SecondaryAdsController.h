#pragma once
#include <string>

#include "platform/Advertising.h"
#include "platform/Behaviour.h"
#include "platform/Routine.h"

// The secondary advertising network, the fallback when the primary one has nothing loaded. On the connection
// object, so the loading, home and table scenes all reach it.
class SecondaryAdsController : public eng::Behaviour, public eng::SecondaryAdListener {
public:
    static inline SecondaryAdsController* instance = nullptr;

    // Game and placement ids: settings of the same names, defaults below. Only the Android ones are used.
    std::string PlayStoreID;
    std::string AppStoreID;
    bool isTestAd = true;
    std::string BannerIdAndroid;
    std::string BannerIdIOS;
    std::string InterstitialIdAndroid;
    std::string InterstitialIdIOS;
    std::string RewardedIdAndroid;
    std::string RewardedIdIOS;

    void awake() override;
    void on_destroy() override;

    void InitialiseAdvertisment();
    void ShowInterstitialPlacement();
    void ShowRewardedPlacement();
    bool interstitialLoaded() const;
    bool rewardedLoaded() const;
    void ShowBannerPlacement();
    void HideBanner();
    eng::Routine RepeatShowBanner();

    void on_ready(const std::string& placement) override;
    void on_error(const std::string& message) override;
    void on_start(const std::string& placement) override;
    void on_finish(const std::string& placement, eng::AdShowResult result) override;

private:
    eng::SecondaryAdNetwork* network() const;
    bool banner_retry_ = false;
    bool rewarded_showing_ = false;
    int banner_generation_ = 0;
};
