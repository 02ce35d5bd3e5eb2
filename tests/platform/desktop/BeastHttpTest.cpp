/*
 * Checks eng::BeastHttp against local peers that run as separate processes, looking at the status,
 * error text, body and decoded picture of an answer. A test starts a request whose callback stores
 * the response in an optional, then drains the fixture's MainQueue on its own thread until the
 * optional is filled. What a peer was asked is read from the lines it printed, compared as
 * differences because one peer serves a whole suite and its counts carry over between tests. The
 * TLS fixture builds on the plain one and adds two https peers with different certificates.
 */
#include "platform/desktop/BeastHttp.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stb_image_write.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Json.h"
#include "support/TestCertificate.h"
#include "support/peers/PeerProcess.h"

using namespace std::chrono_literals;
using eng::BeastHttp;
using eng::HttpResponse;

namespace {

using Clock = std::chrono::steady_clock;
// The body cap probed in the table below is ten of these, 10485760 bytes.
constexpr std::size_t kMiB = 1024 * 1024;

// The peer is shared by the whole suite, while gtest builds a new fixture object for each test, so
// a test starts with a client that has made no request yet.
class BeastHttpTest : public ::testing::Test {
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
        // Bounds the wait: a completion that does not come fails the test after ten seconds
        // instead of hanging the run.
        auto deadline = Clock::now() + 10s;
        while (!slot && Clock::now() < deadline) {
            // The callback runs inside this call, on this same thread, so the slot can be read in
            // the loop condition without a lock.
            queue.drain();
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_TRUE(slot) << "no completion";
        // After a timeout the caller gets a default response, so its own checks can still read the
        // fields.
        return slot.value_or(HttpResponse{});
    }
    // Makes the asynchronous call look like a plain one: the callback writes to a local through a
    // reference, and wait() holds this frame open while it drains the queue.
    HttpResponse get(const std::string& path, bool decode_image = false) {
        std::optional<HttpResponse> slot;
        http.get(url(path), decode_image, [&](const HttpResponse& r) { slot = r; });
        return wait(slot);
    }
    // The peer's lines come through a pipe and can lag its answers: a request of a path of its own, waited for
    // in the output, puts every earlier line in before counting.
    int count_logged(const std::string& prefix) {
        // Static, so the numbers go on rising from test to test. The peer outlives a test, and a
        // mark used twice would be found in its old output at once.
        static int marks = 0;
        const std::string mark = "/mark-" + std::to_string(++marks);
        get(mark);
        EXPECT_TRUE(peer_->wait_for("GET " + mark)) << "the peer printed no " << mark;
        return peer_->count(prefix);
    }

