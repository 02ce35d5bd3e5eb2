#include "platform/socketio/ReconnectBackoff.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The reference client's defaults: 1 s first, doubling, at most 5 s, spread 0.5.
TEST(ReconnectBackoff, DoublesWithinTheSpreadUpToTheCap) {
    struct Step {
        double unit;
        long expected_ms;
    };
    const Step steps[] = {
        {0.5, 1000},                           // attempt 0 at the middle of the spread
        {0.5, 2000}, {0.5, 4000}, {0.5, 5000}, // 8000 capped
        {0.0, 5000},                           // 16000 * 0.5 still above the cap
    };
    eng::ReconnectBackoff backoff(1s, 5s, 0.5);
    for (const auto& s : steps)
        EXPECT_EQ(backoff.next(s.unit).count(), s.expected_ms);
    EXPECT_EQ(backoff.attempts(), 5);
}

TEST(ReconnectBackoff, SpreadBoundsTheFirstDelay) {
    eng::ReconnectBackoff low(1s, 5s, 0.5), high(1s, 5s, 0.5), third(1s, 5s, 0.5);
    EXPECT_EQ(low.next(0.0).count(), 500);
    EXPECT_EQ(high.next(0.999999).count(), 1499);
    third.next(0.5);
    third.next(0.5);
    third.next(0.5);
    EXPECT_EQ(third.next(0.0).count(), 4000); // 8000 * 0.5: below the cap again
}

TEST(ReconnectBackoff, ResetStartsOverAndManyAttemptsStayCapped) {
    eng::ReconnectBackoff backoff(1s, 5s, 0.5);
    for (int i = 0; i < 10000; ++i)
        EXPECT_LE(backoff.next(0.99).count(), 5000);
    backoff.reset();
    EXPECT_EQ(backoff.next(0.5).count(), 1000);
}

} // namespace
