/*
 * Takes the requests that put up a waiting overlay through two endings: no answer before the
 * timeout, and an answer that lacks a member. Each Case holds the steps from the home screen to
 * the request, the overlay to watch, the code sent and the incomplete answer. Busy starts at the
 * home screen, runs those steps and expects the overlay to be up before it either lets time pass
 * or delivers the answer. The socket and Facebook doubles stand in for the servers, so a request
 * stays open until a test answers it.
 */
#include "core/BusyOverlay.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "lobby/HomeFixture.h"
#include "table/Player_Manager.h"
#include "table/TableFixture.h"

using eng::FacebookResult;
using eng::Json;

namespace {

// The home screen and the table each have an overlay of their own, so a case must name the one to
// watch.
const char* kHome = "Menu_UI/Loader";
const char* kTable = "Game_Controller/Loader";

// Declared ahead because the two types need each other: a Case stores a function that takes a
// Busy, and Busy takes a Case as its parameter.
struct Busy;
struct Case {
    const char* name;
    const char* overlay;
    std::function<void(Busy&)> ask; // from the home screen to the request that shows the overlay
    const char* sent;               // the request that went out; "" when none could
    Json cut_short;                 // an answer lacking a member
};

// HomeFixture is already a test class, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
struct Busy : HomeFixture, ::testing::WithParamInterface<Case> {
    void SetUp() override { home(); }

