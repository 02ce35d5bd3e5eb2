#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "e2e/support/E2eSession.h"

using namespace e2e;

namespace {

// A stand-in for the desktop's browser: cancels the first dialog and approves every later one as the first test
// user, following the redirect to the client's loopback listener.
std::string browser_script() {
    const std::string dir = temp_dir("browser");
    const std::string path = dir + "/browser";
    std::ofstream(path) << "#!/bin/sh\nif [ -e " << dir
                        << "/cancelled ]; then as=100000000000001; else as=cancel; touch " << dir
                        << "/cancelled; fi\nexec curl -s -L -o /dev/null \"$1&login_as=$as\"\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The local server's access tokens are 48 hexadecimal digits.
bool holds_token(const std::string& text) {
    int run = 0;
    for (char ch : text) {
        run = ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f')) ? run + 1 : 0;
        if (run >= 48)
            return true;
    }
    return false;
}

Json settings_of(Client& c) {
    return Json::parse(read_all(c.profile() + "/settings.json"));
}

} // namespace

TEST(Facebook, ACancelledDialogLeavesTheChooserThenAnApprovedOneSignsInWithTheTokenKeptInItsOwnFile) {
    DevServer server(21);
    ASSERT_TRUE(server.ok());
    ::setenv("BROWSER", browser_script().c_str(), 1);
    Client c(server.base());
    ASSERT_TRUE(c.cmd("until-shown LoginTypePopup/Facebook 20").ok) << c.log();
    ASSERT_TRUE(c.cmd("press Facebook").ok);
    for (int i = 0; i < 100 && c.count_log("the dialog was cancelled") == 0; ++i)
        c.cmd("wait 0.1");
    ASSERT_EQ(c.count_log("the dialog was cancelled"), 1) << c.log();
    EXPECT_TRUE(shown(c, "LoginTypePopup/Facebook"));
    EXPECT_EQ(c.count_log("\"en\":\"TPSP\""), 0);

    // The button works again, and the approved dialog signs in.
    ASSERT_TRUE(c.cmd("press Facebook").ok);
    ASSERT_TRUE(c.cmd("until Home 20").ok) << c.log();
    EXPECT_EQ(c.state()["userName"], "Alice Tester");
    EXPECT_EQ(c.count_log("log-in dialog opened"), 2);
    c.quit();
    ::unsetenv("BROWSER");
    Client& d = c;

    const Json s = settings_of(d);
    EXPECT_EQ(s.value("Facebook_Logged", Json()), 1) << s.dump();
    EXPECT_EQ(s.value("FB_ID", Json()), "100000000000001");
    EXPECT_EQ(s.value("isLoginWithSaved", Json()), "FB");
    const std::string log = read_all(d.log_path());
    EXPECT_NE(log.find("\"fb_token\":\"<redacted>\""), std::string::npos) << "the send line shows the member redacted";
    EXPECT_FALSE(holds_token(log)) << "a token in the log";
    // The token is in its own file, which only the user may read; nowhere else in the profile.
    const std::string kept = d.profile() + "/credentials.json";
    EXPECT_TRUE(holds_token(read_all(kept)));
    EXPECT_EQ(std::filesystem::status(kept).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    for (const auto& f : std::filesystem::recursive_directory_iterator(d.profile())) {
        if (f.is_regular_file() && f.path() != kept) {
            EXPECT_FALSE(holds_token(read_all(f.path().string()))) << f.path();
        }
    }

    // The remembered login signs in again from the saved settings, without the dialog.
    Client e(server.base(), d.profile());
    ASSERT_TRUE(e.cmd("until Home 20").ok) << e.log();
    EXPECT_EQ(e.count_log("log-in dialog opened"), 2) << "no dialog this time";
    EXPECT_EQ(e.state()["userName"], "Alice Tester");
    // With the kept token the friends' leaderboard opens.
    ASSERT_TRUE(e.cmd("press Leaderboard_Open").ok);
    ASSERT_TRUE(e.cmd("until-shown Leaderboard_manager/Leaderboard 10").ok) << e.log();
    EXPECT_FALSE(shown(e, "Log_In_button"));
    e.quit();

    // A token the Graph refuses: the friends' scope invites to log in, the all-players tab works.
    Json creds = Json::parse(read_all(kept));
    for (auto& [name, value] : creds.items())
        if (name.rfind("facebook_token", 0) == 0)
            value = std::string(48, 'f');
    std::ofstream(kept) << creds.dump();
    Client f(server.base(), d.profile());
    ASSERT_TRUE(f.cmd("until Home 20").ok) << f.log();
    ASSERT_TRUE(f.cmd("press Leaderboard_Open").ok);
    ASSERT_TRUE(f.cmd("until-shown Log_In_button 10").ok) << f.log();
    EXPECT_GE(f.count_log("it is forgotten"), 1);
    ASSERT_TRUE(f.cmd("press Global").ok);
    ASSERT_TRUE(f.cmd("until-shown Leaderboard_manager/Leaderboard 10").ok) << f.log();
    EXPECT_FALSE(holds_token(read_all(kept))) << "the refused token is forgotten";
}
