#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/support/E2eSession.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

struct ServerSetup {
    const char* name;
    std::vector<std::string> args; // of the local server
    const char* link;              // what the client's log names for the connection
};

class ServerSetups : public ::testing::TestWithParam<ServerSetup> {};

int connections_seen(DevServer& server) {
    std::string body;
    if (http_post(server.base() + "debug/stats", "{}", &body) != 200)
        return -1;
    return Json::parse(body).value("connections", -1);
}

} // namespace

// On every socket.io release the local server runs, and on long-polling alone: a guest reaches home, one link
// holds for 15 s through many ping rounds (the fast server pings every 2 s and waits 2 s), and what the server
// pushes after that is handled.
TEST_P(ServerSetups, AGuestHoldsOneLinkAndHandlesWhatComesAfter) {
    DevServer server(3, 0, GetParam().args);
    ASSERT_TRUE(server.ok());
    Client c(server.base());
    ASSERT_TRUE(sign_in_as_guest(c));
    const std::string id = c.state()["_id"];

    std::this_thread::sleep_for(15s);
    const Json count = {{"en", "NC"}, {"urmsg", 7}};
    ASSERT_EQ(http_post(server.base() + "debug/send", Json{{"user_id", id}, {"messages", {count}}}.dump()), 200);
    EXPECT_TRUE(c.wait_object(
        "Notification_Counter/Count", [](const Json& o) { return o["shown"].get<bool>() && o["text"] == "7"; }, 5))
        << c.log();

    EXPECT_EQ(c.count_log("socket: connected to "), 1) << c.log();
    EXPECT_EQ(c.count_log(GetParam().link), 1) << c.log();
    for (const char* trouble : {"socket: connection lost", "socket: reconnecting", "ping timeout"})
        EXPECT_EQ(c.count_log(trouble), 0) << trouble << "\n" << c.log();
    EXPECT_EQ(connections_seen(server), 1);
    EXPECT_EQ(c.count_stopped(), 0) << c.log();
}

INSTANTIATE_TEST_SUITE_P(
    Hold, ServerSetups,
    ::testing::Values(
        ServerSetup{"SocketIo2", {"--socketio", "2"}, "(Engine.IO 3, websocket)"},
        ServerSetup{"SocketIo3", {"--socketio", "3"}, "(Engine.IO 4, websocket)"},
        ServerSetup{"SocketIo4", {"--socketio", "4"}, "(Engine.IO 4, websocket)"},
        ServerSetup{"SocketIo2Polling", {"--socketio", "2", "--transports", "polling"}, "(Engine.IO 3, polling)"},
        ServerSetup{"SocketIo4Polling", {"--socketio", "4", "--transports", "polling"}, "(Engine.IO 4, polling)"}),
    [](const auto& info) { return std::string(info.param.name); });
