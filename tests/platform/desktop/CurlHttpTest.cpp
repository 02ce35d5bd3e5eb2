/*
 * Checks eng::CurlHttp against a local peer process: statuses, the body cap, redirects, form
 * posts, picture decoding and the order in which work is done. Requests complete through a
 * MainQueue that the test drains itself, so a callback runs on the test's thread and can write to
 * its locals. Where a test counts what the peer was asked, it compares the peer's printed lines
 * before and after, with a short sleep to let late lines arrive.
 */
#include "platform/desktop/CurlHttp.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <unistd.h>

#include "platform/Json.h"
#include "support/peers/PeerProcess.h"

using namespace std::chrono_literals;
using eng::CurlHttp;
using eng::HttpResponse;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kMiB = 1024 * 1024;

// The static peer lives as long as the suite, whereas the queue and client are new for each test.
// Kept pictures therefore do not pass from one test to another, but the peer's line counts do.
class CurlHttpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { peer_ = new PeerProcess("http_peer.js"); }
    static void TearDownTestSuite() {
        delete peer_;
        peer_ = nullptr;
    }

    static std::string url(const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(peer_->port()) + path;
    }

    // Runs the main thread's part until the request completes.
    HttpResponse wait(std::optional<HttpResponse>& slot) {
        auto deadline = Clock::now() + 10s;
        // Ends at the first completion or after ten seconds. In the second case the check below
        // fails and the caller gets a default response to go on with.
        while (!slot && Clock::now() < deadline) {
            queue.drain();
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_TRUE(slot) << "no completion";
        return slot.value_or(HttpResponse{});
    }
    HttpResponse get(const std::string& path, bool decode_image = false) {
        std::optional<HttpResponse> slot;
        http.get(url(path), decode_image, [&](const HttpResponse& r) { slot = r; });
        return wait(slot);
    }

    static inline PeerProcess* peer_ = nullptr;
    // Must stay above http: the client is built with the queue and, as members are destroyed in
    // reverse, is gone before it.
    eng::MainQueue queue;
    CurlHttp http{queue};
};

struct GetCase {
    const char* name;
    std::string path;
    long status;
    std::string error; // a part of the error text; empty: success
    std::size_t body_size;
    bool at_most = false; // body_size is a bound: a cut body ends where the server's pieces did
};

// Inherits the static setup as a separate suite, so these cases get a peer started for them.
class CurlHttpGet : public CurlHttpTest, public ::testing::WithParamInterface<GetCase> {};

TEST_P(CurlHttpGet, Answers) {
    const GetCase& c = GetParam();
    HttpResponse r = get(c.path);
    EXPECT_EQ(r.status, c.status);
    if (c.error.empty())
        EXPECT_TRUE(r.ok()) << r.error;
    else
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    // A body cut while streaming has no exact size to expect, so only the cap is checked there.
    if (c.at_most)
        EXPECT_LE(r.body.size(), c.body_size);
    else
        EXPECT_EQ(r.body.size(), c.body_size);
    EXPECT_FALSE(r.image);
}

