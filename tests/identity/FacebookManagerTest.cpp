/*
 * Drives the Facebook sign-in from the chooser's button to the "TPSP" message, with the socket,
 * settings and Facebook service of a TestWorld standing in for the real ones. The fixture brings
 * up the loading screen and the connection; a test then presses the button, finishes the dialog
 * with a result of its choice and answers the profile and picture queries by hand. That manual
 * answering lets a test choose the order of replies or leave one out. Outcomes are read from the
 * messages sent, the stored settings and the objects on screen.
 */
#include "identity/FacebookManager.h"

#include <gtest/gtest.h>

#include "core/Envelope.h"
#include "platform/Widgets.h"
#include "support/TestWorld.h"

using eng::FacebookResult;
using eng::Json;

namespace {

// A result with neither an error nor the cancelled flag, and with some raw text, is what counts as
// an approved dialog; the failure table further down varies just these.
FacebookResult success() {
    FacebookResult r;
    r.raw = R"({"user_id":"100000000000001"})";
    return r;
}

// Fills both the raw text and the parsed form, as a query answer carries them. The body must be
// valid JSON; an answer without any is built by hand in the tests.
FacebookResult graph(const std::string& body) {
    FacebookResult r;
    r.raw = body;
    r.dict = Json::parse(body);
    return r;
}

const char* kProfile =
    R"({"id":"100000000000001","first_name":"Alice","last_name":"Tester","gender":"female","email":"alice@example.test"})";
const char* kPicture = R"({"data":{"height":128,"width":128,"url":"/avatars/7.png"}})";

// The loading screen with its login chooser shown (no remembered login) and the connection open.
struct FacebookSignIn : ::testing::Test {
    TestWorld t;

    FacebookSignIn() {
        t.http->route_body("http://127.0.0.1:8001/chooseServer/android/0.1.0", DiscoveryBody());
        t.world->load_scene("Loading");
        // The events are raised only after the game has registered its "open" handler; earlier,
        // there would be nothing to receive them.
        EXPECT_TRUE(t.run_until([&] { return t.socket.handlers.count("open") > 0; }, 3));
        t.socket.raise("open");
        t.socket.raise("connect");
        EXPECT_TRUE(t.run_until([&] { return shown("LoginTypePopup"); }, 5)) << "no chooser";
    }
    bool shown(const std::string& path) {
        auto* o = t.find(path);
        // A path that finds no object counts as not shown, so tests can ask about popups that were
        // never created.
        return o && o->shown();
    }
    FacebookManager& fb() { return *FacebookManager::instance; }
    // Presses the chooser's button and approves the dialog.
    void log_in() {
        t.press("LoginTypePopup/Facebook");
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on and
        // fails at its own checks.
        ASSERT_EQ(t.facebook.pending_logins.size(), 1u);
        auto ok = success();
        t.facebook.finish_login(&ok);
    }
};

} // namespace

TEST_F(FacebookSignIn, AnApprovedDialogStoresTheProfileAndSendsTpspWithTheToken) {
    // Seeding an old picture makes the "pp" check below prove that the fresh answer replaced it.
    t.settings.set_string("FB_photoURL", "/avatars/3.png"); // an earlier run's picture
    log_in();
    EXPECT_EQ(t.facebook.asked_permissions, (std::vector<std::string>{"public_profile", "email", "user_friends"}));
    EXPECT_EQ(t.settings.get_int("Facebook_Logged"), 1);
    EXPECT_EQ(FacebookManager::userID, "100000000000001");
    // Both queries go out as soon as the dialog is approved; neither waits for the other's answer.
    ASSERT_EQ(t.facebook.requests.size(), 2u);
    EXPECT_EQ(t.facebook.requests[0].first, "/me?fields=id,first_name,last_name,gender,email,picture");
    EXPECT_EQ(t.facebook.requests[1].first, "/100000000000001/picture?g&width=128&height=128&redirect=false");

    // The picture answers first here; either order works.
    ASSERT_TRUE(t.facebook.answer("/100000000000001/picture", graph(kPicture)));
    // The picture alone must not trigger the message: the profile's answer does that.
    EXPECT_TRUE(t.socket.sent_with("TPSP").empty());
    ASSERT_TRUE(t.facebook.answer("/me", graph(kProfile)));

    auto tpsp = t.socket.sent_with("TPSP");
    ASSERT_EQ(tpsp.size(), 1u);
    const Json& d = tpsp[0]["data"];
    EXPECT_EQ(d["tId"], "100000000000001");
    EXPECT_EQ(d["un"], "Alice Tester");
    EXPECT_EQ(d["ult"], "fb");
    EXPECT_EQ(d["pp"], "/avatars/7.png");
    EXPECT_EQ(d["email"], "alice@example.test");
    EXPECT_EQ(d[Envelope::kFacebookToken], "test-token-secret");
    EXPECT_EQ(t.settings.get_string("isLoginWithSaved"), "FB");
    EXPECT_EQ(t.settings.get_string("FB_ID"), "100000000000001");
    EXPECT_EQ(t.settings.get_string("UserName"), "Alice Tester");
    EXPECT_EQ(t.settings.get_string("FB_gender"), "female");
    EXPECT_EQ(fb().Status, "Success - Check log for details");
    // The token belongs in the message only. None of these saved settings may contain it, not even
    // as part of a longer text.
    for (const char* key : {"FB_ID", "FB_first_name", "UserName", "FB_photoURL", "FB_email", "isLoginWithSaved"})
        EXPECT_EQ(t.settings.get_string(key).find("test-token-secret"), std::string::npos) << key;
}

