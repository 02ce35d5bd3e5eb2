/*
 * Plays the leaderboard screen through button presses, faked Facebook answers and pushed LB
 * messages, then reads the objects on the stage and the requests sent. With Facebook signed in,
 * opening asks the Graph for friends, and that answer leads to the LB request whose reply fills
 * the list; without it the friends' scope shows a log-in invitation and sends nothing. More than
 * three entries fill a podium and then rows, while three or fewer give rows alone. A test calls
 * home() before it presses anything, and steps frames after an LB message before reading the list.
 */
#include <tuple>

#include <gtest/gtest.h>

#include "lobby/HomeFixture.h"
#include "lobby/Leader_Board_Row.h"
#include "lobby/Leaderboard_manager.h"

using eng::FacebookResult;
using eng::Json;

namespace {
using Leaderboard = HomeFixture;

// Builds an LB answer with n ranked players, p1 to pn. The first has the fractional week number
// 1250.5 and the others 1500, so grouping and decimals are both seen ("1,250.5" and "1,500"). The
// chips field is text that is already grouped, which the all-time tab must show as it came.
Json entries(int n) {
    Json data = Json::array();
    for (int i = 1; i <= n; ++i)
        data.push_back({{"_id", "p" + std::to_string(i)},
                        {"pp", "/avatars/" + std::to_string(i) + ".png"},
                        {"un", "Player" + std::to_string(i)},
                        {"cwchips", i == 1 ? Json(1250.5) : Json(1500)},
                        {"chips", "9,000"}});
    return {{"en", "LB"}, {"data", data}};
}

FacebookResult friends(const std::string& body) {
    return FakeFacebook::graph(body);
}
} // namespace

TEST_F(Leaderboard, SignedInWithFacebookOpeningAsksTheGraphThenSendsTheFriendsRanking) {
    home();
    t.settings.set_string("isLoginWithSaved", "FB");
    t.facebook.logged_in = true;
    t.frames(1);
    t.press("Leaderboard_Open");
    EXPECT_TRUE(shown("Menu_UI/Loader"));
    EXPECT_FALSE(shown("Leaderboard_Screen")) << "it opens with the answer";
    ASSERT_EQ(t.facebook.requests.size(), 1u);
    EXPECT_EQ(t.facebook.requests[0].first, "/me/friends");
    // The second friend has no id. It still takes its place in tIds, as an empty string, so the
    // request below holds two items for two friends.
    t.facebook.answer("/me/friends", friends(R"({"data":[{"name":"B","id":"100000000000002"},{"name":"x"}]})"));
    auto lb = t.socket.sent_with("LB");
    ASSERT_EQ(lb.size(), 1u);
    EXPECT_EQ(
        lb[0].dump(),
        R"({"en":"LB","data":{"user_id":"u1","ip":"0.0.0.0","ltime":1,"ltype":3,"tIds":["100000000000002",""]}})");

    // Four is the smallest answer with a podium: ranks 1 to 3 go there and rank 4 becomes the
    // first row, so Leader_Board_Row_1 reads "4." and not "1.".
    t.socket.receive(entries(4));
    t.frames(2);
    EXPECT_FALSE(shown("Menu_UI/Loader"));
    EXPECT_TRUE(shown("Leaderboard_Screen"));
    EXPECT_TRUE(shown("First_three_object"));
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(text("First_Three_" + std::to_string(k) + "/Name"), "Player" + std::to_string(k));
    EXPECT_EQ(text("Leader_board_Parent/Leader_Board_Row_1/Index_Number"), "4.");
    EXPECT_EQ(text("Leader_board_Parent/Leader_Board_Row_1/Chips_Qnt"), "1,500");
    EXPECT_EQ(at("Leader_board_Parent").children().size(), 2u) << "the podium and one row";
    EXPECT_EQ(text("First_Three_1/Index_Number"), "1.") << "the podium shows rank and chips too";
    EXPECT_EQ(text("First_Three_1/Chips_Qnt"), "1,250.5");
    EXPECT_EQ(text("First_Three_3/Index_Number"), "3.");

    // The player's own entry stands out, wherever it is ranked; the others keep the row's colour.
    Json mine = entries(5);
    // The request above carries u1 as the player's id, so this makes the fifth entry the player's
    // own. With three entries on the podium, index 4 lands in row 2, and row 1 holds another
    // player to compare with.
    mine["data"][4]["_id"] = "u1";
    t.socket.receive(mine);
    t.frames(2);
    const auto color = [&](const std::string& row) { return at(row).get<eng::Image>()->color; };
    const auto own = color("Leader_board_Parent/Leader_Board_Row_2");
    const auto other = color("Leader_board_Parent/Leader_Board_Row_1");
    // The tuples leave out alpha, so a row that differed in transparency alone would not pass as
    // standing out.
    EXPECT_NE(std::make_tuple(own.r, own.g, own.b), std::make_tuple(other.r, other.g, other.b));
    EXPECT_NE(at("Leader_board_Parent/Leader_Board_Row_2/Name").get<eng::Text>()->color.b,
              at("Leader_board_Parent/Leader_Board_Row_1/Name").get<eng::Text>()->color.b);

    t.socket.sent.clear();
    t.press("This_week");
    EXPECT_TRUE(t.socket.sent_with("LB").empty()) << "this week is selected already";
    EXPECT_TRUE(t.facebook.requests.empty());
}

