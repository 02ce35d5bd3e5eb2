/*
 * Runs the client against a local server and checks the home screen from both ends. Each test
 * starts its own DevServer, gives its base address to a Client and goes through arrive_home before
 * it presses anything. Text commands such as "press" and "until" then steer the client, and the
 * outcome is read back from its state, its shown objects, its count of sent messages or the
 * server's own account record. Outcomes that take time are awaited with a limit in seconds, so a
 * slow step delays a test and a missing one fails it.
 */
#include <thread>

#include <gtest/gtest.h>

#include "e2e/support/E2eSession.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// The two fallback strings differ so that a failed comparison tells a missing object from one
// without a text.
std::string text(Client& c, const std::string& path) {
    Json o = c.object(path);
    return o.is_null() ? "<none>" : o.value("text", "<no text>");
}

// Returns void because ASSERT macros need it; a failure here leaves only this helper, not the
// calling test.
void arrive_home(Client& c) {
    ASSERT_TRUE(sign_in_as_guest(c));
    ASSERT_TRUE(c.cmd("until-shown Menu_UI/Main_Options 5").ok);
}

// Both conditions must hold in the same look at the object, so a matching text in a hidden toast
// does not count.
bool toast_says(Client& c, const std::string& expected, double seconds) {
    return c.wait_object(
        "Toast/Text", [&](const Json& o) { return o["shown"].get<bool>() && o.value("text", "") == expected; },
        seconds);
}

// Asks the server and not the client, which gives the tests a second figure to compare. Gives -1
// when the request fails or the answer has no "chips".
int server_chips(DevServer& server, const std::string& user_id) {
    std::string body;
    if (http_post(server.base() + "debug/account", "{\"user_id\":\"" + user_id + "\"}", &body) != 200)
        return -1;
    return Json::parse(body).value("chips", -1);
}

} // namespace

TEST(Home, TheTableListShowsTheCatalogueFromOneAndARowJoinsItsTable) {
    DevServer server(11);
    ASSERT_TRUE(server.ok());
    Client c(server.base());
    arrive_home(c);
    const Json tables = c.state()["Tables_"];
    // Row 3 is pressed below and compared with tables[2], so three entries are the least that will
    // do.
    ASSERT_GE(tables.size(), 3u);
    ASSERT_TRUE(c.cmd("press Main_Options/Tables").ok);
    for (size_t k = 0; k < tables.size(); ++k) {
        // Rows count from one and the array from zero: k = 0 reads Select_Table_Pre_1 and expects
        // a name starting with "1. ".
        const std::string row = "Select_Table_Parent/Select_Table_Pre_" + std::to_string(k + 1);
        EXPECT_EQ(text(c, row + "/Name"), std::to_string(k + 1) + ". " + tables[k]["Name"].get<std::string>());
        // Shown grouped by thousands ("1,000" for "1000").
        std::string shown = text(c, row + "/Boot_Value");
        std::erase(shown, ',');
        EXPECT_EQ(shown, tables[k]["Boot_Value"].get<std::string>());
    }
    ASSERT_TRUE(c.cmd("press Select_Table_Parent/Select_Table_Pre_3/Select_Btn").ok);
    ASSERT_TRUE(c.cmd("until Game 15").ok) << c.log();
    ASSERT_TRUE(c.wait_state([&](const Json& s) { return s["Table_ID"] == tables[2]["ID"]; }, 10))
        << "joined " << c.state()["Table_ID"] << ", not " << tables[2]["ID"];
}

TEST(Home, TheLastTableOfTheListIsScrolledToAndJoined) {
    DevServer server(12);
    ASSERT_TRUE(server.ok());
    Client c(server.base());
    arrive_home(c);
    const Json tables = c.state()["Tables_"];
    ASSERT_GE(tables.size(), 7u) << "the list must be longer than its view";
    ASSERT_TRUE(c.cmd("press Main_Options/Tables").ok);
    const std::string last = "Select_Table_Parent/Select_Table_Pre_" + std::to_string(tables.size()) + "/Select_Btn";
    // The refused press shows that the scrolling below is what brings the row within reach.
    EXPECT_FALSE(c.cmd("press " + last).ok) << "out of view, out of reach";
    ASSERT_TRUE(c.cmd("scroll-to " + last).ok) << c.log();
    ASSERT_TRUE(c.cmd("press " + last).ok) << c.log();
    ASSERT_TRUE(c.cmd("until Game 15").ok) << c.log();
    ASSERT_TRUE(c.wait_state([&](const Json& s) { return s["Table_ID"] == tables.back()["ID"]; }, 10))
        << "joined " << c.state()["Table_ID"] << ", not " << tables.back()["ID"];
}

