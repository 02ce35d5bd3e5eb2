/*
 * Runs the real client against a Node.js peer that answers HTTP badly, and checks that it stays
 * responsive, logs the reason and carries on. BadPeer starts the script, learns its port from the
 * first line of output and counts requests from the lines that follow. The discovery cases choose
 * the misbehaviour by URL path. The picture cases start a DevServer as well and put its port in
 * the path, so that the client can sign in and reach a table while its pictures come out bad.
 */
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/support/E2eSession.h"
#include "support/ChildProcess.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// The misbehaving HTTP peer of the tests, on an ephemeral loopback port.
class BadPeer {
public:
    // A constructor cannot use ASSERT macros, so a failed start just leaves port_ at 0. Callers
    // must check ok() before they use base().
    explicit BadPeer(std::vector<std::string> args = {}) {
        std::vector<std::string> argv{"node", "http_peer.js"};
        argv.insert(argv.end(), args.begin(), args.end());
        if (!proc_.start(argv, source_dir() + "/tests/support/peers", temp_dir("peer") + "/stderr.log"))
            return;
        // Blocks until the peer names its port, so no client is pointed at it too early.
        // "listening " is ten characters long, hence substr(10): "listening 41234" gives 41234.
        auto first = proc_.read_line(10s);
        if (first && first->rfind("listening ", 0) == 0)
            port_ = std::stoi(first->substr(10));
    }
    bool ok() const { return port_ > 0; }
    std::string base(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // How many requests whose line starts with `prefix` ("GET /avatars/") the peer has printed so far.
    int count(const std::string& prefix) {
        // Drains the output until nothing comes for 50 ms, so each call takes at least about that
        // long. Lines can be read from the process only once; they are kept so that a later call,
        // even with another prefix, still counts them.
        while (auto line = proc_.read_line(50ms))
            lines_.push_back(*line);
        int n = 0;
        for (auto& l : lines_)
            n += l.rfind(prefix, 0) == 0;
        return n;
    }

private:
    ChildProcess proc_;
    int port_ = 0;
    std::vector<std::string> lines_;
};

// The name serves twice, as the path segment that picks the peer's behaviour and as the test's
// name, so it must hold only characters that GoogleTest accepts in names.
struct DiscoveryCase {
    const char* name;
    bool answers; // false: the peer never answers within the test, so no attempt has failed yet
    std::string logged;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// DiscoveryCase.
void PrintTo(const DiscoveryCase& c, std::ostream* os) {
    *os << c.name;
}

class BadDiscovery : public ::testing::TestWithParam<DiscoveryCase> {};

} // namespace

// Whatever the discovery server does, the client stays on the loading screen, says why in its log, asks again
// after a pause, tells the player it is retrying, and stays responsive.
TEST_P(BadDiscovery, IsAFailedAttemptOnTheLoadingScreen) {
    const DiscoveryCase& c = GetParam();
    BadPeer peer;
    ASSERT_TRUE(peer.ok());
    Client client(peer.base("/bad/" + std::string(c.name) + "/"));
    if (!c.answers) {
        ASSERT_TRUE(client.cmd("wait 3").ok) << "the client answers while its request hangs";
        EXPECT_TRUE(client.cmd("until Loading 1").ok) << client.log();
        // Shows that the request did reach the peer. Without it the case would also pass for a
        // client that never asked.
        EXPECT_GE(peer.count("GET /bad/"), 1);
        EXPECT_EQ(client.quit(), 0);
        return;
    }
    ASSERT_TRUE(client.cmd("until-text ConnectionStatus Retrying 15").ok) << client.log();
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    // One error line proves a failed attempt; the second proves that the client tried again. The
    // loop ends quietly at the deadline and leaves the verdict to the check after it.
    while (client.count_log("www.error") < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    EXPECT_GE(client.count_log("www.error"), 2) << "asked again after a failed attempt\n" << client.log();
    EXPECT_GE(client.count_log(c.logged), 1) << client.log();
    EXPECT_TRUE(client.cmd("until Loading 1").ok);
    EXPECT_EQ(client.quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(BadHttp, BadDiscovery,
                         ::testing::Values(DiscoveryCase{"html", true, "discovery answer is not JSON"},
                                           DiscoveryCase{"empty", true, "discovery answer is not JSON"},
                                           DiscoveryCase{"null", true, "discovery answer unusable"},
                                           DiscoveryCase{"missing", true, "discovery answer unusable"},
                                           DiscoveryCase{"deep", true, "discovery answer is not JSON"},
                                           DiscoveryCase{"hugelength", true, "body larger than"},
                                           DiscoveryCase{"loop", true, "www.error"},
                                           DiscoveryCase{"silent", false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

class BadPicture : public ::testing::TestWithParam<const char*> {};

} // namespace

// The own picture comes from a peer that sends a bad one: the log says so, the loading mark shows, and the HTTP
// worker goes on to the table's pictures.
TEST_P(BadPicture, ShowsTheLoadingMarkAndTheDownloadsGoOn) {
    const std::string kind = GetParam();
    DevServer server(5);
    ASSERT_TRUE(server.ok());
    BadPeer peer({"--avatars", kind});
    ASSERT_TRUE(peer.ok());
    // The dev server's port travels in the path, since the client is given only the peer's
    // address.
    Client c(peer.base("/game/" + std::to_string(server.port()) + "/"));
    ASSERT_TRUE(c.cmd("until-shown LoginTypePopup/Guest 20").ok) << c.log();
    ASSERT_TRUE(c.cmd("press Guest").ok);
    ASSERT_TRUE(c.cmd("until Home 15").ok) << c.log();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (c.count_log("not loaded") == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    EXPECT_GE(c.count_log("/avatars/"), 1);
    EXPECT_GE(c.count_log("not loaded"), 1) << c.log();
    EXPECT_TRUE(shown(c, "Profile_Picture/Loader"));
    // Taken before the table is entered, because count() gives the total since the start. Only
    // requests beyond this number show that the downloads went on.
    const int asked = peer.count("GET /avatars/");
    ASSERT_TRUE(collect_daily_bonus(c));
    ASSERT_TRUE(c.cmd("press Play_Now").ok);
    ASSERT_TRUE(c.cmd("until Game 10").ok) << c.log();
    bool more = false;
    // Each round sleeps 100 ms and count() waits about 50 ms more, so the table's pictures get
    // some 15 seconds to be asked for.
    for (int i = 0; i < 100 && !more; ++i) {
        more = peer.count("GET /avatars/") > asked;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(more) << "the table's pictures were asked for after the bad one";
    EXPECT_EQ(c.quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(BadHttp, BadPicture,
                         ::testing::Values("truncated", "oversized", "gif", "bmp", "pgm", "hdr", "tga", "psd", "webp"),
                         [](const auto& info) { return std::string(info.param); });

// The counterpart to the bad pictures: the same route through the peer, but started without
// --avatars. If this fails too, the fault lies in the route and not in the handling of bad images.
TEST(BadHttp, AGoodPictureFromThePeerIsShown) {
    DevServer server(6);
    ASSERT_TRUE(server.ok());
    BadPeer peer;
    ASSERT_TRUE(peer.ok());
    Client c(peer.base("/game/" + std::to_string(server.port()) + "/"));
    ASSERT_TRUE(c.cmd("until-shown LoginTypePopup/Guest 20").ok) << c.log();
    ASSERT_TRUE(c.cmd("press Guest").ok);
    ASSERT_TRUE(c.cmd("until Home 15").ok) << c.log();
    // An object without a "shown" field counts as still shown, so the wait cannot end on an
    // incomplete answer.
    EXPECT_TRUE(c.wait_object(
        "Profile_Picture/Loader", [](const Json& o) { return !o.value("shown", true); }, 10))
        << c.log();
    EXPECT_EQ(c.count_log("not loaded"), 0);
}
