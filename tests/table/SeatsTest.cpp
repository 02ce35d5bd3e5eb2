/*
 * Feeds server messages into a running table and checks the seats, the shared config, the active
 * scene and the requests sent. A join answer names the own slot, by which the ring is turned: seat
 * = (slot - own + 5) % 5. Later messages name a slot while the checks look it up by seat, so both
 * numberings have to be kept apart. State lives in Game_Config::Instance and the table's Inst
 * singletons, and a second join in one test meets what the first one left there. Checks on a scene
 * change run some frames first.
 */
#include "TableFixture.h"
#include "core/BusyOverlay.h"
#include "lobby/Menu_UI.h"
#include "net/SocketEventReceiver.h"
#include "platform/Toast.h"
#include "table/Chat_Bubble.h"

using eng::Json;
using Seats = TableFixture;

// Each case seats all five slots, so a wrong turn shows up as a wrong ID. With own slot 3, slot 4
// goes to (4 - 3 + 5) % 5 = 1 and slot 0 to (0 - 3 + 5) % 5 = 2.
TEST_F(Seats, TheRingIsTurnedSoThatTheOwnSlotSitsAtSeatZero) {
    struct Case {
        Json own;                      // as the server writes the own slot
        std::vector<int> seat_of_slot; // seat showing slots 0..4
    } cases[] = {{0, {0, 1, 2, 3, 4}}, {3, {2, 3, 4, 0, 1}}, {4, {1, 2, 3, 4, 0}}, {"12", {3, 4, 0, 1, 2}}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.own.dump());
        // The one string case is "12", outside 0..4, which has to act as own slot 2, the remainder
        // of 12 by 5. The robots then take 0, 1, 3 and 4.
        const int own = c.own.is_string() ? 2 : c.own.get<int>();
        Json players = Json::array({Player("u1", "Guest123", c.own)});
        for (int s = 0; s < 5; ++s)
            if (s != own)
                players.push_back(Player("r" + std::to_string(s), "Robot" + std::to_string(s), s));
        Join(JoinAnswer(players));
        EXPECT_EQ(config().Slot_Number, own);
        for (int slot = 0; slot < 5; ++slot) {
            SeatWidget* seat = Seat(c.seat_of_slot[static_cast<size_t>(slot)]);
            EXPECT_EQ(seat->slot_No, slot);
            EXPECT_EQ(seat->ID, slot == own ? "u1" : "r" + std::to_string(slot));
            EXPECT_TRUE(seat->Is_PLayer_Seated);
        }
        EXPECT_EQ(Text("Game_Controller/Player_Manager/0/Profile_Name"), "Guest123");
        EXPECT_TRUE(config().is_Playing && config().Is_in_Table);
        EXPECT_EQ(config().RoomID, "R1");
        EXPECT_EQ(config().boot_Value, 100);
    }
}

TEST_F(Seats, AJoinIntoARunningDealShowsTheKnownStakesOnlyWhileADealRuns) {
    Json players = Json::array({Player("u1", "Guest123", 0), Player("r1", "Robot1", 1, true, 300, 0),
                                Player("r2", "Robot2", 2, true, 0, 700)});
    Join(JoinAnswer(players, 100, true, "7h", {"2s"}, {}));
    EXPECT_EQ(Badge(Seat(1)->Andar_Bid), "300");
    EXPECT_EQ(Badge(Seat(1)->Bahar_Bid), "");
    EXPECT_EQ(Badge(Seat(2)->Bahar_Bid), "700");

    // The same records go out again, still carrying 300 and 700, but with igs false: blank badges
    // prove that the flag decides.
    Join(JoinAnswer(players, 100, false));
    EXPECT_EQ(Badge(Seat(1)->Andar_Bid), "");
    EXPECT_EQ(Badge(Seat(2)->Bahar_Bid), "");
}

