/*
 * Runs a browser log-in whose answer comes back over a loopback HTTP listener. The log-in call
 * opens the listening socket, starts the browser and leaves a thread to wait for the redirect or
 * the deadline. That thread touches no log-in result itself: it posts to the main queue, where the
 * redirect is passed on for the code exchange or the log-in is cancelled. The Dialog holds what
 * one attempt needs, and its presence marks a log-in as open. Destroying it stops and joins the
 * thread before the socket is closed.
 */
#include "platform/desktop/DesktopFacebook.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/PercentEncoding.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/desktop/OAuthRedirect.h"

namespace eng {

namespace {
constexpr const char* kCallbackPath = "/callback";
constexpr size_t kMaxRequest = 8192;

// The browser named by $BROWSER (its first entry when it lists several), else the desktop's opener.
std::string browser() {
    const char* env = std::getenv("BROWSER");
    std::string b = env ? env : "";
    // With no colon, find gives npos and the whole value is kept. "firefox:chromium" gives
    // "firefox"; an unset variable or a leading colon gives the xdg-open default.
    b = b.substr(0, b.find(':'));
    return b.empty() ? "xdg-open" : b;
}

void send_all(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return; otherwise SIGPIPE could end the whole process. An error abandons
        // the rest of the reply.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

void answer(int fd, const char* status, const std::string& body) {
    send_all(fd, std::string("HTTP/1.1 ") + status +
                     "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\n"
                     "Content-Length: " +
                     std::to_string(body.size()) + "\r\n\r\n" + body);
}

std::string page(const char* title, const char* text) {
    return std::string("<!doctype html><meta charset=\"utf-8\"><title>") + title + "</title><p>" + text + "</p>";
}

// The loopback listener's connections, served side by side without blocking on any one of them: each has two
// seconds to send its request head.
class Listener {
public:
    Listener(int fd, std::string state) : fd_(fd), state_(std::move(state)) {}
    // Closes the accepted connections only; the listening descriptor belongs to the Dialog.
    ~Listener() {
        for (auto& c : conns_)
            ::close(c.fd);
    }
    // A copy would close the same descriptors a second time.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Waits at most `ms` for something to do; the redirect's target once the one with the right state came.
    std::optional<std::string> serve(int ms) {
        // Slot 0 is the listening socket and connection i sits in slot i + 1. The loop below
        // relies on this, so conns_ must not grow or be reordered before it has run.
        std::vector<pollfd> fds{{fd_, POLLIN, 0}};
        for (auto& c : conns_)
            fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), ms) <= 0) {
            expire();
            return std::nullopt;
        }
        std::optional<std::string> taken;
        // Goes from the back because read may erase connection i: the indices below it still match
        // their poll slots. Once a target is taken, the remaining connections are left unread.
        for (size_t i = conns_.size(); i-- > 0;)
            if ((fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) && !taken)
                taken = read(i);
        // Accepting comes after the reads, since it can add or evict connections and would break
        // the match with fds. New connections are polled on the next call.
        if (fds[0].revents & POLLIN)
            accept_all();
        expire();
        return taken;
    }

private:
    struct Conn {
        int fd;
        std::string head;
        // Set once on accept and not extended by arriving data, so a peer that trickles bytes is
        // still cut off.
        std::chrono::steady_clock::time_point until;
    };
    static constexpr size_t kMaxConnections = 256;

