/*
 * Loads and shows four ad formats of one network and turns watched rewards into chip requests.
 * start() loads an interstitial, a rewarded interstitial and the rewarded video; the banner is
 * created by the first ShowBanner. Closing an interstitial or a rewarded video loads the next one.
 * Both reward paths end in RewardChips::Send, each with its own guard against a repeated report: a
 * flag made for each showing of the rewarded interstitial, and iscompleteWatch for the shared
 * video. Callbacks that use the controller go through alive_, which on_destroy sets to false.
 */
#include "lobby/PrimaryAdsController.h"

#include <cstdio>

#include "lobby/AdSetting.h"
#include "lobby/RewardChips.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Toast.h"
#include "platform/World.h"

using eng::Log;

namespace {
// A network handler that runs `fn` only while the controller is there.
template <class F> auto guarded(std::weak_ptr<bool> alive, F fn) {
    // The lambda holds a weak pointer to the flag. After on_destroy the flag reads false, and once
    // the controller is freed lock() returns null; either way fn does not run, so the `this` it
    // captured is not touched.
    return [alive, fn](auto&&... args) {
        auto a = alive.lock();
        if (a && *a)
            fn(std::forward<decltype(args)>(args)...);
    };
}

// %g drops trailing zeros: 10.0 becomes "10" and 0.5 stays "0.5", where std::to_string would give
// "10.000000".
std::string amount_text(double amount) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", amount);
    return buf;
}
} // namespace

void PrimaryAdsController::awake() {
    bind_instance(instance);
    // No video of a new controller has earned anything yet.
    iscompleteWatch = false;
    // The ids must be in place before start(), which uses them for its first requests.
    androidInterstitial = AdSetting::Get("androidInterstitial", "sim-primary-interstitial");
    iosInterstitial = AdSetting::Get("iosInterstitial", "sim-primary-interstitial-ios");
    androidBanner = AdSetting::Get("androidBanner", "");
    iosBanner = AdSetting::Get("iosBanner", "sim-primary-banner-ios");
    androidReward = AdSetting::Get("androidReward", "sim-primary-rewarded-video");
    iosReward = AdSetting::Get("iosReward", "sim-primary-rewarded-video-ios");
    androidRewardedInterstitial = AdSetting::Get("androidRewardedInterstitial", "");
    iosRewardedInterstitial = AdSetting::Get("iosRewardedInterstitial", "sim-primary-rewarded-interstitial-ios");
}

void PrimaryAdsController::start() {
    if (!network()) {
        Log::write("primary ads: no advertising network; no ads");
        return;
    }
    RequestInterstitial();
    RequestRewardedInterstitial();
    // This must come before RequestRewardBasedVideo, which returns without loading while
    // rewardBasedVideo is null.
    InitRewardedVideo();
    RequestRewardBasedVideo();
}

void PrimaryAdsController::on_destroy() {
    *alive_ = false;
    // Null when start() found no network, since InitRewardedVideo is what sets it.
    if (rewardBasedVideo) {
        // The shared video outlives us in the network.
        rewardBasedVideo->on_loaded = nullptr;
        rewardBasedVideo->on_failed_to_load = nullptr;
        rewardBasedVideo->on_opening = nullptr;
        rewardBasedVideo->on_started = nullptr;
        rewardBasedVideo->on_rewarded = nullptr;
        rewardBasedVideo->on_closed = nullptr;
        rewardBasedVideo->on_leaving_application = nullptr;
    }
}

// Looked up anew at each call; the result can be null, so callers test it before use.
eng::PrimaryAdNetwork* PrimaryAdsController::network() const {
    return eng::world().services().primary_ads;
}

// The interstitial, the rewarded video and the banner share this request; the rewarded
// interstitial loads with a plain AdRequest.
eng::AdRequest PrimaryAdsController::StandardRequest() {
    return eng::AdRequest::Builder()
        .add_test_device("SIMULATOR")
        .add_extra("max_ad_content_rating", "T")
        .add_test_device("0123456789ABCDEF0123456789ABCDEF")
        .add_keyword("game")
        .tag_for_child_directed_treatment(false)
        .add_extra("color_bg", "9B30FF")
        .build();
}