// Covers the boundary below the podium: with exactly three entries the block stays hidden and the
// ranks start at "1." in the first row.
TEST_F(Leaderboard, ThreeEntriesAreRowsWithoutPodiumAndTheWeekShowsItsGeneralNumber) {
    home();
    t.press("Leaderboard_Open");
    t.press("Global");
    t.socket.receive(entries(3));
    t.frames(2);
    EXPECT_FALSE(shown("First_three_object"));
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(text("Leader_board_Parent/Leader_Board_Row_" + std::to_string(k) + "/Index_Number"),
                  std::to_string(k) + ".");
    EXPECT_EQ(text("Leader_board_Parent/Leader_Board_Row_1/Chips_Qnt"), "1,250.5");
    t.press("All_Time");
    // A shorter answer must replace the earlier three rows and not add to them. The hidden podium
    // block remains a child of the list, hence 1 + 2 = 3 children.
    t.socket.receive(entries(2));
    t.frames(2);
    EXPECT_EQ(text("Leader_board_Parent/Leader_Board_Row_1/Chips_Qnt"), "9,000") << "all time as received";
    EXPECT_EQ(at("Leader_board_Parent").children().size(), 3u) << "the podium block and two rows";
}

TEST_F(Leaderboard, WithoutFacebookTheFriendsScopeInvitesToSignInAndAllPlayersShowsTheList) {
    home();
    t.press("Leaderboard_Open");
    EXPECT_TRUE(shown("Leaderboard_Screen"));
    EXPECT_TRUE(shown("Log_In_button"));
    EXPECT_FALSE(shown("Leaderboard_manager/Leaderboard"));
    EXPECT_TRUE(t.socket.sent_with("LB").empty());

    t.press("Global");
    EXPECT_FALSE(shown("Log_In_button"));
    EXPECT_TRUE(shown("Leaderboard_manager/Leaderboard"));
    auto lb = t.socket.sent_with("LB");
    ASSERT_EQ(lb.size(), 1u);
    // The all-players scope differs from the friends' request in two fields: ltype is 1 instead of
    // 3, and tIds is empty because no friends are named.
    EXPECT_EQ(lb[0].dump(), R"({"en":"LB","data":{"user_id":"u1","ip":"0.0.0.0","ltime":1,"ltype":1,"tIds":[]}})");
    t.frames(1);
    const auto& lm = *Leaderboard_manager::Inst;
    // A tab's opacity tells whether it is selected: 1 for the chosen one and 0.3 for its
    // neighbour. Scope and period are two separate pairs, so two tabs are opaque at once.
    auto alpha = [&](eng::Object* tab) { return tab->get<eng::Image>()->color.a; };
    EXPECT_EQ(alpha(lm.Global), 1.0f);
    EXPECT_FLOAT_EQ(alpha(lm.National), 0.3f);
    EXPECT_EQ(alpha(lm.This_week), 1.0f);
    EXPECT_FLOAT_EQ(alpha(lm.All_Time), 0.3f);

    // This tab is the friends' scope, so the invitation comes back. The loader must stay hidden,
    // since without Facebook no answer would come to take it away.
    t.press("National");
    EXPECT_TRUE(shown("Log_In_button"));
    EXPECT_FALSE(shown("Menu_UI/Loader"));
    t.press("Leaderboard_Close");
    EXPECT_FALSE(shown("Leaderboard_Screen"));
}

