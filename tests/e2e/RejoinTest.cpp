#include <algorithm>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "e2e/support/E2eSession.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

const std::string kRejoinSent = ";{\"en\":\"RJ\"";
const std::string kTableBuilt = "scene Game";

void sign_in(Client& c) {
    ASSERT_TRUE(sign_in_as_guest(c));
}

void quick_play(Client& c) {
    ASSERT_TRUE(c.cmd("until-shown Play_Now 5").ok);
    ASSERT_TRUE(c.cmd("press Play_Now").ok);
    ASSERT_TRUE(c.cmd("until Game 10").ok) << c.log();
}

int server_chips(const std::string& base, const std::string& user_id) {
    std::string body;
    if (http_post(base + "debug/account", "{\"user_id\":\"" + user_id + "\"}", &body) != 200)
        return -1;
    return Json::parse(body).value("chips", -1);
}

// The shown balance settles on the server's figure (a deal's result may still be on its way).
void expect_balance_is_the_servers(Client& c, const std::string& base) {
    const std::string id = c.state()["_id"];
    int server = -1;
    const bool same = c.wait_state(
        [&](const Json& s) {
            server = server_chips(base, id);
            return s["Chips"].get<int>() == server;
        },
        10);
    EXPECT_TRUE(same) << "client " << c.state()["Chips"] << ", server " << server;
}

bool popup_hidden(Client& c, double seconds) {
    return c.wait_object(
        "SocketIO/NoInteretPopup", [](const Json& o) { return !o["shown"].get<bool>(); }, seconds);
}

int free_port() {
    DevServer probe(9);
    return probe.ok() ? probe.port() : 0;
}

} // namespace

// Every way a link ends, twice in a row at the table: each reconnection sends exactly one "RJ", its answer
// builds the table once, the popup goes, and the balance is the server's.
class LinkEnds : public ::testing::TestWithParam<const char*> {};

TEST_P(LinkEnds, AtTheTableTwiceInARow) {
    const std::string mode = GetParam();
    DevServer server(11, 0, {"--fast"});
    ASSERT_TRUE(server.ok());
    Client c(server.base());
    sign_in(c);
    quick_play(c);
    const std::string id = c.state()["_id"];
    for (int drop = 1; drop <= 2; ++drop) {
        SCOPED_TRACE("drop " + std::to_string(drop));
        const int built = c.count_log(kTableBuilt);
        ASSERT_EQ(http_post(server.base() + "debug/drop", "{\"user_id\":\"" + id + "\",\"mode\":\"" + mode + "\"}"),
                  200);
        ASSERT_TRUE(c.cmd("until-shown NoInteretPopup 15").ok) << c.log();
        ASSERT_TRUE(popup_hidden(c, 30)) << c.log();
        ASSERT_TRUE(c.wait_state([&](const Json&) { return c.count_log(kTableBuilt) > built; }, 10)) << c.log();
        std::this_thread::sleep_for(1500ms); // room for a second "RJ" or a second table, were either sent
        EXPECT_EQ(c.count_log(kRejoinSent), drop) << c.log();
        EXPECT_EQ(c.count_log(kTableBuilt), built + 1);
        EXPECT_TRUE(c.cmd("until Game 1").ok);
        EXPECT_EQ(c.state()["Slot_Number"].get<int>() >= 0, true);
        expect_balance_is_the_servers(c, server.base());
    }
}

INSTANTIATE_TEST_SUITE_P(Rejoin, LinkEnds, ::testing::Values("reset", "end", "silent"),
                         [](const auto& info) { return std::string(info.param); });

TEST(Rejoin, AServerRestartAtTheTableIsRecoveredWithOneRejoin) {
    const int port = free_port();
    ASSERT_GT(port, 0);
    const std::string state_file = temp_dir("state") + "/accounts.json";
    const std::vector<std::string> args{"--fast", "--state", state_file};
    auto server = std::make_unique<DevServer>(12, port, args);
    ASSERT_TRUE(server->ok());
    Client c(server->base());
    sign_in(c);
    quick_play(c);
    server.reset();
    ASSERT_TRUE(c.cmd("until-shown NoInteretPopup 15").ok) << c.log();
    server = std::make_unique<DevServer>(12, port, args);
    ASSERT_TRUE(server->ok());
    // The restarted server opens its tables anew: the rejoin seats the player again, or, when that table is
    // gone, is refused and sends the player home. Either way the player is not left on a frozen table.
    ASSERT_TRUE(popup_hidden(c, 30)) << c.log();
    ASSERT_TRUE(c.wait_state([&](const Json&) { return c.count_log(kRejoinSent) == 1; }, 10));
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(c.count_log(kRejoinSent), 1);
    EXPECT_TRUE(c.cmd("until Game 1").ok || c.cmd("until Home 1").ok);
    expect_balance_is_the_servers(c, server->base());
}

