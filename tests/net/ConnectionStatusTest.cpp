/*
 * Checks what the player is told while the client cannot connect, first on the loading screen and
 * then in the popup over a signed-in scene. Both lines must name the address being tried and count
 * the failures, with Quit on offer, and an opened connection must clear the text.
 */
#include "net/ConnectionStatus.h"

#include <gtest/gtest.h>

#include "platform/Widgets.h"
#include "support/TestWorld.h"

namespace {

struct Status : ::testing::Test {
    TestWorld t;
    std::string text(const std::string& path) { return t.find(path)->get<eng::Text>()->text; }
    bool shown(const std::string& path) { return t.find(path)->shown(); }
};

TEST_F(Status, AnUnreachableDiscoveryNamesTheAddressCountsTheTriesAndOffersQuit) {
    t.world->load_scene("Loading"); // no route: every request is refused
    t.frames(2);
    EXPECT_EQ(text("ConnectionStatus"), "");
    EXPECT_FALSE(shown("Quit"));
    t.run(1);
    const std::string line = text("ConnectionStatus");
    EXPECT_NE(line.find("http://127.0.0.1:8001/"), std::string::npos) << line;
    EXPECT_NE(line.find("Retrying"), std::string::npos) << line;
    // The number is taken from the requests actually made, so the check does not depend on how
    // many fit into one second.
    EXPECT_NE(line.find(std::to_string(t.http->requests.size()) + " tries failed"), std::string::npos)
        << line << " after " << t.http->requests.size() << " requests";
    EXPECT_TRUE(shown("Quit"));
    t.press("Quit");
    EXPECT_TRUE(t.app.quit_requested());
}

TEST_F(Status, TheNoConnectionPopupNamesTheGameServerUntilTheConnectionOpens) {
    t.sign_in_to_home(SignInAnswerJson());
    t.socket.raise("error");
    // Each "error" counts as a failed try although the popup is already up, hence the "2 tries
    // failed" below.
    t.socket.raise("error");
    t.frames(2);
    ASSERT_TRUE(shown("SocketIO/NoInteretPopup"));
    const std::string line = text("SocketIO/NoInteretPopup/ConnectionStatus");
    EXPECT_NE(line.find(t.socket.url), std::string::npos) << line;
    EXPECT_NE(line.find("2 tries failed"), std::string::npos) << line;
    EXPECT_TRUE(shown("SocketIO/NoInteretPopup/Quit"));
    t.socket.raise("open");
    t.frames(2);
    EXPECT_FALSE(shown("SocketIO/NoInteretPopup"));
    EXPECT_EQ(ConnectionStatus::Text(), "");
}

} // namespace
