#pragma once
#include <string>

#include <gtest/gtest.h>

#include "core/Game_Config.h"
#include "platform/desktop/ads/AdSimulation.h"
#include "platform/desktop/ads/SimulatedPrimaryAds.h"
#include "platform/desktop/ads/SimulatedSecondaryAds.h"
#include "platform/Widgets.h"
#include "support/TestWorld.h"

// The real home scene after a guest sign-in, with the simulated advertising networks wired in.
struct HomeFixture : ::testing::Test {
    // The networks outlive the world, whose controllers let go of them when it ends.
    eng::AdSimulation ads;
    eng::SimulatedPrimaryAds primary{ads};
    eng::SimulatedSecondaryAds secondary{ads};
    TestWorld t;

    HomeFixture() {
        t.services.primary_ads = &primary;
        t.services.secondary_ads = &secondary;
    }

    // Signs in to Home with the networks filled as `spec` says; loads take 0.1 s.
    void home(const std::string& spec = "", eng::Json answer = SignInAnswerJson()) {
        std::string error;
        ASSERT_TRUE(ads.parse("delay=0.1," + spec, error)) << error;
        t.sign_in_to_home(answer);
        t.run(0.3); // the home screen started and the ads had time to load
    }

    Game_Config& config() { return *Game_Config::Instance; }
    eng::Object& at(const std::string& path) {
        eng::Object* o = t.find(path);
        EXPECT_NE(o, nullptr) << path;
        static eng::Object none("none");
        return o ? *o : none;
    }
    bool shown(const std::string& path) {
        eng::Object* o = t.find(path);
        return o && o->shown();
    }
    std::string text(const std::string& path) {
        auto* txt = at(path).get<eng::Text>();
        return txt ? txt->text : "<no text>";
    }
    // The ad showing on the stage, "" when none.
    std::string showing_ad() {
        if (!shown("Ad_Overlay"))
            return "";
        return text("Ad_Title") + " " + text("Ad_Unit");
    }
    std::string toast() { return shown("Toast") ? text("Toast/Text") : ""; }
};