TEST(Rejoin, AReconnectionAtHomeThenQuickPlaySendsNoRejoin) {
    DevServer server(13, 0, {"--fast"});
    ASSERT_TRUE(server.ok());
    Client c(server.base());
    sign_in(c);
    const std::string id = c.state()["_id"];
    ASSERT_EQ(http_post(server.base() + "debug/drop", "{\"user_id\":\"" + id + "\"}"), 200);
    ASSERT_TRUE(c.cmd("until-shown NoInteretPopup 15").ok) << c.log();
    ASSERT_TRUE(popup_hidden(c, 20)) << c.log();
    quick_play(c);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(c.count_log(kRejoinSent), 0) << c.log();
    EXPECT_EQ(c.count_log(kTableBuilt), 1);
    EXPECT_TRUE(c.cmd("until Game 1").ok);
}

TEST(Rejoin, ASignInAtAHeldSeatRejoinsOnceAndBuildsTheTableOnce) {
    DevServer server(14, 0, {"--fast"});
    ASSERT_TRUE(server.ok());
    std::string profile;
    int rejoins = 0, built = 0; // the profile's log goes on across both runs
    {
        Client first(server.base());
        sign_in(first);
        quick_play(first);
        profile = first.profile();
        first.quit();
        rejoins = first.count_log(kRejoinSent);
        built = first.count_log(kTableBuilt);
    }
    // Back within the seat's grace: the sign-in answer says "IR" and names the table.
    Client c(server.base(), profile);
    ASSERT_TRUE(c.cmd("until Game 15").ok) << c.log();
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(c.count_log(kRejoinSent), rejoins + 1);
    EXPECT_EQ(c.count_log(kTableBuilt), built + 1);
    EXPECT_EQ(c.state()["IsReJoinTable"], false);
    expect_balance_is_the_servers(c, server.base());
}

namespace {

// Waits for a betting window at the table and bets the boot value on Andar; false when none opened.
bool bet_in_a_window(Client& c) {
    if (!c.wait_object(
            "Game_Controller/Player_Manager/0/Timer_IMG", [](const Json& o) { return o["shown"].get<bool>(); }, 30))
        return false;
    return c.cmd("press Andar_Bet").ok;
}

int results_seen(Client& c) {
    return c.count_log("</color>WIN :");
}

} // namespace

// After a bet, whatever happens before the deal's result, the shown balance ends as the server's.
class AfterABet : public ::testing::TestWithParam<const char*> {};

TEST_P(AfterABet, TheBalanceEndsAsTheServers) {
    const std::string what = GetParam();
    DevServer server(15, 0, {"--fast"});
    ASSERT_TRUE(server.ok());
    Client c(server.base());
    sign_in(c);
    quick_play(c);
    const std::string id = c.state()["_id"];
    const int chips = c.state()["Chips"];
    ASSERT_TRUE(bet_in_a_window(c)) << c.log();
    ASSERT_LT(c.state()["Chips"].get<int>(), chips);
    const int results = results_seen(c);
    if (what == "drop") {
        // The result may come while the link is down: the rejoin's answer brings the server's figure.
        ASSERT_EQ(http_post(server.base() + "debug/drop", "{\"user_id\":\"" + id + "\"}"), 200);
        ASSERT_TRUE(c.cmd("until-shown NoInteretPopup 15").ok) << c.log();
        ASSERT_TRUE(popup_hidden(c, 30)) << c.log();
        ASSERT_TRUE(c.wait_state([&](const Json&) { return c.count_log(kRejoinSent) == 1; }, 10));
    } else if (what == "stand up") {
        ASSERT_TRUE(c.cmd("press StendUpButton").ok);
        ASSERT_TRUE(c.wait_object(
            "Game_Controller/Player_Manager/0/Sit_here_Anim", [](const Json& o) { return o["shown"].get<bool>(); }, 5))
            << c.log();
    } else if (what == "switch") {
        ASSERT_TRUE(c.wait_state([&](const Json&) { return results_seen(c) > results; }, 30));
        ASSERT_TRUE(c.cmd("press SwitchTableButton").ok); // within the result's 1.5 s
    }
    if (what != "switch") {
        ASSERT_TRUE(c.wait_state([&](const Json&) { return results_seen(c) > results; }, 30)) << c.log();
    }
    std::this_thread::sleep_for(2000ms); // the own line is settled 1.5 s after the result
    expect_balance_is_the_servers(c, server.base());
    if (HasFailure())
        ADD_FAILURE() << c.log();
}

INSTANTIATE_TEST_SUITE_P(Rejoin, AfterABet, ::testing::Values("nothing", "drop", "stand up", "switch"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });
