#include "table/TableFixture.h"

// Newcomers announced at home are kept for the table, one a slot: a flood of them keeps a table's worth.
TEST_F(TableFixture, NewcomersAtHomeAreKeptOneASlot) {
    for (int i = 0; i < 20000; ++i)
        Receive("NU", {{"uid", "p" + std::to_string(i)},
                       {"playerInfo", {{"un", "P"}, {"chips", 1}, {"pp", "/avatars/1.png"}}},
                       {"active", false},
                       {"slot", std::to_string(i % 5)}});
    ASSERT_EQ(config().Currently_Playing.size(), 5u);
    EXPECT_EQ(config().Currently_Playing.back().ID, "p19999") << "the latest one of a slot is kept";
    Join(JoinAnswer(Ring(0, {2})));
    EXPECT_EQ(config().Currently_Playing.size(), 2u);
}
