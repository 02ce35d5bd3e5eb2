#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e/support/E2eSession.h"
#include "support/ChildProcess.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

const std::string kSeats = "Game_Controller/Player_Manager/";

struct Replayed {
    int exit_code = -1;
    std::vector<std::string> lines;
    bool has(const std::string& text) const {
        for (auto& l : lines)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::string all() const {
        std::string out;
        for (auto& l : lines)
            out += l + "\n";
        return out;
    }
};

// Plays a recording back with no server, as fast as frames allow unless told.
Replayed replay(const std::string& tape, const std::string& speed = "max") {
    Replayed r;
    ChildProcess p;
    const std::string dir = temp_dir("replay");
    if (!p.start({KT_CLIENT_BINARY, "--headless", "--profile", dir, "--log", dir + "/client.log", "--replay", tape,
                  "--replay-speed", speed}))
        return r;
    while (auto line = p.read_line(60s))
        r.lines.push_back(*line);
    r.exit_code = p.wait(10s).value_or(-1);
    return r;
}

// A guest signs in and takes a seat with quick play.
void take_a_seat(Client& c) {
    ASSERT_TRUE(sign_in_as_guest(c));
    ASSERT_TRUE(c.cmd("until-shown Play_Now 5").ok);
    ASSERT_TRUE(c.cmd("press Play_Now").ok);
    ASSERT_TRUE(c.cmd("until Game 10").ok) << c.log();
}

int results_seen(Client& c) {
    return c.count_received("WIN");
}

// Bets the table's boot value on Andar in the next first betting window and waits for that deal's result.
void bet_one_deal(Client& c) {
    const auto deadline = std::chrono::steady_clock::now() + 40s;
    bool bet = false;
    int results = 0;
    while (std::chrono::steady_clock::now() < deadline && !bet) {
        const bool ring = shown(c, kSeats + "0/Timer_IMG");
        if (ring && c.object("Andar_Bet").value("interactable", false) && c.cmd("press Andar_Bet").ok) {
            results = results_seen(c);
            bet = true;
        }
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(bet) << c.log();
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (results_seen(c) <= results && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(50ms);
    ASSERT_GT(results_seen(c), results) << c.log();
    ASSERT_TRUE(c.cmd("wait 2").ok); // the result is settled 1.5 s after it arrives
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A copy of a fixture tape with `edit` applied to each line (false drops the line).
std::string edited_fixture(const std::string& name, const std::function<bool(std::string&)>& edit) {
    std::istringstream in(read_file(source_dir() + "/tests/fixtures/tapes/" + name));
    std::ostringstream out;
    for (std::string line; std::getline(in, line);)
        if (edit(line))
            out << line << "\n";
    const std::string path = temp_dir("tape") + "/" + name;
    std::ofstream(path) << out.str();
    return path;
}

// Every id a tape names: the header's device id and the ids of the envelopes, from any depth.
std::set<std::string> ids_in(const std::string& text) {
    static const std::set<std::string> kIdKeys{"device_id", "sno", "_id", "user_id", "uid", "userID", "tId"};
    std::set<std::string> ids;
    std::function<void(const Json&)> walk = [&](const Json& v) {
        if (v.is_object()) {
            for (auto& [key, value] : v.items()) {
                if (value.is_string() && !value.get<std::string>().empty() && kIdKeys.count(key))
                    ids.insert(value.get<std::string>());
                walk(value);
            }
        } else if (v.is_array()) {
            for (auto& e : v)
                walk(e);
        }
    };
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        walk(Json::parse(line, nullptr, false));
    return ids;
}

} // namespace

// A whole session, recorded against the local server, plays back without it: every envelope the client sends
// again is the recorded one, and the balance ends where it ended. A recording whose join answer was edited to name
// another room is caught at the first envelope that names the room.
TEST(Replay, ARecordedSessionPlaysBackWithoutAServerAndAnEditedOneIsCaught) {
    const std::string tape = temp_dir("tape") + "/session.jsonl";
    int final_chips = 0;
    {
        DevServer server(4, 0, {"--fast"});
        ASSERT_TRUE(server.ok());
        Client c(server.base(), {}, {"--record", tape});
        ASSERT_NO_FATAL_FAILURE(take_a_seat(c));
        bet_one_deal(c);
        bet_one_deal(c);
        ASSERT_TRUE(c.cmd("press Menu").ok);
        ASSERT_TRUE(c.cmd("press Leave_Table").ok);
        // The question opens with a short scaling: pressed once it is whole, as a person waits for it.
        ASSERT_TRUE(c.wait_object(
            "Game_Controller/Pop_Up_Manager_Game/Alert_Popup",
            [](const Json& o) { return o["scale"][0].get<double>() > 0.99; }, 5));
        ASSERT_TRUE(c.cmd("press Yes").ok);
        ASSERT_TRUE(c.cmd("until Home 10").ok) << c.log();
        ASSERT_TRUE(c.cmd("wait 1").ok);
        final_chips = c.state()["Chips"].get<int>();
        c.quit();
    }
    const std::string text = read_file(tape);
    ASSERT_EQ(text.rfind(R"({"tape":"kalvo-tenri","version":1,)", 0), 0u) << "a header line first";
    EXPECT_NE(text.find(R"("out":"req","data":{"en":"SB")"), std::string::npos) << "the bets are recorded";
    EXPECT_NE(text.find(R"("in":"res","data":{"en":"WIN")"), std::string::npos) << "as objects, not strings";

    const Replayed good = replay(tape);
    EXPECT_EQ(good.exit_code, 0) << good.all();
    EXPECT_TRUE(good.has("all match")) << good.all();
    EXPECT_TRUE(
        good.has("final balance " + std::to_string(final_chips) + " (recorded " + std::to_string(final_chips) + ")"))
        << good.all();

    // The join answer names another room: the first bet is the first envelope that differs.
    std::istringstream lines(text);
    std::ostringstream edited;
    std::string line;
    bool changed = false;
    while (std::getline(lines, line)) {
        if (!changed && line.find(R"("in":"res","data":{"en":"JT")") != std::string::npos) {
            const auto at = line.find(R"("_id":")", line.find(R"("en":"JT")"));
            ASSERT_NE(at, std::string::npos) << line;
            const auto from = at + 7;
            line.replace(from, line.find('"', from) - from, "ANOTHER-ROOM");
            changed = true;
        }
        edited << line << "\n";
    }
    ASSERT_TRUE(changed);
    const std::string bad_tape = tape + ".edited";
    std::ofstream(bad_tape) << edited.str();
    const Replayed bad = replay(bad_tape);
    EXPECT_EQ(bad.exit_code, 1) << bad.all();
    ASSERT_TRUE(bad.has("differs at /data/data/roomId")) << bad.all();
    for (auto& l : bad.lines)
        if (l.find("differs at") != std::string::npos) {
            EXPECT_NE(l.find("\"ANOTHER-ROOM\""), std::string::npos) << l;
            break;
        }
    EXPECT_TRUE(bad.has(R"(recorded {"out":"req","data":{"en":"SB")")) << "the first difference in full";
}

// Recorded sessions kept as fixtures play back as they were recorded.
TEST(Replay, RecordedFixturesPlayBack) {
    for (const char* name : {"deal.jsonl", "rejoin.jsonl", "refused-join.jsonl"}) {
        SCOPED_TRACE(name);
        const Replayed r = replay(source_dir() + "/tests/fixtures/tapes/" + name);
        EXPECT_EQ(r.exit_code, 0) << r.all();
        EXPECT_TRUE(r.has("all match")) << r.all();
    }
}

// The game's timed steps fall between the same events at any speed: a session that ends 2 s after a won deal,
// the credit coming 1.5 s after the result, replays at every speed to the balance it ended with.
TEST(Replay, ACreditJustBeforeTheEndIsInTheBalanceAtEverySpeed) {
    const std::string tape = temp_dir("tape") + "/won.jsonl";
    int final_chips = 0;
    {
        DevServer server(5, 0, {"--fast"});
        ASSERT_TRUE(server.ok());
        Client c(server.base(), {}, {"--record", tape});
        ASSERT_NO_FATAL_FAILURE(take_a_seat(c));
        // Deals until one is won, so that a credit waits at the end.
        for (int deal = 0; deal < 8; ++deal) {
            const int before = c.state()["Chips"].get<int>();
            bet_one_deal(c);
            if (c.state()["Chips"].get<int>() > before)
                break;
        }
        final_chips = c.state()["Chips"].get<int>();
        c.quit();
    }
    const std::string expected =
        "final balance " + std::to_string(final_chips) + " (recorded " + std::to_string(final_chips) + ")";
    for (const char* speed : {"max", "4", "1"}) {
        SCOPED_TRACE(speed);
        const Replayed r = replay(tape, speed);
        EXPECT_EQ(r.exit_code, 0) << r.all();
        EXPECT_TRUE(r.has(expected)) << r.all();
    }
}

// A recording the game cannot follow ends with the reason and exit 1 instead of waiting for ever; one that cannot
// be read at all, or whose clock would stand still, is refused with exit 2.
TEST(Replay, AReplayThatCannotFinishEndsWithItsReason) {
    // No discovery answer: the game never connects.
    const std::string no_discovery =
        edited_fixture("deal.jsonl", [](std::string& l) { return l.find("/chooseServer/") == std::string::npos; });
    const auto started = std::chrono::steady_clock::now();
    const Replayed lost = replay(no_discovery);
    EXPECT_EQ(lost.exit_code, 1) << lost.all();
    EXPECT_TRUE(lost.has("replay: stopped at line")) << lost.all();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);

    const std::string frozen = edited_fixture("deal.jsonl", [](std::string& l) {
        if (const auto at = l.find(R"("time_scale":1.0)"); at != std::string::npos)
            l.replace(at, 16, R"("time_scale":1e-300)");
        return true;
    });
    const Replayed still = replay(frozen);
    EXPECT_EQ(still.exit_code, 2) << still.all();

    const std::string fifo = temp_dir("fifo") + "/tape";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {std::string("/dev/zero"), fifo}) {
        SCOPED_TRACE(path);
        const auto t0 = std::chrono::steady_clock::now();
        const Replayed r = replay(path);
        EXPECT_EQ(r.exit_code, 2) << r.all();
        EXPECT_TRUE(r.has("is not a regular file")) << r.all();
        EXPECT_LT(std::chrono::steady_clock::now() - t0, 10s);
    }
}

// A recording holds stand-ins for its player's device and account: none of its ids signs anyone in to the
// recorded account from another connection, and the real ids and the device's secret are nowhere in it.
TEST(Replay, ARecordingSignsNoOneIn) {
    const std::string tape = temp_dir("tape") + "/guest.jsonl";
    DevServer server(6, 0, {"--fast"});
    ASSERT_TRUE(server.ok());
    std::string device_id, account_id, credentials;
    {
        Client c(server.base(), {}, {"--record", tape});
        ASSERT_TRUE(sign_in_as_guest(c));
        ASSERT_TRUE(c.cmd("wait 1").ok);
        account_id = c.state().value("_id", "");
        c.quit();
        std::istringstream(read_file(c.profile() + "/device-id")) >> device_id;
        credentials = read_file(c.profile() + "/credentials.json");
    }
    ASSERT_FALSE(device_id.empty());
    ASSERT_FALSE(account_id.empty());
    const std::string text = read_file(tape);
    EXPECT_EQ(text.find(device_id), std::string::npos) << "the device id is recorded";
    EXPECT_EQ(text.find(account_id), std::string::npos) << "the account id is recorded";
    const Json stored = Json::parse(credentials, nullptr, false);
    for (auto& [name, value] : stored.items())
        if (value.is_string() && value.get<std::string>().size() >= 8) {
            EXPECT_EQ(text.find(value.get<std::string>()), std::string::npos) << "the credential " << name;
        }

    const std::set<std::string> ids = ids_in(text);
    ASSERT_TRUE(ids.count("recorded-device") && ids.count("recorded-account")) << text;
    std::vector<std::string> argv{"node", source_dir() + "/tests/e2e/support/sign_in_with.js", server.base()};
    argv.insert(argv.end(), ids.begin(), ids.end());
    argv.push_back(device_id); // even the real device id, leaked, proves nothing without its secret
    ChildProcess node;
    ASSERT_TRUE(node.start(argv)) << node.error();
    std::size_t tries = 0;
    while (auto line = node.read_line(30s)) {
        const Json t = Json::parse(*line, nullptr, false);
        ASSERT_TRUE(t.is_object()) << *line;
        ++tries;
        SCOPED_TRACE(*line);
        const Json& answer = t["answer"];
        ASSERT_TRUE(answer.is_object()) << "every try is answered";
        if (t["en"] == "TPSP") {
            EXPECT_EQ(answer["en"], "logout") << "no Facebook sign-in without a token";
            continue;
        }
        // A guest sign-in with a device the server does not know makes a new account; none reaches the recorded one.
        if (answer.contains("data")) {
            EXPECT_NE(answer["data"].value("_id", ""), account_id);
        }
        if (t["id"] == device_id) {
            EXPECT_FALSE(answer.contains("data")) << "the recorded device is refused without its secret";
        }
    }
    EXPECT_EQ(node.wait(10s).value_or(-1), 0);
    EXPECT_EQ(tries, 2 * (ids.size() + 1));
}
