#include "platform/desktop/DesktopFacebook.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/MainQueue.h"
#include "support/FakeHttp.h"

namespace {

// $BROWSER for one test.
struct Browser {
    explicit Browser(const char* program) { ::setenv("BROWSER", program, 1); }
    ~Browser() { ::unsetenv("BROWSER"); }
};

struct Dialog : ::testing::Test {
    eng::MainQueue queue;
    FakeHttp http{queue};
    std::optional<eng::FacebookResult> result;
    bool answered = false;

    void log_in(eng::DesktopFacebook& fb) {
        fb.log_in_with_read_permissions({"public_profile"}, [this](const eng::FacebookResult* r) {
            answered = true;
            if (r)
                result = *r;
        });
    }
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
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->error.empty());
    }
    result.reset();
    answered = false;
    Browser browser("true");
    {
        eng::DesktopFacebook fb(queue, http, {"http://127.0.0.1:1/", "http://127.0.0.1:1/", "kt", 0.2});
        log_in(fb);
        fb.close();
    }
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
    std::string deep(300, '[');
    http.route_body("http://graph.test/v1/me?fields=id&access_token=", deep + std::string(300, ']'));
    got.reset();
    fb.api_get("/me?fields=id", [&](const eng::FacebookResult& r) { got = r; });
    queue.drain();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->dict.is_null()) << "nesting beyond the limit gives no tree";
}