    void accept_all() {
        // Takes connections until accept4 fails, which ends the loop only because the listening
        // socket is non-blocking. New ones are appended, so the front is the oldest.
        for (int conn; (conn = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
            if (conns_.size() >= kMaxConnections) {
                // The oldest idle one makes room: a flood cannot shut the real redirect out.
                ::close(conns_.front().fd);
                conns_.erase(conns_.begin());
            }
            conns_.push_back({conn, {}, std::chrono::steady_clock::now() + std::chrono::seconds(2)});
        }
    }

    void expire() {
        const auto now = std::chrono::steady_clock::now();
        for (size_t i = conns_.size(); i-- > 0;)
            if (conns_[i].until <= now)
                drop(i);
    }

    void drop(size_t i) {
        ::close(conns_[i].fd);
        conns_.erase(conns_.begin() + static_cast<long>(i));
    }

    // Adds what has arrived to the connection's head and answers once the head is complete.
    // Erasing the connection invalidates the reference c, so nothing may use it after drop.
    std::optional<std::string> read(size_t i) {
        Conn& c = conns_[i];
        char buf[1024];
        const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n <= 0) {
            // EAGAIN and EINTR keep the connection for a later poll. Another error, or 0 for a
            // peer that closed early, drops it unanswered.
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                return std::nullopt;
            drop(i);
            return std::nullopt;
        }
        c.head.append(buf, static_cast<size_t>(n));
        // A blank line ends an HTTP request head. At kMaxRequest bytes the wait ends anyway and
        // the head is judged as it stands; since a read adds at most 1024 bytes, it can reach 8191
        // + 1024 = 9215.
        if (c.head.find("\r\n\r\n") == std::string::npos && c.head.size() < kMaxRequest)
            return std::nullopt;
        auto taken = answer_request(c.fd, c.head);
        drop(i);
        return taken;
    }

    std::optional<std::string> answer_request(int fd, const std::string& head) {
        const auto target = OAuthRedirect::request_target(head);
        // The question mark is part of the match: "/callback?code=x" goes on, while a bare
        // "/callback" or "/callbacks?code=x" gets the 404.
        const bool callback = target && (target->rfind(std::string(kCallbackPath) + "?", 0) == 0);
        if (!callback) {
            answer(fd, "404 Not Found", page("Not found", "Not found."));
            return std::nullopt;
        }
        const auto query = OAuthRedirect::parse_query(target->substr(target->find('?') + 1));
        if (!OAuthRedirect::state_matches(query, state_)) {
            // Not this dialog's answer: whoever sent it does not end the sign-in that waits.
            Log::write("facebook: a request to the sign-in listener without this dialog's state; ignored");
            answer(fd, "400 Bad Request",
                   page("Kalvo-Tenri", "This is not the sign-in that Kalvo-Tenri is waiting for."));
            return std::nullopt;
        }
        // The judgement here only picks the page to show. The target is returned in both cases, so
        // a refusal also ends the wait, and the main thread parses the query again.
        if (OAuthRedirect::judge(query, state_).outcome == OAuthRedirect::Outcome::Approved)
            answer(fd, "200 OK", page("Kalvo-Tenri", "You can close this window."));
        else
            answer(fd, "200 OK",
                   page("Kalvo-Tenri", "Facebook sign-in did not complete. Return to Kalvo-Tenri to try again."));
        return target;
    }

    int fd_;
    std::string state_;
    std::vector<Conn> conns_;
};
} // namespace

// One log-in attempt. The listener thread reads state and stop through a raw pointer, which is
// valid because the destructor joins the thread before the members go.
struct DesktopFacebook::Dialog {
    std::function<void(const FacebookResult*)> done;
    std::string state;
    std::string verifier;
    std::string redirect_uri;
    int listen_fd = -1;
    std::atomic<bool> stop{false};
    std::thread listener;

    ~Dialog() {
        // The order matters: closing the socket before the join could leave the thread polling a
        // descriptor number already reused elsewhere. The thread looks at stop between polls of at
        // most 100 ms, so the join is short.
        stop = true;
        if (listener.joinable())
            listener.join();
        if (listen_fd >= 0)
            ::close(listen_fd);
    }
};

DesktopFacebook::DesktopFacebook(MainQueue& queue, Http& http, OAuthFacebookOptions options, Credentials* credentials)
    : OAuthFacebook(queue, http, std::move(options), credentials) {}

DesktopFacebook::~DesktopFacebook() {
    close();
}

// Drops the dialog without calling its done callback.
void DesktopFacebook::close() {
    stop_answers();
    dialog_.reset();
}