// Three joins run on one config: igs true, igs missing, igs false. A missing igs leaves
// Is_Game_Started as it was, here true, so the cards of that answer are still read.
TEST_F(Seats, AJoinWithoutIgsKeepsTheFlagAndOneWithIgsFalseReadsNoCards) {
    Join(JoinAnswer(Ring(0, {1}), 100, true, "7h", {"2s", "3s"}, {"4d"}));
    EXPECT_TRUE(config().Is_Game_Started);
    Json answer = JoinAnswer(Ring(0, {1}), 100, true, "9c", {"Kd"}, {});
    answer["data"].erase("igs");
    Join(answer);
    EXPECT_TRUE(config().Is_Game_Started);
    // A second join replaces the lists: a rejoin must not show the earlier deal's cards again.
    EXPECT_EQ(config().Bid_Card, "9c");
    EXPECT_EQ(config().Andar_card_List, std::vector<std::string>{"Kd"});
    EXPECT_TRUE(config().Bahar_card_List.empty());
    // Only Kd lies there; the two Andar cards of the first join would make it three if they
    // stayed.
    EXPECT_EQ(Game_Controller::Inst->Andar->children().size(), 1u);

    Json no_deal = JoinAnswer(Ring(0, {1}), 100, false, "Qs", {"As"}, {});
    Join(no_deal);
    EXPECT_FALSE(config().Is_Game_Started);
    // The answer brought Qs, but with igs false it is not taken over, so 9c stays in the config
    // while the card objects are cleared.
    EXPECT_EQ(config().Bid_Card, "9c");
    EXPECT_TRUE(Game_Controller::Inst->Andar->children().empty());
}

TEST_F(Seats, ARefusedJoinShowsItsMessageAndKeepsOrSendsThePlayerHome) {
    // A leftover record is planted, as an empty list would otherwise not prove that the refusal
    // clears it.
    config().Currently_Playing.push_back({});
    // This goes straight to the socket, because Join would wait for a table scene that a refusal
    // does not open. The quotation marks inside the text must be gone from the toast.
    t.socket.receive(Json{{"en", "JT"}, {"Message", "\"This table is full.\""}});
    t.frames(1);
    EXPECT_EQ(t.world->active_scene(), "Home");
    EXPECT_TRUE(config().Currently_Playing.empty());
    EXPECT_EQ(Text("Toast/Text"), "This table is full.");

    Join(JoinAnswer(Ring(0, {1})));
    t.socket.receive(Json{{"en", "JT"}, {"Message", "That table has closed."}});
    t.frames(2);
    EXPECT_EQ(t.world->active_scene(), "Home");
}

TEST_F(Seats, APrivateTableHidesTheSwitchButton) {
    Json answer = JoinAnswer(Ring(0, {}));
    // The flag comes as the string "1" here and as the number 0 below, and both must be read. The
    // second join also has to bring the hidden button back.
    answer["data"]["is_private"] = "1";
    Join(answer);
    EXPECT_TRUE(SocketEventReceiver::Inst->isPrivateTable);
    EXPECT_FALSE(Object("Game_Controller/SwitchTableButton").active());
    answer["data"]["is_private"] = 0;
    Join(answer);
    EXPECT_TRUE(Object("Game_Controller/SwitchTableButton").active());
}

TEST_F(Seats, ANewPlayerFillsTheSeatOfItsSlot) {
    Join(JoinAnswer(Ring(3, {})));
    // This record sends its flag and numbers as strings, the next one as plain values. "false"
    // must end up as Active_ false.
    Receive("NU", {{"uid", "KT1"},
                   {"playerInfo", {{"un", "Mira"}, {"chips", "800"}, {"pp", "/avatars/2.png"}}},
                   {"active", "false"},
                   {"slot", "0"}});
    SeatWidget* seat = Seat(2); // own slot 3: slot 0 is seat 2
    EXPECT_EQ(seat->ID, "KT1");
    EXPECT_EQ(seat->User_n, "Mira");
    EXPECT_FALSE(seat->Active_);
    EXPECT_EQ(config().Currently_Playing.back().Chips, "800");
    EXPECT_EQ(t.http->requests.back(), "http://127.0.0.1:8001/avatars/2.png");

    // The own slot maps to seat 0, which is filled through the own-seat widget.
    Receive("NU", {{"uid", "KT2"},
                   {"playerInfo", {{"un", "Ravi"}, {"chips", 10}, {"pp", "/a.png"}}},
                   {"active", true},
                   {"slot", 3}});
    EXPECT_EQ(Seat(0)->ID, "KT2");
    // Another player's record in the own seat hides the footer and the stand-up button.
    EXPECT_FALSE(Game_Controller::Inst->Footer->active());
    EXPECT_FALSE(Game_Controller::Inst->StendUpButton->active());
}

