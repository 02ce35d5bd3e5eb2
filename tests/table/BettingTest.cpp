#include "TableFixture.h"

using eng::Json;

namespace {
struct Betting : TableFixture {
    void SetUp() override {
        TableFixture::SetUp();
        Join(JoinAnswer(Ring(0, {1, 2})));
        Receive("FBST", {{"time", 10000}});
        t.frames(1);
    }
    Bet_Handler& bets() { return *Bet_Handler::Inst; }
    std::string Amount(const std::string& side) { return Text("Game_Controller/Footer/Bet_Handler/" + side + "_Text"); }
    bool Interactable(const std::string& name) {
        return Object("Game_Controller/Footer/Bet_Handler/" + name).get<eng::Button>()->interactable;
    }
};
} // namespace

TEST_F(Betting, TheStakeDoublesFromTheBootValueUpTo32Times) {
    std::vector<std::string> seen{Amount("Andar")};
    EXPECT_FALSE(Interactable("Andar_Minus"));
    EXPECT_TRUE(Object("Game_Controller/Footer/Bet_Handler/Disable_Minus_andar").active());
    for (int i = 0; i < 5; ++i) {
        t.press("Andar_Plus");
        t.frames(1);
        seen.push_back(Amount("Andar"));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"100", "200", "400", "800", "1,600", "3,200"}));
    EXPECT_FALSE(Interactable("Andar_Plus"));
    EXPECT_TRUE(Object("Game_Controller/Footer/Bet_Handler/Disbale_Plus_andar").active());
    EXPECT_TRUE(Interactable("Andar_Minus"));
    EXPECT_EQ(Amount("Bahar"), "100"); // each side has its own step

    // A press that reaches a step button at its end anyway leaves the stake in range.
    bets().On_Clk_Plus_Buttons("Andar");
    EXPECT_EQ(bets().Boot_Amount_Andar, 3200);
    EXPECT_EQ(bets().Andar_Counter, 6);
    for (int i = 0; i < 7; ++i)
        bets().On_Clk_Minus_Buttons("Andar");
    EXPECT_EQ(bets().Boot_Amount_Andar, 100);
    EXPECT_EQ(bets().Andar_Counter, 1);
    bets().On_Clk_Plus_Buttons("Sideways");
    EXPECT_EQ(bets().Boot_Amount_Bahar, 100);
}

TEST_F(Betting, ABetTakesTheStakeAtOnceSendsItAndClosesThePanel) {
    config().Chips = 200;
    t.press("Bahar_Plus");
    t.socket.sent.clear();
    t.press("Bahar_bet");
    EXPECT_EQ(config().Chips, 0); // a balance equal to the stake may bet it all
    auto sb = t.socket.sent_with("SB");
    ASSERT_EQ(sb.size(), 1u);
    EXPECT_EQ(sb[0].dump(), R"({"en":"SB","data":{"user_id":"u1","roomId":"R1","bidType":1,"bidAmount":200}})");
    EXPECT_FALSE(Interactable("Andar_Bet"));
    EXPECT_FALSE(Interactable("Bahar_bet"));
    EXPECT_FALSE(bets().isFooterIsShowing);
    EXPECT_EQ(bets().Boot_Amount_Bahar, 200); // until the next window

    // The next window starts from the boot value with both buttons back.
    Receive("SBST", {{"time", 10000}});
    t.frames(1);
    EXPECT_EQ(Amount("Bahar"), "100");
    EXPECT_TRUE(Interactable("Andar_Bet"));
}

TEST_F(Betting, NotEnoughChipsShowsAToastAndKeepsThePanelOpen) {
    config().Chips = 99;
    t.socket.sent.clear();
    t.press("Andar_Bet");
    EXPECT_EQ(Text("Toast/Text"), "not enough chips for bid.");
    EXPECT_TRUE(t.socket.sent_with("SB").empty());
    EXPECT_EQ(config().Chips, 99);
    EXPECT_TRUE(bets().isFooterIsShowing);
    EXPECT_TRUE(Interactable("Andar_Bet"));
}