void DesktopFacebook::log_in_with_read_permissions(const std::vector<std::string>& permissions,
                                                   std::function<void(const FacebookResult*)> done) {
    FacebookResult failed;
    if (dialog_) {
        failed.error = "a log-in dialog is already open";
        done(&failed);
        return;
    }
    // Kept local until everything has started, so an early return destroys it and closes the
    // socket with it.
    auto d = std::make_unique<Dialog>();
    d->done = std::move(done);
    d->state = OAuthRedirect::random_token(16);
    // The browser address carries only the challenge derived from the verifier; the verifier
    // itself is handed over later, for the code exchange.
    d->verifier = OAuthRedirect::random_token(32);

    d->listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port. getsockname then writes the chosen one into addr,
    // from which the redirect address is built.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (d->listen_fd < 0 || ::bind(d->listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(d->listen_fd, SOMAXCONN) != 0 ||
        ::getsockname(d->listen_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        failed.error = std::string("no loopback listener: ") + std::strerror(errno);
        log(failed.error);
        d->done(&failed);
        return;
    }
    d->redirect_uri = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + kCallbackPath;

    std::string scope;
    // Joins the names with commas and no leading one: "a" and "b" give "a,b".
    for (const auto& p : permissions)
        scope += (scope.empty() ? "" : ",") + p;
    const std::string url =
        options_.dialog_base + "dialog/oauth?response_type=code&client_id=" + percent_encode(options_.client_id) +
        "&redirect_uri=" + percent_encode(d->redirect_uri) + "&scope=" + percent_encode(scope) + "&state=" + d->state +
        "&code_challenge=" + OAuthRedirect::challenge(d->verifier) + "&code_challenge_method=S256";
    const std::string program = browser();
    // The socket is already listening here, so a redirect that comes before the thread runs waits
    // in the backlog.
    if (!DesktopApp::spawn(program, url)) {
        failed.error = "the browser (" + program + ") could not be started";
        log(failed.error);
        d->done(&failed);
        return;
    }
    log("log-in dialog opened with " + program + "; waiting on " + d->redirect_uri);

    // The listener serves its connections side by side and takes the one redirect that carries this dialog's
    // state; anything else is answered and the dialog goes on waiting. It then hands over and ends.
    const int fd = d->listen_fd;
    const double timeout = options_.dialog_timeout;
    std::weak_ptr<bool> alive = alive_;
    // Moving the unique_ptr into dialog_ below does not move the Dialog itself, so this pointer
    // stays good.
    Dialog* raw = d.get();
    d->listener = std::thread([this, fd, timeout, alive, raw] {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(timeout * 1000));
        // Hands work to the main queue. The alive flag is tested when the work runs, not when it
        // is posted, because the object may be closed in between.
        auto post = [this, alive](std::function<void(DesktopFacebook&)> fn) {
            queue_.post([this, alive, fn = std::move(fn)] {
                if (auto a = alive.lock(); a && *a)
                    fn(*this);
            });
        };
        Listener listener(fd, raw->state);
        while (!raw->stop) {
            if (std::chrono::steady_clock::now() >= deadline) {
                post([](DesktopFacebook& fb) { fb.timed_out(); });
                return;
            }
            if (auto target = listener.serve(100)) {
                post([t = std::move(*target)](DesktopFacebook& fb) { fb.redirected(t); });
                return;
            }
        }
    });
    dialog_ = std::move(d);
}

// Ends the attempt and reports it. The callback is moved out first because the reset destroys the
// Dialog that holds it, and the reset precedes the call so that the callback may start a new
// log-in. Without a dialog it does nothing, so an attempt is not reported twice.
void DesktopFacebook::finish(const FacebookResult* result) {
    if (!dialog_)
        return;
    auto done = std::move(dialog_->done);
    dialog_.reset();
    done(result);
}

void DesktopFacebook::timed_out() {
    log("no answer from the log-in dialog; cancelled");
    FacebookResult r;
    r.cancelled = true;
    r.raw = R"({"cancelled":true,"reason":"timeout"})";
    finish(&r);
}

void DesktopFacebook::redirected(const std::string& target) {
    // The dialog may have been closed after the redirect was posted; the target is then dropped.
    if (!dialog_)
        return;
    // The dialog stays open until the code is exchanged: a second log-in meanwhile is refused.
    answered(OAuthRedirect::parse_query(target.substr(target.find('?') + 1)), dialog_->state, dialog_->redirect_uri,
             dialog_->verifier, [this](const FacebookResult* r) { finish(r); });
}

} // namespace eng