// Slots past 4 must be dropped, not wrapped round. With own slot 0 a plain remainder would put
// slot 7 on seat 2 and slot 8 on seat 3, so all five seats are checked, for the join answer and
// for a newcomer.
TEST_F(Seats, ASlotBeyondTheRingFillsNoSeat) {
    Json players = Ring(0, {1});
    players.push_back(Player("r7", "Robot7", 7)); // listed but there is no seventh seat in a five-seat ring
    Join(JoinAnswer(players));
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(Seat(i)->ID, "r7");
    Receive(
        "NU",
        {{"uid", "KT9"}, {"playerInfo", {{"un", "X"}, {"chips", 1}, {"pp", "/x.png"}}}, {"active", true}, {"slot", 8}});
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(Seat(i)->ID, "KT9");
}

TEST_F(Seats, AnotherPlayerLeavingFreesItsSeatWithTheMarkerOnlyForAWatcher) {
    Join(JoinAnswer(Ring(0, {1, 2})));
    Receive("RL", {{"slot", 1}, {"type", "remove"}});
    EXPECT_FALSE(Seat(1)->Is_PLayer_Seated);
    // A freed seat takes number 10, which lies outside 0..4 and so matches no slot of the ring.
    EXPECT_EQ(Seat(1)->slot_No, 10);
    EXPECT_FALSE(Seat(1)->Sit_here_Anim->active());
    EXPECT_EQ(config().Currently_Playing.size(), 2u);

    // Clearing the flag by hand makes the player a watcher without a stand-up message, which would
    // change the own seat as well.
    config().is_Playing = false;
    Receive("RL", {{"slot", "2"}, {"type", "remove"}});
    EXPECT_TRUE(Seat(2)->Sit_here_Anim->active());
    EXPECT_EQ(Seat(2)->ID, "");
    EXPECT_EQ(t.world->active_scene(), "Game");
}

// The server's figure on removal covers only the last sitting: what the stay before a stand-up did counts too.
TEST_F(Seats, TheResultAfterLeavingIsTheTablesNetAcrossStandingUpAndSittingDownAgain) {
    // The player starts with 5000 chips. The loss of 100 must count once, although SB names it as
    // a bid and WIN as lostAmount: 5000 - 100 = 4900.
    Join(JoinAnswer(Ring(2, {0, 1}), 100));
    Receive("GST", {{"time", 1000}});
    Receive("FBST", {{"time", 10000}});
    t.frames(1);
    t.press("Andar_Bet");
    Receive("SB", {{"slot", 2}, {"bidType", 0}, {"bid", 100}});
    Receive("WIN", {{"winnerInfo", eng::Json::array({{{"slot", 2}, {"winAmount", 0}, {"lostAmount", 100}}})}});
    Receive("SU", {{"slot", 2}});
    Join(JoinAnswer(Ring(2, {0, 1}), 100));
    // Nothing is staked after sitting down again, so the figure here is 0. Taken alone it would
    // give a result of 0 instead of -100.
    Receive("RL", {{"slot", 2}, {"type", "remove"}, {"chips", 0}});
    t.frames(2);
    EXPECT_EQ(config().Chips_After_Game, -100);
    EXPECT_EQ(config().Chips, 4900);
}

TEST_F(Seats, TheOwnRemovalSendsThePlayerHomeWithTheResult) {
    // With no earlier stand-up, the -250 below is the whole result. The join brings a running deal
    // with cards, so the checks at the end prove that these are cleared and not merely unset.
    Join(JoinAnswer(Ring(2, {0, 1}), 100, true, "5s", {"6s"}, {}));
    Receive("RL", {{"slot", 2}, {"type", "remove"}, {"chips", -250}});
    t.frames(2);
    EXPECT_EQ(t.world->active_scene(), "Home");
    ASSERT_NE(Menu_UI::Inst, nullptr);
    EXPECT_TRUE(Menu_UI::Inst->Win_Loss->active()); // shown once, which clears After_Game
    EXPECT_EQ(config().Chips_After_Game, -250);
    EXPECT_FALSE(config().is_Playing || config().Is_in_Table);
    EXPECT_TRUE(config().Currently_Playing.empty());
    EXPECT_TRUE(config().Bid_Card.empty() && config().Andar_card_List.empty() && config().Table_ID.empty());
    EXPECT_FALSE(config().Is_Game_Started);
}

