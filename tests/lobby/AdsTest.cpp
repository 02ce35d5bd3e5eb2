/*
 * Checks when advertisements show, what they pay and how the balance follows, with simulated
 * primary and secondary ad networks. home() takes a spec saying which formats fill and brings the
 * game to the home screen; the tests then press options and the ad overlay's own buttons. Watching
 * a rewarded ad only sends a "URC" request: the chips change when an answer from the server comes
 * in, which other tests feed through the socket by hand. Leaving the loading screen can itself
 * show an interstitial, so tests that need a clear screen first call settle().
 */
#include <gtest/gtest.h>

#include "core/NumberText.h"
#include "lobby/HomeFixture.h"
#include "lobby/Interstitial.h"
#include "lobby/Menu_UI.h"
#include "lobby/PrimaryAdsController.h"
#include "lobby/RewardChips.h"
#include "lobby/SecondaryAdsController.h"
#include "platform/Random.h"
#include "platform/Toast.h"
#include "support/CaseName.h"

using eng::Json;

namespace {
using Ads = HomeFixture;

const char* kUrc = R"({"en":"URC","data":{"user_id":"u1","rc":100}})";

bool ad_button() {
    return Menu_UI::Inst->Ad_Btn->interactable;
}

// Closes what showed on leaving Loading and waits until nothing is loading.
void settle(HomeFixture& f) {
    // The overlay is closed only if it is there, since a spec without a filled interstitial shows
    // none.
    if (f.shown("Ad_Overlay"))
        f.t.press("Ad_Close");
    // This gives the ad loads set off by the closing time to finish.
    f.t.run(0.3);
}
} // namespace

struct FallbackCase {
    const char* spec;
    const char* shown; // the ad shown on leaving Loading, "" for none
};

struct Fallback : HomeFixture, ::testing::WithParamInterface<FallbackCase> {};

TEST_P(Fallback, LeavingLoadingShowsThePrimaryInterstitialElseTheSecondaryElseNothing) {
    home(GetParam().spec);
    // The ad's full title is compared, so the rows tell the primary network from the secondary and
    // not just an ad from none.
    EXPECT_EQ(showing_ad(), GetParam().shown);
    EXPECT_EQ(t.world->active_scene(), "Home");
    EXPECT_TRUE(t.socket.sent_with("URC").empty()) << "an interstitial pays nothing";
}

// The second row is the fallback itself: the primary has no fill, so the secondary shows. In the
// third only the secondary's rewarded placement fills, and that must not stand in for an
// interstitial.
INSTANTIATE_TEST_SUITE_P(
    Rule, Fallback,
    ::testing::Values(FallbackCase{"interstitial=fill,secondary=fill", "Interstitial sim-primary-interstitial"},
                      FallbackCase{"interstitial=nofill,secondary=fill", "Placement Interstitial_Android"},
                      FallbackCase{"secondary:Rewarded_Android=fill", ""}, FallbackCase{"", ""}),
    [](const auto& info) { return test_support::case_name(info.param.spec); });

struct ButtonCase {
    const char* spec;
    const char* rewarded_interstitial_unit; // the setting, nullptr for the default (empty)
    bool interactable;
};

struct AdButton : HomeFixture, ::testing::WithParamInterface<ButtonCase> {};

TEST_P(AdButton, IsInteractableExactlyWhenARewardedFormatCanShow) {
    // Stored before home() so that it is there when the ads are set up. nullptr leaves the setting
    // untouched, which is not the same as storing an empty text.
    if (GetParam().rewarded_interstitial_unit)
        t.settings.set_string("Ads.androidRewardedInterstitial", GetParam().rewarded_interstitial_unit);
    home(GetParam().spec);
    EXPECT_EQ(ad_button(), GetParam().interactable);
}

