/*
 * Plays through the life of a connection with a real client and a local DevServer: first sign-in,
 * remembered sign-in, a dropped link, a server restart and a second sign-in to the same account.
 * The tests steer the client with text commands and judge it by its state, its visible objects and
 * the number of messages it sent. The profile folder carries the device's identity, so reusing one
 * means returning as the same guest.
 */
#include <cstdio>

#include <gtest/gtest.h>

#include "e2e/support/E2eSession.h"

using namespace e2e;
using namespace std::chrono_literals;

TEST(Connection, FreshProfileChoosesGuestAndArrivesHomeWithTheServersAccount) {
    DevServer server(1);
    ASSERT_TRUE(server.ok());
    Client c(server.base());
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(c.cmd("until-shown LoginTypePopup 20").ok) << c.log();
    // One second before the saved-login check and two more before the chooser.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 2900ms);
    EXPECT_EQ(c.count_sent("GSP"), 0) << "nothing is sent before a choice";
    ASSERT_TRUE(c.cmd("press Guest").ok);
    ASSERT_TRUE(c.cmd("until Home 15").ok) << c.log();
    Json s = c.state();
    EXPECT_FALSE(s["_id"].get<std::string>().empty());
    EXPECT_FALSE(s["userName"].get<std::string>().empty());
    EXPECT_GT(s["Chips"].get<int>(), 0);
    EXPECT_GE(s["Tables_"].size(), 5u);
    EXPECT_EQ(s["NextScene"], "Home");
    // The header picture is the server path of the account, completed with the picture host and downloaded.
    const std::string pp = s["ProfilePic"];
    ASSERT_EQ(pp.rfind("/", 0), 0u) << pp;
    // The base address ends in a slash and the picture path begins with one, so one is dropped:
    // "host/" and "/a.png" give "host/a.png".
    const std::string full = server.base().substr(0, server.base().size() - 1) + pp;
    EXPECT_TRUE(c.wait_object(
        "Profile_Picture/PP", [&](const Json& o) { return o["sprite"] == full; }, 10))
        << c.object("Profile_Picture/PP").dump();
    EXPECT_FALSE(shown(c, "Profile_Picture/Loader"));
    EXPECT_EQ(c.quit(), 0);
}

TEST(Connection, ARememberedGuestSignsInWithoutTheChooser) {
    DevServer server(2);
    ASSERT_TRUE(server.ok());
    std::string profile;
    std::string first_id;
    {
        // The inner scope ends the first client before the second opens the same profile. Account
        // and profile path are copied out because they are needed after it is gone.
        Client c(server.base());
        ASSERT_TRUE(sign_in_as_guest(c));
        first_id = c.state()["_id"];
        profile = c.profile();
        c.quit();
        // Removes the first run's log, so that its GSP cannot be added to the count of one
        // expected below.
        std::remove(c.log_path().c_str());
    }
    Client again(server.base(), profile);
    ASSERT_TRUE(again.cmd("until Home 15").ok) << again.log();
    EXPECT_EQ(again.state()["_id"], first_id) << "the same device signs in to the same account";
    EXPECT_EQ(again.count_sent("GSP"), 1);
    EXPECT_FALSE(shown(again, "LoginTypePopup"));
}

TEST(Connection, ADroppedLinkAtHomeReconnectsWithoutRejoin) {
    DevServer server(3);
    ASSERT_TRUE(server.ok());
    Client c(server.base());
    ASSERT_TRUE(sign_in_as_guest(c));
    const std::string id = c.state()["_id"];
    ASSERT_EQ(http_post(server.base() + "debug/drop", "{\"user_id\":\"" + id + "\"}"), 200);
    // The popup has to be seen first. Waiting only for it to be hidden would succeed at once,
    // before the link had dropped.
    ASSERT_TRUE(c.cmd("until-shown NoInteretPopup 15").ok) << c.log();
    // The client reconnects by itself and the popup goes away.
    ASSERT_TRUE(c.wait_object(
        "SocketIO/NoInteretPopup", [](const Json& o) { return !o["shown"].get<bool>(); }, 20))
        << c.log();
    EXPECT_EQ(c.count_sent("RJ"), 0) << "no rejoin outside the table";
    EXPECT_EQ(c.state()["IsReJoinTable"], false) << "a reopening away from a table leaves no rejoin for a later one";
}

TEST(Connection, AServerRestartAtHomeIsSurvived) {
    // A fixed port so that the server comes back where the client looks for it.
    int port = 0;
    {
        // The probe finds a free port and gives it up at the end of this scope, so that both later
        // servers can be started on that number.
        DevServer probe(4);
        ASSERT_TRUE(probe.ok());
        port = probe.port();
    }
    const std::string state_file = temp_dir("state") + "/accounts.json";
    // The state file is shared by both server runs, so the guest's account is still known after
    // the restart. The pointer allows the server to be ended and replaced while the client keeps
    // running.
    auto server = std::make_unique<DevServer>(4, port, std::vector<std::string>{"--state", state_file});
    ASSERT_TRUE(server->ok());
    Client c(server->base());
    ASSERT_TRUE(sign_in_as_guest(c));
    server.reset();
    ASSERT_TRUE(c.cmd("until-shown NoInteretPopup 15").ok) << c.log();
    // The client was given its address once, at the start, so the new server must listen on the
    // same port.
    server = std::make_unique<DevServer>(4, port, std::vector<std::string>{"--state", state_file});
    ASSERT_TRUE(server->ok());
    ASSERT_TRUE(c.wait_object(
        "SocketIO/NoInteretPopup", [](const Json& o) { return !o["shown"].get<bool>(); }, 30))
        << c.log();
    EXPECT_EQ(c.count_sent("RJ"), 0);
    EXPECT_EQ(c.cmd("until Home 1").ok, true) << "still at home";
}

TEST(Connection, ASecondSignInElsewhereLogsThisClientOut) {
    DevServer server(5);
    ASSERT_TRUE(server.ok());
    Client first(server.base());
    ASSERT_TRUE(sign_in_as_guest(first));
    // The same profile means the same device, hence the same account.
    Client second(server.base(), first.profile());
    ASSERT_TRUE(second.cmd("until Home 15").ok) << second.log();
    ASSERT_TRUE(first.cmd("until Loading 15").ok) << first.log();
    EXPECT_TRUE(shown(first, "SocketIO/Logout_Popup"));
    // The chooser comes after the notice is read, never over it.
    ASSERT_TRUE(first.cmd("wait 3").ok);
    // This wait is expected to fail, so its limit is kept very short.
    EXPECT_FALSE(first.cmd("until-shown LoginTypePopup/Guest 0.1").ok) << "the chooser waits for the notice";
    ASSERT_TRUE(first.cmd("press SocketIO/Logout_Popup/Close").ok);
    EXPECT_FALSE(shown(first, "SocketIO/Logout_Popup"));
    // Closing the notice lets the chooser come. Its appearance also shows that the logout removed
    // the remembered login, which would otherwise have led straight to Home.
    ASSERT_TRUE(first.cmd("until-shown LoginTypePopup 15").ok) << "no remembered login: the chooser";
}
