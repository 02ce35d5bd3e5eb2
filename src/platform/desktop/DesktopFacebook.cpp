#include "platform/desktop/DesktopFacebook.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Http.h"
#include "platform/JsonScan.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/PercentEncoding.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/desktop/OAuthRedirect.h"

namespace eng {

namespace {
constexpr const char* kCallbackPath = "/callback";
constexpr size_t kMaxRequest = 8192;

void log(const std::string& line) {
    Log::write("facebook: " + line);
}

// The browser named by $BROWSER (its first entry when it lists several), else the desktop's opener.
std::string browser() {
    const char* env = std::getenv("BROWSER");
    std::string b = env ? env : "";
    b = b.substr(0, b.find(':'));
    return b.empty() ? "xdg-open" : b;
}

void send_all(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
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

// Reads one request head, waiting at most two seconds; "" when none came.
std::string read_head(int fd) {
    std::string head;
    char buf[1024];
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (head.size() < kMaxRequest && head.find("\r\n\r\n") == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        head.append(buf, static_cast<size_t>(n));
    }
    return head;
}
} // namespace

struct DesktopFacebook::Dialog {
    std::function<void(const FacebookResult*)> done;
    std::string state;
    std::string verifier;
    std::string redirect_uri;
    int listen_fd = -1;
    std::atomic<bool> stop{false};
    std::thread listener;