TEST_F(Betting, ReportedBetsStopTheRingAndAddUpOnTheSeatBadge) {
    Receive("SB", {{"slot", 1}, {"bidType", 0}, {"bid", 100}});
    EXPECT_TRUE(Timer(1)->paused);
    EXPECT_FALSE(Timer(0)->paused);
    t.frames(1);
    eng::Object* coin = t.find("Game_Controller/Player_Manager/1/Coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->get<eng::Image>()->sprite, "coin_andar");
    EXPECT_EQ(SeatWidget::badge_label(coin)->text, "100");
    t.run(0.6);
    EXPECT_EQ(t.find("Game_Controller/Player_Manager/1/Coin"), nullptr);
    EXPECT_EQ(Badge(Seat(1)->Andar_Bid), "100");
    Receive("SB", {{"slot", "1"}, {"bidType", "0"}, {"bid", "200"}});
    t.run(0.6);
    EXPECT_EQ(Badge(Seat(1)->Andar_Bid), "300");
    EXPECT_EQ(Badge(Seat(1)->Bahar_Bid), "");

    // The own bet comes back the same way, with the coin sound; another side code only stops the ring.
    Receive("SB", {{"slot", 0}, {"bidType", 1}, {"bid", 400}});
    EXPECT_EQ(t.audio.last_clip, 7);
    Receive("SB", {{"slot", 2}, {"bidType", 2}, {"bid", 400}});
    t.run(0.6);
    EXPECT_EQ(Badge(Seat(0)->Bahar_Bid), "400");
    EXPECT_TRUE(Timer(2)->paused);
    EXPECT_EQ(Badge(Seat(2)->Andar_Bid) + Badge(Seat(2)->Bahar_Bid), "");

    // A bet for the slot of an emptied seat matches nothing.
    Receive("RL", {{"slot", 2}, {"type", "remove"}});
    Receive("SB", {{"slot", 10}, {"bidType", 0}, {"bid", 5}});
    t.run(0.6);
    EXPECT_EQ(Badge(Seat(2)->Andar_Bid), "");

    // The next deal's reset clears every badge.
    Receive("GST", {{"time", 1000}});
    EXPECT_EQ(Badge(Seat(1)->Andar_Bid), "");
}

// Coins of one seat cover each other on their way: a burst flies a few, and every bet still counts.
TEST_F(Betting, ABurstOfBetsFliesAFewCoinsAndCountsEveryBet) {
    for (int i = 0; i < 30; ++i)
        Receive("SB", {{"slot", 1}, {"bidType", 0}, {"bid", 10}});
    t.frames(1);
    size_t flying = 0;
    for (auto& child : Seat(1)->object().children())
        flying += child->name == "Coin" && !child->destroy_pending();
    EXPECT_EQ(flying, static_cast<size_t>(SeatWidget::kMaxCoinsInFlight));
    t.run(0.6);
    EXPECT_EQ(Badge(Seat(1)->Andar_Bid), "300");
    EXPECT_EQ(t.find("Game_Controller/Player_Manager/1/Coin"), nullptr);
    Receive("SB", {{"slot", 1}, {"bidType", 0}, {"bid", 10}});
    t.frames(1);
    EXPECT_NE(t.find("Game_Controller/Player_Manager/1/Coin"), nullptr) << "the count of coins in the air went down";
}

TEST_F(Betting, TheFullResetKeepsThePanelWhereItIs) {
    t.press("Andar_Plus");
    config().Is_Game_Started = true;
    Receive("GST", {{"time", 1000}});
    EXPECT_EQ(bets().Boot_Amount_Andar, 100);
    EXPECT_FALSE(config().Is_Game_Started);
    EXPECT_TRUE(bets().isFooterIsShowing);
}

TEST_F(Betting, ABetWhileTheLinkIsDownIsRefusedWithItsChipsKept) {
    config().Chips = 1000;
    t.socket.raise("close");
    t.socket.sent.clear();
    t.press("Andar_Bet");
    EXPECT_EQ(Text("Toast/Text"), Bet_Handler::kOffline);
    EXPECT_EQ(config().Chips, 1000);
    EXPECT_TRUE(t.socket.sent_with("SB").empty());
    EXPECT_TRUE(bets().isFooterIsShowing) << "the player may bet once the link is back";
}

TEST_F(Betting, ARefusedBetGivesTheStakeBack) {
    config().Chips = 1000;
    t.press("Andar_Bet");
    ASSERT_EQ(config().Chips, 900);
    t.socket.receive({{"en", "SB"}, {"Message", "Bet refused: the betting window is closed."}});
    EXPECT_EQ(config().Chips, 1000);
    EXPECT_EQ(Text("Toast/Text"), "Bet refused: the betting window is closed.");
    // A refusal with no bet of ours waiting changes nothing.
    t.socket.receive({{"en", "SB"}, {"Message", "Bet refused: not at this table."}});
    EXPECT_EQ(config().Chips, 1000);
}

// The own line of a "WIN" is the one of the slot the bet was reported from, wherever the player is by then.
TEST_F(Betting, TheResultSettlesByTheSlotTheBetCameFrom) {
    struct Case {
        const char* name;
        bool stand_up;  // stands up before the result
        bool switch_to; // joins another table within the result's delay
    };
    for (const Case& c : {Case{"seated", false, false}, Case{"stood up", true, false}, Case{"switched", false, true}}) {
        SCOPED_TRACE(c.name);
        Join(JoinAnswer(Ring(0, {1, 2})));
        Receive("GST", {{"time", 1000}});
        Receive("FBST", {{"time", 10000}});
        t.frames(1);
        config().Chips = 1000;
        t.press("Andar_Bet");
        Receive("SB", {{"slot", 0}, {"bidType", 0}, {"bid", 100}});
        if (c.stand_up) {
            Receive("SU", {{"slot", 0}});
            ASSERT_EQ(Seat(0)->slot_No, 10);
        }
        const Json win = {{"winnerInfo", Json::array({{{"slot", 0}, {"winAmount", 190}, {"lostAmount", 0}},
                                                      {{"slot", 1}, {"winAmount", 50}, {"lostAmount", 0}}})}};
        Receive("WIN", win);
        if (c.switch_to) {
            // The new table seats a stranger at slot 1 of its own ring and the player at slot 3.
            Json other = JoinAnswer(Ring(3, {1}));
            other["data"]["_id"] = "R2";
            Join(other);
        }
        t.run(1.6);
        EXPECT_EQ(config().Chips, 1090);
        if (c.switch_to)
            for (int i = 0; i < 5; ++i)
                EXPECT_FALSE(Timer(i)->Win->active()) << "no mark on the new table, seat " << i;
        else
            EXPECT_TRUE(Timer(1)->Win->active());
    }
}