void PrimaryAdsController::RequestInterstitial() {
    auto* net = network();
    if (!net)
        return;
    // Each request creates a new interstitial and replaces the held one. Its handlers are set
    // before load(), so that an early result is not missed.
    interstitial = net->create_interstitial(AdSetting::Trim(androidInterstitial));
    interstitial->on_loaded = [] { Log::write("HandleInterstitialLoaded event received"); };
    interstitial->on_failed_to_load = [](const std::string& message) {
        Log::write("HandleInterstitialFailedToLoad event received with message: " + message);
    };
    interstitial->on_opening = [] { Log::write("HandleInterstitialOpened event received"); };
    // This handler uses the controller, so it is guarded; the others here only log and capture
    // nothing.
    interstitial->on_closed = guarded(alive_, [this] {
        Log::write("HandleInterstitialClosed event received");
        RequestInterstitial();
    });
    interstitial->on_leaving_application = [] { Log::write("HandleInterstitialLeftApplication event received"); };
    interstitial->load(StandardRequest());
}

void PrimaryAdsController::RequestRewardedInterstitial() {
    auto* net = network();
    if (!net)
        return;
    net->load_rewarded_interstitial(AdSetting::Trim(androidRewardedInterstitial), eng::AdRequest{},
                                    guarded(alive_, [this](std::shared_ptr<eng::RewardedInterstitialAd> ad,
                                                           const std::string& error) { adLoadCallback(ad, error); }));
}

void PrimaryAdsController::adLoadCallback(std::shared_ptr<eng::RewardedInterstitialAd> ad, const std::string& error) {
    // A failed load leaves rewardedInterstitialAd as it was and starts no retry;
    // ShowRewardedInterstitialAd makes the next request.
    if (!error.empty() || !ad) {
        Log::write("Rewarded interstitial ad failed to load: " + error);
        return;
    }
    Log::write("Rewarded interstitial ad loaded");
    rewardedInterstitialAd = ad;
    ad->on_failed_to_present = [](const std::string&) {
        Log::write("Rewarded interstitial ad has failed to present.");
    };
    ad->on_presented = [] { Log::write("Rewarded interstitial ad has presented."); };
    ad->on_dismissed = [] { Log::write("Rewarded interstitial ad has dismissed presentation."); };
    ad->on_paid = [](long value, const std::string& currency) {
        Log::write("Rewarded interstitial ad has received a paid event: " + std::to_string(value) + " " + currency);
    };
}