    ~Dialog() {
        stop = true;
        if (listener.joinable())
            listener.join();
        if (listen_fd >= 0)
            ::close(listen_fd);
    }
};

DesktopFacebook::DesktopFacebook(MainQueue& queue, Http& http, DesktopFacebookOptions options)
    : queue_(queue), http_(http), options_(std::move(options)) {
    for (auto* base : {&options_.dialog_base, &options_.graph_base})
        if (!base->empty() && base->back() != '/')
            *base += '/';
}

DesktopFacebook::~DesktopFacebook() {
    close();
}

void DesktopFacebook::close() {
    *alive_ = false;
    dialog_.reset();
}

void DesktopFacebook::init(std::function<void()> on_complete, std::function<void(bool)>) {
    initialized_ = true;
    if (on_complete)
        on_complete();
}

void DesktopFacebook::log_in_with_read_permissions(const std::vector<std::string>& permissions,
                                                   std::function<void(const FacebookResult*)> done) {
    FacebookResult failed;
    if (dialog_) {
        failed.error = "a log-in dialog is already open";
        done(&failed);
        return;
    }
    auto d = std::make_unique<Dialog>();
    d->done = std::move(done);
    d->state = OAuthRedirect::random_token(16);
    d->verifier = OAuthRedirect::random_token(32);

    d->listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (d->listen_fd < 0 || ::bind(d->listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(d->listen_fd, 4) != 0 || ::getsockname(d->listen_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        failed.error = std::string("no loopback listener: ") + std::strerror(errno);
        log(failed.error);
        d->done(&failed);
        return;
    }
    d->redirect_uri = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + kCallbackPath;

    std::string scope;
    for (const auto& p : permissions)
        scope += (scope.empty() ? "" : ",") + p;
    const std::string url =
        options_.dialog_base + "dialog/oauth?response_type=code&client_id=" + percent_encode(options_.client_id) +
        "&redirect_uri=" + percent_encode(d->redirect_uri) + "&scope=" + percent_encode(scope) + "&state=" + d->state +
        "&code_challenge=" + OAuthRedirect::challenge(d->verifier) + "&code_challenge_method=S256";
    const std::string program = browser();
    if (!DesktopApp::spawn(program, url)) {
        failed.error = "the browser (" + program + ") could not be started";
        log(failed.error);
        d->done(&failed);
        return;
    }
    log("log-in dialog opened with " + program + "; waiting on " + d->redirect_uri);

    // The listener takes exactly one redirect to the callback path, or times out; it then hands over and ends.
    const int fd = d->listen_fd;
    const double timeout = options_.dialog_timeout;
    std::weak_ptr<bool> alive = alive_;
    Dialog* raw = d.get();
    d->listener = std::thread([this, fd, timeout, alive, raw] {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(timeout * 1000));
        while (!raw->stop) {
            if (std::chrono::steady_clock::now() >= deadline) {
                queue_.post([this, alive] {
                    if (auto a = alive.lock(); a && *a)
                        timed_out();
                });
                return;
            }
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const int conn = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (conn < 0)
                continue;
            const auto target = OAuthRedirect::request_target(read_head(conn));
            const bool callback = target && (target->rfind(std::string(kCallbackPath) + "?", 0) == 0);
            if (!callback) {
                answer(conn, "404 Not Found", "<!doctype html><title>Not found</title>");
                ::close(conn);
                continue;
            }
            answer(conn, "200 OK",
                   "<!doctype html><meta charset=\"utf-8\"><title>Kalvo-Tenri</title>"
                   "<p>You can close this window.</p>");
            ::close(conn);
            queue_.post([this, alive, t = *target] {
                if (auto a = alive.lock(); a && *a)
                    redirected(t);
            });
            return;
        }
    });
    dialog_ = std::move(d);
}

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
    if (!dialog_)
        return;
    const auto query = OAuthRedirect::parse_query(target.substr(target.find('?') + 1));
    const auto verdict = OAuthRedirect::judge(query, dialog_->state);
    FacebookResult r;
    switch (verdict.outcome) {
    case OAuthRedirect::Outcome::Cancelled:
        log(verdict.reason);
        r.cancelled = true;
        r.raw = R"({"cancelled":true})";
        finish(&r);
        return;
    case OAuthRedirect::Outcome::Error:
        log(verdict.reason);
        r.error = verdict.reason;
        finish(&r);
        return;
    case OAuthRedirect::Outcome::Approved:
        exchange(verdict.code);
        return;
    }
}

void DesktopFacebook::exchange(const std::string& code) {
    std::vector<FormField> form{{"grant_type", "authorization_code", {}, {}},
                                {"code", code, {}, {}},
                                {"redirect_uri", dialog_->redirect_uri, {}, {}},
                                {"client_id", options_.client_id, {}, {}},
                                {"code_verifier", dialog_->verifier, {}, {}}};
    std::weak_ptr<bool> alive = alive_;
    http_.post_form(options_.dialog_base + "oauth/access_token", form, [this, alive](const HttpResponse& resp) {
        if (auto a = alive.lock(); !a || !*a)
            return;
        FacebookResult r;
        auto tree = resp.ok() ? JsonScan::tree(resp.body) : std::nullopt;
        const bool usable = tree && tree->is_object() && tree->contains("access_token") &&
                            (*tree)["access_token"].is_string() && tree->contains("user_id") &&
                            (*tree)["user_id"].is_string() && !(*tree)["access_token"].get<std::string>().empty();
        if (!usable) {
            r.error =
                "the code exchange failed" + (resp.ok() ? std::string(": no token in the answer") : ": " + resp.error);
            log(r.error);
            finish(&r);
            return;
        }
        token_ = (*tree)["access_token"].get<std::string>();
        user_id_ = (*tree)["user_id"].get<std::string>();
        // What the game may see and log: never the token.
        r.raw = Json{{"user_id", user_id_}}.dump();
        r.dict = Json{{"user_id", user_id_}};
        log("signed in as " + user_id_);
        finish(&r);
    });
}

void DesktopFacebook::api_get(const std::string& path, std::function<void(const FacebookResult&)> done) {
    std::string rel = path.rfind('/', 0) == 0 ? path.substr(1) : path;
    const std::string url = options_.graph_base + rel + (rel.find('?') == std::string::npos ? "?" : "&") +
                            "access_token=" + percent_encode(token_);
    std::weak_ptr<bool> alive = alive_;
    http_.get(url, false, [done = std::move(done), alive](const HttpResponse& resp) {
        if (auto a = alive.lock(); !a || !*a)
            return;
        FacebookResult r;
        r.raw = resp.body;
        if (auto tree = JsonScan::tree(resp.body); tree && tree->is_object())
            r.dict = std::move(*tree);
        if (!resp.ok())
            r.error = resp.error;
        done(r);
    });
}

void DesktopFacebook::log_out() {
    token_.clear();
    user_id_.clear();
}

} // namespace eng