// The padded " ri-1 " must still work as a unit id. The last row fills interstitials on both
// networks, and the button stays off because neither pays a reward.
INSTANTIATE_TEST_SUITE_P(
    Formats, AdButton,
    ::testing::Values(ButtonCase{"", nullptr, false}, ButtonCase{"video=fill", nullptr, true},
                      ButtonCase{"rewarded_interstitial=fill", " ri-1 ", true},
                      // the default unit id is empty: nothing is ever held
                      ButtonCase{"rewarded_interstitial=fill", nullptr, false},
                      ButtonCase{"secondary:Rewarded_Android=fill", nullptr, true},
                      ButtonCase{"interstitial=fill,secondary:Interstitial_Android=fill", nullptr, false}),
    [](const auto& info) {
        // Two rows share the spec rewarded_interstitial=fill, and gtest needs unique names, so the
        // unit goes into the name as well.
        const char* unit = info.param.rewarded_interstitial_unit;
        return test_support::case_name(std::string(info.param.spec) + (unit ? std::string(" unit ") + unit : ""));
    });

TEST_F(Ads, EachHomeOptionShowsAnInterstitialExactlyWhenItsDrawMatches) {
    home("interstitial=fill");
    settle(*this);
    struct {
        const char* option;
        // The draw on which this option shows an ad; other draws show none.
        int value;
        const char* screen;
    } cases[] = {{"Play_Now", 2, "Menu_UI/Loader"},
                 {"Tables", 1, "Select_Table_Screen"},
                 {"Private_Table", 1, "Private_Table_Screen"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.option);
        t.world->random().seed(42);
        // Seeded alike, the twin foretells the game's draws. This holds only while a press takes
        // exactly one draw from the world's generator; an extra draw anywhere would shift the two
        // sequences apart.
        eng::Random twin(42);
        int hits = 0;
        for (int i = 0; i < 24; ++i) {
            // An ad must be ready before each press. Otherwise a matching draw could show nothing,
            // and the failure would look like a wrong draw.
            ASSERT_TRUE(t.run_until([] { return PrimaryAdsController::instance->InterstitialLoaded(); }, 2));
            const bool expected = twin.range(0, 4) == c.value;
            hits += expected;
            t.press("Main_Options/" + std::string(c.option));
            EXPECT_EQ(showing_ad() == "Interstitial sim-primary-interstitial", expected) << "press " << i;
            EXPECT_TRUE(shown(c.screen)) << "the option takes effect either way";
            // The screen is hidden directly, so that the next round's check sees it opened afresh.
            at(c.screen).set_active(false);
            if (expected)
                t.press("Ad_Close");
        }
        // Both outcomes must have occurred in the 24 presses; a run of only hits or only misses
        // would prove little about the rule.
        EXPECT_GT(hits, 0);
        EXPECT_LT(hits, 24);
    }
}

TEST_F(Ads, WithNothingLoadedTheOptionsStillTakeEffect) {
    home();
    // Repeated because the draw varies: a draw that matches with no ad loaded must not block the
    // option.
    for (int i = 0; i < 12; ++i) {
        t.press("Tables");
        EXPECT_EQ(showing_ad(), "");
        EXPECT_TRUE(shown("Select_Table_Screen"));
        t.press("Select_Table_Screen/Close");
    }
}

TEST_F(Ads, AWatchedRewardedVideoPaysOnceAndAVideoClosedEarlyPaysNothing) {
    home("video=fill");
    ASSERT_TRUE(ad_button());
    t.press("Ad_Btn");
    ASSERT_EQ(showing_ad(), "Rewarded video sim-primary-rewarded-video");
    t.press("Ad_Watch_End");
    // The request goes out when the video ends, before the overlay is closed.
    ASSERT_EQ(t.socket.sent_with("URC").size(), 1u);
    EXPECT_EQ(t.socket.sent_with("URC")[0].dump(), kUrc);
    EXPECT_EQ(toast(), "") << "the toast waits for the close";
    t.press("Ad_Close");
    EXPECT_EQ(toast(), "You got 100 chips.");
    // The flag must be down again after the close, or the next video would pay even if closed
    // early, as the second half checks.
    EXPECT_FALSE(PrimaryAdsController::iscompleteWatch);
    EXPECT_EQ(config().Chips, 5000) << "only the server's answer changes the balance";

    t.run(2.5); // the toast goes, the next video loads
    ASSERT_TRUE(ad_button());
    t.press("Ad_Btn");
    ASSERT_EQ(showing_ad(), "Rewarded video sim-primary-rewarded-video");
    // Closed without reaching the end: the count below stays at the one request of the first
    // video.
    t.press("Ad_Close");
    EXPECT_EQ(toast(), "");
    EXPECT_EQ(t.socket.sent_with("URC").size(), 1u);
}