void PrimaryAdsController::InitRewardedVideo() {
    auto* net = network();
    if (!net)
        return;
    // The network owns this one video, so a raw pointer is held, and setting the handlers replaces
    // whatever was set on it before.
    rewardBasedVideo = &net->reward_based_video();
    rewardBasedVideo->on_loaded = [] { Log::write("HandleRewardBasedVideoLoaded event received"); };
    rewardBasedVideo->on_failed_to_load = [](const std::string& message) {
        Log::write("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
    };
    rewardBasedVideo->on_opening = [] { Log::write("HandleRewardBasedVideoOpened event received"); };
    rewardBasedVideo->on_started = [] { Log::write("HandleRewardBasedVideoStarted event received"); };
    rewardBasedVideo->on_rewarded =
        guarded(alive_, [this](const eng::AdReward& reward) { HandleRewardBasedVideoRewarded(reward); });
    rewardBasedVideo->on_closed = guarded(alive_, [this] { HandleRewardBasedVideoClosed(); });
    rewardBasedVideo->on_leaving_application = [] {
        Log::write("HandleRewardBasedVideoLeftApplication event received");
    };
}

void PrimaryAdsController::RequestRewardBasedVideo() {
    if (!rewardBasedVideo)
        return;
    rewardBasedVideo->load(StandardRequest(), androidReward);
}

void PrimaryAdsController::RequestBanner() {
    auto* net = network();
    if (!net)
        return;
    bannerView = net->create_banner(AdSetting::Trim(androidBanner), eng::AdSize::Banner, eng::AdPosition::Bottom);
    bannerView->on_loaded = [] { Log::write("HandleAdLoaded event received"); };
    bannerView->on_failed_to_load = [](const std::string& message) {
        Log::write("HandleFailedToReceiveAd event received with message: " + message);
    };
    bannerView->on_opening = [] { Log::write("HandleAdOpened event received"); };
    bannerView->on_closed = [] { Log::write("HandleAdClosed event received"); };
    bannerView->on_leaving_application = [] { Log::write("HandleAdLeftApplication event received"); };
    bannerView->load(StandardRequest());
}

bool PrimaryAdsController::InterstitialLoaded() const {
    return interstitial && interstitial->is_loaded();
}

bool PrimaryAdsController::RewardedVideoLoaded() const {
    return rewardBasedVideo && rewardBasedVideo->is_loaded();
}

void PrimaryAdsController::ShowInterstitial() {
    if (InterstitialLoaded())
        interstitial->show();
}

void PrimaryAdsController::ShowRewardBasedVideo() {
    if (RewardedVideoLoaded())
        rewardBasedVideo->show();
    else
        Log::write("Reward based video ad is not ready yet");
}

void PrimaryAdsController::ShowRewardedInterstitialAd() {
    // The local copy keeps the ad alive through show() after the member is reset.
    if (auto ad = rewardedInterstitialAd) {
        // A rewarded interstitial shows once: the spent one is not held any more, so the choice of format and the
        // advertisement button fall through to the other formats until the next one loads.
        rewardedInterstitialAd.reset();
        // All copies of the callback share this flag, so a second report of the same showing finds
        // it true. The next showing gets a new flag.
        auto paid = std::make_shared<bool>(false);
        ad->show(guarded(alive_, [this, paid](const eng::AdReward& reward) {
            // One reward per showing, however often the network reports it.
            if (*paid)
                return;
            *paid = true;
            userEarnedRewardCallback(reward);
        }));
    }
    // Runs even when no ad was held, so a load that failed earlier gets another try whenever this
    // is called.
    RequestRewardedInterstitial();
}

void PrimaryAdsController::userEarnedRewardCallback(const eng::AdReward&) {
    Log::write("InterstitialReward ad granted");
    eng::Toast::show(RewardChips::kToast);
    RewardChips::Send();
}

// The reported amount is only logged; RewardChips::Send asks for the fixed 100 chips.
void PrimaryAdsController::HandleRewardBasedVideoRewarded(const eng::AdReward& reward) {
    Log::write("HandleRewardBasedVideoRewarded event received for " + amount_text(reward.amount) + " " + reward.type);
    if (iscompleteWatch) {
        // The same showing reported twice: it was paid already.
        Log::write("rewarded video: reward already requested for this showing");
        return;
    }
    // Set here and cleared in HandleRewardBasedVideoClosed, so the flag spans one showing:
    // rewarded, rewarded, closed gives one chip request and one toast.
    iscompleteWatch = true;
    RewardChips::Send();
}

// The toast waits for the close instead of appearing with the reward. A video closed with no
// reward reported leaves the flag false and shows none.
void PrimaryAdsController::HandleRewardBasedVideoClosed() {
    RequestRewardBasedVideo();
    Log::write("HandleRewardBasedVideoClosed event received");
    if (iscompleteWatch) {
        eng::Toast::show(RewardChips::kToast);
        iscompleteWatch = false;
    }
}

// The first call creates and loads the banner without calling show(); later calls show the held
// one again, for example after HideBanner.
void PrimaryAdsController::ShowBanner() {
    if (bannerView)
        bannerView->show();
    else
        RequestBanner();
}

void PrimaryAdsController::HideBanner() {
    if (bannerView)
        bannerView->hide();
}