TEST_F(FacebookSignIn, AProfileWithoutLastNameOrEmailKeepsTheFirstNameAndSendsAnEmptyEmail) {
    // Values of an earlier run, seeded to show which of them a sparse profile leaves alone and
    // which must not leak into the message.
    t.settings.set_string("UserName", "Old Name");
    t.settings.set_string("FB_email", "earlier@example.test");
    log_in();
    // The picture query is left unanswered throughout, so this also shows that the message does
    // not wait for it.
    ASSERT_TRUE(t.facebook.answer("/me", graph(R"({"id":"100000000000001","first_name":"Alice"})")));
    EXPECT_EQ(fb().FB_first_name, "Alice");
    // Without a last name the stored "UserName" is not rewritten, while the message's "un" falls
    // back to the first name.
    EXPECT_EQ(t.settings.get_string("UserName"), "Old Name");
    auto tpsp = t.socket.sent_with("TPSP");
    ASSERT_EQ(tpsp.size(), 1u);
    EXPECT_EQ(tpsp[0]["data"]["un"], "Alice");
    EXPECT_EQ(tpsp[0]["data"]["email"], "") << "an earlier run's address is not used";
}

TEST_F(FacebookSignIn, PressingTheButtonTwiceWhileTheDialogIsOpenStartsOneDialog) {
    t.press("LoginTypePopup/Facebook");
    t.press("LoginTypePopup/Facebook");
    EXPECT_EQ(t.facebook.inits, 1);
    EXPECT_EQ(t.facebook.pending_logins.size(), 1u);
    // The flag stays set while a dialog is open, and the second press is dropped.
    EXPECT_TRUE(fb().loginOnce);
}

TEST_F(FacebookSignIn, AFailedDialogSendsNothingKeepsTheChooserAndTheButtonWorksAgain) {
    struct Case {
        const char* what;
        bool null;
        FacebookResult result;
        const char* last_response;
    };
    // Each row differs from an approved result in one way; the empty one has no error, no cancel
    // flag and no raw text.
    FacebookResult error, cancelled, empty;
    error.error = "state mismatch";
    cancelled.cancelled = true;
    cancelled.raw = R"({"cancelled":true})";
    const Case cases[] = {
        {"no result", true, {}, "Null Response\n"},
        {"error", false, error, "Error Response:\nstate mismatch"},
        {"cancelled", false, cancelled, "Cancelled Response:\n{\"cancelled\":true}"},
        {"empty", false, empty, "Empty Response\n"},
    };
    for (const auto& c : cases) {
        // Each round needs a new dialog from the same button, so it also proves that the round
        // before released loginOnce.
        t.press("LoginTypePopup/Facebook");
        ASSERT_EQ(t.facebook.pending_logins.size(), 1u) << c.what << ": the button started no dialog";
        t.facebook.finish_login(c.null ? nullptr : &c.result);
        EXPECT_FALSE(fb().loginOnce) << c.what;
        EXPECT_EQ(fb().LastResponse, c.last_response) << c.what;
        EXPECT_TRUE(t.facebook.requests.empty()) << c.what;
        EXPECT_TRUE(shown("LoginTypePopup")) << c.what;
    }
    // Four dialogs were opened, yet the service was initialised once: a failed login must not
    // start it again.
    EXPECT_EQ(t.facebook.inits, 1);
    EXPECT_TRUE(t.socket.sent_with("TPSP").empty());
    EXPECT_FALSE(t.settings.has("isLoginWithSaved"));
}

TEST_F(FacebookSignIn, AnErrorPictureStoresNothing) {
    log_in();
    FacebookResult broken;
    broken.error = "HTTP 500";
    // The body is deliberately not JSON, and the error is set: nothing of it may reach the
    // settings.
    broken.raw = "oops";
    ASSERT_TRUE(t.facebook.answer("/100000000000001/picture", broken));
    EXPECT_FALSE(t.settings.has("FB_photoURL"));
}

