#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/support/E2eSession.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

const std::string kRejoin = ";{\"en\":\"RJ\"";

int from_env(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

int server_chips(DevServer& server, const std::string& user_id) {
    std::string body;
    if (http_post(server.base() + "debug/account", "{\"user_id\":\"" + user_id + "\"}", &body) != 200)
        return -1;
    return Json::parse(body).value("chips", -1);
}

bool wait_for(const std::function<bool()>& done, std::chrono::seconds within) {
    const auto until = std::chrono::steady_clock::now() + within;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// Seated at a table, whatever the last fault left: a rejoin that found no table leaves the client at home.
void back_at_a_table(Client& c) {
    if (c.state()["NextScene"] == "Game" && c.cmd("until Game 1").ok)
        return;
    ASSERT_TRUE(c.cmd("until Home 15").ok) << c.log();
    ASSERT_TRUE(c.cmd("until-shown Play_Now 5").ok);
    ASSERT_TRUE(c.cmd("press Play_Now").ok);
    ASSERT_TRUE(c.cmd("until Game 10").ok) << c.log();
}

// Bets once when the own betting window opens within a few seconds, so that the balance moves across the faults.
void bet_if_the_window_opens(Client& c) {
    const auto until = std::chrono::steady_clock::now() + 8s;
    while (std::chrono::steady_clock::now() < until) {
        if (shown(c, "Game_Controller/Player_Manager/0/Timer_IMG")) {
            c.cmd("press Andar_Bet");
            return;
        }
        std::this_thread::sleep_for(100ms);
    }
}

} // namespace

// Drops of the link and restarts of the server, one after the other while seated: after each the client comes back
// with exactly one "RJ", and at the end it shows the balance the server holds. KT_SOAK_DROPS and
// KT_SOAK_RESTARTS make it longer (bench/soak).
TEST(Soak, EveryDropAndRestartRejoinsOnceAndTheBalanceEndsAsTheServers) {
    const int drops = from_env("KT_SOAK_DROPS", 5);
    const int restarts = from_env("KT_SOAK_RESTARTS", 2);
    const std::string state = temp_dir("soak") + "/state.json";
    auto server = std::make_unique<DevServer>(11, 0, std::vector<std::string>{"--state", state});
    ASSERT_TRUE(server->ok());
    const int port = server->port();
    Client c(server->base());
    ASSERT_TRUE(sign_in_as_guest(c));
    const std::string id = c.state()["_id"].get<std::string>();

    // The restarts spread evenly among the drops.
    const int n = drops + restarts;
    std::vector<bool> is_restart(static_cast<std::size_t>(n), false);
    for (int k = 0; k < restarts; ++k)
        is_restart[static_cast<std::size_t>((2 * k + 1) * n / (2 * restarts))] = true;
    int rejoined = 0;
    for (int i = 0; i < n; ++i) {
        back_at_a_table(c);
        bet_if_the_window_opens(c);
        const int before = c.count_log(kRejoin);
        const bool restart = is_restart[static_cast<std::size_t>(i)];
        if (restart) {
            server->stop();
            server = std::make_unique<DevServer>(11, port, std::vector<std::string>{"--state", state});
            ASSERT_TRUE(server->ok()) << "the server came back on port " << port;
        } else {
            ASSERT_EQ(http_post(server->base() + "debug/drop", "{\"user_id\":\"" + id + "\"}"), 200);
        }
        ASSERT_TRUE(wait_for([&] { return c.count_log(kRejoin) > before; }, 30s))
            << (restart ? "restart " : "drop ") << i << ": no rejoin\n"
            << c.log();
        ASSERT_TRUE(c.cmd("wait 3").ok);
        EXPECT_EQ(c.count_log(kRejoin) - before, 1) << (restart ? "restart " : "drop ") << i;
        ++rejoined;
    }
    back_at_a_table(c);
    // A result on its way settles first: the figures are compared once they agree or after 15 s.
    int client = -1, held = -2;
    wait_for(
        [&] {
            client = c.state()["Chips"].get<int>();
            held = server_chips(*server, id);
            return client == held;
        },
        15s);
    std::printf("soak: %d drops, %d restarts, %d rejoins (%d \"RJ\" sent); client balance %d, server balance %d\n",
                drops, restarts, rejoined, c.count_log(kRejoin), client, held);
    EXPECT_EQ(client, held);
    EXPECT_EQ(c.quit(), 0);
}
