/*
 * Runs the BeastSocketIo client against real peer processes and compares the events it raises, and
 * what the peer reports on its side, with exact expected lists. A test builds a socket with its
 * handlers already registered, gives it an address, and then pumps the main queue on its own
 * thread; the handlers append to one list of strings that the assertions read. Nothing is recorded
 * between pumps, so a list stands still while it is checked. The parameterized suites repeat this
 * for failed attempts, TLS, several socket.io releases, cut requests and a change of transport.
 */
#include "platform/socketio/BeastSocketIo.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Log.h"
#include "support/TestCertificate.h"
#include "support/peers/PeerProcess.h"

using namespace std::chrono_literals;
using eng::BeastSocketIo;
using eng::BeastSocketIoOptions;
using eng::Json;

namespace {

using Clock = std::chrono::steady_clock;

// The short delays let a test see a second or third attempt well within the 5 s that pump_until
// waits by default. A test that needs a pending reconnect to stay pending must raise both delays.
BeastSocketIoOptions fast_options() {
    BeastSocketIoOptions o;
    o.reconnect_delay = 50ms;
    o.reconnect_delay_max = 200ms;
    o.connect_timeout = 3s;
    o.seed = 7;
    return o;
}

std::string url_of(const PeerProcess& peer, const char* scheme = "http") {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(peer.port());
}

// The handlers write to members of the fixture, so a socket must not outlive it. Tests hold the
// socket in a local variable, declared after the peer it talks to: it is destroyed first, and the
// end of the peer adds no events.
class BeastSocketIoTest : public ::testing::Test {
protected:
    // Registers the handlers before the caller can give an address, so not even the first event is
    // missed. Names outside this list are not recorded, and an event a test waits for must be in
    // it.
    std::unique_ptr<BeastSocketIo> make(BeastSocketIoOptions options = fast_options()) {
        auto socket = std::make_unique<BeastSocketIo>(queue, std::move(options));
        for (const char* name : {"open", "connect", "error", "close", "disconnect", "res", "pong"}) {
            // The captured name is a copied pointer to a string literal, so it stays valid after
            // the loop has ended.
            socket->on(name, [this, name](const eng::JsonText& data) {
                const Json& tree = data.tree();
                // An event without data is stored as its bare name, others as the name, a space
                // and the JSON text. A string keeps its quotes: the name error with the data ping
                // timeout becomes error "ping timeout".
                events.push_back(tree.is_null() ? std::string(name) : std::string(name) + " " + tree.dump());
            });
        }
        return socket;
    }

    // Runs the main thread's part until pred holds.
    bool pump_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 5s) {
        auto deadline = Clock::now() + timeout;
        for (;;) {
            // Draining comes before the predicate, so the predicate sees the events that were just
            // delivered. The deadline is looked at last, so even a timeout of zero gives one drain
            // and one check.
            queue.drain();
            if (pred())
                return true;
            if (Clock::now() > deadline)
                return false;
            // The pause keeps the loop from taking a whole core from the peer process. A predicate
            // that acts, such as one that emits, therefore does so about once a millisecond at
            // most.
            std::this_thread::sleep_for(1ms);
        }
    }
    void pump_for(std::chrono::milliseconds duration) {
        // The predicate never holds, so this always runs for the full duration, and the false that
        // comes back means nothing.
        pump_until([] { return false; }, duration);
    }

    int count(const std::string& name) const {
        int n = 0;
        // The space after the name keeps a longer name with the same beginning from being counted.
        // Each match adds one, since the whole comparison is a bool; rfind from position 0 only
        // tests the start of the string.
        for (auto& e : events)
            n += e == name || e.rfind(name + " ", 0) == 0;
        return n;
    }
    // Counts since events was last cleared, not since the call: waiting for a second connect needs
    // n = 2, and has("connect") stays true after the link is lost.
    bool has(const std::string& name, int n = 1) const { return count(name) >= n; }
    // The names of the events, in order.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& e : events)
            out.push_back(e.substr(0, e.find(' ')));
        return out;
    }
    // While a server is down, the number of refused attempts depends on timing. Leaving out the
    // errors gives a list that can be compared exactly.
    std::vector<std::string> names_without_errors() const {
        std::vector<std::string> out;
        for (auto& n : names())
            if (n != "error")
                out.push_back(n);
        return out;
    }
    // Strips the four characters of "res " and leaves the JSON text. A res without data is counted
    // by count("res") but is not in this list, so the two agree only when each event carries data.
    std::vector<std::string> res_events() const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e.rfind("res ", 0) == 0)
                out.push_back(e.substr(4));
        return out;
    }

    eng::MainQueue queue;
    std::vector<std::string> events;
};

using Names = std::vector<std::string>;

