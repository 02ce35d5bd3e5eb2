/*
 * Follows the client from asking the discovery address, through opening the game socket and
 * signing in, to losing the link and rejoining a table. A test routes a body to that address,
 * loads "Loading" and advances simulated time; socket events are raised by hand, and what the
 * client sends collects in t.socket.sent. The results are read from the static instances of
 * Game_Config and Config, so the discovery tests that loop over cases build a new TestWorld for
 * each pass.
 */
#include <gtest/gtest.h>

#include "core/Game_Config.h"
#include "net/CheckLoginType.h"
#include "net/Config.h"
#include "net/Constant.h"
#include "net/SocketHandler.h"
#include "platform/Widgets.h"
#include "support/TestWorld.h"

using eng::Json;

namespace {

// Has to match the requested address character for character, or the routed body is not served.
// Its platform and version are the same "android" and "0.1.0" that the sign-in messages carry.
const std::string kDiscovery = "http://127.0.0.1:8001/chooseServer/android/0.1.0";

struct Loading : ::testing::Test {
    TestWorld t;
    // The body is routed before the scene loads, because loading "Loading" is what sets the
    // discovery request going.
    void start(const std::string& body) {
        t.http->route_body(kDiscovery, body);
        t.world->load_scene("Loading");
    }
    bool popup_shown() { return t.find("SocketIO/NoInteretPopup")->active(); }
    SocketHandler& handler() { return *SocketHandler::Instance; }
};

} // namespace

TEST_F(Loading, DiscoveryFormsTheServerAddressFromNumberOrTextPort) {
    // The port is spliced into the JSON as it stands, so the second form, with its own quotes,
    // becomes a text value.
    for (const char* port : {"8001", "\"8001\""}) {
        SCOPED_TRACE(port);
        TestWorld fresh;
        fresh.http->route_body(kDiscovery, std::string(R"({"info":{"proto":"http","host":"10.1.2.3","port":)") + port +
                                               R"(,"ads":[]}})");
        fresh.world->load_scene("Loading");
        ASSERT_TRUE(fresh.run_until([&] { return fresh.socket.url == "http://10.1.2.3:8001"; }, 2));
        EXPECT_TRUE(Game_Config::Instance->Custom_AD_List.empty());
    }
}

TEST_F(Loading, AnUnusableDiscoveryAnswerIsAFailedAttemptAskedAgain) {
    // Well-formed JSON nested 20,000 levels deep: it has to end as one more failed attempt, not
    // exhaust the stack of a recursive reader.
    const std::string deep = std::string(20000, '[') + std::string(20000, ']');
    // For each body, tiles is the expected size of Custom_AD_List and connects tells whether a
    // socket address may be formed from it.
    struct {
        std::string body;
        size_t tiles;
        bool connects;
    } cases[] = {
        {R"({"info":{"proto":"http","host":"h","port":1,"ads":[{"name":"A","pn":"p.a","url":"/a.png"},{"name":"B","pn":"p.b","url":"/b.png"}]}})",
         2, true},
        {R"({"info":{"proto":"http","host":"h","port":1}})", 0, false},
        {R"({"info":{"proto":"http","port":1,"ads":[]}})", 0, false},
        // A tile read before the failure is not kept: the next attempt would add it again.
        {R"({"info":{"proto":"http","host":"h","port":1,"ads":[{"name":"A","pn":"p.a","url":"/a.png"},{"name":"B"}]}})",
         0, false},
        {"<html>not json</html>", 0, false},
        {"", 0, false},
        {"null", 0, false},
        {R"({"info":)" + deep + "}", 0, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 80));
        TestWorld fresh;
        fresh.http->route_body(kDiscovery, c.body);
        fresh.world->load_scene("Loading");
        fresh.run(2.5);
        EXPECT_EQ(Game_Config::Instance->Custom_AD_List.size(), c.tiles);
        EXPECT_EQ(!fresh.socket.url.empty(), c.connects);
        EXPECT_EQ(fresh.world->active_scene(), "Loading");
        if (c.connects) {
            EXPECT_EQ(fresh.http->requests.size(), 1u);
            continue;
        }
        // Asked again with the growing pauses of a failed request: 0.1 + 0.2 + 0.4 + 0.8 s within 2.5 s.
        EXPECT_GE(fresh.http->requests.size(), 4u);
        // With answers that come at once, the requests fall at about 0, 0.1, 0.3, 0.7 and 1.5 s,
        // and the next at 3.1 s. Five are therefore expected within 2.5 s, and the bounds leave
        // one to either side.
        EXPECT_LE(fresh.http->requests.size(), 6u);
        const int asked = static_cast<int>(fresh.http->requests.size());
        // The newest request may still be waiting for its answer, so the count of failures may
        // trail the requests by one.
        EXPECT_GE(Config::Inst->failed_tries, asked - 1) << "every answer came back as a failed attempt";
        EXPECT_LE(Config::Inst->failed_tries, asked);
        EXPECT_NE(Config::Inst->LastFailure.find("discovery answer unusable"), std::string::npos);
        EXPECT_NE(fresh.find("ConnectionStatus")->get<eng::Text>()->text.find("Retrying"), std::string::npos)
            << "the loading screen says so";
    }
}

