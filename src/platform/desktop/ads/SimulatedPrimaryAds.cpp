#include "platform/desktop/ads/SimulatedPrimaryAds.h"

#include <sstream>

#include "platform/desktop/ads/AdStage.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace eng {
namespace {
using Fill = AdSimulation::Fill;

// Runs a handler through a copy, so that it may replace the ad that holds it.
// Why a simulated load fails, or null when it fills.
const char* load_failure(bool bad_unit, Fill fill) {
    if (bad_unit)
        return "Invalid ad unit id";
    if (fill == Fill::NoFill)
        return "No fill";
    return nullptr;
}

template <class Fn, class... Args> void fire(const Fn& handler, Args&&... args) {
    if (auto copy = handler)
        copy(std::forward<Args>(args)...);
}

std::string describe(const AdRequest& r) {
    std::ostringstream s;
    s << r.test_devices.size() << " test devices, " << r.keywords.size() << " keywords, " << r.extras.size()
      << " extras";
    return s.str();
}

class SimInterstitial : public InterstitialAd, public std::enable_shared_from_this<SimInterstitial> {
public:
    SimInterstitial(SimulatedPrimaryAds& net, std::string unit) : net_(net), unit_(std::move(unit)) {}
    void load(const AdRequest& request) override {
        Log::write("ads (simulated): interstitial " + unit_ + " loading, " + describe(request));
        std::weak_ptr<SimInterstitial> self = shared_from_this();
        const bool bad_unit = unit_.empty();
        const Fill fill = net_.settings().primary("interstitial");
        net_.later([self, bad_unit, fill] {
            auto ad = self.lock();
            if (!ad)
                return;
            if (const char* why = load_failure(bad_unit, fill))
                return fire(ad->on_failed_to_load, std::string(why));
            ad->loaded_ = true;
            fire(ad->on_loaded);
        });
    }
    bool is_loaded() const override { return loaded_; }
    void show() override {
        if (!loaded_)
            return Log::write("ads (simulated): interstitial " + unit_ + " shown before it loaded");
        loaded_ = false;
        std::weak_ptr<SimInterstitial> self = shared_from_this();
        AdStage::Showing s;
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
        if (!AdStage::present(std::move(s)))
            return;
        fire(on_opening);
    }

private:
    SimulatedPrimaryAds& net_;
    std::string unit_;
    bool loaded_ = false;
};

class SimVideo : public RewardBasedVideo, public std::enable_shared_from_this<SimVideo> {
public:
    explicit SimVideo(SimulatedPrimaryAds& net) : net_(net) {}
    void load(const AdRequest& request, const std::string& unit_id) override {
        Log::write("ads (simulated): rewarded video " + unit_id + " loading, " + describe(request));
        unit_ = unit_id;
        std::weak_ptr<SimVideo> self = shared_from_this();
        const bool bad_unit = unit_id.empty();
        const Fill fill = net_.settings().primary("video");
        const int generation = ++generation_;
        net_.later([self, bad_unit, fill, generation] {
            auto v = self.lock();
            if (!v || v->generation_ != generation)
                return;
            if (const char* why = load_failure(bad_unit, fill))
                return fire(v->on_failed_to_load, std::string(why));
            v->loaded_ = true;
            fire(v->on_loaded);
        });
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
        s.on_watch_end = [self] {
            if (auto v = self.lock())
                fire(v->on_rewarded, AdReward{SimulatedPrimaryAds::kNetworkAmount, "coins"});
        };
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

private:
    SimulatedPrimaryAds& net_;
    std::string unit_;
    bool loaded_ = false;
    int generation_ = 0;
};

class SimRewardedInterstitial : public RewardedInterstitialAd,
                                public std::enable_shared_from_this<SimRewardedInterstitial> {
public:
    SimRewardedInterstitial(SimulatedPrimaryAds& net, std::string unit) : net_(net), unit_(std::move(unit)) {}
    void show(std::function<void(const AdReward&)> on_user_earned_reward) override {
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
        shown_ = true;
        fire(on_presented);
        fire(on_paid, 1000L, std::string("USD"));
    }

private:
    SimulatedPrimaryAds& net_;
    std::string unit_;
    bool shown_ = false;
};

class SimBanner : public BannerView, public std::enable_shared_from_this<SimBanner> {
public:
    SimBanner(SimulatedPrimaryAds& net, std::string unit) : net_(net), unit_(std::move(unit)) {}
    ~SimBanner() override {
        if (visible_ && World::current_or_null())
            AdStage::hide_banner();
    }
    void load(const AdRequest& request) override {
        Log::write("ads (simulated): banner " + unit_ + " loading, " + describe(request));
        std::weak_ptr<SimBanner> self = shared_from_this();
        const bool bad_unit = unit_.empty();
        const Fill fill = net_.settings().primary("banner");
        net_.later([self, bad_unit, fill] {
            auto b = self.lock();
            if (!b)
                return;
            if (const char* why = load_failure(bad_unit, fill))
                return fire(b->on_failed_to_load, std::string(why));
            b->loaded_ = true;
            if (b->wanted_)
                b->show();
            fire(b->on_loaded);
        });
    }
    void show() override {
        wanted_ = true;
        if (!loaded_)
            return;
        visible_ = true;
        AdStage::show_banner("Banner " + unit_);
    }
    void hide() override {
        wanted_ = false;
        if (visible_)
            AdStage::hide_banner();
        visible_ = false;
    }

private:
    SimulatedPrimaryAds& net_;
    std::string unit_;
    bool loaded_ = false;
    bool wanted_ = true;
    bool visible_ = false;
};
} // namespace

SimulatedPrimaryAds::SimulatedPrimaryAds(const AdSimulation& settings) : settings_(settings) {
    std::ostringstream s;
    s << "primary-ads@" << static_cast<const void*>(this);
    tag_ = s.str();
    video_ = std::make_shared<SimVideo>(*this);
}

SimulatedPrimaryAds::~SimulatedPrimaryAds() {
    if (auto* w = World::current_or_null()) {
        if (Object* o = w->persistent_root().find("Ad_Stage"))
            w->cancel_invoke(*o, tag_);
        AdStage::withdraw(this);
    }
}

void SimulatedPrimaryAds::later(std::function<void()> fn) {
    world().invoke(AdStage::anchor(), settings_.load_delay, std::move(fn), tag_);
}

std::shared_ptr<InterstitialAd> SimulatedPrimaryAds::create_interstitial(const std::string& unit_id) {
    return std::make_shared<SimInterstitial>(*this, unit_id);
}

RewardBasedVideo& SimulatedPrimaryAds::reward_based_video() {
    return *video_;
}

void SimulatedPrimaryAds::load_rewarded_interstitial(const std::string& unit_id, const AdRequest& request,
                                                     RewardedInterstitialLoaded done) {
    Log::write("ads (simulated): rewarded interstitial " + unit_id + " loading, " + describe(request));
    const Fill fill = settings_.primary("rewarded_interstitial");
    later([this, unit_id, fill, done = std::move(done)] {
        if (const char* why = load_failure(unit_id.empty(), fill))
            return fire(done, nullptr, std::string(why));
        fire(done, std::make_shared<SimRewardedInterstitial>(*this, unit_id), std::string());
    });
}

std::shared_ptr<BannerView> SimulatedPrimaryAds::create_banner(const std::string& unit_id, AdSize, AdPosition) {
    return std::make_shared<SimBanner>(*this, unit_id);
}

} // namespace eng