    static inline PeerProcess* peer_ = nullptr;
    // Declared before http, which is given it on construction. Members are destroyed in reverse
    // order, so the client goes while its queue still exists.
    eng::MainQueue queue;
    BeastHttp http{queue};
};

// One row of the table test. The name becomes the suffix of the test's name, where gtest wants it
// unique and made of letters, digits and underscores.
struct GetCase {
    const char* name;
    std::string path;
    long status;
    std::string error; // a part of the error text; empty: success
    std::size_t body_size;
    bool at_most = false; // body_size is a bound: a cut body ends where the server's pieces did
};

// A suite of its own to gtest, so the static setup it inherits runs again and starts another peer
// for these cases.
class BeastHttpGet : public BeastHttpTest, public ::testing::WithParamInterface<GetCase> {};

TEST_P(BeastHttpGet, Answers) {
    const GetCase& c = GetParam();
    std::string path = c.path;
    // The table is built before the peer runs, so its port is not known there. A case writes
    // {port} instead and the first such marker, six characters long, is replaced here.
    if (auto at = path.find("{port}"); at != std::string::npos)
        path.replace(at, 6, std::to_string(peer_->port()));
    HttpResponse r = get(path);
    EXPECT_EQ(r.status, c.status);
    // Status and body size are checked for failures too: the 404 case expects an error and still
    // its ten bytes of body.
    if (c.error.empty())
        EXPECT_TRUE(r.ok()) << r.error;
    else
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    if (c.at_most)
        EXPECT_LE(r.body.size(), c.body_size);
    else
        EXPECT_EQ(r.body.size(), c.body_size);
    EXPECT_FALSE(r.image);
}

// Five redirects are followed to a 200, while with six the client gives up and the caller sees a
// 302. The number in /bytes and /chunked is the body size: 10485760 passes and 10485761 does not.
// In RedirectUpAndWithAQuery the location, with its escapes undone, is ../../text?q=1, which
// against /a/b/to resolves to /text?q=1.
INSTANTIATE_TEST_SUITE_P(
    BeastHttpCases, BeastHttpGet,
    ::testing::Values(
        GetCase{"Text", "/text", 200, "", 5}, GetCase{"NotFound", "/status/404", 404, "HTTP 404", 10},
        GetCase{"ServerError", "/status/503", 503, "HTTP 503", 10},
        GetCase{"BodyAtTheCap", "/bytes/" + std::to_string(10 * kMiB), 200, "", 10 * kMiB},
        // Announced too long: refused before the body; streamed too long: cut at the cap.
        GetCase{"BodyOverTheCap", "/bytes/" + std::to_string(10 * kMiB + 1), 200, "body larger", 0},
        GetCase{"StreamOverTheCap", "/chunked/" + std::to_string(10 * kMiB + 1), 200, "body larger", 10 * kMiB, true},
        GetCase{"Chunked", "/chunked/100000", 200, "", 100000}, GetCase{"FiveRedirects", "/redirect/5", 200, "", 7},
        GetCase{"SixRedirects", "/redirect/6", 302, "redirect", 0},
        // Relative addresses are resolved against the one that answered.
        GetCase{"RedirectToASibling", "/to?location=text", 200, "", 5},
        GetCase{"RedirectUpAndWithAQuery", "/a/b/to?location=../../text%3Fq%3D1", 200, "", 5},
        GetCase{"RedirectWithoutScheme", "/to?location=//127.0.0.1:{port}/text", 200, "", 5},
        GetCase{"PermanentRedirect", "/to?status=308&location=/text", 200, "", 5},
        // Only http and https are followed.
        GetCase{"RedirectToFtpRefused", "/to?location=ftp://127.0.0.1/text", 302, "redirect refused", 0},
        GetCase{"RedirectToAFileRefused", "/to?location=file:///etc/passwd", 302, "redirect refused", 0},
        GetCase{"RedirectToWsRefused", "/to?location=ws://127.0.0.1:{port}/text", 302, "redirect refused", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BeastHttpTest, RefusedConnectionIsAnErrorWithoutStatus) {
    std::optional<HttpResponse> slot;
    // Relies on nothing listening on port 1 of the loopback address. The status stays 0 because no
    // HTTP answer was read.
    http.get("http://127.0.0.1:1/", false, [&](const HttpResponse& r) { slot = r; });
    HttpResponse r = wait(slot);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.ok());
}

TEST_F(BeastHttpTest, AConnectionThatNeverAnswersTimesOutAfterTheConnectTimeout) {
    // A listener whose queue is full: the kernel drops further connection attempts, as a black hole does.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at 0, so the kernel picks a free one at bind; getsockname then writes the
    // chosen port back into this struct for the connects below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::vector<int> fillers;
    // Nobody accepts these connections, so they use up the queue's room. They are nonblocking
    // because a connect that gets no answer would otherwise stall the test here.
    for (int i = 0; i < 3; ++i) {
        fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        ::connect(fillers.back(), reinterpret_cast<sockaddr*>(&address), length);
    }
    // Gives the fillers time to take their places before the client tries.
    std::this_thread::sleep_for(50ms);

    eng::BeastHttpOptions quick;
    // The error text has to name this same limit. The three seconds allowed below leave room for a
    // slow machine and still tell this limit from a much longer one.
    quick.connect_timeout_ms = 300;
    // Built on the fixture's queue, so wait() serves this client as well.
    BeastHttp client{queue, quick};
    std::optional<HttpResponse> slot;
    const auto start = Clock::now();
    client.get("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/text", false,
               [&](const HttpResponse& r) { slot = r; });
    HttpResponse r = wait(slot);
    EXPECT_LT(Clock::now() - start, 3s);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error.find("timed out after 300 ms"), std::string::npos) << r.error;
    for (int fd : fillers)
        ::close(fd);
    ::close(listener);
}

TEST_F(BeastHttpTest, KeepsTheConnectionForTheNextRequestAndSaysWhoItIs) {
    // The peer answers /conn with what it saw of the request. The same port in both answers means
    // the same TCP connection.
    HttpResponse first = get("/conn");
    HttpResponse second = get("/conn");
    ASSERT_TRUE(first.ok() && second.ok()) << first.error << second.error;
    auto a = eng::Json::parse(first.body);
    auto b = eng::Json::parse(second.body);
    EXPECT_EQ(a["port"], b["port"]) << "the second request went on the first one's connection";
    EXPECT_EQ(a["agent"], "kalvo-tenri");
    EXPECT_TRUE(a["encoding"].is_null()) << "no compressed bodies asked for";
}

TEST_F(BeastHttpTest, AKeptConnectionTheServerEndedIsReplacedUnnoticed) {
    // Closed while idle: seen before the request goes.
    ASSERT_TRUE(get("/bye").ok());
    // Lets the peer's close arrive while the connection is idle. Without the pause the next
    // request could race with it and exercise the second half of this test instead.
    std::this_thread::sleep_for(100ms);
    HttpResponse after_bye = get("/text");
    EXPECT_TRUE(after_bye.ok()) << after_bye.error;
    EXPECT_EQ(after_bye.body, "hello");

    // Closed when the request arrives: sent once more on a fresh connection.
    const int dropped = count_logged("dropped");
    const int texts = count_logged("GET /text");
    ASSERT_TRUE(get("/drop-next").ok());
    HttpResponse after_drop = get("/text");
    EXPECT_TRUE(after_drop.ok()) << after_drop.error;
    EXPECT_EQ(after_drop.body, "hello");
    EXPECT_EQ(count_logged("dropped") - dropped, 1);
    EXPECT_EQ(count_logged("GET /text") - texts, 2) << "dropped once, then answered";
}

// The client's half-closed connections to the peer: ones the server closed and the client has not.
int half_closed_to(int port) {
    int n = 0;
    // A socket is listed in the table of its address family, so both are read. A table that cannot
    // be opened adds nothing to the count.
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line); // the heading
        while (std::getline(in, line)) {
            std::istringstream row(line);
            std::string slot, local, remote, state;
            row >> slot >> local >> remote >> state;
            const auto colon = remote.rfind(':');
            // State 08 is CLOSE_WAIT: the remote end has closed and the local one has not. Ports
            // are in hexadecimal, so a remote of 0100007F:1F90 stands for port 8080.
            if (state == "08" && colon != std::string::npos && std::stoi(remote.substr(colon + 1), nullptr, 16) == port)
                ++n;
        }
    }
    return n;
}