// The cap is 10 MiB, 10485760 bytes: a body of that size passes and one byte more fails, whether
// announced or streamed. The fifth redirect is still followed; the sixth is not, and its 302 is
// what the caller gets.
INSTANTIATE_TEST_SUITE_P(
    CurlHttpCases, CurlHttpGet,
    ::testing::Values(GetCase{"Text", "/text", 200, "", 5}, GetCase{"NotFound", "/status/404", 404, "HTTP 404", 10},
                      GetCase{"ServerError", "/status/503", 503, "HTTP 503", 10},
                      GetCase{"BodyAtTheCap", "/bytes/" + std::to_string(10 * kMiB), 200, "", 10 * kMiB},
                      // Announced too long: refused before the body; streamed too long: cut at the cap.
                      GetCase{"BodyOverTheCap", "/bytes/" + std::to_string(10 * kMiB + 1), 200, "body larger", 0},
                      GetCase{"StreamOverTheCap", "/chunked/" + std::to_string(10 * kMiB + 1), 200, "body larger",
                              10 * kMiB, true},
                      GetCase{"FiveRedirects", "/redirect/5", 200, "", 7},
                      GetCase{"SixRedirects", "/redirect/6", 302, "redirect", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CurlHttpTest, RefusedConnectionIsAnErrorWithoutStatus) {
    std::optional<HttpResponse> slot;
    // Relies on port 1 of the loopback address having no listener. With no answer read, the status
    // remains 0.
    http.get("http://127.0.0.1:1/", false, [&](const HttpResponse& r) { slot = r; });
    HttpResponse r = wait(slot);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.ok());
}

TEST_F(CurlHttpTest, PostsMultipartFieldsAndFiles) {
    // The explicit length of 11 carries the data past its zero byte, where a plain C string would
    // end.
    std::string bytes("\x89PNG\0\x01\xff end", 11);
    std::vector<eng::FormField> fields = {
        {"user", "ann", "", ""},
        {"note", "a b&c=d \xc3\xa9", "", ""},
        {"pic", bytes, "p.png", "image/png"},
    };
    std::optional<HttpResponse> slot;
    http.post_form(url("/form"), fields, [&](const HttpResponse& r) { slot = r; });
    HttpResponse r = wait(slot);
    ASSERT_TRUE(r.ok()) << r.error;
    auto answer = eng::Json::parse(r.body);
    EXPECT_TRUE(answer["expect"].is_null()) << "no Expect: 100-continue";
    ASSERT_EQ(answer["fields"].size(), 3u);
    EXPECT_EQ(answer["fields"][0].dump(), R"({"name":"user","value":"ann"})");
    EXPECT_EQ(answer["fields"][1]["value"], "a b&c=d \xc3\xa9");
    EXPECT_EQ(answer["fields"][2]["filename"], "p.png");
    EXPECT_EQ(answer["fields"][2]["type"], "image/png");
    // Base64 of the eleven bytes above, which shows that the zero and the bytes over 127 arrived
    // unchanged.
    EXPECT_EQ(answer["fields"][2]["base64"], "iVBORwAB/yBlbmQ=");
}

TEST_F(CurlHttpTest, DecodesPicturesOffTheMainThread) {
    // A 3x2 picture with distinct pixels, so that rows and channels are checked.
    std::vector<unsigned char> rgba;
    // The red value runs 0, 40, 80 up to 200 and the blue one from 255 down to 250, so a swapped
    // row, pixel or channel changes the result.
    for (int i = 0; i < 6; ++i)
        rgba.insert(rgba.end(), {static_cast<unsigned char>(40 * i), 7, static_cast<unsigned char>(255 - i), 200});
    auto file = std::filesystem::temp_directory_path() / ("kt-pic-" + std::to_string(::getpid()) + ".png");
    // The last argument is the length of a row in bytes, three pixels of four.
    ASSERT_TRUE(stbi_write_png(file.c_str(), 3, 2, 4, rgba.data(), 3 * 4));

    HttpResponse r = get("/file?path=" + file.string(), true);
    // Removed only now because the peer was given just the path and had to read the file itself.
    std::filesystem::remove(file);
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_TRUE(r.image);
    EXPECT_EQ(r.image->width, 3);
    EXPECT_EQ(r.image->height, 2);
    EXPECT_EQ(r.image->rgba, rgba);

    // A failed decode sets the error and leaves the picture empty, but the body is still
    // delivered.
    HttpResponse text = get("/text", true);
    EXPECT_NE(text.error.find("not an image"), std::string::npos) << text.error;
    EXPECT_EQ(text.body, "hello");
    EXPECT_FALSE(text.image);
}

TEST_F(CurlHttpTest, PicturesOtherThanWholePngOrJpegAreRefusedAndTheWorkerGoesOn) {
    const std::pair<const char*, const char*> cases[] = {
        {"truncated", "not a picture"}, {"oversized", "image too large (30000x30000)"},
        {"gif", "not an image"},        {"bmp", "not an image"},
        {"pgm", "not an image"},        {"hdr", "not an image"},
        {"tga", "not an image"},        {"psd", "not an image"},
        {"webp", "not an image"},
    };
    for (auto& [kind, error] : cases) {
        SCOPED_TRACE(kind);
        HttpResponse r = get(std::string("/picture/") + kind, true);
        EXPECT_NE(r.error.find(error), std::string::npos) << r.error;
        EXPECT_FALSE(r.image);
        // Asked on the same client after each refusal, to show that one bad picture does not stop
        // the next.
        HttpResponse next = get("/picture/png", true);
        ASSERT_TRUE(next.image) << next.error;
        EXPECT_EQ(next.image->width, 2);
    }
}

TEST_F(CurlHttpTest, APictureDecodedLatelyIsHandedOutAgainAndAFailureIsAskedAgain) {
    // Earlier tests may have asked for the same picture, so their lines are subtracted.
    const int pictures = peer_->count("GET /picture/png");
    HttpResponse first = get("/picture/png", true);
    HttpResponse again = get("/picture/png", true);
    ASSERT_TRUE(first.image && again.image) << first.error << again.error;
    EXPECT_EQ(again.image, first.image) << "the same decoded picture";
    std::this_thread::sleep_for(200ms); // the peer's request lines come in on their own
    EXPECT_EQ(peer_->count("GET /picture/png") - pictures, 1);

    const int failures = peer_->count("GET /picture/gif");
    EXPECT_FALSE(get("/picture/gif", true).image);
    EXPECT_FALSE(get("/picture/gif", true).image);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(peer_->count("GET /picture/gif") - failures, 2) << "only pictures that decoded are kept";

    eng::CurlHttpOptions none;
    // With no room to keep pictures, this client asks the peer both times, which takes the count
    // from one to three.
    none.recent_picture_bytes = 0;
    CurlHttp fresh{queue, none};
    for (int i = 0; i < 2; ++i) {
        std::optional<HttpResponse> slot;
        fresh.get(url("/picture/png"), true, [&](const HttpResponse& r) { slot = r; });
        EXPECT_TRUE(wait(slot).image);
    }
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(peer_->count("GET /picture/png") - pictures, 3) << "none kept when no room is given";
}

TEST_F(CurlHttpTest, PicturesGoAFewAtATimeOncePerAddressAndNeverHoldUpOtherRequests) {
    // The descriptor opened for the listing is in both counts, so it drops out of the difference.
    auto open_descriptors = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}); };
    const auto descriptors = open_descriptors();
    const int before = peer_->count("GET /hold/");
    std::vector<std::optional<HttpResponse>> done(12);
    for (int i = 0; i < 12; ++i) {
        // Twelve asks for nine addresses: 0, 1 and 2 are asked twice.
        const std::string path = "/hold/" + std::to_string(i < 9 ? i : i - 9);
        http.get(url(path), true, [&done, i](const HttpResponse& r) { done[i] = r; });
    }
    // Completes while the /hold answers are still kept back by the peer, so it cannot have queued
    // behind them.
    HttpResponse text = get("/text");
    EXPECT_TRUE(text.ok()) << "a request that is not a picture does not wait behind them";
    auto started = [&] { return peer_->count("GET /hold/") - before; };
    for (auto until = Clock::now() + 5s; started() < 4 && Clock::now() < until;)
        std::this_thread::sleep_for(10ms);
    // A pause after the fourth request, so that a fifth, if the limit failed, would be seen by the
    // exact check that follows.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(started(), 4) << "four pictures at once";
    EXPECT_LE(open_descriptors() - descriptors, 6) << "a connection each, and no more";
    auto all_done = [&] { return std::all_of(done.begin(), done.end(), [](auto& d) { return d.has_value(); }); };
    // Later pictures are asked for only as earlier ones finish, so one release does not serve all
    // nine. It is sent again every 200 ms, and the queue is drained in between because only that
    // fills done.
    for (auto until = Clock::now() + 10s; !all_done() && Clock::now() < until;) {
        peer_->send("release");
        for (auto pause = Clock::now() + 200ms; Clock::now() < pause;) {
            queue.drain();
            std::this_thread::sleep_for(5ms);
        }
    }
    ASSERT_TRUE(all_done());
    EXPECT_EQ(peer_->count("GET /hold/") - before, 9) << "once per address";
    for (auto& d : done)
        EXPECT_TRUE(d && d->image) << (d ? d->error : "none");
}