TEST_F(Ads, ARewardedInterstitialPaysAtOnceAndOnceSpentTheNextFormatIsChosen) {
    t.settings.set_string("Ads.androidRewardedInterstitial", "ri-1");
    home("rewarded_interstitial=fill,video=fill");
    // Both formats are filled here, so this press also shows that the rewarded interstitial is
    // chosen before the video.
    t.press("Ad_Btn");
    ASSERT_EQ(showing_ad(), "Rewarded interstitial ri-1");
    t.press("Ad_Watch_End");
    EXPECT_EQ(toast(), "You got 100 chips.") << "before the ad is closed";
    EXPECT_EQ(t.socket.sent_with("URC").size(), 1u);
    EXPECT_TRUE(shown("Ad_Overlay"));
    t.press("Ad_Close");

    // The shown one is spent: before the next one loads, "Ad" falls through to the video.
    EXPECT_EQ(PrimaryAdsController::instance->rewardedInterstitialAd, nullptr);
    t.press("Ad_Btn");
    EXPECT_EQ(showing_ad(), "Rewarded video sim-primary-rewarded-video");
    // This video is closed unwatched, which is why the final count is still one.
    t.press("Ad_Close");
    t.run(0.3);
    EXPECT_NE(PrimaryAdsController::instance->rewardedInterstitialAd, nullptr) << "the next one is held";
    EXPECT_EQ(t.socket.sent_with("URC").size(), 1u);
}

TEST_F(Ads, ARewardedInterstitialThatFailsToPresentPaysNothing) {
    t.settings.set_string("Ads.androidRewardedInterstitial", "ri-1");
    // With showfail the ad loads, so the button is on, but presenting it fails. Payment must
    // therefore hang on the showing and not on the load.
    home("rewarded_interstitial=showfail");
    ASSERT_TRUE(ad_button());
    t.press("Ad_Btn");
    EXPECT_EQ(showing_ad(), "");
    EXPECT_TRUE(t.socket.sent_with("URC").empty());
}

TEST_F(Ads, TheSecondaryRewardedPlacementPaysOnlyWhenWatchedToItsEnd) {
    home("secondary=fill");
    // Leaving Loading showed the secondary interstitial: finishing it pays nothing.
    ASSERT_EQ(showing_ad(), "Placement Interstitial_Android");
    // Even an interstitial watched to its end pays nothing on this network: the placement decides,
    // not just the finish.
    t.press("Ad_Watch_End");
    t.press("Ad_Close");
    EXPECT_TRUE(t.socket.sent_with("URC").empty());

    t.press("Ad_Btn");
    ASSERT_EQ(showing_ad(), "Placement Rewarded_Android");
    t.press("Ad_Skip");
    EXPECT_TRUE(t.socket.sent_with("URC").empty());
    // One frame lets the button catch up with the placement, which is spent and not loaded again
    // yet.
    t.frames(1);
    EXPECT_FALSE(ad_button()) << "reloading";

    t.run(0.3);
    ASSERT_TRUE(ad_button());
    t.press("Ad_Btn");
    t.press("Ad_Watch_End");
    EXPECT_TRUE(t.socket.sent_with("URC").empty()) << "paid when the showing finishes";
    t.press("Ad_Close");
    ASSERT_EQ(t.socket.sent_with("URC").size(), 1u);
    EXPECT_EQ(t.socket.sent_with("URC")[0].dump(), kUrc);
    EXPECT_EQ(toast(), "") << "no toast on this path";
}

