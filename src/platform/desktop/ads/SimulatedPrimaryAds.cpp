/*
 * Simulates the primary advertising network: ads load after a delay, then show on the shared
 * AdStage, with handlers fired in the order a client would meet them. The simulation settings are
 * read twice, when a load is asked for to decide whether it fills, and again at show() to decide
 * whether showing fails. Delayed calls and stage callbacks hold an ad weakly, so one its client
 * has let go is not kept alive by them. Interstitials, the video and banners share their loading
 * code; a rewarded interstitial is created already loaded.
 */
#include "platform/desktop/ads/SimulatedPrimaryAds.h"

#include <sstream>

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/desktop/ads/AdStage.h"

namespace eng {
namespace {
using Fill = AdSimulation::Fill;

// Why a simulated load fails, or null when it fills.
const char* load_failure(bool bad_unit, Fill fill) {
    if (bad_unit)
        return "Invalid ad unit id";
    if (fill == Fill::NoFill)
        return "No fill";
    return nullptr;
}

// Runs a handler through a copy, so that it may replace the ad that holds it.
template <class Fn, class... Args> void fire(const Fn& handler, Args&&... args) {
    if (auto copy = handler)
        copy(std::forward<Args>(args)...);
}

// Logs how many entries the request has, not what they are.
std::string describe(const AdRequest& r) {
    std::ostringstream s;
    s << r.test_devices.size() << " test devices, " << r.keywords.size() << " keywords, " << r.extras.size()
      << " extras";
    return s.str();
}

// What the kinds of ad that load themselves share: their network, unit and loaded state, and the load.
template <class Self> class SimLoading : public std::enable_shared_from_this<Self> {
public:
    // Nothing more to do when a load fills; a kind that does more hides it.
    void filled() {}

protected:
    // Derived classes must be owned by a shared_ptr, since loading and showing call
    // shared_from_this().
    SimLoading(SimulatedPrimaryAds& net, std::string unit) : net_(net), unit_(std::move(unit)) {}

    // Logged; after the delay it loads or fails as the simulation fills `format` at the time of asking. An ad gone
    // meanwhile hears nothing, and with `latest_only` neither does a load that a later one replaced.
    void simulate_load(const std::string& what, const char* format, const AdRequest& request, bool latest_only) {
        Log::write("ads (simulated): " + what + " " + unit_ + " loading, " + describe(request));
        std::weak_ptr<Self> self = this->shared_from_this();
        // Decided now and captured, so a change of settings during the delay does not alter this
        // load.
        const char* why = load_failure(unit_.empty(), net_.settings().primary(format));
        // Numbers the loads so that a delayed call can tell whether it is still the newest. With
        // two loads in a row the first call holds 1 while the counter says 2, and with
        // `latest_only` it returns silently.
        const int load = ++loads_;
        net_.later([self, why, load, latest_only] {
            auto ad = self.lock();
            if (!ad || (latest_only && ad->loads_ != load))
                return;
            if (why)
                return fire(ad->on_failed_to_load, std::string(why));
            ad->loaded_ = true;
            // `ad` points to the derived type, so a filled() declared there is the one called,
            // without a virtual. It runs before the client hears of the load, which means a banner
            // is already up when on_loaded fires.
            ad->filled();
            fire(ad->on_loaded);
        });
    }

    SimulatedPrimaryAds& net_;
    std::string unit_;
    bool loaded_ = false;
    int loads_ = 0;
};

// A full-screen ad without a reward or a skip button, so Close is the only way to end it.
class SimInterstitial : public InterstitialAd, public SimLoading<SimInterstitial> {
public:
    SimInterstitial(SimulatedPrimaryAds& net, std::string unit) : SimLoading(net, std::move(unit)) {}
    // Passes false, so overlapping loads each report their own result.
    void load(const AdRequest& request) override { simulate_load("interstitial", "interstitial", request, false); }
    bool is_loaded() const override { return loaded_; }
    void show() override {
        if (!loaded_)
            return Log::write("ads (simulated): interstitial " + unit_ + " shown before it loaded");
        // A load is good for one showing; showing again takes another load().
        loaded_ = false;
        std::weak_ptr<SimInterstitial> self = shared_from_this();
        AdStage::Showing s;
        // The same pointer the schedule was built with, which is how AdStage::withdraw()
        // recognises this network's ads.
        s.owner = &net_;
        s.title = "Interstitial";
        s.unit = unit_;
        s.on_close = [self](bool) {
            if (auto ad = self.lock())
                fire(ad->on_closed);
        };
        if (net_.settings().primary("interstitial") == Fill::ShowFail) {
            // It opens and closes at once, as an ad that cannot play.
            fire(on_opening);
            fire(on_closed);
            return;
        }
        // Opening is reported only once the stage has taken the ad.
        if (!AdStage::present(std::move(s)))
            return;
        fire(on_opening);
    }
};

// One video for the whole network: a new load replaces the one under way.
class SimVideo : public RewardBasedVideo, public SimLoading<SimVideo> {
public:
    explicit SimVideo(SimulatedPrimaryAds& net) : SimLoading(net, "") {}
    // The unit comes with each load, not with the object. An empty one makes the load fail as an
    // invalid unit.
    void load(const AdRequest& request, const std::string& unit_id) override {
        unit_ = unit_id;
        simulate_load("rewarded video", "video", request, true);
    }
    bool is_loaded() const override { return loaded_; }
    void show() override {
        if (!loaded_)
            return Log::write("ads (simulated): rewarded video shown before it loaded");
        loaded_ = false;
        std::weak_ptr<SimVideo> self = shared_from_this();
        AdStage::Showing s;
        s.owner = &net_;
        s.title = "Rewarded video";
        s.unit = unit_;
        s.skippable = true;
        s.rewarded = true;
        // The reward is given at the end of the video, while the overlay is still open; on_closed
        // follows when it is closed. Skipping or closing earlier brings on_closed alone.
        s.on_watch_end = [self] {
            if (auto v = self.lock())
                fire(v->on_rewarded, AdReward{SimulatedPrimaryAds::kNetworkAmount, "coins"});
        };
        // Shared by skip and close, since the client hears the same event for both.
        auto closed = [self] {
            if (auto v = self.lock())
                fire(v->on_closed);
        };
        s.on_skip = closed;
        s.on_close = [closed](bool) { closed(); };
        if (net_.settings().primary("video") == Fill::ShowFail) {
            fire(on_opening);
            fire(on_closed);
            return;
        }
        if (!AdStage::present(std::move(s)))
            return;
        fire(on_opening);
        fire(on_started);
    }
};

// Made only after its load has filled, so it has no loading state, just a flag that allows one
// showing.
class SimRewardedInterstitial : public RewardedInterstitialAd,
                                public std::enable_shared_from_this<SimRewardedInterstitial> {
public:
    SimRewardedInterstitial(SimulatedPrimaryAds& net, std::string unit) : net_(net), unit_(std::move(unit)) {}
    void show(std::function<void(const AdReward&)> on_user_earned_reward) override {
        // Unlike the interstitial and the video, each refusal here is reported through
        // on_failed_to_present.
        if (shown_)
            return fire(on_failed_to_present, std::string("The ad has been shown already"));
        if (net_.settings().primary("rewarded_interstitial") == Fill::ShowFail)
            return fire(on_failed_to_present, std::string("Simulated failure to present"));
        std::weak_ptr<SimRewardedInterstitial> self = shared_from_this();
        AdStage::Showing s;
        s.owner = &net_;
        s.title = "Rewarded interstitial";
        s.unit = unit_;
        s.skippable = true;
        s.rewarded = true;
        // The handler is held by the closure itself, not through the weak pointer, so the reward
        // arrives even if the client has dropped the ad meanwhile.
        s.on_watch_end = [reward = std::move(on_user_earned_reward)] {
            fire(reward, AdReward{SimulatedPrimaryAds::kNetworkAmount, "coins"});
        };
        auto dismissed = [self] {
            if (auto ad = self.lock())
                fire(ad->on_dismissed);
        };
        s.on_skip = dismissed;
        s.on_close = [dismissed](bool) { dismissed(); };
        if (!AdStage::present(std::move(s)))
            return fire(on_failed_to_present, std::string("Another ad is showing"));
        // Set only after the stage accepted it, so an ad refused because another was showing can
        // be tried again.
        shown_ = true;
        fire(on_presented);
        fire(on_paid, 1000L, std::string("USD"));
    }

private:
    SimulatedPrimaryAds& net_;
    std::string unit_;
    bool shown_ = false;
};

// Shows and hides the stage's one banner strip. `wanted_` is what the client asked for and
// `visible_` what this banner has put up; they differ while a load is under way.
class SimBanner : public BannerView, public SimLoading<SimBanner> {
public:
    SimBanner(SimulatedPrimaryAds& net, std::string unit) : SimLoading(net, std::move(unit)) {}
    ~SimBanner() override {
        // Hides only what this banner put up, and only while a world exists, because hide_banner()
        // goes through the stage in it.
        if (visible_ && World::current_or_null())
            AdStage::hide_banner();
    }
    void load(const AdRequest& request) override { simulate_load("banner", "banner", request, false); }
    // A banner asked to show while it loaded shows once it has.
    void filled() {
        if (wanted_)
            show();
    }
    // Before the load has filled this just records the wish, and filled() calls it again later.
    void show() override {
        wanted_ = true;
        if (!loaded_)
            return;
        visible_ = true;
        AdStage::show_banner("Banner " + unit_);
    }
    void hide() override {
        // Clearing the wish also stops a load still under way from putting the banner up.
        wanted_ = false;
        if (visible_)
            AdStage::hide_banner();
        visible_ = false;
    }

private:
    // Starts true, so a new banner appears as soon as it loads unless hide() was called first.
    bool wanted_ = true;
    bool visible_ = false;
};
} // namespace

SimulatedPrimaryAds::SimulatedPrimaryAds(const AdSimulation& settings) : schedule_(this, "primary-ads", settings) {
    // Created once and kept with the network, so the handlers a client sets on it stay across
    // loads. The video only stores the reference here, as this object is still being built.
    video_ = std::make_shared<SimVideo>(*this);
}

SimulatedPrimaryAds::~SimulatedPrimaryAds() = default;

std::shared_ptr<InterstitialAd> SimulatedPrimaryAds::create_interstitial(const std::string& unit_id) {
    return std::make_shared<SimInterstitial>(*this, unit_id);
}

RewardBasedVideo& SimulatedPrimaryAds::reward_based_video() {
    return *video_;
}

// The client gets no object until the load fills. `done` then receives either a null ad with the
// reason, or the ad with an empty reason. The fill mode is taken when the load is asked for, not
// after the delay.
void SimulatedPrimaryAds::load_rewarded_interstitial(const std::string& unit_id, const AdRequest& request,
                                                     RewardedInterstitialLoaded done) {
    Log::write("ads (simulated): rewarded interstitial " + unit_id + " loading, " + describe(request));
    const Fill fill = settings().primary("rewarded_interstitial");
    later([this, unit_id, fill, done = std::move(done)] {
        if (const char* why = load_failure(unit_id.empty(), fill))
            return fire(done, nullptr, std::string(why));
        fire(done, std::make_shared<SimRewardedInterstitial>(*this, unit_id), std::string());
    });
}

// Size and position are ignored, because the stage has one fixed strip.
std::shared_ptr<BannerView> SimulatedPrimaryAds::create_banner(const std::string& unit_id, AdSize, AdPosition) {
    return std::make_shared<SimBanner>(*this, unit_id);
}

} // namespace eng