TEST_F(BeastSocketIoTest, ConnectsEmitsAndReceivesInOrder) {
    PeerProcess server("sio_peer.js");
    auto socket = make();
    socket->set_url(url_of(server));
    ASSERT_TRUE(pump_until([&] { return has("connect"); }));
    EXPECT_EQ(names(), (Names{"open", "connect"}));
    ASSERT_TRUE(server.wait_for("connect"));

    for (int i = 0; i < 100; ++i)
        socket->emit("echo", Json{{"i", i}, {"text", "h\xc3\xa9"}});
    ASSERT_TRUE(pump_until([&] { return count("res") == 100; })) << count("res");
    auto res = res_events();
    // Escapes are not processed in raw literals, so the two bytes stand in an ordinary literal
    // between them.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(res[i], R"({"i":)" + std::to_string(i) +
                              R"(,"text":"h)"
                              "\xc3\xa9"
                              R"("})");
    for (int i = 0; i < 100; ++i) {
        // Each call goes on after the line the one before returned, so a hundred calls in a row
        // check the order in which the server received the emits.
        auto line = server.wait_for("event echo ");
        ASSERT_TRUE(line);
        EXPECT_EQ(*line, "event echo {\"i\":" + std::to_string(i) + ",\"text\":\"h\xc3\xa9\"}");
    }

    // From the server: a burst keeps its order, and an event that asks for an acknowledgement still arrives.
    events.clear();
    server.send("burst 500");
    server.send("emitack pong {\"ack\":true}");
    // The pong was sent after the burst, so once it is here all 500 events must have come before
    // it. It is an ordinary event of that name sent by the peer, not the answer to a ping.
    ASSERT_TRUE(pump_until([&] { return has("pong"); }));
    res = res_events();
    ASSERT_EQ(res.size(), 500u);
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(res[i], "{\"i\":" + std::to_string(i) + "}");
    EXPECT_EQ(events.back(), R"(pong {"ack":true})");
}

