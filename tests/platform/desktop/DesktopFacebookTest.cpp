/*
 * Drives the desktop Facebook sign-in and its Graph requests through a fake HTTP client, a
 * $BROWSER program chosen by each dialog test, and the real loopback listener. Once a dialog is
 * open, its outcome reaches the test through the main queue, so a test has to drain that queue
 * before it looks at the result. The queue and the fake HTTP client belong to the fixture and
 * outlive the clients, which are locals of the test bodies. $BROWSER is process-wide and must be
 * set before log_in starts the browser.
 */
#include "platform/desktop/DesktopFacebook.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/MainQueue.h"
#include "platform/desktop/CredentialFile.h"
#include "platform/desktop/OAuthRedirect.h"
#include "support/FakeHttp.h"

namespace {

// $BROWSER for one test.
struct Browser {
    // The 1 replaces a value that is already set. The destructor removes the variable instead of
    // putting an old value back.
    explicit Browser(const char* program) { ::setenv("BROWSER", program, 1); }
    ~Browser() { ::unsetenv("BROWSER"); }
};

// Members are built in order of declaration, and http takes the queue in its initializer, so queue
// has to stay first.
struct Dialog : ::testing::Test {
    eng::MainQueue queue;
    FakeHttp http{queue};
    // Stays empty when the callback is given null; answered is set in both cases, which tells an
    // answer without a result from no answer yet.
    std::optional<eng::FacebookResult> result;
    bool answered = false;

    void log_in(eng::DesktopFacebook& fb) {
        fb.log_in_with_read_permissions({"public_profile"}, [this](const eng::FacebookResult* r) {
            answered = true;
            if (r)
                result = *r;
        });
    }
    // Runs the queue on the test's own thread until the callback has fired or the time is up.
    // Running out of time is not a failure here, so callers must check the result themselves.
    void wait(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
        while (!answered && std::chrono::steady_clock::now() < until) {
            queue.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};

} // namespace

TEST_F(Dialog, NoRedirectWithinTheTimeIsACancelAndNoTokenIsHeld) {
    Browser browser("true"); // opens nothing, as a browser window the player closes
    eng::DesktopFacebook fb(queue, http, {"http://127.0.0.1:1", "http://127.0.0.1:1", "kt", 0.3});
    log_in(fb);
    // The dialog's own time is 0.3 s; the 5 s are only an upper bound, since the loop ends as soon
    // as the answer is in.
    wait(5);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->cancelled);
    EXPECT_TRUE(result->error.empty());
    EXPECT_FALSE(fb.is_logged_in());
    EXPECT_TRUE(fb.access_token().empty());
    EXPECT_TRUE(http.posts.empty()) << "no exchange without a code";
}

TEST_F(Dialog, ABrowserThatCannotBeStartedIsAnErrorAndAClosedClientAnswersNothing) {
    {
        Browser browser("/nonexistent/browser");
        eng::DesktopFacebook fb(queue, http, {"http://127.0.0.1:1/", "http://127.0.0.1:1/", "kt", 0.3});
        log_in(fb);
        // The queue has not been drained, so the failure to start must be reported before log_in
        // returns.
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->error.empty());
    }
    // The first half has set both fields; left as they are, they would make the last check fail on
    // the old answer.
    result.reset();
    answered = false;
    Browser browser("true");
    {
        eng::DesktopFacebook fb(queue, http, {"http://127.0.0.1:1/", "http://127.0.0.1:1/", "kt", 0.2});
        log_in(fb);
        // Closed while the dialog still has most of its 0.2 s to run, so the answer for its
        // timeout is still to come.
        fb.close();
    }
    // Twice the dialog's 0.2 s, so a late timeout would have been due by now. The drain then gives
    // such an answer its chance to run, without which the check would prove nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    queue.drain();
    EXPECT_FALSE(answered);
}

TEST_F(Dialog, GraphRequestsCarryTheTokenAndAnswersAreReadByTheStrictScanner) {
    eng::DesktopFacebook fb(queue, http, {"http://127.0.0.1:1/", "http://graph.test/v1", "kt", 1});
    http.route_body("http://graph.test/v1/me/friends?access_token=", R"({"data":[{"id":"7"}]})");
    std::optional<eng::FacebookResult> got;
    fb.api_get("/me/friends", [&](const eng::FacebookResult& r) { got = r; });
    queue.drain();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->dict["data"][0]["id"], "7");
    // The 300 opening brackets get 300 closing ones, so the text is well-formed and only its depth
    // can be the reason for refusal. The callback must still be called, with a null tree.
    std::string deep(300, '[');
    // This path already has a query, so the token is joined with & where the first request used a
    // question mark.
    http.route_body("http://graph.test/v1/me?fields=id&access_token=", deep + std::string(300, ']'));
    got.reset();
    fb.api_get("/me?fields=id", [&](const eng::FacebookResult& r) { got = r; });
    queue.drain();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->dict.is_null()) << "nesting beyond the limit gives no tree";
}

