#include "platform/desktop/DesktopFacebook.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Credentials.h"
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

// The Graph's answer to an expired, revoked or unknown token: an OAuthException (code 190), or 401.
bool refused_token(long status, const Json& dict) {
    if (status == 401)
        return true;
    if (status < 400 || !dict.is_object())
        return false;
    const auto e = dict.find("error");
    if (e == dict.end() || !e->is_object())
        return false;
    const auto code = e->find("code");
    const auto type = e->find("type");
    return (code != e->end() && *code == 190) || (type != e->end() && *type == "OAuthException");
}

std::string page(const char* title, const char* text) {
    return std::string("<!doctype html><meta charset=\"utf-8\"><title>") + title + "</title><p>" + text + "</p>";
}

// The loopback listener's connections, served side by side without blocking on any one of them: each has two
// seconds to send its request head.
class Listener {
public:
    Listener(int fd, std::string state) : fd_(fd), state_(std::move(state)) {}
    ~Listener() {
        for (auto& c : conns_)
            ::close(c.fd);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Waits at most `ms` for something to do; the redirect's target once the one with the right state came.
    std::optional<std::string> serve(int ms) {
        std::vector<pollfd> fds{{fd_, POLLIN, 0}};
        for (auto& c : conns_)
            fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), ms) <= 0) {
            expire();
            return std::nullopt;
        }
        std::optional<std::string> taken;
        for (size_t i = conns_.size(); i-- > 0;)
            if ((fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) && !taken)
                taken = read(i);
        if (fds[0].revents & POLLIN)
            accept_all();
        expire();
        return taken;
    }

private:
    struct Conn {
        int fd;
        std::string head;
        std::chrono::steady_clock::time_point until;
    };
    static constexpr size_t kMaxConnections = 256;

    void accept_all() {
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

    std::optional<std::string> read(size_t i) {
        Conn& c = conns_[i];
        char buf[1024];
        const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                return std::nullopt;
            drop(i);
            return std::nullopt;
        }
        c.head.append(buf, static_cast<size_t>(n));
        if (c.head.find("\r\n\r\n") == std::string::npos && c.head.size() < kMaxRequest)
            return std::nullopt;
        auto taken = answer_request(c.fd, c.head);
        drop(i);
        return taken;
    }

    std::optional<std::string> answer_request(int fd, const std::string& head) {
        const auto target = OAuthRedirect::request_target(head);
        const bool callback = target && (target->rfind(std::string(kCallbackPath) + "?", 0) == 0);
        if (!callback) {
            answer(fd, "404 Not Found", page("Not found", "Not found."));
            return std::nullopt;
        }
        const auto query = OAuthRedirect::parse_query(target->substr(target->find('?') + 1));
        if (!OAuthRedirect::state_matches(query, state_)) {
            // Not this dialog's answer: whoever sent it does not end the sign-in that waits.
            log("a request to the sign-in listener without this dialog's state; ignored");
            answer(fd, "400 Bad Request",
                   page("Kalvo-Tenri", "This is not the sign-in that Kalvo-Tenri is waiting for."));
            return std::nullopt;
        }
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

DesktopFacebook::DesktopFacebook(MainQueue& queue, Http& http, DesktopFacebookOptions options, Credentials* credentials)
    : queue_(queue), http_(http), options_(std::move(options)), credentials_(credentials) {
    for (auto* base : {&options_.dialog_base, &options_.graph_base})
        if (!base->empty() && base->back() != '/')
            *base += '/';
    if (credentials_) {
        token_ = credentials_->get(key("token"));
        user_id_ = credentials_->get(key("user"));
        if (token_.empty() || user_id_.empty()) {
            token_.clear();
            user_id_.clear();
        } else {
            log("the token of " + user_id_ + " kept in " + credentials_->where() + " is used");
        }
    }
}

// A token is good for the Graph that issued it only.
std::string DesktopFacebook::key(const char* what) const {
    return std::string("facebook_") + what + " " + options_.graph_base;
}

void DesktopFacebook::keep(std::string token, std::string user_id) {
    token_ = std::move(token);
    user_id_ = std::move(user_id);
    if (credentials_ && (!credentials_->put(key("token"), token_) || !credentials_->put(key("user"), user_id_)))
        log("the token could not be kept: the next run asks to sign in again");
}

void DesktopFacebook::forget() {
    token_.clear();
    user_id_.clear();
    if (credentials_) {
        credentials_->forget(key("token"));
        credentials_->forget(key("user"));
    }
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

    d->listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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

    // The listener serves its connections side by side and takes the one redirect that carries this dialog's
    // state; anything else is answered and the dialog goes on waiting. It then hands over and ends.
    const int fd = d->listen_fd;
    const double timeout = options_.dialog_timeout;
    std::weak_ptr<bool> alive = alive_;
    Dialog* raw = d.get();
    d->listener = std::thread([this, fd, timeout, alive, raw] {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(timeout * 1000));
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
        keep((*tree)["access_token"].get<std::string>(), (*tree)["user_id"].get<std::string>());
        // What the game may see and log: never the token.
        r.raw = json_text(Json{{"user_id", user_id_}});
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
    http_.get(url, false, [this, done = std::move(done), alive](const HttpResponse& resp) {
        if (auto a = alive.lock(); !a || !*a)
            return;
        FacebookResult r;
        r.raw = resp.body;
        if (auto tree = JsonScan::tree(resp.body); tree && tree->is_object())
            r.dict = std::move(*tree);
        if (!resp.ok())
            r.error = resp.error;
        if (refused_token(resp.status, r.dict) && !token_.empty()) {
            log("the Graph refused the token of " + user_id_ + "; it is forgotten");
            forget();
        }
        done(r);
    });
}

void DesktopFacebook::log_out() {
    forget();
}

} // namespace eng