TEST_F(Ads, AFinishWithoutAShowingOfOursPaysNothing) {
    home("secondary=fill");
    settle(*this);
    // Reports a finished showing that no press started. The placement name and the result are both
    // right, so only the missing showing can hold the payment back.
    SecondaryAdsController::instance->on_finish("Rewarded_Android", eng::AdShowResult::Finished);
    EXPECT_TRUE(t.socket.sent_with("URC").empty());
}

TEST_F(Ads, TheBalanceAnswerSetsTheChipsAndAnAnswerWithoutThemChangesNothing) {
    home();
    // The rows run in order on one balance: 5100, then 7000, which the rest must leave as it is.
    // Chips may come as a number or as numeric text. Text such as "lots" and 99999999999, which is
    // beyond a 32-bit int, are ignored.
    struct {
        const char* answer;
        int chips;
    } cases[] = {{R"({"en":"URC","chips":"5100"})", 5100},
                 {R"({"en":"DBC","chips":7000})", 7000},
                 {R"({"en":"DBC","Message":"collected already","chips":"7000"})", 7000},
                 {R"({"en":"URC"})", 7000},
                 {R"({"en":"URC","chips":"lots"})", 7000},
                 {R"({"en":"URC","chips":99999999999})", 7000}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.answer);
        t.socket.receive(Json::parse(c.answer));
        EXPECT_EQ(config().Chips, c.chips);
        // The label follows the balance on the next frame, not at once.
        t.frames(1);
        EXPECT_EQ(text("Profile_Chips"), NumberText::grouped(c.chips));
    }
}

TEST_F(Ads, ARewardAnswerSaysWhatWasCredited) {
    home();
    // The amount credited is the difference between the balances: 5100 less 5000 gives the 100 in
    // the toast.
    config().Chips = 5000;
    t.socket.receive(Json::parse(R"({"en":"URC","chips":5100})"));
    t.frames(1);
    eng::Object* toast = t.find("Toast/Text");
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(toast->shown());
    EXPECT_EQ(toast->get<eng::Text>()->text, "100 chips credited. Your balance: 5100.");
    // The advertisement's own toast is left to say it.
    eng::Toast::show(RewardChips::kToast);
    t.socket.receive(Json::parse(R"({"en":"URC","chips":5200})"));
    t.frames(1);
    EXPECT_EQ(toast->get<eng::Text>()->text, RewardChips::kToast);
}

TEST_F(Ads, BannersShowWhenLoadedAndHideOnRequest) {
    t.settings.set_string("Ads.androidBanner", "banner-1");
    home("banner=fill,secondary:Banner_Android=nofill");
    auto& primary_ads = *PrimaryAdsController::instance;
    // Asking before a banner is loaded starts the load, and the banner appears by itself once that
    // is done.
    primary_ads.ShowBanner(); // none yet: requested
    EXPECT_FALSE(shown("Ad_Banner"));
    t.run(0.3);
    EXPECT_TRUE(shown("Ad_Banner"));
    primary_ads.HideBanner();
    EXPECT_FALSE(shown("Ad_Banner"));

    // The secondary banner placement is never ready here: one retry a second, however often asked, until hidden.
    auto& secondary_ads = *SecondaryAdsController::instance;
    // Retries run as a routine of the world, so its count against this baseline shows how many are
    // alive.
    const size_t before = t.world->routine_count();
    secondary_ads.ShowBannerPlacement();
    secondary_ads.ShowBannerPlacement();
    EXPECT_EQ(t.world->routine_count(), before + 1);
    // Long enough for two retries at one a second; they must reuse the one routine and not pile
    // up.
    t.run(2.5);
    EXPECT_EQ(t.world->routine_count(), before + 1);
    secondary_ads.HideBanner();
    // Longer than the one-second wait, so a retry still pending when the banner was hidden has
    // time to wake and end.
    t.run(1.5);
    EXPECT_EQ(t.world->routine_count(), before);
    EXPECT_FALSE(shown("Ad_Banner"));
}