    // For this player the friend screens also ask Facebook for "/me/friends", and a case has to
    // answer that. The plain FriendList case, played as a guest, needs no such answer.
    void facebook_player() {
        t.settings.set_string("isLoginWithSaved", "FB");
        t.facebook.initialized = true;
        t.facebook.logged_in = true;
        t.frames(1);
    }
    void at_table() {
        t.socket.receive(TableFixture::JoinAnswer(TableFixture::Ring(0, {1})));
        // The scene's name alone is not enough: the cases go on to press seats, so the wait also
        // holds until Player_Manager exists.
        ASSERT_TRUE(t.run_until([&] { return t.world->active_scene() == "Game" && Player_Manager::Inst; }, 2));
        t.frames(2);
    }
    // A guest's home Facebook log-in, approved, up to the profile's answer that sends "TPSP".
    void link_facebook(const std::string& profile) {
        t.press("Leaderboard_Open");
        t.press("Log_In_button");
        ASSERT_EQ(t.facebook.pending_logins.size(), 1u);
        FacebookResult ok;
        ok.raw = R"({"user_id":"100000000000001"})";
        t.facebook.finish_login(&ok);
        ASSERT_TRUE(t.facebook.answer("/me", FakeFacebook::graph(profile)));
    }
    // Asks, and leaves the request unanswered.
    void expect_timeout() {
        const Case& c = GetParam();
        c.ask(*this);
        ASSERT_TRUE(shown(c.overlay));
        if (*c.sent) {
            EXPECT_FALSE(t.socket.sent_with(c.sent).empty());
        }
        // The overlay is looked at on both sides of the limit: half a second before it, and after
        // 1 s more, half a second past it. The margin keeps the length of a frame from deciding
        // the result.
        t.run(BusyOverlay::kTimeout - 0.5);
        EXPECT_TRUE(shown(c.overlay)) << "a wait holds until its answer or the timeout";
        t.run(1);
        EXPECT_FALSE(shown(c.overlay));
        EXPECT_EQ(toast(), BusyOverlay::kNoAnswer);
    }
};

const char* kProfile = R"({"id":"100000000000001","first_name":"Alice","last_name":"Tester"})";

// Each answer carries the code its screen waits for, so that it counts as the reply and only its
// content falls short. How much is enough depends on the screen: the friend list's answer has
// neither "un" nor "pp", while the invitation list's has both and is still incomplete.
const Case kCases[] = {
    {"QuickPlay", kHome, [](Busy& b) { b.t.press("Play_Now"); }, "JT",
     Json::parse(R"({"en":"JT","data":{"_id":"R1","is_private":0}})")},
    {"AllPlayersRanking", kHome,
     [](Busy& b) {
         b.t.press("Leaderboard_Open");
         b.t.press("Global");
     },
     "LB", Json::parse(R"({"en":"LB","data":[{"_id":"p1"}]})")},
    {"FriendsRanking", kHome,
     [](Busy& b) {
         b.facebook_player();
         b.t.press("Leaderboard_Open");
         b.t.facebook.answer("/me/friends", FakeFacebook::graph(R"({"data":[{"id":"100000000000002"}]})"));
     },
     "LB", Json::parse(R"({"en":"LB","data":[{"_id":"p1","pp":"/a.png"}]})")},
    {"ChipsHistory", kHome,
     [](Busy& b) {
         b.t.press("Menu_Open");
         // Gives the menu time to open before an entry inside it is pressed.
         b.t.run(0.6);
         b.t.press("History_Open");
     },
     "CH", Json::parse(R"({"en":"CH","data":[{"createdOn":"2026-12-23T10:00:00Z","msg":"Bet","chips":"100"}]})")},
    {"FriendList", kHome, [](Busy& b) { b.t.press("Friends_Open"); }, "FL",
     Json::parse(R"({"en":"FL","data":[{"_id":"f1","uid":"f1"}]})")},
    {"Notifications", kHome, [](Busy& b) { b.t.press("Notifications_Open"); }, "NL",
     Json::parse(R"({"en":"NL","data":[{"_id":"n1","from":"f1","type":"msg","msg":"hi","status":"0"}]})")},
    {"FacebookLinkedFromHome", kHome, [](Busy& b) { b.link_facebook(kProfile); }, "TPSP",
     Json::parse(R"({"en":"TPSP","data":{}})")},
    {"SeatProfile", kTable,
     [](Busy& b) {
         b.at_table();
         b.t.press("Game_Controller/Player_Manager/1");
     },
     "UP", Json::parse(R"({"en":"UP","data":{"isFriend":"0"}})")},
    {"InvitationList", kTable,
     [](Busy& b) {
         b.at_table();
         // Removing the player at slot 1 empties the seat. The same press that asks for a profile
         // ("UP") at a taken seat then asks for the friends to invite ("FL").
         b.t.socket.receive({{"en", "RL"}, {"data", {{"slot", 1}, {"type", "remove"}}}});
         b.t.frames(1);
         b.t.press("Game_Controller/Player_Manager/1");
     },
     "FL", Json::parse(R"({"en":"FL","data":[{"_id":"f1","un":"Olga","uid":"f1","pp":"/a.png"}]})")},
    {"FriendListGraphFails", kHome,
     [](Busy& b) {
         b.facebook_player();
         b.t.press("Friends_Open");
         b.t.facebook.answer("/me/friends", FakeFacebook::graph(R"({"error":{"message":"bad token"}})"));
         ASSERT_EQ(b.t.socket.sent_with("FL").size(), 1u) << "asked without Facebook friends";
     },
     "FL", Json::parse(R"({"en":"FL","data":[{"_id":"f1","uid":"f1"}]})")},
    {"InvitationListGraphFails", kTable,
     [](Busy& b) {
         b.facebook_player();
         b.at_table();
         b.t.socket.receive({{"en", "RL"}, {"data", {{"slot", 1}, {"type", "remove"}}}});
         b.t.frames(1);
         b.t.press("Game_Controller/Player_Manager/1");
         // An answer that is no JSON at all must lead to the same request as the error object in
         // the case before.
         b.t.facebook.answer("/me/friends", FakeFacebook::graph("not json"));
         ASSERT_EQ(b.t.socket.sent_with("FL").size(), 1u) << "asked without Facebook friends";
     },
     "FL", Json::parse(R"({"en":"FL","data":[{"_id":"f1","un":"Olga","uid":"f1","pp":"/a.png"}]})")},
};

const Case kUnanswerable[] = {
    {"FriendListGraphFails", kHome,
     [](Busy& b) {
         b.facebook_player();
         b.t.press("Friends_Open");
         b.t.facebook.answer("/me/friends", FakeFacebook::graph(R"({"error":{"message":"bad token"}})"));
     },
     "", nullptr},
};

TEST_P(Busy, UnansweredTheOverlayGoesAtTheTimeoutWithTheToast) {
    expect_timeout();
}

TEST_P(Busy, AnsweredWithAMemberMissingTheOverlayGoesAtOnce) {
    const Case& c = GetParam();
    c.ask(*this);
    ASSERT_TRUE(shown(c.overlay));
    t.socket.receive(c.cut_short);
    t.frames(1);
    EXPECT_FALSE(shown(c.overlay));
    // Runs on through the full timeout to show that the answer ended the wait itself. Had it only
    // hidden the overlay, the toast would still come up now.
    t.run(BusyOverlay::kTimeout);
    EXPECT_NE(toast(), BusyOverlay::kNoAnswer) << "the request was answered";
}

// Both tests run once per case, and the case's name ends the test's name, as in "QuickPlay".
// GoogleTest therefore needs these names to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(EveryWait, Busy, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