TEST_F(Leaderboard, AFailedFriendsQueryHidesTheLoaderAndSaysSo) {
    home();
    t.settings.set_string("isLoginWithSaved", "FB");
    t.facebook.logged_in = true;
    // Three ways for the answer to be unusable: text that does not parse, a Graph error object,
    // and valid JSON whose data is an object where a list of friends is expected.
    for (const char* body : {"not json", R"({"error":{"message":"bad token"}})", R"({"data":{}})"}) {
        t.frames(1);
        t.press("Leaderboard_Open");
        ASSERT_TRUE(shown("Menu_UI/Loader"));
        t.facebook.answer("/me/friends", friends(body));
        EXPECT_FALSE(shown("Menu_UI/Loader")) << body;
        EXPECT_EQ(toast(), "Your Facebook friends could not be loaded.") << body;
        // The friends' scope invites a fresh log-in; the screen stays open for the all-players tab.
        EXPECT_TRUE(shown("Log_In_button")) << body;
        t.press("Leaderboard_Close");
    }
    EXPECT_TRUE(t.socket.sent_with("LB").empty());
}

// After a restart with the remembered Facebook log-in, the friends' scope works with a kept token; without one,
// or with one the Graph refuses, it shows the log-in invitation, and the all-players tab works either way.
TEST_F(Leaderboard, RememberedFacebookLogInWithAKeptMissingOrRefusedToken) {
    enum class Token { Kept, None, Refused };
    home();
    for (Token token : {Token::Kept, Token::None, Token::Refused}) {
        SCOPED_TRACE(static_cast<int>(token));
        TestWorld& w = t;
        // The rounds share one world, so the recorded requests and messages are dropped at the
        // start of each; the counts below then cover the current round alone.
        w.facebook.requests.clear();
        w.socket.sent.clear();
        w.settings.set_string("isLoginWithSaved", "FB");
        // The saved log-in kind stays "FB" in every round. What varies is whether Facebook still
        // holds a token, so the screen cannot decide by the saved setting alone.
        w.facebook.logged_in = token != Token::None;
        w.frames(1);
        w.press("Leaderboard_Open");
        if (token == Token::None) {
            EXPECT_TRUE(w.facebook.requests.empty()) << "no Graph request without a token";
        } else {
            ASSERT_EQ(w.facebook.requests.size(), 1u);
            if (token == Token::Kept) {
                w.facebook.answer("/me/friends", friends(R"({"data":[{"name":"B","id":"100000000000002"}]})"));
                ASSERT_EQ(w.socket.sent_with("LB").size(), 1u);
                w.socket.receive(entries(2));
                w.frames(2);
                EXPECT_TRUE(shown("Leaderboard_manager/Leaderboard"));
                EXPECT_FALSE(shown("Log_In_button"));
                w.press("Leaderboard_Close");
                continue;
            }
            // The service forgets a refused token; the answer is an error.
            w.facebook.logged_in = false;
            w.facebook.answer("/me/friends", friends(R"({"error":{"message":"Invalid OAuth access token.",)"
                                                     R"("type":"OAuthException","code":190}})"));
        }
        // The missing and the refused token meet here and must look the same to the player; the
        // kept one has already left through continue.
        w.frames(1);
        EXPECT_TRUE(shown("Leaderboard_Screen"));
        EXPECT_TRUE(shown("Log_In_button"));
        EXPECT_FALSE(shown("Leaderboard_manager/Leaderboard"));
        EXPECT_FALSE(shown("Menu_UI/Loader"));
        // One press of the invitation starts the Facebook sign-in again.
        w.press("Log_In_button");
        ASSERT_EQ(w.facebook.pending_logins.size(), 1u);
        // Ends the pending log-in without a result, so that the next round can again expect
        // exactly one. The all-players tab must work after such an ending.
        w.facebook.finish_login(nullptr);
        w.press("Global");
        auto lb = w.socket.sent_with("LB");
        ASSERT_EQ(lb.size(), 1u);
        EXPECT_EQ(lb[0]["data"]["ltype"], 1);
        EXPECT_TRUE(shown("Leaderboard_manager/Leaderboard"));
        w.press("Leaderboard_Close");
    }
}

