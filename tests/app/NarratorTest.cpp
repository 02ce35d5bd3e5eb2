/*
 * Feeds server messages to a table and compares the narrator's lines word for word and in order.
 * The path of a check runs through told: the message enters by the socket double, one frame lets
 * the game's handlers write their state, and a tick turns that state into lines. The table and the
 * narrator live for a whole test, so stakes, names and the bid card carry over from one call to
 * the next.
 */
#include "app/Narrator.h"

#include <gtest/gtest.h>

#include "core/Game_Config.h"
#include "table/TableFixture.h"

namespace {

// The player ("Guest123") at slot 2 of a real table with Asha at slot 4; the narration reads what the game's
// own handlers wrote.
class NarratorFixture : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        eng::Json players = eng::Json::array({Player("u1", "Guest123", 2), Player("r7", "Asha", 4)});
        Join(JoinAnswer(players, 100));
        // The first tick tells of joining the table and of the opening balance. Both are taken out
        // of the way here, so that a test sees only what its own messages cause.
        narrator.tick();
        lines.clear();
    }
    std::vector<std::string> told(const std::string& json) {
        lines.clear();
        t.socket.receive(eng::Json::parse(json));
        t.frames(1);
        narrator.tick();
        // The player's own bets and wins move the balance too, and that extra line would get into
        // every comparison; the balance has a test of its own.
        std::erase_if(lines, [](const std::string& l) { return l.starts_with("your balance"); });
        return lines;
    }

    std::vector<std::string> lines;
    Narrator narrator{[this](const std::string& l) { lines.push_back(l); }};
};

TEST_F(NarratorFixture, TellsEveryStepOfADealInPlainWords) {
    // One table serves all the cases, so their order matters: the 10 of spades wins for Andar
    // because the bid card was the 10 of hearts, and Hugo can be named on leaving because he sat
    // down just before. Times come in milliseconds and are cut to whole seconds, so "9999" gives 9
    // s. Slot "14" is seat 4, as only the last digit counts.
    struct Case {
        const char* message;
        std::vector<std::string> lines;
    } cases[] = {
        {R"({"en":"GST","data":{"time":5000}})", {"new deal: starts in 5 s"}},
        {R"({"en":"BIDCARD","data":{"card":"10h"}})", {"bid card: 10 of hearts"}},
        {R"({"en":"FBST","data":{"time":"9999"}})", {"first betting window: 9 s"}},
        {R"({"en":"SB","data":{"slot":"2","bidType":0,"bid":200}})", {"bet: 200 on Andar by you"}},
        {R"({"en":"SB","data":{"slot":"14","bidType":1,"bid":1500}})", {"bet: 1,500 on Bahar by Asha (seat 4)"}},
        {R"({"en":"TC","data":{"card":"Kc","type":1}})", {"card to Bahar: king of clubs"}},
        {R"({"en":"SBST","data":{"time":10000}})", {"second betting window: 10 s"}},
        {R"({"en":"TC","data":{"card":"10s","type":0}})",
         {"card to Andar: 10 of spades, the bid card's rank: Andar wins"}},
        // Every seat's net: 380 back for the 200 staked, and Asha's 1,500 gone.
        {R"({"en":"WIN","data":{"winnerInfo":[{"slot":"2","winAmount":380,"lostAmount":0},
                                              {"slot":"4","winAmount":0,"lostAmount":1500}]}})",
         {"result: you won 180", "result: Asha (seat 4) lost 1,500"}},
        {R"({"en":"WIN","data":{"winnerInfo":[]}})", {"result: nobody bet in this deal"}},
        {R"({"en":"NU","data":{"uid":"r9","playerInfo":{"un":"Hugo","chips":"10","pp":""},"active":false,"slot":"3"}})",
         {"Hugo sat down at seat 3"}},
        {R"({"en":"SU","data":{"slot":"3"}})", {"Hugo (seat 3) stood up"}},
        {R"({"en":"JT","Message":"Table is full"})", {"could not join the table: Table is full"}},
        {R"({"en":"NC","data":{"count":0}})", {}},
    };
    for (auto& c : cases)
        EXPECT_EQ(told(c.message), c.lines) << c.message;
}