TEST(Home, ThePrivateTableJoinsWithTheBootValueUnderTheSlider) {
    DevServer server(12);
    ASSERT_TRUE(server.ok());
    Client c(server.base());
    arrive_home(c);
    ASSERT_TRUE(c.cmd("press Private_Table").ok);
    ASSERT_TRUE(c.cmd("press Boot_Up").ok);
    ASSERT_TRUE(c.cmd("press Boot_Up").ok);
    // Two presses bring the label to 1000; waiting for it keeps Create from being pressed on an
    // earlier value.
    ASSERT_TRUE(c.wait_object(
        "Boot_Txt", [](const Json& o) { return o.value("text", "") == "1000"; }, 5));
    ASSERT_TRUE(c.cmd("press Private_Table_Manager/Create").ok);
    ASSERT_TRUE(c.cmd("until Game 15").ok) << c.log();
    ASSERT_TRUE(c.wait_state([](const Json& s) { return s["boot_Value"] == 1000; }, 10)) << c.state().dump();
}

TEST(Home, ARefusedJoinShowsTheServersMessageAndStaysHome) {
    DevServer server(13);
    ASSERT_TRUE(server.ok());
    Client c(server.base());
    arrive_home(c);
    // The refusal depends on this: a guest holding 50000 chips or more would meet the table's
    // minimum.
    ASSERT_LT(c.state()["Chips"].get<int>(), 50000);
    ASSERT_TRUE(c.cmd("press Private_Table").ok);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(c.cmd("press Boot_Up").ok);
    ASSERT_TRUE(c.wait_object(
        "Boot_Txt", [](const Json& o) { return o.value("text", "") == "50000"; }, 5));
    ASSERT_TRUE(c.cmd("press Private_Table_Manager/Create").ok);
    EXPECT_TRUE(toast_says(c, "You need at least 50000 chips for this table.", 10)) << c.log();
    EXPECT_FALSE(shown(c, "Menu_UI/Loader"));
    // Leaves time for a late change of scene, which an immediate look at Home would miss.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(c.cmd("until Home 1").ok) << "still at home";
}

TEST(Home, SoundAndVibrationSettingsSurviveARestart) {
    DevServer server(14);
    ASSERT_TRUE(server.ok());
    std::string profile;
    {
        // The block ends the first client before the second opens the same profile, so the
        // settings can only come from what was stored there.
        Client c(server.base());
        arrive_home(c);
        EXPECT_FALSE(shown(c, "Sound_Off"));
        EXPECT_FALSE(shown(c, "Vibration_Off"));
        ASSERT_TRUE(c.cmd("press Menu_Setting/S").ok);
        ASSERT_TRUE(c.cmd("press Menu_Setting/V").ok);
        ASSERT_TRUE(c.cmd("until-shown Sound_Off 2").ok);
        ASSERT_TRUE(c.cmd("until-shown Vibration_Off 2").ok);
        profile = c.profile();
        EXPECT_EQ(c.quit(), 0);
    }
    Client again(server.base(), profile);
    ASSERT_TRUE(again.cmd("until Home 15").ok) << again.log();
    EXPECT_TRUE(again.cmd("until-shown Sound_Off 3").ok);
    EXPECT_TRUE(again.cmd("until-shown Vibration_Off 3").ok);
    // The same button switches back: a second press hides the mark again.
    ASSERT_TRUE(again.cmd("press Menu_Setting/S").ok);
    EXPECT_TRUE(again.wait_object(
        "Sound_Off", [](const Json& o) { return !o["shown"].get<bool>(); }, 3));
}

TEST(Home, AWatchedRewardedAdPaysOnceAndASkippedOneNothing) {
    DevServer server(15);
    ASSERT_TRUE(server.ok());
    Client c(server.base(), {}, {"--ads", "video=fill,delay=0.2"});
    arrive_home(c);
    // Taken before the ad, as the base for the client's and the server's balance alike.
    const std::string id = c.state()["_id"];
    const int before = c.state()["Chips"];
    ASSERT_TRUE(c.wait_object(
        "Ad_Btn", [](const Json& o) { return o["interactable"].get<bool>(); }, 5));
    ASSERT_TRUE(c.cmd("press Ad_Btn").ok);
    ASSERT_TRUE(c.cmd("until-shown Ad_Overlay 3").ok);
    ASSERT_TRUE(c.cmd("press Ad_Watch_End").ok);
    ASSERT_TRUE(c.cmd("press Ad_Close").ok);
    EXPECT_TRUE(toast_says(c, "You got 100 chips.", 3));
    ASSERT_TRUE(c.wait_state([&](const Json& s) { return s["Chips"] == before + 100; }, 10)) << c.log();
    EXPECT_EQ(server_chips(server, id), before + 100) << "the balance is the server's";
    EXPECT_EQ(c.count_sent("URC"), 1);

    // The button has to become pressable again after the first ad before a second can be opened.
    ASSERT_TRUE(c.wait_object(
        "Ad_Btn", [](const Json& o) { return o["interactable"].get<bool>(); }, 5));
    ASSERT_TRUE(c.cmd("press Ad_Btn").ok);
    ASSERT_TRUE(c.cmd("until-shown Ad_Overlay 3").ok);
    ASSERT_TRUE(c.cmd("press Ad_Skip").ok);
    // A payment that must not come can only be checked after a pause; the count stays 1 and the
    // balance stays at before + 100.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(c.count_sent("URC"), 1);
    EXPECT_EQ(c.state()["Chips"], before + 100);
    EXPECT_EQ(server_chips(server, id), before + 100);
}
