/*
 * Listens to the network, shows interstitial, rewarded and banner placements when they are ready,
 * and asks for chips when a rewarded one is finished. awake reads the ids before it initialises
 * the network with them. A banner that is not ready is tried again after a second by a routine;
 * banner_retry_ keeps that chain single and banner_generation_ lets HideBanner cancel it. A reward
 * runs from ShowRewardedPlacement to on_finish, joined by rewarded_showing_.
 */
#include "lobby/SecondaryAdsController.h"

#include "lobby/AdSetting.h"
#include "lobby/RewardChips.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/World.h"

using eng::Log;

void SecondaryAdsController::awake() {
    bind_instance(instance);
    PlayStoreID = AdSetting::Get("PlayStoreID", "sim-game-android");
    AppStoreID = AdSetting::Get("AppStoreID", "sim-game-ios");
    // A missing setting reads as 1, so test mode is on unless the setting holds another number.
    isTestAd = eng::world().services().settings->get_int("Ads.isTestAd", 1) == 1;
    BannerIdAndroid = AdSetting::Get("BannerIdAndroid", "");
    BannerIdIOS = AdSetting::Get("BannerIdIOS", "Banner_iOS");
    InterstitialIdAndroid = AdSetting::Get("InterstitialIdAndroid", "Interstitial_Android");
    InterstitialIdIOS = AdSetting::Get("InterstitialIdIOS", "Interstitial_iOS");
    RewardedIdAndroid = AdSetting::Get("RewardedIdAndroid", "Rewarded_Android");
    RewardedIdIOS = AdSetting::Get("RewardedIdIOS", "Rewarded_iOS");
    InitialiseAdvertisment();
}

void SecondaryAdsController::on_destroy() {
    // The network was given a plain pointer to this listener, so it must be taken back before the
    // controller goes.
    if (auto* net = network())
        net->remove_listener(this);
}

eng::SecondaryAdNetwork* SecondaryAdsController::network() const {
    return eng::world().services().secondary_ads;
}

void SecondaryAdsController::InitialiseAdvertisment() {
    auto* net = network();
    if (!net) {
        Log::write("secondary ads: no advertising network; no ads");
        return;
    }
    // Registered before initialize(), so that events raised during that call can reach this
    // listener.
    net->add_listener(this);
    net->initialize(PlayStoreID, isTestAd);
}

bool SecondaryAdsController::interstitialLoaded() const {
    auto* net = network();
    return net && net->is_ready(InterstitialIdAndroid);
}

bool SecondaryAdsController::rewardedLoaded() const {
    auto* net = network();
    return net && net->is_ready(RewardedIdAndroid);
}

void SecondaryAdsController::ShowInterstitialPlacement() {
    if (interstitialLoaded())
        network()->show(InterstitialIdAndroid);
}

void SecondaryAdsController::ShowRewardedPlacement() {
    if (!rewardedLoaded()) {
        Log::write("Rewarded ad is not loaded yet.......");
        return;
    }
    // Set before show(), since on_finish reads it and could be called before show() returns.
    rewarded_showing_ = true;
    network()->show(RewardedIdAndroid);
}

void SecondaryAdsController::ShowBannerPlacement() {
    auto* net = network();
    if (net && net->is_ready(BannerIdAndroid)) {
        banner_retry_ = false;
        net->set_banner_position(eng::AdPosition::BottomCenter);
        net->show_banner(BannerIdAndroid);
        return;
    }
    // One retry chain at a time, however often this is called.
    if (banner_retry_)
        return;
    banner_retry_ = true;
    eng::world().start_routine(object(), RepeatShowBanner());
}

eng::Routine SecondaryAdsController::RepeatShowBanner() {
    // HideBanner raises the counter: a routine that noted 3 and wakes to find 4 ends without
    // showing. It also leaves banner_retry_ alone, which may by then belong to a newer chain.
    const int generation = banner_generation_;
    co_await eng::wait(1.0);
    if (generation != banner_generation_)
        co_return; // hidden meanwhile
    // Cleared first, or ShowBannerPlacement would take the chain as still running and start no
    // further retry.
    banner_retry_ = false;
    ShowBannerPlacement();
}

void SecondaryAdsController::HideBanner() {
    // A banner still waiting to be ready must not appear after it was hidden.
    ++banner_generation_;
    banner_retry_ = false;
    if (auto* net = network())
        net->hide_banner(false);
}

void SecondaryAdsController::on_ready(const std::string& placement) {
    Log::write("Ads are ready. " + placement);
}

void SecondaryAdsController::on_error(const std::string& message) {
    Log::write("ERROR : " + message);
}

void SecondaryAdsController::on_start(const std::string& placement) {
    Log::write("Video Ads started. " + placement);
}

void SecondaryAdsController::on_finish(const std::string& placement, eng::AdShowResult result) {
    Log::write("secondary ad " + placement + " ended: " +
               (result == eng::AdShowResult::Finished  ? "finished"
                : result == eng::AdShowResult::Skipped ? "skipped"
                                                       : "failed"));
    if (placement != RewardedIdAndroid)
        return;
    // Paid once for each showing that this controller asked for.
    const bool asked = rewarded_showing_;
    // Cleared whatever the result, so a skipped or failed showing cannot lend its flag to a later
    // report.
    rewarded_showing_ = false;
    if (result == eng::AdShowResult::Finished && asked)
        RewardChips::Send();
}