TEST_F(BeastHttpTest, AnIdleConnectionTheServerClosesIsClosedAtOnce) {
    ASSERT_TRUE(get("/bye").ok());
    // Starts above zero so that the table is read at least once.
    int lingering = 1;
    // Polls for up to 100 times 20 ms, two seconds in all. No request is made and the queue is not
    // drained meanwhile, so the client has to notice the close by itself.
    for (int i = 0; i < 100 && lingering > 0; ++i) {
        std::this_thread::sleep_for(20ms);
        lingering = half_closed_to(peer_->port());
    }
    EXPECT_EQ(lingering, 0) << "left half-closed until next wanted";
    EXPECT_TRUE(get("/text").ok());
}

TEST_F(BeastHttpTest, PostsMultipartFieldsAndFiles) {
    // The length is given because the data holds a zero byte; without it the string would end
    // after the first four bytes.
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
    // Comparing the whole object also shows that a plain field arrives without a file name or
    // type.
    EXPECT_EQ(answer["fields"][0].dump(), R"({"name":"user","value":"ann"})");
    EXPECT_EQ(answer["fields"][1]["value"], "a b&c=d \xc3\xa9");
    EXPECT_EQ(answer["fields"][2]["filename"], "p.png");
    EXPECT_EQ(answer["fields"][2]["type"], "image/png");
    // The peer reports file content as base64, as JSON text cannot carry arbitrary bytes. Eleven
    // bytes make sixteen characters, the last one padding.
    EXPECT_EQ(answer["fields"][2]["base64"], "iVBORwAB/yBlbmQ=");
}