TEST_F(Leaderboard, PlayersNamesOnThePodiumAndInTheRowsAreNeverReadAsMarkup) {
    home();
    t.press("Leaderboard_Open");
    t.press("Global");
    Json answer = entries(5);
    // Index 0 goes to the podium and index 4 to the second row, so both places that print a name
    // are covered.
    answer["data"][0]["un"] = "<size=500>W";
    answer["data"][4]["un"] = "<color=#ff00ff>x";
    t.socket.receive(answer);
    t.frames(2);
    ASSERT_TRUE(shown("Leaderboard_manager/Leaderboard"));
    // Proves that the raw name did reach the label. Without this, the searches for markup below
    // would also come up empty if the name had never been shown.
    ASSERT_EQ(Leaderboard_manager::Inst->First_Three[0]->get<Leader_Board_Row>()->Name->text, "<size=500>W");
    EXPECT_EQ(t.markup_with("<size=500>W"), std::vector<std::string>{});
    EXPECT_EQ(t.markup_with("<color=#ff00ff>x"), std::vector<std::string>{});
}

// What the podium shows lies within its own block at the list's top (the list clips at its edges), and the rows'
// ranks and chips end at one edge, so that their digits stand in columns.
TEST_F(Leaderboard, ThePodiumFitsItsBlockAndTheRowsKeepColumns) {
    home();
    t.press("Leaderboard_Open");
    t.socket.receive(entries(6));
    t.frames(2);
    ASSERT_TRUE(shown("First_three_object"));
    const eng::Object& list = at("Leader_board_Parent");
    const eng::Object& podium = at("First_three_object");
    // Positions are centres, so centre plus half the height is the top edge, compared here with
    // the list's own top at half its height.
    EXPECT_LE(podium.position.y + podium.size.y / 2, list.size.y / 2) << "the block is wholly in the list";
    for (int k = 1; k <= 3; ++k) {
        const eng::Object& place = at("First_Three_" + std::to_string(k));
        for (const auto& part : place.children()) {
            SCOPED_TRACE(part->path());
            // A part's position is relative to its place, and the place's to the podium, so the
            // two offsets are added before the part's edges are compared with the block's.
            EXPECT_LE(place.position.y + part->position.y + part->size.y / 2, podium.size.y / 2);
            EXPECT_GE(place.position.y + part->position.y - part->size.y / 2, -podium.size.y / 2);
        }
    }
    for (const char* column : {"Index_Number", "Chips_Qnt"}) {
        const eng::Object& first = at(std::string("Leader_board_Parent/Leader_Board_Row_1/") + column);
        EXPECT_EQ(first.get<eng::Text>()->align, eng::Align::Right) << column;
        // Six entries leave three rows after the podium; rows 2 and 3 are measured against row 1.
        for (int r = 2; r <= 3; ++r) {
            const eng::Object& o = at("Leader_board_Parent/Leader_Board_Row_" + std::to_string(r) + "/" + column);
            EXPECT_EQ(o.position.x + o.size.x / 2, first.position.x + first.size.x / 2) << column;
        }
    }
}
