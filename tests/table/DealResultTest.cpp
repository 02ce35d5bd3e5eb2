/*
 * Plays server messages into a joined table where the own player holds slot 2, then steps the
 * clock to check what the result display shows. SB messages put stakes in, WIN settles them, and
 * the tests look at when the amount appears, what it says and how far it rises. TC cards drive the
 * winner banner in the same way, matched against the 7h bid card that SetUp leaves on the table.
 */
#include "TableFixture.h"
#include "table/Deal_Result.h"

namespace {
struct Result : TableFixture {
    void SetUp() override {
        TableFixture::SetUp();
        Join(JoinAnswer(Ring(2, {0, 4}), 100));
        Receive("GST", {{"time", 1000}});
        Receive("BIDCARD", {{"card", "7h"}});
        t.frames(2);
        // Read before a result has lifted the amount, so that its rise can be measured from here.
        rest = Own().position.y;
    }
    float rest = 0;
    eng::Object& Own() { return *t.find("Deal_Result/Own_Result"); }
    std::string Own_Text() { return Own().get<eng::Text>()->text; }
    bool Banner() { return t.find("Deal_Result/Winner")->active(); }
    std::string Banner_Text() { return t.find("Deal_Result/Winner/Winner_Txt")->get<eng::Text>()->text; }
    // A stake of the player's as the server reports it.
    void Stake(int chips) {
        Receive("SB", {{"slot", "2"}, {"bidType", 0}, {"bid", chips}});
        t.frames(1);
    }
    void Win(const eng::Json& lines) {
        Receive("WIN", {{"winnerInfo", lines}});
        t.frames(1);
    }
};
} // namespace

TEST_F(Result, TheOwnSeatShowsWhatTheDealDidToItsBalanceWithTheWinMarks) {
    // The first case is winnings less stakes: 1900 - (1000 + 1000) = -100. In the third the 2,000
    // lost is the stake itself and must count once, not twice. In the last, stake and loss both
    // come off: 500 - 400 - 200 = -100.
    struct Case {
        std::vector<int> stakes;
        int win, loss;
        const char* shown;
    } cases[] = {
        {{1000, 1000}, 1900, 0, "-100"}, // both sides, Andar pays 0.9 to 1
        {{500}, 1000, 0, "+500"},
        {{2000}, 0, 2000, "-2,000"},
        {{}, 0, 300, "-300"}, // joined after betting: the line's loss
        {{400}, 500, 200, "-100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Receive("GST", {{"time", 1000}});
        t.run(4); // the last result has gone
        for (int s : c.stakes)
            Stake(s);
        Win(eng::Json::array({{{"slot", "2"}, {"winAmount", c.win}, {"lostAmount", c.loss}},
                              {{"slot", "4"}, {"winAmount", 0}, {"lostAmount", 100}}}));
        t.run(1.4);
        EXPECT_FALSE(Own().active()) << "shown before the win marks";
        t.run(1.0);
        ASSERT_TRUE(Own().shown());
        EXPECT_EQ(Own_Text(), c.shown);
        EXPECT_GT(Own().position.y, rest + 30) << "the amount rises";
        // Green outweighs red exactly when the text starts with a plus sign.
        EXPECT_EQ(Own().get<eng::Text>()->color.g > Own().get<eng::Text>()->color.r, c.shown[0] == '+');
    }
    // A deal without an own line shows nothing for the own seat.
    Receive("GST", {{"time", 1000}});
    t.run(4);
    Win(eng::Json::array({{{"slot", "4"}, {"winAmount", 200}, {"lostAmount", 0}}}));
    t.run(2);
    EXPECT_FALSE(Own().active());
    EXPECT_EQ(Deal_Result::Signed(1234567), "+1,234,567");
    EXPECT_EQ(Deal_Result::Signed(0), "0");
}

TEST_F(Result, TheBannerNamesTheSideOfTheHighlightedCardUntilTheNextCountdown) {
    Receive("TC", {{"card", "2s"}, {"type", 0}});
    t.run(0.6);
    EXPECT_FALSE(Banner());
    // 7d has the rank of the 7h bid card, so it ends the deal, and type 1 makes the side Bahar.
    // The 2s before it matched nothing and left the banner hidden.
    Receive("TC", {{"card", "7d"}, {"type", 1}});
    t.run(0.6);
    ASSERT_TRUE(Banner());
    EXPECT_EQ(Banner_Text(), "BAHAR WINS");
    // Until the next countdown shows in its place.
    Receive("GST", {{"time", 1000}});
    t.run(0.5);
    EXPECT_FALSE(Banner());
    Receive("BIDCARD", {{"card", "Kc"}});
    Receive("TC", {{"card", "3s"}, {"type", 0}});
    t.run(0.6);
    EXPECT_FALSE(Banner());
    Receive("TC", {{"card", "Kd"}, {"type", 0}});
    t.run(0.6);
    EXPECT_EQ(Banner_Text(), "ANDAR WINS");
}