TEST_F(Loading, AFailingRequestIsRepeatedWithTheSameAddressAfterGrowingPauses) {
    t.world->load_scene("Loading"); // no route: every request is refused
    // Ten seconds hold requests at about 0, 0.1, 0.3, 0.7, 1.5, 3.1 and 6.3 s; the next falls at
    // 11.3 s. That makes seven, inside the limits of six and nine below.
    t.run(10);
    const auto& r = t.http->requests;
    ASSERT_GE(r.size(), 6u);
    for (auto& url : r)
        EXPECT_EQ(url, kDiscovery);
    // 0.1 + 0.2 + 0.4 + 0.8 + 1.6 + 3.2 = 6.3 s, then 5 s pauses: no hot loop against a refusing server.
    EXPECT_LE(r.size(), 9u);
    t.http->route_body(kDiscovery, DiscoveryBody());
    // The longest pause is 5 s, so 6 s is enough for the next attempt to find the new route.
    ASSERT_TRUE(t.run_until([&] { return !t.socket.url.empty(); }, 6));
}

TEST_F(Loading, NoNetworkWaitsBeforeAskingAnything) {
    // Set before the scene loads, so that not even the first request goes out. The socketT object
    // likewise appears only once the network is back.
    t.app.reachable = false;
    start(DiscoveryBody());
    t.run(2);
    EXPECT_TRUE(t.http->requests.empty());
    EXPECT_EQ(t.find("SocketIO/NetworkCheck/socketT"), nullptr);
    t.app.reachable = true;
    ASSERT_TRUE(t.run_until([&] { return !t.socket.url.empty(); }, 2));
    EXPECT_NE(t.find("SocketIO/NetworkCheck/socketT"), nullptr);
}

TEST_F(Loading, ChooserAppearsThreeSecondsAfterTheConnectionStarts) {
    start(DiscoveryBody());
    // Waits until the client has registered its "open" handler; an event raised earlier would have
    // nobody to receive it.
    ASSERT_TRUE(t.run_until([&] { return t.socket.handlers.count("open") > 0; }, 2));
    t.socket.raise("open");
    // 2.9 s and then 0.2 s more bracket the three-second mark, and nothing may be sent before the
    // player chooses.
    t.run(2.9);
    EXPECT_FALSE(t.find("LoginTypePopup")->active());
    t.run(0.2);
    EXPECT_TRUE(t.find("LoginTypePopup")->active());
    EXPECT_TRUE(t.socket.sent.empty());
    t.press("Guest");
    ASSERT_EQ(t.socket.sent_with("GSP").size(), 1u);
    const Json& gsp = t.socket.sent.back();
    EXPECT_EQ(
        gsp.dump(),
        R"({"en":"GSP","data":{"sno":"test-device-0001","det":"android","ver":"0.1.0","ult":"guest","secret":""}})")
        << "a device the server has not met yet has no secret";
    EXPECT_EQ(t.settings.get_string("isLoginWithSaved"), "GSP");

    // The answer's secret is kept in the credential store, not the settings, and proves the device from then on.
    Json answer = SignInAnswerJson();
    answer["secret"] = "issued-secret";
    t.socket.receive(answer);
    // The key contains the server's base address, so secrets issued by different servers do not
    // overwrite one another.
    EXPECT_EQ(t.credentials.get("device_secret " + t.services.server_base), "issued-secret");
    EXPECT_EQ(t.settings.to_json().dump().find("issued-secret"), std::string::npos);
    t.press("Guest");
    EXPECT_EQ(t.socket.sent.back()["data"]["secret"], "issued-secret");
}