namespace {
// A browser that opens nothing and leaves the address it was given in a file.
struct RecordingBrowser {
    std::string dir = std::string(::testing::TempDir()) + "fb-browser";
    std::string url_file = dir + "/url";
    RecordingBrowser() {
        // An address left by an earlier run would be taken by query() for the new one.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string script = dir + "/browser";
        // The script writes to a .tmp name and then renames it, so query() can't see a
        // half-written address under the final name. The unnamed stream is closed at the end of
        // the statement, before anyone runs the script.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > " << url_file << ".tmp && mv " << url_file << ".tmp "
                              << url_file << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        ::setenv("BROWSER", script.c_str(), 1);
    }
    ~RecordingBrowser() { ::unsetenv("BROWSER"); }
    std::map<std::string, std::string> query() {
        // Waits up to 200 times 10 ms, about 2 s, because the browser program runs as a process of
        // its own.
        for (int i = 0; i < 200 && !std::filesystem::exists(url_file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(url_file);
        std::string url((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Without a question mark find gives npos, and npos + 1 wraps to 0, so the whole text is
        // parsed. If the file never appeared that text is empty, which is why the caller checks
        // for its keys first.
        return eng::OAuthRedirect::parse_query(url.substr(url.find('?') + 1));
    }
};

// The caller owns the descriptor and must close it; it is returned even when the connect check has
// failed.
int connect_to(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
}

// One GET to the listener; the whole answer.
std::string get(int port, const std::string& target) {
    const int fd = connect_to(port);
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buf[1024];
    // Reads until the listener closes the connection or an error occurs, so it relies on the
    // listener closing after its answer.
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
        answer.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return answer;
}

int port_of(const std::string& redirect_uri) {
    return std::stoi(redirect_uri.substr(redirect_uri.rfind(':') + 1));
}
} // namespace

// The listener serves its connections side by side: idle ones do not hold the redirect back, a request without
// this dialog's state is answered and ends nothing, and a refused redirect gets a page that says so.
TEST_F(Dialog, TheListenerServesSideBySideAndOnlyItsOwnStateEndsTheSignIn) {
    RecordingBrowser browser;
    eng::DesktopFacebook fb(queue, http, {"http://127.0.0.1:1/", "http://127.0.0.1:1/", "kt", 30});
    log_in(fb);
    auto q = browser.query();
    ASSERT_TRUE(q.count("redirect_uri") && q.count("state"));
    const int port = port_of(q["redirect_uri"]);
    std::vector<int> idle;
    // These connections send nothing and stay open until the end of the test; a listener that
    // served one at a time would be stuck on the first.
    for (int i = 0; i < 200; ++i)
        idle.push_back(connect_to(port));

    for (const std::string stray : {"/callback?code=planted&state=wrong", "/callback?code=planted", "/other?x=1"}) {
        const std::string answer = get(port, stray);
        EXPECT_EQ(answer.find("200 OK"), std::string::npos) << stray;
        EXPECT_EQ(answer.find("You can close this window"), std::string::npos) << stray;
        // An ended sign-in would show only after a drain, so the check that follows needs this
        // one.
        queue.drain();
        EXPECT_FALSE(answered) << stray << " ended the sign-in";
    }
    const std::string refused = get(port, "/callback?error=access_denied&state=" + q["state"]);
    EXPECT_NE(refused.find("did not complete"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("You can close this window"), std::string::npos);
    wait(5);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->cancelled);
    EXPECT_TRUE(http.posts.empty()) << "no exchange for a refused dialog";
    for (int fd : idle)
        ::close(fd);
}

// The token outlives the process in the credential store, under the Graph address that issued it; a token the
// Graph refuses and a log-out forget it.
TEST_F(Dialog, TheTokenIsKeptAcrossRunsUntilRefusedOrLoggedOut) {
    const std::string dir = std::string(::testing::TempDir()) + "fb-keep";
    // The folder is not made again here; creating it is left to CredentialFile.
    std::filesystem::remove_all(dir);
    const std::string path = dir + "/" + eng::CredentialFile::kFileName;
    const eng::OAuthFacebookOptions options{"http://127.0.0.1:1/", "http://graph.test/", "kt", 1};
    {
        eng::CredentialFile store(path);
        // Each key is a name, a space and the Graph address. The inner scope ends before the next
        // store is opened, which therefore has to read the values from disk.
        store.put("facebook_token http://graph.test/", "tok-kept");
        store.put("facebook_user http://graph.test/", "100000000000001");
    }
    eng::CredentialFile store(path);
    {
        eng::DesktopFacebook elsewhere(queue, http, {"http://127.0.0.1:1/", "http://other.test/", "kt", 1}, &store);
        EXPECT_FALSE(elsewhere.is_logged_in()) << "a token goes to the Graph that issued it only";
    }
    eng::DesktopFacebook fb(queue, http, options, &store);
    ASSERT_TRUE(fb.is_logged_in());
    EXPECT_EQ(fb.access_token_user_id(), "100000000000001");

    http.route_body("http://graph.test/me/friends?access_token=tok-kept", R"({"data":[]})");
    bool done = false;
    fb.api_get("/me/friends", [&](const eng::FacebookResult& r) { done = r.error.empty(); });
    queue.drain();
    EXPECT_TRUE(done);
    EXPECT_TRUE(fb.is_logged_in());

    // Replaces the good answer for the same address. The accepted request had to come first, since
    // the refusal costs the client its token.
    http.route("http://graph.test/me/friends?access_token=tok-kept", [](const std::string&) {
        eng::HttpResponse r;
        r.status = 400;
        r.error = "HTTP 400";
        r.body = R"({"error":{"message":"Invalid OAuth access token.","type":"OAuthException","code":190}})";
        return r;
    });
    fb.api_get("/me/friends", [](const eng::FacebookResult&) {});
    queue.drain();
    EXPECT_FALSE(fb.is_logged_in());
    // A new CredentialFile reads the disk, so this shows that the token is gone from the file and
    // not just from the open store.
    EXPECT_EQ(eng::CredentialFile(path).get("facebook_token http://graph.test/"), "");

    // The refusal has removed the token, so the log-out needs a new entry and a new client to pick
    // it up.
    store.put("facebook_token http://graph.test/", "tok-2");
    store.put("facebook_user http://graph.test/", "100000000000001");
    eng::DesktopFacebook again(queue, http, options, &store);
    ASSERT_TRUE(again.is_logged_in());
    again.log_out();
    EXPECT_EQ(eng::CredentialFile(path).get("facebook_token http://graph.test/"), "");
}