TEST_F(Seats, StandingUpMakesTheOwnSeatFreeAndKeepsThePlayerWatching) {
    // SU and RL with type "standup" must have the same effect. The second pass joins from the
    // watching state left by the first, so a join must also seat a watcher again.
    for (const char* code : {"SU", "RL"}) {
        SCOPED_TRACE(code);
        Join(JoinAnswer(Ring(1, {0, 4})));
        // The footer is opened first so that the checks below can see standing up close it.
        Bet_Handler::Inst->Open_Close_Anim("Open");
        EXPECT_TRUE(Game_Controller::Inst->Footer->active());
        Json data = {{"slot", 1}};
        if (std::string(code) == "RL")
            data["type"] = "standup";
        Receive(code, data);
        EXPECT_FALSE(config().is_Playing);
        EXPECT_TRUE(config().Is_in_Table);
        EXPECT_EQ(config().Currently_Playing.size(), 2u);
        EXPECT_FALSE(Seat(0)->Is_PLayer_Seated);
        EXPECT_TRUE(Seat(0)->Sit_here_Anim->active());
        EXPECT_FALSE(Game_Controller::Inst->Footer->active());
        EXPECT_FALSE(Bet_Handler::Inst->isFooterIsShowing);
        t.frames(2);
        EXPECT_EQ(t.world->active_scene(), "Game");

        // A tap on an empty seat while watching asks for that seat; while seated it would invite.
        t.socket.sent.clear();
        t.press("Game_Controller/Player_Manager/0");
        auto jft = t.socket.sent_with("JFT");
        ASSERT_EQ(jft.size(), 1u);
        // The whole text is compared, so key order and any extra key count.
        EXPECT_EQ(jft[0].dump(), R"({"en":"JFT","data":{"user_id":"u1","roomId":"R1"}})");
    }
}

TEST_F(Seats, TheLastPlayerLeavingOrStandingUpEmptiesTheTable) {
    struct Case {
        const char* code;
        Json data;
        bool own_is_last;
    } cases[] = {
        {"SU", {{"slot", 0}}, true}, {"RL", {{"slot", 0}, {"type", "standup"}}, true}, {"SU", {{"slot", 1}}, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.data.dump());
        Join(JoinAnswer(c.own_is_last ? Ring(0, {}) : Ring(0, {1})));
        // Ring puts the own record first, so begin() is u1 and r1 stays. SU for slot 1 then
        // empties the list, which sends the player home though another slot stood up.
        if (!c.own_is_last)
            config().Currently_Playing.erase(config().Currently_Playing.begin()); // only the robot left
        Receive(c.code, c.data);
        t.frames(2);
        EXPECT_EQ(t.world->active_scene(), "Home");
        EXPECT_TRUE(config().Currently_Playing.empty());
        EXPECT_FALSE(config().Is_in_Table);
    }
}

TEST_F(Seats, AnEmptyLeaveAnswerSendsThePlayerHome) {
    Join(JoinAnswer(Ring(0, {1})));
    Receive("RL", {{"slot", ""}, {"type", ""}});
    t.frames(2);
    EXPECT_EQ(t.world->active_scene(), "Home");
    EXPECT_FALSE(config().After_Game);
    EXPECT_FALSE(config().Is_in_Table);
}

