#include <gtest/gtest.h>

#include "lobby/HomeFixture.h"
#include "lobby/Leader_Board_Row.h"
#include "lobby/Leaderboard_manager.h"

using eng::FacebookResult;
using eng::Json;

namespace {
using Leaderboard = HomeFixture;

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
    FacebookResult r;
    r.raw = body;
    if (auto tree = Json::parse(body, nullptr, false); !tree.is_discarded())
        r.dict = tree;
    return r;
}
} // namespace

TEST_F(Leaderboard, SignedInWithFacebookOpeningAsksTheGraphThenSendsTheFriendsRanking) {
    home();
    t.settings.set_string("isLoginWithSaved", "FB");
    t.frames(1);
    t.press("Leaderboard_Open");
    EXPECT_TRUE(shown("Menu_UI/Loader"));
    EXPECT_FALSE(shown("Leaderboard_Screen")) << "it opens with the answer";
    ASSERT_EQ(t.facebook.requests.size(), 1u);
    EXPECT_EQ(t.facebook.requests[0].first, "/me/friends");
    t.facebook.answer("/me/friends", friends(R"({"data":[{"name":"B","id":"100000000000002"},{"name":"x"}]})"));
    auto lb = t.socket.sent_with("LB");
    ASSERT_EQ(lb.size(), 1u);
    EXPECT_EQ(
        lb[0].dump(),
        R"({"en":"LB","data":{"user_id":"u1","ip":"0.0.0.0","ltime":1,"ltype":3,"tIds":["100000000000002",""]}})");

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

    t.socket.sent.clear();
    t.press("This_week");
    EXPECT_TRUE(t.socket.sent_with("LB").empty()) << "this week is selected already";
    EXPECT_TRUE(t.facebook.requests.empty());
}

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
    EXPECT_EQ(lb[0].dump(), R"({"en":"LB","data":{"user_id":"u1","ip":"0.0.0.0","ltime":1,"ltype":1,"tIds":[]}})");
    t.frames(1);
    const auto& lm = *Leaderboard_manager::Inst;
    auto alpha = [&](eng::Object* tab) { return tab->get<eng::Image>()->color.a; };
    EXPECT_EQ(alpha(lm.Global), 1.0f);
    EXPECT_FLOAT_EQ(alpha(lm.National), 0.3f);
    EXPECT_EQ(alpha(lm.This_week), 1.0f);
    EXPECT_FLOAT_EQ(alpha(lm.All_Time), 0.3f);

    t.press("National");
    EXPECT_TRUE(shown("Log_In_button"));
    EXPECT_FALSE(shown("Menu_UI/Loader"));
    t.press("Leaderboard_Close");
    EXPECT_FALSE(shown("Leaderboard_Screen"));
}

TEST_F(Leaderboard, AFailedFriendsQueryHidesTheLoaderAndSaysSo) {
    home();
    t.settings.set_string("isLoginWithSaved", "FB");
    for (const char* body : {"not json", R"({"error":{"message":"bad token"}})", R"({"data":{}})"}) {
        t.frames(1);
        t.press("Leaderboard_Open");
        ASSERT_TRUE(shown("Menu_UI/Loader"));
        t.facebook.answer("/me/friends", friends(body));
        EXPECT_FALSE(shown("Menu_UI/Loader")) << body;
        EXPECT_EQ(toast(), "Your Facebook friends could not be loaded.") << body;
    }
    EXPECT_TRUE(t.socket.sent_with("LB").empty());
}

TEST_F(Leaderboard, PlayersNamesOnThePodiumAndInTheRowsAreNeverReadAsMarkup) {
    home();
    t.press("Leaderboard_Open");
    t.press("Global");
    Json answer = entries(5);
    answer["data"][0]["un"] = "<size=500>W";
    answer["data"][4]["un"] = "<color=#ff00ff>x";
    t.socket.receive(answer);
    t.frames(2);
    ASSERT_TRUE(shown("Leaderboard_manager/Leaderboard"));
    ASSERT_EQ(Leaderboard_manager::Inst->First_Three[0]->get<Leader_Board_Row>()->Name->text, "<size=500>W");
    EXPECT_EQ(t.markup_with("<size=500>W"), std::vector<std::string>{});
    EXPECT_EQ(t.markup_with("<color=#ff00ff>x"), std::vector<std::string>{});
}