TEST_F(BeastHttpTest, ARedirectedFormGoesAgainOnlyWhereTheSameMethodIsAskedFor) {
    const std::vector<eng::FormField> fields = {{"user", "ann", "", ""}};
    auto post = [&](const std::string& path) {
        std::optional<HttpResponse> slot;
        http.post_form(url(path), fields, [&](const HttpResponse& r) { slot = r; });
        return wait(slot);
    };
    // 303 asks for the new address to be fetched with GET, so the form is not sent along.
    HttpResponse see_other = post("/to?status=303&location=/text");
    EXPECT_TRUE(see_other.ok()) << see_other.error;
    EXPECT_EQ(see_other.body, "hello") << "fetched with GET";
    // 307 keeps the method, so the form has to be sent a second time. /form reports the fields it
    // received, which shows that the body went too.
    HttpResponse temporary = post("/to?status=307&location=/form");
    ASSERT_TRUE(temporary.ok()) << temporary.error;
    EXPECT_EQ(eng::Json::parse(temporary.body)["fields"][0].dump(), R"({"name":"user","value":"ann"})");
}

TEST_F(BeastHttpTest, DecodesPicturesOffTheMainThread) {
    // A 3x2 picture with distinct pixels, so that rows and channels are checked.
    std::vector<unsigned char> rgba;
    // Pixel i is {40 * i, 7, 255 - i, 200}, so the last one is {200, 7, 250, 200}. The alpha below
    // 255 shows that the fourth channel survives.
    for (int i = 0; i < 6; ++i)
        rgba.insert(rgba.end(), {static_cast<unsigned char>(40 * i), 7, static_cast<unsigned char>(255 - i), 200});
    // The process id keeps test processes running side by side from sharing one file.
    auto file = std::filesystem::temp_directory_path() / ("kt-pic-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(stbi_write_png(file.c_str(), 3, 2, 4, rgba.data(), 3 * 4));

    // The peer is given the path and not the content, so the file is removed only after the answer
    // is in.
    HttpResponse r = get("/file?path=" + file.string(), true);
    std::filesystem::remove(file);
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_TRUE(r.image);
    EXPECT_EQ(r.image->width, 3);
    EXPECT_EQ(r.image->height, 2);
    EXPECT_EQ(r.image->rgba, rgba);

    // A body that cannot be decoded is still handed over, together with the error.
    HttpResponse text = get("/text", true);
    EXPECT_NE(text.error.find("not an image"), std::string::npos) << text.error;
    EXPECT_EQ(text.body, "hello");
    EXPECT_FALSE(text.image);
}

TEST_F(BeastHttpTest, PicturesOtherThanWholePngOrJpegAreRefusedAndTheWorkerGoesOn) {
    // The second text is a part of the expected error. At four bytes a pixel, 30000x30000 would
    // take 3.6 GB once decoded, so its size alone has to be reason enough to refuse it.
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
        // A good picture after each refusal, on the same client, shows that the failure did not
        // stop later decoding.
        HttpResponse next = get("/picture/png", true);
        ASSERT_TRUE(next.image) << next.error;
        EXPECT_EQ(next.image->width, 2);
    }
}

TEST_F(BeastHttpTest, APictureDecodedLatelyIsHandedOutAgainAndAFailureIsAskedAgain) {
    const int pictures = count_logged("GET /picture/png");
    HttpResponse first = get("/picture/png", true);
    HttpResponse again = get("/picture/png", true);
    ASSERT_TRUE(first.image && again.image) << first.error << again.error;
    EXPECT_EQ(again.image, first.image) << "the same decoded picture";
    EXPECT_EQ(count_logged("GET /picture/png") - pictures, 1);

    const int failures = count_logged("GET /picture/gif");
    EXPECT_FALSE(get("/picture/gif", true).image);
    EXPECT_FALSE(get("/picture/gif", true).image);
    EXPECT_EQ(count_logged("GET /picture/gif") - failures, 2) << "only pictures that decoded are kept";

    eng::BeastHttpOptions none;
    // With no room, both asks of the second client reach the peer. The count then stands at three:
    // one from the first client and two from this one.
    none.recent_picture_bytes = 0;
    BeastHttp fresh{queue, none};
    for (int i = 0; i < 2; ++i) {
        std::optional<HttpResponse> slot;
        fresh.get(url("/picture/png"), true, [&](const HttpResponse& r) { slot = r; });
        EXPECT_TRUE(wait(slot).image);
    }
    EXPECT_EQ(count_logged("GET /picture/png") - pictures, 3) << "none kept when no room is given";
}

