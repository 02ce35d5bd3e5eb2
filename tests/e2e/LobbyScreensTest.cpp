#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "e2e/support/E2eSession.h"

using namespace e2e;

namespace {

std::string text(Client& c, const std::string& path) {
    Json o = c.object(path);
    return o.is_null() ? "<none>" : o.value("text", "<no text>");
}

Json server_account(DevServer& server, const std::string& user_id) {
    std::string body;
    if (http_post(server.base() + "debug/account", "{\"user_id\":\"" + user_id + "\"}", &body) != 200)
        return Json();
    return Json::parse(body, nullptr, false);
}

bool scale_is(Client& c, const std::string& path, float s, double seconds) {
    return c.wait_object(
        path, [s](const Json& o) { return o.contains("scale") && o["scale"][0].get<float>() == s; }, seconds);
}

} // namespace

TEST(LobbyScreens, BonusHistoryLeaderboardPictureAndNameAgainstTheLocalServer) {
    DevServer server(31);
    ASSERT_TRUE(server.ok());
    // A zone of its own for the client, so that the dates are converted.
    ::setenv("TZ", "IST-5:30", 1);
    Client c(server.base());
    ::unsetenv("TZ");
    ASSERT_TRUE(c.cmd("until-shown LoginTypePopup/Guest 20").ok) << c.log();
    ASSERT_TRUE(c.cmd("press Guest").ok);
    ASSERT_TRUE(c.cmd("until Home 15").ok) << c.log();
    const std::string id = c.state()["_id"];

    // The daily bonus opens on arrival; Collect takes the server's new balance.
    ASSERT_TRUE(scale_is(c, "Daily_Bonus_Manager", 1, 5)) << c.log();
    EXPECT_NE(text(c, "Daily_Bonus_Manager/Day").find("Day : <color=yellow>1</color>"), std::string::npos);
    ASSERT_TRUE(c.cmd("press Daily_Bonus_Manager/Collect").ok);
    ASSERT_TRUE(c.wait_state(
        [&](const Json& s) {
            const Json a = server_account(server, id);
            return a.is_object() && s["Chips"] == a["chips"] && a["chips"].get<int>() > 10000;
        },
        5))
        << c.log();
    ASSERT_TRUE(scale_is(c, "Daily_Bonus_Manager", 0, 2));

    // The chips history lists the server's records, dates in the client's own zone.
    ASSERT_TRUE(c.cmd("press Menu_Open").ok);
    c.cmd("wait 0.7");
    ASSERT_TRUE(c.cmd("press History_Open").ok);
    ASSERT_TRUE(c.cmd("until-shown Parent_/Chips_History_Row_2 5").ok) << c.log();
    EXPECT_FALSE(shown(c, "Menu_UI/Loader"));
    // Newest first: the bonus just collected, then the welcome chips.
    const std::string shown_date = text(c, "Parent_/Chips_History_Row_1/Date");
    EXPECT_EQ(shown_date.find('T'), std::string::npos) << "converted: " << shown_date;
    EXPECT_NE(shown_date.find(':'), std::string::npos) << shown_date;
    EXPECT_EQ(text(c, "Parent_/Chips_History_Row_1/Action"), "Daily bonus, day 1");
    EXPECT_EQ(text(c, "Parent_/Chips_History_Row_2/Action"), "Welcome chips");
    EXPECT_EQ(text(c, "Parent_/Chips_History_Row_2/Type"), "Credit");
    EXPECT_EQ(c.count_log("is not a date"), 0) << c.log();
    ASSERT_TRUE(c.cmd("press History_Close").ok);
    // The side menu it was opened from lies over the home screen until it is closed.
    ASSERT_TRUE(c.cmd("press Menu_Close").ok);
    ASSERT_TRUE(c.cmd("wait 0.7").ok);

    // The leaderboard's all-players list, with the podium.
    ASSERT_TRUE(c.cmd("press Leaderboard_Open").ok);
    ASSERT_TRUE(c.cmd("until-shown Log_In_button 5").ok) << "not signed in with Facebook";
    ASSERT_TRUE(c.cmd("press Global").ok);
    ASSERT_TRUE(c.cmd("until-shown Leader_board_Parent/Leader_Board_Row_1 5").ok) << c.log();
    EXPECT_TRUE(shown(c, "First_three_object"));
    EXPECT_EQ(text(c, "Leader_board_Parent/Leader_Board_Row_1/Index_Number"), "4.");
    EXPECT_NE(text(c, "First_Three_1/Name"), "");
    ASSERT_TRUE(c.cmd("press Leaderboard_Close").ok);

    // A picture dropped in the profile is uploaded and shown from the server's new address.
    const std::string picture = c.profile() + "/../dropped.png";
    ASSERT_EQ(std::system(("curl -s -o '" + picture + "' '" + server.base() + "avatars/5.png'").c_str()), 0);
    ASSERT_TRUE(c.cmd("press Profile_Open").ok);
    ASSERT_TRUE(c.cmd("press Change_Picture").ok);
    ASSERT_TRUE(c.cmd("drop " + picture).ok);
    ASSERT_TRUE(
        c.wait_state([](const Json& s) { return s["ProfilePic"].get<std::string>().rfind("/uploads/", 0) == 0; }, 5))
        << c.log();
    const std::string address = c.state()["ProfilePic"];
    EXPECT_EQ(server_account(server, id)["pp"], address);
    EXPECT_EQ(c.count_log("not loaded"), 0) << c.log();

    // A name changed with "EUN" shows in the header.
    ASSERT_TRUE(c.cmd("press Player_Profile_Menu/Edit").ok);
    c.cmd("wait 0.5");
    ASSERT_TRUE(c.cmd("type Edit_Popup/Edit Meera").ok);
    // The button turns live on the frame after the text came: a press in the same frame would be refused.
    ASSERT_TRUE(c.wait_object(
        "Send", [](const Json& o) { return o.value("interactable", false); }, 5));
    ASSERT_TRUE(c.cmd("press Send").ok);
    ASSERT_TRUE(c.cmd("until-text Profile_Name Meera 5").ok) << c.log();
    EXPECT_EQ(server_account(server, id)["un"], "Meera");
}
