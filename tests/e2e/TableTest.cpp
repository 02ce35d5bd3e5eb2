#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/support/E2eSession.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

const std::string kSeats = "Game_Controller/Player_Manager/";

void sit_at_a_table(Client& c) {
    ASSERT_TRUE(sign_in_as_guest(c));
    ASSERT_TRUE(c.cmd("until-shown Play_Now 5").ok);
    ASSERT_TRUE(c.cmd("press Play_Now").ok);
    ASSERT_TRUE(c.cmd("until Game 10").ok) << c.log();
    ASSERT_TRUE(c.wait_object(
        kSeats + "0/Profile_Name", [](const Json& o) { return !o.value("text", "").empty(); }, 5));
}

// The table's objects by path, at one moment.
std::map<std::string, Json> snapshot(Client& c) {
    std::map<std::string, Json> at;
    for (auto& o : c.dump("Game_Controller"))
        at[o["path"].get<std::string>()] = o;
    return at;
}

bool shown(const std::map<std::string, Json>& at, const std::string& path) {
    auto it = at.find(path);
    return it != at.end() && it->second.value("shown", false);
}

int cards_in(const std::map<std::string, Json>& at, const std::string& row) {
    int n = 0;
    for (auto& [path, o] : at)
        n += path.rfind("Game_Controller/" + row + "_Lane/" + row + "/Card", 0) == 0 && o.value("shown", false);
    return n;
}

int server_chips(DevServer& server, const std::string& user_id) {
    std::string body;
    if (http_post(server.base() + "debug/account", "{\"user_id\":\"" + user_id + "\"}", &body) != 200)
        return -1;
    return Json::parse(body).value("chips", -1);
}

int results_seen(Client& c) {
    return c.count_received("WIN");
}

} // namespace

// The same whole deal on each socket.io release the local server runs: 4.x, 3.x, and 2.x, where the client pings; and
// on 4.x allowing only HTTP long-polling, where the client's WebSocket attempt fails.
struct ServerKind {
    const char* name;
    std::vector<std::string> args;
};

class TableOnRelease : public ::testing::TestWithParam<ServerKind> {};