TEST_F(Loading, ARememberedLoginIsSentOneSecondInAndHeldUntilTheFirstOpen) {
    // Both the remembered login and the secret must be stored before start(), as the client reads
    // them without any press.
    t.settings.set_string("isLoginWithSaved", "FB");
    t.credentials.put("device_secret " + t.services.server_base, "kept-secret");
    start(DiscoveryBody());
    t.run(1.2);
    EXPECT_TRUE(t.socket.sent.empty()) << "not open yet: held, not lost";
    t.socket.raise("open");
    ASSERT_EQ(t.socket.sent_with("TPSP").size(), 1u);
    EXPECT_EQ(
        t.socket.sent.back()["data"].dump(),
        R"({"sno":"test-device-0001","tId":"","un":"","det":"android","ver":"0.1.0","ult":"fb","pp":"","email":"",)"
        R"("secret":"kept-secret"})");
    // Runs well past the three seconds after which the chooser would appear; a remembered login
    // keeps it closed.
    t.run(3);
    EXPECT_FALSE(t.find("LoginTypePopup")->active());
}

TEST_F(Loading, SupervisionShowsAndHidesThePopupAndRejoinsOnceAtTheTable) {
    t.sign_in_to_home(SignInAnswerJson());
    auto& config = *Game_Config::Instance;
    EXPECT_FALSE(config.IsReJoinTable) << "the first open marks no rejoin";
    // "error" twice: the popup is raised once; hidden by hand in between, it stays hidden.
    t.socket.raise("error");
    t.frames(1);
    EXPECT_TRUE(popup_shown());
    t.find("SocketIO/NoInteretPopup")->set_active(false);
    t.socket.raise("error");
    t.frames(1);
    EXPECT_FALSE(popup_shown());
    // "close" raises it every frame.
    t.socket.raise("close");
    t.frames(1);
    t.find("SocketIO/NoInteretPopup")->set_active(false);
    t.frames(1);
    EXPECT_TRUE(popup_shown());
    // A reconnection at home: the popup hides, nothing is sent, and no rejoin is left for a later table.
    const size_t sent = t.socket.sent.size();
    t.socket.raise("open");
    t.frames(1);
    EXPECT_FALSE(config.IsReJoinTable);
    EXPECT_FALSE(popup_shown());
    EXPECT_EQ(t.socket.sent.size(), sent);
    config.RoomID = "ROOM-7";
    t.world->load_scene("Game");
    t.frames(3);
    EXPECT_TRUE(t.socket.sent_with("RJ").empty()) << "a table entered after a reconnection at home is no rejoin";

    // At the table: exactly one "RJ" for the current room per reconnection, however the link ended.
    const char* const endings[][2] = {{"error", "close"}, {"close", nullptr}, {"close", nullptr}, {"error", nullptr}};
    size_t expected = 0;
    for (auto& ending : endings) {
        SCOPED_TRACE(std::string(ending[0]) + (ending[1] ? std::string(" + ") + ending[1] : ""));
        for (const char* event : ending)
            if (event)
                t.socket.raise(event);
        t.frames(2);
        EXPECT_TRUE(popup_shown());
        EXPECT_EQ(t.socket.sent_with("RJ").size(), expected) << "nothing while the link is down";
        t.socket.raise("open");
        t.frames(3);
        auto rj = t.socket.sent_with("RJ");
        // The expected count grows by one per reconnection, so both a missing and a repeated "RJ"
        // fail in the round where they happen.
        ASSERT_EQ(rj.size(), ++expected);
        EXPECT_EQ(rj.back()["data"].dump(), R"({"user_id":"u1","roomId":"ROOM-7"})");
        EXPECT_FALSE(popup_shown());
        EXPECT_FALSE(config.IsReJoinTable) << "spent by the request";
    }
}