TEST_F(Seats, ATapOnAnOccupiedSeatAsksForThatProfile) {
    Join(JoinAnswer(Ring(0, {1})));
    t.socket.sent.clear();
    t.press("Game_Controller/Player_Manager/0");
    auto up = t.socket.sent_with("UP");
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].dump(), R"({"en":"UP","data":{"user_id":"u1","user_uid":"U-1","other_id":"u1","roomId":"R1"}})");
    EXPECT_TRUE(Game_Controller::Inst->Loader->active());
    EXPECT_TRUE(Pop_Up_Manager_Game::Inst->Black_Layer->active());
    // After 0.4 s the opening must be over, with the scale at exactly 1. Index 1 is the profile
    // window; index 2, below, is the invitation window.
    t.run(0.4);
    EXPECT_EQ(Pop_Up_Manager_Game::Inst->PopUp_List[1]->scale, (eng::Vec3{1, 1, 1}));
    t.press("Player_Profile_Game_Close"); // the seats lie under it

    // An empty seat while seated opens the invitation window, which asks for the friend list only.
    Receive("RL", {{"slot", 1}, {"type", "remove"}});
    t.socket.sent.clear();
    t.press("Game_Controller/Player_Manager/1");
    // Counting everything sent shows that no JFT goes out beside FL: a seated player does not ask
    // for another seat.
    ASSERT_EQ(t.socket.sent.size(), 1u);
    EXPECT_EQ(t.socket.sent_with("FL").size(), 1u);
    t.run(0.4);
    EXPECT_EQ(Pop_Up_Manager_Game::Inst->PopUp_List[2]->scale, (eng::Vec3{1, 1, 1}));
}

TEST_F(Seats, TheBusyOverlayOfAProfileRequestNeverOutlivesIt) {
    Join(JoinAnswer(Ring(0, {1})));
    t.press("Game_Controller/Player_Manager/1");
    ASSERT_TRUE(Game_Controller::Inst->Loader->active());
    t.run(BusyOverlay::kTimeout - 0.5);
    EXPECT_TRUE(Game_Controller::Inst->Loader->active());
    t.run(1);
    EXPECT_FALSE(Game_Controller::Inst->Loader->active()) << "the server did not answer";
    EXPECT_EQ(Text("Toast/Text"), BusyOverlay::kNoAnswer);

    // An overlay hidden by its answer and shown again keeps its full time: the old timeout leaves it alone.
    t.press("Player_Profile_Game_Close"); // the seats lie under the profile
    t.press("Game_Controller/Player_Manager/1");
    t.run(5);
    BusyOverlay::Hide(Game_Controller::Inst->Loader);
    t.press("Player_Profile_Game_Close");
    t.press("Game_Controller/Player_Manager/1");
    // The first showing's timeout would fall due kTimeout - 5 s into this one, which is inside the
    // kTimeout - 1 s run here. If it still acted, it would hide the new overlay and fail the
    // check.
    t.run(BusyOverlay::kTimeout - 1);
    EXPECT_TRUE(Game_Controller::Inst->Loader->active());
}

// What the server sends right behind the join answer acts exactly as it would a second later.
TEST_F(Seats, MessagesRightBehindTheJoinAnswerActOnTheTurnedRing) {
    // Join is not used, since it runs frames until the table is up, and the messages below have to
    // arrive before that.
    t.socket.receive(JoinAnswer(Ring(3, {4})));
    Receive("NU", {{"uid", "n1"},
                   {"playerInfo", {{"un", "Newcomer"}, {"chips", 700}, {"pp", "/n1.png"}}},
                   {"active", true},
                   {"slot", 0}});
    Receive("SB", {{"slot", 4}, {"bidType", 1}, {"bid", 200}});
    // This message names its sender but no slot, so the bubble's seat has to be found through the
    // name Robot4.
    Receive("GSM", {{"type", "2"}, {"sender_name", "Robot4"}, {"msg", "hello"}});
    ASSERT_TRUE(t.run_until([&] { return t.world->active_scene() == "Game" && Player_Manager::Inst; }, 2));
    t.run(1.5);
    // Own slot 3 at seat 0: slot 4 at seat 1, slot 0 at seat 2.
    EXPECT_EQ(Seat(1)->User_n, "Robot4");
    EXPECT_EQ(Seat(2)->User_n, "Newcomer");
    // The count catches a newcomer seated twice, such as once at the unturned seat 0 and once at
    // seat 2.
    int newcomer_seats = 0;
    for (int i = 0; i < 5; ++i)
        newcomer_seats += Seat(i)->User_n == "Newcomer" ? 1 : 0;
    EXPECT_EQ(newcomer_seats, 1);
    EXPECT_EQ(Badge(Seat(1)->Bahar_Bid), "200");
    EXPECT_EQ(Seat(1)->Chat_Indi->Msg->text, "hello");
}
