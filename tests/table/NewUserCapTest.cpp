#include "table/TableFixture.h"

// A flood of newcomers keeps one a slot: what is kept stays a table's worth.
TEST_F(TableFixture, NewcomersAreKeptOneASlot) {
    Join(JoinAnswer(Ring(0, {2})));
    for (int i = 0; i < 200; ++i)
        Receive("NU", {{"uid", "p" + std::to_string(i)},
                       {"playerInfo", {{"un", "P"}, {"chips", 1}, {"pp", "/avatars/1.png"}}},
                       {"active", false},
                       {"slot", std::to_string(i % 5)}});
    ASSERT_EQ(config().Currently_Playing.size(), 5u);
    EXPECT_EQ(config().Currently_Playing.back().ID, "p199") << "the latest one of a slot is kept";
}

// A newcomer announced at home is for a table left or not yet joined: the join answer names who sits there.
TEST_F(TableFixture, NewcomersAtHomeAreNotKept) {
    Receive("NU", {{"uid", "p1"},
                   {"playerInfo", {{"un", "P"}, {"chips", 1}, {"pp", "/avatars/1.png"}}},
                   {"active", false},
                   {"slot", "1"}});
    t.frames(1);
    EXPECT_TRUE(config().Currently_Playing.empty());
}