TEST_F(Loading, SignInAnswerFillsTheStateOnceAndRejoinsWhenAsked) {
    // The second argument is the answer's "IR" flag; "true" asks for the rejoin, which then goes
    // out for room R9.
    t.sign_in_to_home(SignInAnswerJson("GSP", "true"));
    auto& c = *Game_Config::Instance;
    EXPECT_EQ(c.Tables_.size(), 2u);
    EXPECT_EQ(c.Tables_[1].Boot_Value, "100");
    EXPECT_EQ(c.Chips, 5000);
    EXPECT_EQ(t.settings.get_int("Coins"), 5000);
    EXPECT_EQ(c.Total_Played, 3);
    auto rj = t.socket.sent_with("RJ");
    ASSERT_EQ(rj.size(), 1u);
    EXPECT_EQ(rj[0]["data"].dump(), R"({"user_id":"u1","roomId":"R9"})");
    // The rejoin's join answer opens the table once: its first frame sends no second "RJ", and the balance is
    // the server's figure in that answer.
    SocketHandler::Instance->TestResponse(Json::parse(R"({"en":"JT","data":{"_id":"R9","is_private":0,
        "players":[{"uid":"u1","playerInfo":{"un":"Guest123","chips":4321,"pp":""},"active":true,"slot":2,
                    "is_robot":false,"andarCardBid":0,"baharCardBid":0}],
        "tinfo":{"_id":"T2","tblname":"Silver","tblbet_value":100},"igs":false,"bidCard":"","andarCard":[],"baharCard":[]}})"));
    ASSERT_TRUE(t.run_until([&] { return t.world->active_scene() == "Game"; }, 2));
    t.frames(3);
    EXPECT_EQ(t.socket.sent_with("RJ").size(), 1u);
    EXPECT_EQ(c.Chips, 4321);
    EXPECT_FALSE(c.IsReJoinTable);
    // A second answer replaces the catalogue and reloads home.
    Json again = SignInAnswerJson("TPSP", "false");
    again["gameTableInfo"] = Json::parse(R"([{"_id":"T9","tblname":"Gold","tblbet_value":"1000"}])");
    // The catalogue must shrink from two tables to one, which shows that it is replaced and not
    // appended to. With "IR" false the count of "RJ" stays at one.
    SocketHandler::Instance->TestResponse(again);
    ASSERT_EQ(c.Tables_.size(), 1u);
    EXPECT_EQ(c.Tables_[0].ID, "T9");
    EXPECT_EQ(t.socket.sent_with("RJ").size(), 1u);
}

TEST_F(Loading, ForcedLogoutReturnsToTheChooser) {
    t.sign_in_to_home(SignInAnswerJson());
    SocketHandler::Instance->TestResponse(Json::parse(R"({"en":"logout"})"));
    t.frames(1);
    EXPECT_EQ(t.world->active_scene(), "Loading");
    EXPECT_TRUE(t.find("SocketIO/Logout_Popup")->active());
    // The remembered login has to go, or the loading scene would sign the player straight back in
    // instead of showing the chooser at three seconds.
    EXPECT_FALSE(t.settings.has("isLoginWithSaved"));
    t.run(3.1);
    EXPECT_TRUE(t.find("LoginTypePopup")->active());
    t.press("SocketIO/Logout_Popup/Close");
    EXPECT_FALSE(t.find("SocketIO/Logout_Popup")->active());
}

TEST(CheckURLConnection, CompletesServerPathsAndKeepsAnythingWithHttps) {
    TestWorld t;
    t.services.server_base = "http://127.0.0.1:8001/";
    // The base ends in a slash and the path begins with one, yet the result has a single slash
    // between them. An empty path gives the base without its final slash.
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/avatars/1.png", "http://127.0.0.1:8001/avatars/1.png"},
        {"https://cdn.example/p.png", "https://cdn.example/p.png"},
        {"/proxy?u=https-ish", "/proxy?u=https-ish"}, // "https" anywhere counts
        {"", "http://127.0.0.1:8001"},
    };
    for (auto& c : cases)
        EXPECT_EQ(Constant::CheckURLConnection(c.in), c.out) << c.in;
}
