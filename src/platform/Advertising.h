#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The two advertising networks as the game uses them. Every call is made on the main thread and every handler is
// run on the main thread, later than the call that caused it. A handler may replace or drop the ad object it was
// called on.
namespace eng {

// What an ad request carries to the primary network.
struct AdRequest {
    std::vector<std::string> test_devices;
    std::vector<std::string> keywords;
    std::vector<std::pair<std::string, std::string>> extras;
    std::optional<bool> child_directed;

    class Builder;
};

class AdRequest::Builder {
public:
    Builder& add_test_device(std::string id) {
        r_.test_devices.push_back(std::move(id));
        return *this;
    }
    Builder& add_keyword(std::string word) {
        r_.keywords.push_back(std::move(word));
        return *this;
    }
    Builder& add_extra(std::string key, std::string value) {
        r_.extras.emplace_back(std::move(key), std::move(value));
        return *this;
    }
    Builder& tag_for_child_directed_treatment(bool on) {
        r_.child_directed = on;
        return *this;
    }
    AdRequest build() const { return r_; }

private:
    AdRequest r_;
};

// What the network says a watched ad is worth (the game pays its own fixed amount).
struct AdReward {
    double amount = 0;
    std::string type;
};

enum class AdPosition { Top, Bottom, BottomCenter };
enum class AdSize { Banner };

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual bool is_loaded() const = 0;
    virtual void show() = 0;

    std::function<void()> on_loaded;
    std::function<void(const std::string& message)> on_failed_to_load;
    std::function<void()> on_opening;
    std::function<void()> on_closed;
    std::function<void()> on_leaving_application;
};

// The network's one shared rewarded-video object.
class RewardBasedVideo {
public:
    virtual ~RewardBasedVideo() = default;
    virtual void load(const AdRequest& request, const std::string& unit_id) = 0;
    virtual bool is_loaded() const = 0;
    virtual void show() = 0;

    std::function<void()> on_loaded;
    std::function<void(const std::string& message)> on_failed_to_load;
    std::function<void()> on_opening;
    std::function<void()> on_started;
    std::function<void(const AdReward& reward)> on_rewarded;
    std::function<void()> on_closed;
    std::function<void()> on_leaving_application;
};

// A loaded rewarded interstitial; it can be shown once.
class RewardedInterstitialAd {
public:
    virtual ~RewardedInterstitialAd() = default;
    virtual void show(std::function<void(const AdReward& reward)> on_user_earned_reward) = 0;

    std::function<void(const std::string& message)> on_failed_to_present;
    std::function<void()> on_presented;
    std::function<void()> on_dismissed;
    std::function<void(long value_micros, const std::string& currency)> on_paid;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;

    std::function<void()> on_loaded;
    std::function<void(const std::string& message)> on_failed_to_load;
    std::function<void()> on_opening;
    std::function<void()> on_closed;
    std::function<void()> on_leaving_application;
};

// The primary network: interstitials, the rewarded video, rewarded interstitials and banners by ad unit id.
class PrimaryAdNetwork {
public:
    // ad is null when error says why the load failed.
    using RewardedInterstitialLoaded =
        std::function<void(std::shared_ptr<RewardedInterstitialAd> ad, const std::string& error)>;

    virtual ~PrimaryAdNetwork() = default;
    virtual std::shared_ptr<InterstitialAd> create_interstitial(const std::string& unit_id) = 0;
    virtual RewardBasedVideo& reward_based_video() = 0;
    virtual void load_rewarded_interstitial(const std::string& unit_id, const AdRequest& request,
                                            RewardedInterstitialLoaded done) = 0;
    virtual std::shared_ptr<BannerView> create_banner(const std::string& unit_id, AdSize size, AdPosition position) = 0;
};

enum class AdShowResult { Finished, Skipped, Failed };

class SecondaryAdListener {
public:
    virtual ~SecondaryAdListener() = default;
    virtual void on_ready(const std::string& placement) = 0;
    virtual void on_error(const std::string& message) = 0;
    virtual void on_start(const std::string& placement) = 0;
    virtual void on_finish(const std::string& placement, AdShowResult result) = 0;
};

// The secondary network: placements by id, loaded and reloaded by the network itself.
class SecondaryAdNetwork {
public:
    virtual ~SecondaryAdNetwork() = default;
    virtual void add_listener(SecondaryAdListener* listener) = 0;
    virtual void remove_listener(SecondaryAdListener* listener) = 0;
    virtual void initialize(const std::string& game_id, bool test_mode) = 0;
    virtual bool is_ready(const std::string& placement) const = 0;
    virtual void show(const std::string& placement) = 0;
    virtual void set_banner_position(AdPosition position) = 0;
    virtual void show_banner(const std::string& placement) = 0;
    // Hides the banner; it stays loaded unless destroy.
    virtual void hide_banner(bool destroy = false) = 0;
};

} // namespace eng