TEST_F(NarratorFixture, EverySeatsResultIsWhatTheDealDidToItsBalanceAndTheSessionEndsWithTheOwnTotal) {
    // 1,000 on each side, Andar wins at 0.9 to 1: 1,900 comes back for 2,000 staked. Asha's 500 on Bahar won
    // 1,000 back: 500 won, not the 1,000 paid.
    told(R"({"en":"GST","data":{"time":5000}})");
    told(R"({"en":"SB","data":{"slot":"2","bidType":0,"bid":1000}})");
    told(R"({"en":"SB","data":{"slot":"2","bidType":1,"bid":1000}})");
    told(R"({"en":"SB","data":{"slot":"4","bidType":1,"bid":500}})");
    // Both entries carry a lostAmount of 0, yet the player's line is a loss: the stakes gathered
    // from the SB messages decide, 1,900 - 2,000 = -100.
    EXPECT_EQ(told(R"({"en":"WIN","data":{"winnerInfo":[{"slot":"2","winAmount":1900,"lostAmount":0},
                                                       {"slot":"4","winAmount":1000,"lostAmount":0}]}})"),
              (std::vector<std::string>{"result: you lost 100", "result: Asha (seat 4) won 500"}));
    // The next deal's stakes start from nothing.
    told(R"({"en":"GST","data":{"time":5000}})");
    told(R"({"en":"SB","data":{"slot":"2","bidType":1,"bid":500}})");
    EXPECT_EQ(told(R"({"en":"WIN","data":{"winnerInfo":[{"slot":"2","winAmount":1000,"lostAmount":0}]}})"),
              std::vector<std::string>{"result: you won 500"});
    // A deal joined after betting: the line's loss is the stake.
    told(R"({"en":"GST","data":{"time":5000}})");
    EXPECT_EQ(told(R"({"en":"WIN","data":{"winnerInfo":[{"slot":"2","winAmount":0,"lostAmount":300}]}})"),
              std::vector<std::string>{"result: you lost 300"});
    lines.clear();
    narrator.finish();
    // The player's three results add up to -100 + 500 - 300 = +100. Asha's 500 is not part of it.
    EXPECT_EQ(lines, std::vector<std::string>{"session: 3 deals, net +100 chips"});
}

TEST_F(NarratorFixture, AMessageTheGameCannotReadTellsNothingAndTheNextIsTold) {
    told(R"({"en":"BIDCARD","data":{"card":"Qs"}})");
    // Each of these three lacks something needed to read it: the card's side, a digit for the
    // slot, the message code.
    EXPECT_TRUE(told(R"({"en":"TC","data":{"card":"7d"}})").empty());
    EXPECT_TRUE(told(R"({"en":"SB","data":{"slot":"","bid":5}})").empty());
    EXPECT_TRUE(told(R"({"data":{}})").empty());
    // An unknown suit letter does not make the message unreadable, so the card is told as it came.
    // The line also shows that the refused messages left the narrator working.
    EXPECT_EQ(told(R"({"en":"TC","data":{"card":"7x","type":0}})"), std::vector<std::string>{"card to Andar: 7x"});
}

TEST_F(NarratorFixture, TellsTheOwnBalanceOnceEachTimeItChanges) {
    // The fixture's narrator has already told its opening lines, so a new one is needed to see
    // them.
    Narrator fresh([this](const std::string& l) { lines.push_back(l); });
    lines.clear();
    fresh.tick();
    // Nothing changed since the tick before, so this one adds no line. The three ticks give two
    // lines, none and one, the last after 5,000 - 200 = 4,800.
    fresh.tick();
    ASSERT_TRUE(Game_Config::Instance->ledger.place_bet(0, 200));
    fresh.tick();
    EXPECT_EQ(lines, (std::vector<std::string>{"joined a table (boot value 100), players: you, Asha",
                                               "your balance: 5,000 chips", "your balance: 4,800 chips"}));
    // Groups of three are counted from the right and the sign takes no part in them.
    EXPECT_EQ(Narrator::chips(-1234567), "-1,234,567");
    EXPECT_EQ(Narrator::chips(999), "999");
}

} // namespace