// A failed profile query is a failed sign-in: no "TPSP" with empty ids, no remembered "FB" that would send one at
// every later start; the chooser stays, a toast says so, and the button works again.
TEST_F(FacebookSignIn, AFailedProfileQuerySendsAndSavesNothingAndTheButtonWorksAgain) {
    FacebookResult refused = graph(R"({"error":{"message":"Invalid OAuth access token.","code":190}})");
    refused.error = "HTTP 400";
    FacebookResult unreachable;
    unreachable.error = "connection refused";
    // The first two rows fail through their error. The other three arrive without one and have to
    // be rejected by content: a list, a missing id and an empty id.
    const std::pair<const char*, FacebookResult> cases[] = {
        {"refused", refused},
        {"unreachable", unreachable},
        {"not an object", graph("[1,2]")},
        {"no id", graph(R"({"first_name":"Alice"})")},
        {"empty id", graph(R"({"id":"","first_name":"Alice"})")},
    };
    for (const auto& [what, answer] : cases) {
        // A failed query does not log the service out. The first round goes through the dialog,
        // and a round that finds the service still logged in reaches the queries with the press
        // alone.
        if (t.facebook.logged_in)
            t.press("LoginTypePopup/Facebook"); // logged in with the service: straight to the queries
        else
            log_in();
        ASSERT_TRUE(t.facebook.answer("/me", answer)) << what << ": the button asked nothing";
        // With the list emptied, the next round's answer can only match a query made by the next
        // press.
        t.facebook.requests.clear();
        EXPECT_TRUE(t.socket.sent_with("TPSP").empty()) << what;
        EXPECT_FALSE(t.settings.has("isLoginWithSaved")) << what;
        EXPECT_FALSE(t.settings.has("FB_ID")) << what;
        EXPECT_FALSE(t.settings.has("FB_first_name")) << what;
        EXPECT_TRUE(shown("LoginTypePopup")) << what;
        EXPECT_TRUE(shown("Toast")) << what;
        EXPECT_EQ(t.find("Toast/Text")->get<eng::Text>()->text, FacebookManager::kSignInFailed) << what;
    }
    // And once the profile comes, the sign-in goes through.
    t.press("LoginTypePopup/Facebook");
    // The count of one covers the whole test, so it also shows that none of the failed rounds sent
    // a message late.
    ASSERT_TRUE(t.facebook.answer("/me", graph(kProfile)));
    EXPECT_EQ(t.socket.sent_with("TPSP").size(), 1u);
}

// Every sign-in starts from no identity: a second Facebook user of the same run without an e-mail address, or
// whose picture has not come yet, sends none of the first user's.
TEST_F(FacebookSignIn, ASecondSignInInOneRunSendsNothingOfTheFirstUser) {
    log_in();
    ASSERT_TRUE(t.facebook.answer("/100000000000001/picture", graph(kPicture)));
    ASSERT_TRUE(t.facebook.answer("/me", graph(kProfile)));
    ASSERT_EQ(t.socket.sent_with("TPSP").size(), 1u);
    // Forgetting the first message makes the count and fields below speak of the second user
    // alone.
    t.socket.sent.clear();
    // Without the log-out the next press would go straight to the queries, and log_in() would find
    // no pending dialog.
    fb().CallFBLogout();
    // The dialog's raw text still names the first user, because log_in() reuses success(). The id
    // expected below therefore cannot come from that text.
    t.facebook.user_id = "100000000000002";
    log_in();
    ASSERT_TRUE(t.facebook.answer("/me", graph(R"({"id":"100000000000002","first_name":"Bruno"})")));
    auto tpsp = t.socket.sent_with("TPSP");
    ASSERT_EQ(tpsp.size(), 1u);
    EXPECT_EQ(tpsp[0]["data"]["tId"], "100000000000002");
    EXPECT_EQ(tpsp[0]["data"]["email"], "") << "the first user's address";
    EXPECT_EQ(tpsp[0]["data"]["pp"], "") << "the first user's picture";
}

TEST_F(FacebookSignIn, LogOutClearsTheLoggedFlagAndTheService) {
    log_in();
    fb().CallFBLogout();
    // The default of 1 makes a missing setting fail: log-out has to store a 0, not just remove the
    // key.
    EXPECT_EQ(t.settings.get_int("Facebook_Logged", 1), 0);
    EXPECT_FALSE(t.facebook.logged_in);
    EXPECT_EQ(t.facebook.logouts, 1);
}