TEST_P(TableOnRelease, TheOwnSeatIsSeatZeroAndAWholeDealPlaysOutWithABet) {
    std::vector<std::string> args{"--fast"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    DevServer server(1, 0, args);
    ASSERT_TRUE(server.ok());
    Client c(server.base());
    sit_at_a_table(c);

    // The ring is turned: the own record at seat 0, every other at (slot - own slot) mod 5.
    const Json state = c.state();
    const int own = state["Slot_Number"].get<int>();
    const std::string id = state["_id"].get<std::string>();
    const int boot = state["boot_Value"].get<int>();
    for (auto& p : state["Currently_Playing"]) {
        const int seat = (p["slot_Number"].get<int>() - own + 5) % 5;
        if (p["ID"] == id) {
            EXPECT_EQ(seat, 0);
        }
        EXPECT_EQ(c.object(kSeats + std::to_string(seat) + "/Profile_Name").value("text", ""),
                  p["U_name"].get<std::string>());
    }

    bool countdown = false, bid = false, ring = false, andar = false, bahar = false, win = false, bet = false;
    int chips_before = 0, results_at_bet = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline && !(countdown && bid && ring && andar && bahar && win && bet)) {
        auto at = snapshot(c);
        const std::string timer = at["Game_Controller/Countdown/Timer_Txt"].value("text", "");
        countdown |= shown(at, "Game_Controller/Countdown") && timer.rfind("Game will start in ", 0) == 0;
        bid |= at["Game_Controller/Main_Card"].value("enabled", false);
        const bool own_ring = shown(at, kSeats + "0/Timer_IMG");
        ring |= own_ring;
        andar |= cards_in(at, "Andar") > 0;
        bahar |= cards_in(at, "Bahar") > 0;
        for (int s = 0; s < 5; ++s)
            win |= shown(at, kSeats + std::to_string(s) + "/Win");
        // The first window: the own ring runs and no card is dealt yet.
        if (!bet && own_ring && cards_in(at, "Andar") + cards_in(at, "Bahar") == 0) {
            chips_before = c.state()["Chips"].get<int>();
            results_at_bet = results_seen(c);
            ASSERT_TRUE(c.cmd("press Andar_Bet").ok);
            EXPECT_EQ(c.state()["Chips"].get<int>(), chips_before - boot) << "the stake is taken at once";
            bet = true;
        }
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(countdown);
    EXPECT_TRUE(bid);
    EXPECT_TRUE(ring);
    EXPECT_TRUE(andar);
    EXPECT_TRUE(bahar);
    EXPECT_TRUE(win);
    ASSERT_TRUE(bet) << c.log();

    // After the result of the deal with the bet, the balance is the server's own figure.
    ASSERT_TRUE(c.cmd("wait 0.1").ok);
    const auto until = std::chrono::steady_clock::now() + 15s;
    while (results_seen(c) <= results_at_bet && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(50ms);
    ASSERT_GT(results_seen(c), results_at_bet);
    const int expected = server_chips(server, id);
    EXPECT_TRUE(c.wait_state([&](const Json& s) { return s["Chips"].get<int>() == expected; }, 4))
        << "client " << c.state()["Chips"] << " server " << expected;

    // A ready-made chat message comes back in the own seat's bubble.
    ASSERT_TRUE(c.cmd("press Chat").ok);
    ASSERT_TRUE(c.cmd("until-shown Table_Chat_Manager/Send 5").ok) << c.log();
    ASSERT_TRUE(c.cmd("press Table_Chat_Manager/Parent/Message_1").ok) << c.log();
    // Send is live from the frame after the message was chosen.
    ASSERT_TRUE(c.wait_object(
        "Table_Chat_Manager/Send", [](const Json& o) { return o.value("interactable", false); }, 5));
    {
        const Reply r = c.cmd("press Table_Chat_Manager/Send");
        ASSERT_TRUE(r.ok) << r.status << "\n" << c.log();
    }
    EXPECT_TRUE(c.wait_object(
        kSeats + "0/Chat_Indi/Bubble/Msg",
        [](const Json& o) { return o["shown"].get<bool>() && o["text"] == "Good luck!"; }, 5));
    // One connection the whole time, on the transport the server allows.
    EXPECT_EQ(c.count_log("socket: connected to "), 1) << c.log();
    EXPECT_EQ(c.count_log(GetParam().args.back() == "polling" ? ", polling)" : ", websocket)"), 1) << c.log();
    EXPECT_EQ(c.count_stopped(), 0) << c.log();
}

INSTANTIATE_TEST_SUITE_P(Table, TableOnRelease,
                         ::testing::Values(ServerKind{"SocketIo4", {"--socketio", "4"}},
                                           ServerKind{"SocketIo3", {"--socketio", "3"}},
                                           ServerKind{"SocketIo2", {"--socketio", "2"}},
                                           ServerKind{"SocketIo4Polling", {"--transports", "polling"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Table, StandingUpSittingDownAgainAndLeavingWithTheResult) {
    DevServer server(2, 0, {"--fast"});
    ASSERT_TRUE(server.ok());
    Client c(server.base());
    sit_at_a_table(c);
    const int chips_at_join = c.state()["Chips"].get<int>();
    // A deal with a bet before standing up: its result counts to the table's though the seat is left.
    ASSERT_TRUE(c.cmd("until-shown Game_Controller/Player_Manager/0/Timer_IMG 60").ok) << c.log();
    ASSERT_TRUE(c.cmd("press Andar_Bet").ok) << c.log();
    ASSERT_TRUE(c.cmd("until-shown Deal_Result/Own_Result 60").ok) << c.log();

    ASSERT_TRUE(c.cmd("press StendUpButton").ok);
    ASSERT_TRUE(c.wait_state([](const Json& s) { return !s["is_Playing"].get<bool>(); }, 5));
    EXPECT_TRUE(c.wait_object(
        kSeats + "0/Sit_here_Anim", [](const Json& o) { return o["shown"].get<bool>(); }, 2));
    EXPECT_EQ(c.cmd("until Game 0.5").ok, true) << "a watcher stays at the table";

    // The empty own seat takes the player back through "JFT", answered by a join.
    ASSERT_TRUE(c.cmd("press " + kSeats + "0").ok);
    ASSERT_TRUE(c.wait_state([](const Json& s) { return s["is_Playing"].get<bool>(); }, 5)) << c.log();
    EXPECT_EQ(c.count_sent("JFT"), 1);
    ASSERT_TRUE(c.wait_object(
        kSeats + "0/Profile_Name", [&](const Json& o) { return !o.value("text", "").empty(); }, 5));

    ASSERT_TRUE(c.cmd("press Menu").ok);
    ASSERT_TRUE(c.cmd("press Leave_Table").ok);
    // The question opens with a short scaling: pressed once it is whole, as a person waits for it.
    ASSERT_TRUE(c.wait_object(
        "Game_Controller/Pop_Up_Manager_Game/Alert_Popup",
        [](const Json& o) { return o["scale"][0].get<double>() > 0.99; }, 5));
    ASSERT_TRUE(c.cmd("press Yes").ok);
    ASSERT_TRUE(c.cmd("until Home 10").ok) << c.log();
    ASSERT_TRUE(c.cmd("until-shown Win_Loss 5").ok);
    // Its words are written in its first frame shown, which may come after the frame that showed it.
    ASSERT_TRUE(c.wait_object(
        "Win_Loss/Custom_Adds/Heder", [](const Json& o) { return !o.value("text", "").empty(); }, 5));
    const int result = c.state()["Chips_After_Game"].get<int>();
    const std::string header = c.object("Win_Loss/Custom_Adds/Heder").value("text", "");
    const std::string expected =
        result < 0    ? "Bad Luck! You lost <color=yellow> " + std::to_string(-result) + " </color> Chips."
        : result == 0 ? "No chips won or lost."
                      : "Congratulation! You Won <color=yellow> " + std::to_string(result) + " </color> Chips.";
    EXPECT_EQ(header, expected);
    EXPECT_EQ(result, c.state()["Chips"].get<int>() - chips_at_join) << "the table's net";
    EXPECT_NE(result, 0) << "a deal with a bet was played";
    EXPECT_FALSE(c.state()["Is_in_Table"].get<bool>());
}

TEST(Table, ALinkLostWhileSeatedRejoinsOnceAndTheTableComesBack) {
    DevServer server(3, 0, {"--fast"});
    ASSERT_TRUE(server.ok());
    Client c(server.base());
    sit_at_a_table(c);
    const std::string id = c.state()["_id"].get<std::string>();
    const std::string room = c.state()["RoomID"].get<std::string>();
    const int joins = c.count_received("JT");

    ASSERT_EQ(http_post(server.base() + "debug/drop", "{\"user_id\":\"" + id + "\"}"), 200);
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (c.count_received("JT") == joins && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(100ms);
    ASSERT_GT(c.count_received("JT"), joins) << c.log();
    ASSERT_TRUE(c.cmd("until Game 5").ok);
    ASSERT_TRUE(c.wait_object(
        kSeats + "0/Profile_Name", [&](const Json& o) { return !o.value("text", "").empty(); }, 5));
    ASSERT_TRUE(c.cmd("wait 2").ok);
    EXPECT_EQ(c.count_sent("RJ"), 1);
    const Json state = c.state();
    EXPECT_EQ(state["RoomID"], room);
    EXPECT_TRUE(state["is_Playing"].get<bool>());
    EXPECT_FALSE(c.object("NoInteretPopup").value("shown", true));
}

// Switch Table against the local server: another table of the nearest boot value takes the player, and a toast
// says so once its join has come.
TEST(Table, ASwitchedTableIsToldOnceJoined) {
    DevServer server(4, 0, {"--fast"});
    ASSERT_TRUE(server.ok());
    Client c(server.base());
    sit_at_a_table(c);
    const std::string room = c.state()["RoomID"].get<std::string>();
    ASSERT_TRUE(c.cmd("press SwitchTableButton").ok);
    ASSERT_TRUE(c.cmd("until-text Toast/Text moved 10").ok) << c.log();
    EXPECT_NE(c.object("Toast/Text").value("text", "").find("You moved to another table"), std::string::npos);
    EXPECT_NE(c.state()["RoomID"].get<std::string>(), room);
    EXPECT_TRUE(c.cmd("until Game 5").ok);
}