TEST_F(BeastHttpTest, PicturesGoAFewAtATimeOncePerAddressAndNeverHoldUpOtherRequests) {
    // The listing opens a descriptor of its own, which is in both counts and so cancels out in the
    // difference.
    auto open_descriptors = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}); };
    // The worker's own descriptors (its event loop's) come with its first request.
    ASSERT_TRUE(get("/text").ok());
    const auto descriptors = open_descriptors();
    const int before = peer_->count("GET /hold/");
    std::vector<std::optional<HttpResponse>> done(12);
    for (int i = 0; i < 12; ++i) {
        // Twelve asks for nine addresses: 0, 1 and 2 are asked twice.
        const std::string path = "/hold/" + std::to_string(i < 9 ? i : i - 9);
        http.get(url(path), true, [&done, i](const HttpResponse& r) { done[i] = r; });
    }
    // The /hold answers are kept back until the peer is told to release them, so this one can
    // complete only by getting past them.
    HttpResponse text = get("/text");
    EXPECT_TRUE(text.ok()) << "a request that is not a picture does not wait behind them";
    auto started = [&] { return peer_->count("GET /hold/") - before; };
    for (auto until = Clock::now() + 5s; started() < 4 && Clock::now() < until;)
        std::this_thread::sleep_for(10ms);
    // Four have started by now; the extra time would let a fifth show up if the limit did not
    // hold.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(started(), 4) << "four pictures at once";
    EXPECT_LE(open_descriptors() - descriptors, 6) << "a connection each, and no more";
    auto all_done = [&] { return std::all_of(done.begin(), done.end(), [](auto& d) { return d.has_value(); }); };
    // Nine addresses at four a time need more than one round, and a later one is asked for only
    // when an earlier one is finished. The release is therefore repeated every 200 ms until all
    // twelve callbacks have run.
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

