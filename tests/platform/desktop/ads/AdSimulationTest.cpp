/*
 * Checks how a list of key=value rules decides the outcome of simulated ads, and that a list with
 * an error leaves the earlier rules in force.
 */
#include "platform/desktop/ads/AdSimulation.h"

#include <gtest/gtest.h>

using Fill = eng::AdSimulation::Fill;

TEST(AdSimulation, TheMostSpecificKeyWinsAndNothingFillsByDefault) {
    eng::AdSimulation sim;
    EXPECT_EQ(sim.primary("video"), Fill::NoFill);
    EXPECT_EQ(sim.secondary("Rewarded_Android"), Fill::NoFill);
    std::string error;
    ASSERT_TRUE(
        sim.parse("all=fill, primary=showfail,video=nofill,secondary:Rewarded_Android=nofill delay=0.25", error))
        << error;
    // video=nofill beats primary=showfail, which in turn beats all=fill; interstitial has no rule
    // of its own and gets ShowFail.
    EXPECT_EQ(sim.primary("video"), Fill::NoFill);
    EXPECT_EQ(sim.primary("interstitial"), Fill::ShowFail);
    EXPECT_EQ(sim.secondary("Rewarded_Android"), Fill::NoFill);
    EXPECT_EQ(sim.secondary("Interstitial_Android"), Fill::Fill);
    EXPECT_DOUBLE_EQ(sim.load_delay, 0.25);
    // Asking for Interstitial_Android above added no name.
    EXPECT_EQ(sim.named_placements().size(), 1u);
}

TEST(AdSimulation, ABadListIsRefusedAndChangesNothing) {
    eng::AdSimulation sim;
    std::string error;
    ASSERT_TRUE(sim.parse("video=fill", error));
    for (const char* bad :
         {"video", "video=", "=fill", "popup=fill", "video=maybe", "delay=-1", "delay=soon", "secondary:=fill"}) {
        SCOPED_TRACE(bad);
        error.clear();
        EXPECT_FALSE(sim.parse(bad, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(sim.primary("video"), Fill::Fill);
        // 0.5 is the delay when no list has set one, so delay=-1 must not leave its value here.
        EXPECT_DOUBLE_EQ(sim.load_delay, 0.5);
    }
}