TEST_F(CurlHttpTest, CompletionsRunOnTheMainThreadInDrain) {
    std::thread::id ran_on;
    bool done = false;
    http.get(url("/text"), false, [&](const HttpResponse&) {
        ran_on = std::this_thread::get_id();
        done = true;
    });
    // The request can finish in this time, but nothing drains the queue, so done must still be
    // false.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(done) << "ran before the frame drained the queue";
    queue.drain();
    EXPECT_TRUE(done);
    EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST_F(CurlHttpTest, DestructorIsPromptAndDropsCompletions) {
    int ran = 0;
    auto client = std::make_unique<CurlHttp>(queue);
    client->get(url("/slow"), false, [&](const HttpResponse&) { ++ran; });
    client->get(url("/text"), false, [&](const HttpResponse&) { ++ran; });
    auto deadline = Clock::now() + 5s;
    // Looks at the queue without draining it, which leaves the completion of /text pending for the
    // destructor to deal with.
    while (queue.empty() && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms); // the fast one has completed, not yet run
    auto start = Clock::now();
    // Destroyed with /slow unfinished: it has to return within two seconds, and the later drain
    // must find no callback left to run.
    client.reset();
    EXPECT_LT(Clock::now() - start, 2s);
    queue.drain();
    EXPECT_EQ(ran, 0);
}

} // namespace