TEST_F(BeastHttpTest, CompletionsRunOnTheMainThreadInDrain) {
    std::thread::id ran_on;
    bool done = false;
    http.get(url("/text"), false, [&](const HttpResponse&) {
        ran_on = std::this_thread::get_id();
        done = true;
    });
    // Time enough for the request to finish, with nobody draining the queue.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(done) << "ran before the frame drained the queue";
    queue.drain();
    EXPECT_TRUE(done);
    EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST_F(BeastHttpTest, DestructorIsPromptAndDropsCompletions) {
    int ran = 0;
    auto client = std::make_unique<BeastHttp>(queue);
    client->get(url("/slow"), false, [&](const HttpResponse&) { ++ran; });
    client->get(url("/text"), false, [&](const HttpResponse&) { ++ran; });
    auto deadline = Clock::now() + 5s;
    // Waits without draining, so that the completion of /text is still in the queue when the
    // client is destroyed.
    while (queue.empty() && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms); // the fast one has completed, not yet run
    auto start = Clock::now();
    // One request is unfinished and one completion is queued. The destructor must not sit out
    // /slow, and the drain after it must run neither callback.
    client.reset();
    EXPECT_LT(Clock::now() - start, 2s);
    queue.drain();
    EXPECT_EQ(ran, 0);
}

// https against a local TLS peer: one certificate for 127.0.0.1, one for another name.
class BeastHttpTls : public BeastHttpTest {
protected:
    static void SetUpTestSuite() {
        // This function hides the base's static one, so the call has to be written out. It starts
        // the plain peer, which the redirect from http needs.
        BeastHttpTest::SetUpTestSuite();
        matching_ = new TestCertificate("IP:127.0.0.1");
        other_name_ = new TestCertificate("DNS:elsewhere.invalid");
        // If either certificate is missing, both TLS peers stay null, and SetUp() skips the tests
        // on that sign.
        if (matching_->ok() && other_name_->ok()) {
            tls_peer_ = new PeerProcess("http_peer.js", {"--tls", matching_->cert(), matching_->key()});
            wrong_peer_ = new PeerProcess("http_peer.js", {"--tls", other_name_->cert(), other_name_->key()});
        }
    }
    static void TearDownTestSuite() {
        // Deleting null does nothing, so a skipped suite is torn down the same way. The peers go
        // before the certificates they were started with.
        delete tls_peer_;
        delete wrong_peer_;
        delete matching_;
        delete other_name_;
        tls_peer_ = wrong_peer_ = nullptr;
        matching_ = other_name_ = nullptr;
        BeastHttpTest::TearDownTestSuite();
    }
    void SetUp() override {
        if (!tls_peer_)
            GTEST_SKIP() << "openssl could not make a test certificate";
    }
    static std::string secure(const PeerProcess& peer, const std::string& path) {
        return "https://127.0.0.1:" + std::to_string(peer.port()) + path;
    }
    // Like get(), but for a client and a full address of the caller's choice. The client must be
    // built on the fixture's queue, as wait() drains that one.
    HttpResponse fetch(BeastHttp& client, const std::string& address) {
        std::optional<HttpResponse> slot;
        client.get(address, false, [&](const HttpResponse& r) { slot = r; });
        return wait(slot);
    }
    // Names the peer's own certificate as the authority to trust, so the peer can be verified
    // without the system's store.
    static eng::BeastHttpOptions trusting(const TestCertificate& certificate) {
        eng::BeastHttpOptions options;
        options.ca_file = certificate.cert();
        return options;
    }

    static inline TestCertificate* matching_ = nullptr;
    static inline TestCertificate* other_name_ = nullptr;
    static inline PeerProcess* tls_peer_ = nullptr;
    static inline PeerProcess* wrong_peer_ = nullptr;
};

TEST_F(BeastHttpTls, FetchesOverHttpsKeepsTheConnectionAndFollowsARedirectFromHttp) {
    BeastHttp client{queue, trusting(*matching_)};
    HttpResponse text = fetch(client, secure(*tls_peer_, "/text"));
    ASSERT_TRUE(text.ok()) << text.error;
    EXPECT_EQ(text.body, "hello");
    HttpResponse a = fetch(client, secure(*tls_peer_, "/conn"));
    HttpResponse b = fetch(client, secure(*tls_peer_, "/conn"));
    ASSERT_TRUE(a.ok() && b.ok()) << a.error << b.error;
    EXPECT_EQ(eng::Json::parse(a.body)["port"], eng::Json::parse(b.body)["port"]);

    // Begins at the plain peer and ends at the TLS one, so a single request has to change scheme
    // and port on the way.
    HttpResponse upgraded = fetch(client, url("/to?location=" + secure(*tls_peer_, "/text")));
    EXPECT_TRUE(upgraded.ok()) << upgraded.error;
    EXPECT_EQ(upgraded.body, "hello");
}

TEST_F(BeastHttpTls, RefusesACertificateThatIsNotTrustedOrNamesAnotherHost) {
    struct Case {
        const char* name;
        PeerProcess* peer;
        const TestCertificate* trusted; // null: the system's only
    };
    // The first peer has the right name but an unknown issuer. The second one's certificate is
    // trusted, which leaves the wrong name as the reason to refuse it.
    for (const Case& c : {Case{"untrusted", tls_peer_, nullptr}, Case{"another name", wrong_peer_, other_name_}}) {
        SCOPED_TRACE(c.name);
        const int asked = c.peer->count("GET /text");
        BeastHttp client{queue, c.trusted ? trusting(*c.trusted) : eng::BeastHttpOptions{}};
        HttpResponse r = fetch(client, secure(*c.peer, "/text"));
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.error.find("certificate verify failed"), std::string::npos) << r.error;
        // Leaves time for a request line to come through the pipe, as a count taken at once could
        // miss it.
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(c.peer->count("GET /text") - asked, 0) << "nothing was asked of it";
    }
}

} // namespace