TEST_F(BeastSocketIoTest, AServerFasterThanTheGameIsHeldBackAndNothingIsLost) {
    PeerProcess server("sio_peer.js");
    auto socket = make();
    socket->set_url(url_of(server));
    ASSERT_TRUE(pump_until([&] { return has("connect"); }));
    events.clear();
    constexpr int kSent = 60000;
    server.send("burst " + std::to_string(kSent));
    // The game takes nothing for a while: what waits for it stays within the bound and one read more. The watch
    // starts with the first event in, however long a busy machine keeps the peer from sending.
    const auto until = Clock::now() + 10s;
    // Sleeps instead of pumping: a drain here would take events out and hide the backlog this test
    // is about.
    while (socket->events_waiting() == 0 && Clock::now() < until)
        std::this_thread::sleep_for(1ms);
    // A loaded machine may keep the peer slow: watch until the backlog is well filled, then a second more.
    size_t most = 0;
    while (most <= 1000 && Clock::now() < until + 10s) {
        most = std::max(most, socket->events_waiting());
        std::this_thread::sleep_for(10ms);
    }
    // A hundred looks 10 ms apart give the second more. A client that did not hold the server back
    // would go on growing toward 60000 in that time.
    for (int i = 0; i < 100; ++i) {
        most = std::max(most, socket->events_waiting());
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_GT(most, 1000u);
    // Together 12288, about a fifth of what was sent, so passing means the rest was waiting
    // outside the queue.
    EXPECT_LE(most, 4096u + 8192u); // the bound, and one read of 64 KiB holds fewer than 3,000 of these
    ASSERT_TRUE(pump_until([&] { return count("res") == kSent; }, 30s)) << count("res");
    const auto res = res_events();
    // Looks at 61 of the events, from index 0 to 59820. An event lost or doubled on the way would
    // shift the ones after it, so a sample shows it without 60000 comparisons.
    for (int i = 0; i < kSent; i += 997)
        EXPECT_EQ(res[static_cast<size_t>(i)], "{\"i\":" + std::to_string(i) + "}");
    EXPECT_EQ(socket->events_waiting(), 0u);
}

TEST_F(BeastSocketIoTest, AnswersTheServersPingsAndStaysConnected) {
    // The server gives up on a client that has not answered a ping within 100 ms.
    PeerProcess server("sio_peer.js", {"--ping-interval", "50", "--ping-timeout", "100"});
    auto socket = make();
    socket->set_url(url_of(server));
    ASSERT_TRUE(pump_until([&] { return has("connect"); }));
    // About 16 ping intervals and eight times the timeout, so a single unanswered ping would show
    // up as a close and a second connect in the lists below.
    pump_for(800ms);
    EXPECT_EQ(names(), (Names{"open", "connect"}));
    EXPECT_EQ(server.count("disconnect"), 0);
    EXPECT_EQ(server.count("connect"), 1);
}

TEST_F(BeastSocketIoTest, ReconnectsAfterTheServerRestartsAndDropsEmitsMeanwhile) {
    auto server = std::make_unique<PeerProcess>("sio_peer.js");
    // Kept because the client goes on trying the same address: the second server has to listen on
    // this port to be found.
    int port = server->port();
    auto socket = make();
    socket->emit("echo", Json{{"early", true}}); // not connected yet: dropped
    socket->set_url(url_of(*server));
    ASSERT_TRUE(pump_until([&] { return has("connect"); }));

    server->kill();
    ASSERT_TRUE(pump_until([&] { return has("disconnect"); }));
    EXPECT_EQ(names(), (Names{"open", "connect", "close", "disconnect"})) << "an end of file is a close, not an error";
    long before = eng::Log::lines_written();
    // Sent between the loss of the link and the next connect. It must neither fail nor wait in a
    // queue for the new server.
    socket->emit("echo", Json{{"lost", true}});
    ASSERT_TRUE(pump_until([&] { return has("error", 2); })) << "refused attempts raise errors";
    EXPECT_GT(eng::Log::lines_written(), before);

    // The new process is started before the assignment destroys the old PeerProcess object, so the
    // port is free only because of the kill above.
    server = std::make_unique<PeerProcess>("sio_peer.js", std::vector<std::string>{"--port", std::to_string(port)});
    ASSERT_TRUE(pump_until([&] { return has("connect", 2); }));
    EXPECT_EQ(names_without_errors(), (Names{"open", "connect", "close", "disconnect", "open", "connect"}));

    socket->emit("echo", Json{{"late", true}});
    ASSERT_TRUE(pump_until([&] { return has("res"); }));
    // The first server would have echoed the early emit as a res, and the second one the lost
    // emit. A single entry shows that neither was sent.
    EXPECT_EQ(res_events(), (Names{R"({"late":true})"}));
    auto first = server->wait_for("event ");
    EXPECT_EQ(first.value_or(""), R"(event echo {"late":true})") << "the emit made while down was dropped";
}

TEST_F(BeastSocketIoTest, ReconnectsAfterTheServerLeavesOrClosesTheLink) {
    // Both ways of losing the link must look the same to the game: disconnect, where the server
    // leaves, and drop, where the connection ends. Each round has its own peer and socket but
    // shares events, hence the clear.
    for (const char* command : {"disconnect", "drop"}) {
        SCOPED_TRACE(command);
        events.clear();
        PeerProcess server("sio_peer.js");
        auto socket = make();
        socket->set_url(url_of(server));
        ASSERT_TRUE(pump_until([&] { return has("connect"); }));
        server.send(command);
        ASSERT_TRUE(pump_until([&] { return has("connect", 2); }));
        EXPECT_EQ(names(), (Names{"open", "connect", "close", "disconnect", "open", "connect"}));
        // Two calls find two separate lines: the server, too, saw the client join twice.
        EXPECT_TRUE(server.wait_for("connect") && server.wait_for("connect"));
    }
}

TEST_F(BeastSocketIoTest, MalformedFramesAreLoggedAndTheConnectionKept) {
    PeerProcess peer("ws_peer.js");
    auto socket = make();
    socket->set_url(url_of(peer, "ws"));
    ASSERT_TRUE(pump_until([&] { return has("connect"); }));
    // 40 is the client's own request to join: 4 for a message, 0 for connect. After it the
    // handshake is over, and the bad frames below meet an established link.
    ASSERT_TRUE(peer.wait_for("recv 40"));

    long before = eng::Log::lines_written();
    // Eight frames, each wrong in its own way: broken or incomplete JSON, an event name that is
    // not a string, unknown packet types, a name reserved for the client's own events, another
    // namespace, and a binary attachment.
    const char* bad[] = {"42[1]",
                         "42{",
                         "4x",
                         "9",
                         R"(42["res")",
                         R"(42["close","a reserved name"])",
                         R"(42/other,["res",{}])",
                         R"(451-["res",{"_placeholder":true,"num":0}])"};
    for (const char* frame : bad)
        peer.send(std::string("send ") + frame);
    peer.send("binary");
    // A sound event sent last. Frames are handled in order, so when it arrives the client has
    // already dealt with all the bad ones before it.
    peer.send(R"(send 42["res",{"n":1}])");
    peer.send("send 2");
    ASSERT_TRUE(pump_until([&] { return has("res"); }));
    EXPECT_EQ(events, (Names{"open", "connect", R"(res {"n":1})"}));
    // Eight bad frames and the binary one make nine, with at least one log line for each.
    EXPECT_GE(eng::Log::lines_written() - before, 9);
    // Still connected: the ping is answered, byte for byte.
    EXPECT_TRUE(peer.wait_for("recv 3"));
    EXPECT_EQ(peer.count("connect"), 1);
}

TEST_F(BeastSocketIoTest, PingWatchdogDetectsADeadLinkWhileEmitsGoOn) {
    // The peer never pings: after 150 + 100 ms without one the link is dead, however much the client sends.
    PeerProcess peer("ws_peer.js", {"--ping-interval", "150", "--ping-timeout", "100"});
    auto socket = make();
    socket->set_url(url_of(peer, "ws"));
    ASSERT_TRUE(pump_until([&] { return has("connect"); }));
    ASSERT_TRUE(pump_until(
        [&] {
            // Emits on every round of the pump, so the client is never idle. A watchdog restarted
            // by outgoing traffic would not fire, and the 4 s would run out.
            socket->emit("tick", Json{{"t", 1}});
            return has("disconnect");
        },
        4s));
    // One reason is passed on in all three events, in the order error, close, disconnect.
    // Comparing events rather than names() checks the data as well.
    EXPECT_EQ(events, (Names{"open", "connect", R"(error "ping timeout")", R"(close "ping timeout")",
                             R"(disconnect "ping timeout")"}));
    EXPECT_GE(peer.count("recv 42[\"tick\""), 5) << "the emits were sent, and did not postpone the watchdog";
    ASSERT_TRUE(pump_until([&] { return has("connect", 2); }));
}

TEST_F(BeastSocketIoTest, APingFloodIsAnsweredByTheLatestPongOnly) {
    PeerProcess peer("ws_peer.js");
    auto socket = make();
    socket->set_url(url_of(peer, "ws"));
    ASSERT_TRUE(pump_until([&] { return has("connect"); }));
    // 25 MB of pings while the peer reads nothing: more than the kernel holds, so pongs that cannot leave are
    // replaced, and the last one answers the last ping.
    constexpr int kPings = 200000;
    // 25 MB over 200000 pings is 125 bytes each, the largest payload a WebSocket control frame may
    // have.
    peer.send("pingflood " + std::to_string(kPings));
    std::optional<std::string> line;
    // Waits for the peer only 1 ms at a time, so the queue is still drained between the looks. The
    // line found is kept for the parsing below.
    ASSERT_TRUE(pump_until([&] { return (line = peer.wait_for("pongs ", 1ms)).has_value(); }, 60s));
    int pongs = 0;
    std::string last;
    // After the six characters of "pongs " come two fields: how many pongs the peer read, and what
    // the last one carried.
    std::istringstream(line->substr(6)) >> pongs >> last;
    // Fewer pongs than pings shows that some were replaced. If all had been sent, the flood would
    // have been too small to test anything.
    EXPECT_LT(pongs, kPings);
    EXPECT_EQ(last, std::to_string(kPings));
    EXPECT_EQ(names(), (Names{"open", "connect"}));
}

TEST_F(BeastSocketIoTest, AServerThatReadsNothingEndsTheLinkInsteadOfGrowingTheQueue) {
    PeerProcess peer("ws_peer.js");
    auto socket = make();
    socket->set_url(url_of(peer, "ws"));
    ASSERT_TRUE(pump_until([&] { return has("connect"); }));
    peer.send("stopread");
    // Until the peer confirms, it may still be reading, and early emits would leave instead of
    // piling up.
    ASSERT_TRUE(peer.wait_for("done stopread"));
    const std::string big(64 * 1024, 'x');
    ASSERT_TRUE(pump_until(
        [&] {
            // Each emit adds 64 KiB, so the buffers of the kernel and then the client's own queue
            // fill quickly, and the client has to give up long before the 20 s are over.
            socket->emit("tick", Json{{"t", big}});
            return has("disconnect");
        },
        20s));
    // An ASSERT, since the next line reads events[2]: the error comes third, after open and
    // connect.
    ASSERT_EQ(names(), (Names{"open", "connect", "error", "close", "disconnect"}));
    EXPECT_NE(events[2].find("reads nothing"), std::string::npos) << events[2];
}

// Frames no server may send fail the link with the close code the standard gives; a sound close is answered.
TEST_F(BeastSocketIoTest, FailsTheLinkOnFramesThatBreakTheProtocol) {
    const struct {
        const char* raw; // hex
        int code;        // what the client's close says
        // False for a sound close: that raises close and disconnect but no error.
        bool error;      // whether the client reports a broken link
    } cases[] = {
        {"8102c328", 1007, true}, // a text message that is not UTF-8
        {"0101c3"
         "800128",
         1007, true},                 // nor when its fragments are put together
        {"880103", 1002, true},       // a close payload of one byte
        {"880203ed", 1002, true},     // 1005: never sent
        {"880203ee", 1002, true},     // 1006: never sent
        {"880203f7", 1002, true},     // 1015: never sent
        {"880203e7", 1002, true},     // below 1000
        {"880203f8", 1002, true},     // 1016: unregistered
        {"88020bb7", 1002, true},     // 2999: unregistered
        {"880403e8c328", 1002, true}, // a reason that is not UTF-8
        {"c10178", 1002, true},       // a reserved bit
        {"880203e8", 1000, false},    // a sound close is answered in kind
        {"88050fa0627965", 4000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        events.clear();
        PeerProcess peer("ws_peer.js");
        auto socket = make();
        socket->set_url(url_of(peer, "ws"));
        ASSERT_TRUE(pump_until([&] { return has("connect"); }));
        // Sends the raw frame only after the client's join request has come in, so it cannot be
        // mistaken for a failed handshake.
        ASSERT_TRUE(peer.wait_for("recv 40"));
        peer.send(std::string("raw ") + c.raw);
        ASSERT_TRUE(pump_until([&] { return has("disconnect"); }));
        // Pumping stopped at the disconnect, so events of a later attempt to reconnect cannot add
        // to this count.
        EXPECT_EQ(count("error"), c.error ? 1 : 0);
        if (c.error) {
            EXPECT_NE(events[2].find("protocol error"), std::string::npos) << events[2];
        }
        // The code is checked as the peer received it, which shows that the client sent a close
        // frame and did not just drop the connection.
        auto closed = peer.wait_for("closed ");
        EXPECT_EQ(closed.value_or(""), "closed " + std::to_string(c.code));
    }
}

TEST_F(BeastSocketIoTest, SkipsAnInformationalAnswerBeforeTheUpgrade) {
    PeerProcess peer("ws_peer.js", {"--interim"});
    auto socket = make();
    socket->set_url(url_of(peer, "ws"));
    // An HTTP server may send a 1xx answer before the final one. A client that took the first
    // answer for the last would raise an error here, and that error is printed if the wait fails.
    ASSERT_TRUE(pump_until([&] { return has("connect"); })) << (events.empty() ? "" : events[0]);
    EXPECT_EQ(names(), (Names{"open", "connect"}));
}

struct FailedAttempt {
    // Becomes part of the test's name, so it must be unique in the list and made of letters,
    // digits or underscores.
    const char* name;
    std::string script; // the peer, or empty for none
    std::vector<std::string> args;
    std::string scheme;
    std::string error; // what the "error" data says
};

class BeastSocketIoFailedAttempt : public BeastSocketIoTest, public ::testing::WithParamInterface<FailedAttempt> {};

TEST_P(BeastSocketIoFailedAttempt, RaisesErrorAndTriesAgain) {
    const FailedAttempt& c = GetParam();
    std::unique_ptr<PeerProcess> peer;
    // Used when no peer is started. The case relies on nothing listening on port 1 of the local
    // machine, so that the connection is refused.
    std::string url = "http://127.0.0.1:1";
    if (!c.script.empty()) {
        peer = std::make_unique<PeerProcess>(c.script, c.args);
        url = url_of(*peer, c.scheme.c_str());
    }
    auto socket = make();
    socket->set_url(url);
    // The second error is the proof of a second attempt, as a single attempt raises one.
    ASSERT_TRUE(pump_until([&] { return has("error", 2); }));
    EXPECT_EQ(names()[0], "error");
    EXPECT_NE(events[0].find(c.error), std::string::npos) << events[0];
    // A sum of zero means that none of the four was raised: an attempt that fails before the join
    // must not look like a link that opened and closed.
    EXPECT_EQ(count("open") + count("connect") + count("close") + count("disconnect"), 0);
    // ws_peer.js prints a connect line for each WebSocket that reaches it, so two lines confirm
    // the retry from the other side. The other peer is not asked for one.
    if (peer && c.script == "ws_peer.js") {
        EXPECT_TRUE(peer->wait_for("connect") && peer->wait_for("connect"));
    }
}

// Refused has an empty script and so starts no peer. In PlainServerOverTls the scheme makes the
// failure: https is spoken to a server that only knows plain HTTP. The last column needs to be
// only a part of the error text.
INSTANTIATE_TEST_SUITE_P(
    BeastSocketIoCases, BeastSocketIoFailedAttempt,
    ::testing::Values(FailedAttempt{"Refused", "", {}, "", "cannot connect"},
                      FailedAttempt{"ConnectError", "ws_peer.js", {"--connect-error"}, "ws", "not allowed"},
                      FailedAttempt{"BadOpenPacket", "ws_peer.js", {"--open", R"(0{"sid":1})"}, "ws", "no sid"},
                      FailedAttempt{"UnaskedExtension",
                                    "ws_peer.js",
                                    {"--answer-header", "Sec-WebSocket-Extensions:permessage-deflate"},
                                    "ws",
                                    "extension that was not requested"},
                      FailedAttempt{"UnaskedSubprotocol",
                                    "ws_peer.js",
                                    {"--answer-header", "Sec-WebSocket-Protocol:chat"},
                                    "ws",
                                    "subprotocol that was not requested"},
                      FailedAttempt{"NotSocketIo", "http_peer.js", {}, "http", "HTTP 404"},
                      FailedAttempt{"PlainServerOverTls", "http_peer.js", {}, "https", "TLS"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BeastSocketIoTest, BadAddressRaisesErrorOnce) {
    auto socket = make();
    socket->set_url("ftp://127.0.0.1:21");
    // Four times the first reconnect delay of 50 ms. If a bad address were tried again like a
    // failed connection, a second error would appear in this time.
    pump_for(200ms);
    EXPECT_EQ(events, (Names{R"(error "bad server address")"}));
}

TEST_F(BeastSocketIoTest, CloseWhileAReconnectIsPendingNeverBlocks) {
    auto options = fast_options();
    options.reconnect_delay = 30s;
    // Raised along with the delay, since the maximum of 200 ms from fast_options would otherwise
    // lie below it.
    options.reconnect_delay_max = 30s;
    PeerProcess server("sio_peer.js");
    auto socket = make(options);
    socket->set_url(url_of(server));
    ASSERT_TRUE(pump_until([&] { return has("connect"); }));
    server.kill();
    ASSERT_TRUE(pump_until([&] { return has("disconnect"); }));

    auto start = Clock::now();
    socket->close();
    socket->close(); // idempotent
    // An emit on a closed socket must do nothing. The data is a JSON null here, so this covers
    // empty data too.
    socket->emit("echo", nullptr);
    socket.reset();
    // Covers both calls to close and the destructor. The reconnect is 30 s away, so any wait for
    // it would go far past the 2 s.
    EXPECT_LT(Clock::now() - start, 2s);
    pump_for(50ms);
    // The same four events as before the close: closing on purpose raises none of its own.
    EXPECT_EQ(names(), (Names{"open", "connect", "close", "disconnect"}));
}

TEST_F(BeastSocketIoTest, NoHandlerRunsAfterCloseEvenForQueuedEvents) {
    PeerProcess server("sio_peer.js");
    auto socket = make();
    int seen = 0;
    // Takes the place of the handler from make(), which is why no res appears in names() below. It
    // captures the local socket by reference and closes it from inside its own callback.
    socket->on("res", [&](const eng::JsonText&) {
        if (++seen == 5)
            socket->close();
    });
    socket->set_url(url_of(server));
    ASSERT_TRUE(pump_until([&] { return has("connect"); }));
    server.send("burst 300");
    // Waits without pumping, so the whole burst has been sent and events can be queued before the
    // first one is handled. That is the state in which a close could come too late.
    ASSERT_TRUE(server.wait_for("done burst"));
    ASSERT_TRUE(pump_until([&] { return seen >= 5; }));
    pump_for(300ms);
    // The fifth event closes the socket. The pump after it gives the other 295 time to arrive, and
    // not one may reach the handler.
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(names(), (Names{"open", "connect"}));
    // The server sees the client leave.
    EXPECT_TRUE(server.wait_for("disconnect"));
}

TEST_F(BeastSocketIoTest, DestructorIsPromptWhenTheServerFallsSilent) {
    PeerProcess server("sio_peer.js");
    auto socket = make();
    socket->set_url(url_of(server));
    ASSERT_TRUE(pump_until([&] { return has("connect"); }));
    // A paused server keeps its connection but answers nothing, so a destructor that waited for a
    // reply to its close would hang.
    server.pause();
    auto start = Clock::now();
    socket.reset();
    EXPECT_LT(Clock::now() - start, 2s);
    server.resume();
}

// A certificate for 127.0.0.1, made once for the TLS tests.
class BeastSocketIoTls : public BeastSocketIoTest {
protected:
    // Making a certificate means running openssl, so it is done once per suite, not per test. The
    // pointer is static because these hooks run without a fixture object, and it is set back to
    // null so that no later suite sees a deleted one.
    static void SetUpTestSuite() { certificate_ = new TestCertificate(); }
    static void TearDownTestSuite() {
        delete certificate_;
        certificate_ = nullptr;
    }
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so on a machine without a usable
        // openssl these tests are reported as skipped, not failed.
        if (!certificate_->ok())
            GTEST_SKIP() << "openssl could not make a test certificate";
    }
    static inline TestCertificate* certificate_ = nullptr;
};

// Over a WebSocket and over long-polling alone: TLS with the certificate verified, the same on both.
class BeastSocketIoTlsTransport : public BeastSocketIoTls, public ::testing::WithParamInterface<const char*> {
protected:
    // The parameter is a const char*, and comparing two of those would compare addresses, so it is
    // made a string first.
    bool polling() const { return std::string(GetParam()) == "polling"; }
    std::vector<std::string> peer_args() const {
        return {"--tls", certificate_->cert(), certificate_->key(), "--transports", GetParam()};
    }
    BeastSocketIoOptions options() const {
        auto o = fast_options();
        // Without this the client would start with a WebSocket, and the polling runs could report
        // that transport's TLS error instead of their own. For websocket the default list is kept.
        if (polling())
            o.transports = {eng::SocketTransport::Polling};
        return o;
    }
};

TEST_P(BeastSocketIoTlsTransport, ConnectsWhenTheCertificateIsTrusted) {
    PeerProcess server("sio_peer.js", peer_args());
    auto o = options();
    // The test certificate acts as its own authority: the file the server presents is also the one
    // the client is told to trust.
    o.ca_file = certificate_->cert();
    auto socket = make(o);
    socket->set_url(url_of(server, "https"));
    ASSERT_TRUE(pump_until([&] { return has("connect"); })) << (events.empty() ? "" : events[0]);
    EXPECT_EQ(server.wait_for("transport ").value_or(""), std::string("transport ") + GetParam());
    socket->emit("echo", Json{{"secure", true}});
    ASSERT_TRUE(pump_until([&] { return has("res"); }));
    EXPECT_EQ(events, (Names{"open", "connect", R"(res {"secure":true})"}));
}

TEST_P(BeastSocketIoTlsTransport, RefusesAnUntrustedCertificate) {
    PeerProcess server("sio_peer.js", peer_args());
    auto socket = make(options());
    // No ca_file is set here, so the check has to fail. The WebSocket run uses wss where the test
    // above uses https, so both spellings are covered.
    socket->set_url(url_of(server, polling() ? "https" : "wss"));
    ASSERT_TRUE(pump_until([&] { return has("error"); }));
    EXPECT_NE(events[0].find("certificate verify failed"), std::string::npos) << events[0];
    // Long enough for another attempt after the 50 ms delay, so the retries must be refused as
    // well as the first try.
    pump_for(300ms);
    EXPECT_EQ(count("connect"), 0);
    EXPECT_EQ(server.count("connect"), 0);
}

INSTANTIATE_TEST_SUITE_P(SocketIo, BeastSocketIoTlsTransport, ::testing::Values("websocket", "polling"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace

struct Release {
    const char* version;    // of socket.io
    const char* transports; // what the server allows
};

// The same client against each socket.io release line a game server runs: 2.x (Engine.IO 3, where the client
// pings), 3.x and 4.x (Engine.IO 4, where the server pings); each over WebSocket and over long-polling alone,
// where the client's WebSocket attempt fails and long-polling takes over.
class BeastSocketIoReleases : public BeastSocketIoTest, public ::testing::WithParamInterface<Release> {
protected:
    std::vector<std::string> peer_args(std::vector<std::string> more = {}) const {
        // Puts the common arguments in front of those of the test. The vector is taken by value,
        // so the caller's list is not changed.
        more.insert(more.begin(), {"--version", GetParam().version, "--transports", GetParam().transports});
        return more;
    }
    bool client_pings() const { return std::string(GetParam().version) == "2"; }
};

TEST_P(BeastSocketIoReleases, JoinsOnceAnswersAndKeepsAFloodInOrder) {
    PeerProcess server("sio_peer.js", peer_args());
    auto socket = make();
    socket->set_url(url_of(server));
    ASSERT_TRUE(pump_until([&] { return has("connect"); })) << (events.empty() ? "" : events[0]);
    // The exact list also shows that the change to long-polling is silent: a WebSocket attempt
    // refused by a polling-only server raises no error.
    EXPECT_EQ(names(), (Names{"open", "connect"}));
    EXPECT_EQ(server.wait_for("transport ").value_or(""), std::string("transport ") + GetParam().transports);
    socket->emit("echo", Json{{"n", 1}});
    ASSERT_TRUE(pump_until([&] { return has("res"); }));
    EXPECT_EQ(res_events(), (Names{R"({"n":1})"}));
    ASSERT_TRUE(server.wait_for("event echo"));

    events.clear();
    constexpr int kSent = 10000;
    server.send("burst " + std::to_string(kSent));
    ASSERT_TRUE(pump_until([&] { return count("res") == kSent; }, 30s)) << count("res");
    const auto res = res_events();
    for (int i = 0; i < kSent; ++i)
        ASSERT_EQ(res[static_cast<size_t>(i)], "{\"i\":" + std::to_string(i) + "}");
    // The client joined "/" once: a CONNECT sent to a 2.x server would have joined it a second time.
    server.send("sockets");
    EXPECT_EQ(server.wait_for("sockets ").value_or(""), "sockets 1");
    EXPECT_EQ(server.count("connect"), 1);
}

TEST_P(BeastSocketIoReleases, RecoversADroppedLink) {
    PeerProcess server("sio_peer.js", peer_args());
    auto socket = make();
    socket->set_url(url_of(server));
    ASSERT_TRUE(pump_until([&] { return has("connect"); }));
    server.send("drop");
    ASSERT_TRUE(pump_until([&] { return has("connect", 2); }));
    EXPECT_EQ(names(), (Names{"open", "connect", "close", "disconnect", "open", "connect"}));
    socket->emit("echo", Json{{"again", true}});
    ASSERT_TRUE(pump_until([&] { return has("res"); }));
}

TEST_P(BeastSocketIoReleases, PingsKeepTheLinkAndASilentServerIsNoticedInTime) {
    // The server drops a client whose pings or pongs stop for 200 ms.
    PeerProcess server("sio_peer.js", peer_args({"--ping-interval", "100", "--ping-timeout", "200"}));
    auto socket = make();
    socket->set_url(url_of(server));
    ASSERT_TRUE(pump_until([&] { return has("connect"); }));
    // Twelve ping intervals, and six times the 200 ms after which the server gives up on a client.
    pump_for(1200ms);
    EXPECT_EQ(server.count("disconnect"), 0);
    EXPECT_EQ(count("connect"), 1);
    if (client_pings()) {
        // About twelve pings fit into the 1200 ms; asking for five leaves room for a slow machine.
        EXPECT_GE(count("pong"), 5);
        for (const auto& e : events)
            if (e.rfind("pong ", 0) == 0) {
                // The data of a pong is the round trip in milliseconds, after the five characters
                // of "pong ". At 200 or more the ping would have timed out.
                const int rtt = std::stoi(e.substr(5));
                EXPECT_TRUE(rtt >= 0 && rtt < 200) << e;
            }
    } else {
        EXPECT_EQ(count("pong"), 0) << "the server pings: no pong is raised";
    }

    server.pause();
    const auto paused = Clock::now();
    ASSERT_TRUE(pump_until([&] { return has("disconnect"); }, 3s));
    // 550 ms in all: one interval, one timeout, and 250 ms of slack for the scheduler and the
    // pump.
    EXPECT_LT(Clock::now() - paused, 100ms + 200ms + 250ms) << "within pingInterval + pingTimeout";
    // Searched for, not read at a fixed index, because with 2.x a varying number of pongs comes
    // before it.
    EXPECT_NE(std::find(events.begin(), events.end(), R"(error "ping timeout")"), events.end());
    server.resume();
}

// Three releases on two transports give six runs, named like v2_websocket; gtest does not accept a
// hyphen in such a name.
INSTANTIATE_TEST_SUITE_P(SocketIo, BeastSocketIoReleases,
                         ::testing::Values(Release{"2", "websocket"}, Release{"3", "websocket"},
                                           Release{"4", "websocket"}, Release{"2", "polling"}, Release{"3", "polling"},
                                           Release{"4", "polling"}),
                         [](const auto& info) {
                             return std::string("v") + info.param.version + "_" + info.param.transports;
                         });

// A long-polling POST whose connection is cut before the server read it (a proxy or a network that gives way),
// on a new connection (2.x: the first emit's) and on a kept-alive one: what it carried reaches the server once,
// in order, and the link goes on.
class BeastSocketIoCutPost : public BeastSocketIoTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BeastSocketIoCutPost, APostCutMidRequestLosesAndDoublesNothing) {
    // Only long-polling is allowed, so each emit has to travel in a POST.
    PeerProcess server("sio_peer.js", {"--version", GetParam(), "--transports", "polling"});
    auto socket = make();
    socket->set_url(url_of(server));
    ASSERT_TRUE(pump_until([&] { return has("connect"); }));
    for (int n = 0; n < 3; ++n) {
        if (n < 2) {
            server.send("cutpost");
            // The emit must not overtake the command, or its POST could pass uncut. The third
            // round sends no command and shows that the link still works.
            ASSERT_TRUE(server.wait_for("done cutpost"));
        }
        socket->emit("echo", Json{{"n", n}});
        // Waits for each echo before the next round, so every cut meets a POST that carries one
        // known event.
        ASSERT_TRUE(pump_until([&] { return count("res") == n + 1; })) << n << "\n" << ::testing::PrintToString(events);
    }
    // Confirms that both cuts took place; without it the test could pass with no POST ever cut.
    EXPECT_EQ(server.count("cut POST"), 2);
    // Time for a repeated POST to show up as a doubled event before the counts are checked.
    pump_for(200ms);
    EXPECT_EQ(res_events(), (Names{R"({"n":0})", R"({"n":1})", R"({"n":2})"}));
    EXPECT_EQ(server.count("event echo "), 3);
    EXPECT_EQ(server.count("connect"), 1);
}

INSTANTIATE_TEST_SUITE_P(SocketIo, BeastSocketIoCutPost, ::testing::Values("2", "3", "4"),
                         [](const auto& info) { return std::string("v") + info.param; });

// Long-polling first, as behind a proxy that may refuse WebSockets, then the upgrade the server offers while
// events flow both ways: each arrives once and in order, on whichever transport carried it.
class BeastSocketIoUpgrade : public BeastSocketIoTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BeastSocketIoUpgrade, AnUpgradeInTheMiddleOfAFloodLosesAndDoublesNothing) {
    PeerProcess server("sio_peer.js", {"--version", GetParam(), "--transports", "polling,websocket"});
    auto options = fast_options();
    // The order matters: the first entry is the transport the client connects with, and the second
    // is there for the upgrade.
    options.transports = {eng::SocketTransport::Polling, eng::SocketTransport::WebSocket};
    auto socket = make(options);
    socket->set_url(url_of(server));
    ASSERT_TRUE(pump_until([&] { return has("connect"); }));
    EXPECT_EQ(server.wait_for("transport ").value_or(""), "transport polling");

    constexpr int kBurst = 10000;
    constexpr int kEchoes = 2000;
    server.send("slowburst " + std::to_string(kBurst));
    for (int n = 0; n < kEchoes; ++n) {
        socket->emit("echo", Json{{"n", n}});
        // Pumps 10 ms after every hundredth emit, 20 times in all. This spreads the emits over at
        // least 200 ms, so they overlap with the burst and the upgrade.
        if (n % 100 == 0)
            pump_for(10ms);
    }
    ASSERT_TRUE(pump_until([&] { return count("res") == kBurst + kEchoes; }, 30s)) << count("res");
    // Where the upgrade came, without moving past the echoes seen before it.
    const auto lines = server.lines();
    // wait_for would go past the lines before the upgrade, and the loop over the echoes further
    // down still needs those.
    const auto upgrade = std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("upgrade ", 0) == 0; });
    ASSERT_NE(upgrade, lines.end());
    // For "upgrade websocket after 4321 of the burst", the six characters of "after " are skipped
    // and stoi stops at the next space, giving 4321.
    const int at = std::stoi(upgrade->substr(upgrade->rfind("after ") + 6));
    EXPECT_EQ(*upgrade, "upgrade websocket after " + std::to_string(at) + " of the burst");
    // An upgrade before the first or after the last event of the burst would leave nothing in
    // flight to lose, and the test would prove nothing.
    EXPECT_TRUE(at > 0 && at < kBurst) << *upgrade << ": not in the middle of the burst";

    int burst = 0, echoes = 0;
    for (const auto& r : res_events()) {
        const Json j = Json::parse(r);
        // Events of the burst carry i and echoes carry n. Each kind must count up from 0 without a
        // gap, but how the two are mixed is left open.
        if (j.contains("i"))
            ASSERT_EQ(j["i"], burst++);
        else
            ASSERT_EQ(j["n"], echoes++);
    }
    EXPECT_EQ(burst, kBurst);
    EXPECT_EQ(echoes, kEchoes);
    for (int n = 0; n < kEchoes; ++n)
        ASSERT_EQ(server.wait_for("event echo ").value_or(""), "event echo {\"n\":" + std::to_string(n) + "}");
    pump_for(100ms);
    EXPECT_EQ(server.count("event echo "), kEchoes);
    // One open and one connect: the upgrade goes on with the same session and is not reported to
    // the game.
    EXPECT_EQ(count("open") + count("connect"), 2);
    EXPECT_EQ(count("error") + count("close") + count("disconnect"), 0);
}

INSTANTIATE_TEST_SUITE_P(SocketIo, BeastSocketIoUpgrade, ::testing::Values("2", "3", "4"),
                         [](const auto& info) { return std::string("v") + info.param; });

TEST(SocketTransports, ParsesTheSettingsList) {
    using T = eng::SocketTransport;
    using List = std::vector<T>;
    // One bad entry spoils the whole list: "websocket," begins with a valid name and still gives
    // nullopt. A space after the comma is accepted; an empty text, a repeated name and capital
    // letters are not.
    const std::vector<std::pair<std::string, std::optional<List>>> cases = {
        {"websocket,polling", List{T::WebSocket, T::Polling}},
        {"polling, websocket", List{T::Polling, T::WebSocket}},
        {"polling", List{T::Polling}},
        {"websocket", List{T::WebSocket}},
        {"", std::nullopt},
        {"websocket,", std::nullopt},
        {"polling,polling", std::nullopt},
        {"xhr", std::nullopt},
        {"WebSocket", std::nullopt},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(eng::parse_transports(text), want) << text;
}

TEST_F(BeastSocketIoTest, AForcedProtocolIsAskedForWithoutProbing) {
    // Engine.IO 3 asked of a 4.x server fails; asked of a 2.x server it joins at once, with no wait.
    for (const char* version : {"2", "4"}) {
        SCOPED_TRACE(version);
        events.clear();
        PeerProcess server("sio_peer.js", {"--version", version});
        auto options = fast_options();
        // Fixes the Engine.IO version, so the client may not fall back to 4 when the server
        // refuses 3. Against the 4.x server the wait below is therefore for an error, and no
        // connect may have come by then.
        options.protocol = 3;
        auto socket = make(options);
        socket->set_url(url_of(server));
        ASSERT_TRUE(pump_until([&] { return has(std::string(version) == "2" ? "connect" : "error"); }));
        EXPECT_EQ(count("connect"), std::string(version) == "2" ? 1 : 0);
    }
}
