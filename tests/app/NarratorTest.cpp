#include "app/Narrator.h"

#include <gtest/gtest.h>

#include "core/Game_Config.h"
#include "support/TestWorld.h"

namespace {

class NarratorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        tw.sign_in_to_home(SignInAnswerJson());
        ASSERT_NE(Game_Config::Instance, nullptr);
        auto& c = *Game_Config::Instance;
        c.Currently_Playing = {{"u1", "Guest123", "5000", "", true, 2}, {"r7", "Asha", "900", "", true, 4}};
        c.Slot_Number = 2;
        c.is_Playing = true;
    }
    std::vector<std::string> told(const std::string& json) {
        lines.clear();
        tw.socket.receive(eng::Json::parse(json));
        return lines;
    }

    TestWorld tw;
    std::vector<std::string> lines;
    Narrator narrator{[this](const std::string& l) { lines.push_back(l); }};
};

TEST_F(NarratorFixture, TellsEveryStepOfADealInPlainWords) {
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
        {R"({"en":"WIN","data":{"winnerInfo":[{"slot":"2","winAmount":380,"lostAmount":0},
                                              {"slot":"4","winAmount":0,"lostAmount":1500}]}})",
         // 380 back for the 200 staked above.
         {"result: you won 180", "result: Asha (seat 4) lost 1,500"}},
        {R"({"en":"WIN","data":{"winnerInfo":[]}})", {"result: nobody bet in this deal"}},
        {R"({"en":"NU","data":{"uid":"r9","playerInfo":{"un":"Hugo","chips":"10","pp":""},"active":false,"slot":"3"}})",
         {"Hugo sat down at seat 3"}},
        {R"({"en":"JT","data":{"_id":"R1","players":[{"uid":"u1","playerInfo":{"un":"Guest123"}},
                                                     {"uid":"r7","playerInfo":{"un":"Asha"}}],
                               "tinfo":{"_id":"T2","tblbet_value":"1000"}}})",
         {"joined a table (boot value 1,000), players: you, Asha"}},
        {R"({"en":"JT","Message":"Table is full"})", {"could not join the table: Table is full"}},
        {R"({"en":"NC","data":{"count":0}})", {}},
    };
    // The bid card's rank is remembered by the game's own handler: give the table's state.
    Game_Config::Instance->Bid_Card = "10h";
    for (auto& c : cases)
        EXPECT_EQ(told(c.message), c.lines) << c.message;
}

TEST_F(NarratorFixture, TheOwnResultIsWhatTheDealDidToTheBalanceAndTheSessionEndsWithItsTotal) {
    // 1,000 on each side, Andar wins at 0.9 to 1: 1,900 comes back for 2,000 staked.
    told(R"({"en":"GST","data":{"time":5000}})");
    told(R"({"en":"SB","data":{"slot":"2","bidType":0,"bid":1000}})");
    told(R"({"en":"SB","data":{"slot":"2","bidType":1,"bid":1000}})");
    told(R"({"en":"SB","data":{"slot":"4","bidType":1,"bid":500}})");
    EXPECT_EQ(told(R"({"en":"WIN","data":{"winnerInfo":[{"slot":"2","winAmount":1900,"lostAmount":0},
                                                       {"slot":"4","winAmount":0,"lostAmount":500}]}})"),
              (std::vector<std::string>{"result: you lost 100", "result: Asha (seat 4) lost 500"}));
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
    EXPECT_EQ(lines, std::vector<std::string>{"session: 3 deals, net +100 chips"});
}

TEST_F(NarratorFixture, AMessageItCannotReadIsSkippedAndTheNextIsTold) {
    EXPECT_TRUE(told(R"({"en":"TC","data":{"card":"7d"}})").empty());
    EXPECT_TRUE(told(R"({"en":"SB","data":{"slot":"","bid":5}})").empty());
    EXPECT_TRUE(told(R"({"data":{}})").empty());
    EXPECT_EQ(told(R"({"en":"TC","data":{"card":"7x","type":0}})"), std::vector<std::string>{"card to Andar: 7x"});
}

TEST_F(NarratorFixture, TellsTheOwnBalanceOnceEachTimeItChanges) {
    narrator.tick();
    narrator.tick();
    Game_Config::Instance->Chips -= 200;
    narrator.tick();
    EXPECT_EQ(lines, (std::vector<std::string>{"your balance: 5,000 chips", "your balance: 4,800 chips"}));
    EXPECT_EQ(Narrator::chips(-1234567), "-1,234,567");
    EXPECT_EQ(Narrator::chips(999), "999");
}

} // namespace
