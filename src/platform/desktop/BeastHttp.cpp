#include "platform/desktop/BeastHttp.h"

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <deque>
#include <optional>
#include <random>
#include <thread>
#include <unordered_map>

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>

#include "platform/Log.h"
#include "platform/MultipartForm.h"
#include "platform/ThreadName.h"
#include "platform/desktop/PictureDecoder.h"
#include "platform/socketio/ClientTls.h"
#include "platform/socketio/SocketUrl.h"

namespace eng {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using boost::system::error_code;
using Clock = std::chrono::steady_clock;

// Larger than any answer header the game meets (Beast's default is 8 KiB).
constexpr std::uint32_t kHeaderLimit = 64 * 1024;

void log(const std::string& line) {
    Log::write("http: " + line);
}

// scheme://host/path: the query may carry a token and stays out of the log.
std::string loggable(const std::string& url) {
    return url.substr(0, url.find_first_of("?#"));
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The scheme of an address, lower case; empty when it has none (a relative reference).
std::string scheme_of(std::string_view s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0])))
        return {};
    for (std::size_t i = 1; i < s.size(); ++i) {
        const unsigned char c = s[i];
        if (c == ':')
            return lower(std::string(s.substr(0, i)));
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return {};
    }
    return {};
}

std::string authority(const SocketUrl& u) {
    return (u.host.find(':') != std::string::npos ? "[" + u.host + "]" : u.host) + ":" + u.port;
}

// "a/./b/../c" -> "a/c", as a browser resolves a relative reference.
std::string without_dot_segments(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        std::string_view seg = path.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at);
        const bool last = slash == std::string_view::npos;
        if (seg == "..") {
            if (out.size() > 1)
                out.pop_back();
            if (last)
                out.emplace_back();
        } else if (seg == ".") {
            if (last)
                out.emplace_back();
        } else {
            out.push_back(seg);
        }
        if (last)
            break;
        at = slash + 1;
    }
    std::string result;
    for (std::size_t i = 0; i < out.size(); ++i)
        result.append(i ? "/" : "").append(out[i]);
    return result.empty() || result[0] != '/' ? "/" + result : result;
}

// A Location header against the address that answered with it; nullopt when it names a scheme other than http
// and https.
std::optional<std::string> resolve_location(const SocketUrl& base, std::string_view location) {
    const std::string scheme = scheme_of(location);
    if (!scheme.empty()) {
        if (scheme != "http" && scheme != "https")
            return std::nullopt;
        return std::string(location);
    }
    const std::string base_scheme = base.secure ? "https" : "http";
    if (location.substr(0, 2) == "//")
        return base_scheme + ":" + std::string(location);
    const std::string origin = base_scheme + "://" + authority(base);
    const std::string base_path = base.path.substr(0, base.path.find('?'));
    if (location.empty() || location[0] == '#')
        return origin + (base.path.empty() ? "/" : base.path);
    if (location[0] == '?')
        return origin + (base_path.empty() ? "/" : base_path) + std::string(location);
    const auto query = location.find_first_of("?#");
    std::string path(location.substr(0, query));
    if (path[0] != '/')
        path = base_path.substr(0, base_path.rfind('/') + 1) + path;
    return origin + without_dot_segments(path) + std::string(location.substr(std::min(query, location.size())));
}

bool is_redirect(unsigned status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct RecentPicture {
    HttpResponse response;
    Clock::time_point at;
    std::size_t bytes = 0;
};

// One kept-alive link to a scheme, host and port. Worker thread only.
struct Connection {
    Connection(net::io_context& io, std::string key, ssl::context* tls_context)
        : key(std::move(key)), resolver(io), timer(io) {
        if (tls_context)
            tls.emplace(io, *tls_context);
        else
            plain.emplace(io);
    }
    tcp::socket& socket() { return tls ? tls->next_layer() : *plain; }

    // Whether an idle connection is still worth a request: the server may have closed it meanwhile.
    bool still_open() {
        char byte;
        const ssize_t n = ::recv(socket().native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0)
            return false;
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        // Bytes nobody asked for end a plain connection; over TLS they may be a session ticket.
        return tls.has_value();
    }

    std::string key;
    std::optional<tcp::socket> plain;
    std::optional<ssl::stream<tcp::socket>> tls;
    tcp::resolver resolver;
    net::steady_timer timer; // the connect timeout
    beast::flat_buffer buffer;
    bool connecting = true;
    bool timed_out = false;
    bool closed = false;
    int answered = 0; // answers it has carried
};

struct Request {
    explicit Request(net::io_context& io) : timer(io) {}

    std::string method; // for log lines
    std::string url;    // as asked: the log line and the picture key
    bool decode_image = false;
    bool is_post = false;
    std::vector<FormField> fields;
    Http::Done done;
    std::vector<Http::Done> joined; // later asks for the same picture while this one was on its way

    SocketUrl at; // where it goes now, after redirects
    std::string form;
    std::string boundary;
    int redirects = 0;
    bool retried = false;
    bool finished = false;
    unsigned attempt = 0; // handlers of an earlier attempt find a newer number and stop
    net::steady_timer timer;
    std::shared_ptr<Connection> conn;
    std::optional<http::request<http::string_body>> message;
    std::optional<http::response_parser<http::string_body>> parser;
};

using RequestPtr = std::shared_ptr<Request>;
using ConnectionPtr = std::shared_ptr<Connection>;

} // namespace

class BeastHttp::Impl {
public:
    Impl(MainQueue& queue, BeastHttpOptions options)
        : queue_(queue), options_(std::move(options)), work_(net::make_work_guard(io_)) {
        thread_ = std::thread([this] { run(); });
    }

    ~Impl() {
        *alive_ = false;
        work_.reset();
        io_.stop();
        thread_.join();
        // Everything that holds a socket or a timer goes before the io_context.
        wait_connection_.clear();
        idle_.clear();
        waiting_.clear();
        pictures_.clear();
    }

    // Main thread.
    RequestPtr make() { return std::make_shared<Request>(io_); }

    void submit(RequestPtr r) {
        net::post(io_, [this, r = std::move(r)]() mutable { accept(std::move(r)); });
    }

private:
    void run() {
        name_this_thread("kt-http");
        for (;;) {
            try {
                io_.run();
                return;
            } catch (const std::exception& e) {
                log(std::string("worker: ") + e.what());
            }
        }
    }

    // Worker thread from here on.

    // Pictures go a few at a time and once per address: an ask for an address already on its way joins it. Other
    // requests (discovery, upload, Graph) never wait behind pictures.
    void accept(RequestPtr r) {
        if (!r->decode_image)
            return start(std::move(r));
        if (auto it = pictures_.find(r->url); it != pictures_.end()) {
            it->second->joined.push_back(std::move(r->done));
            return;
        }
        if (auto it = recent_.find(r->url); it != recent_.end()) {
            if (Clock::now() - it->second.at < std::chrono::milliseconds(options_.recent_picture_ms))
                return post_completion(*r, it->second.response, false);
            forget_recent(it);
        }
        if (waiting_.size() >= options_.max_waiting_pictures) {
            if (!queue_full_logged_)
                log("too many pictures waiting (" + std::to_string(waiting_.size()) + "); further ones are refused");
            queue_full_logged_ = true;
            HttpResponse response;
            response.error = "too many pictures waiting";
            return post_completion(*r, std::move(response), false);
        }
        pictures_.emplace(r->url, r);
        waiting_.push_back(std::move(r));
        start_waiting_pictures();
    }

    void start_waiting_pictures() {
        while (pictures_running_ < options_.max_pictures && !waiting_.empty()) {
            RequestPtr r = std::move(waiting_.front());
            waiting_.pop_front();
            ++pictures_running_;
            start(std::move(r));
        }
        if (waiting_.empty())
            queue_full_logged_ = false;
    }

    void start(RequestPtr r) {
        auto url = SocketUrl::parse(r->url);
        if (!url || !scheme_is_http(r->url))
            return fail(r, "bad address (expected http:// or https://)");
        r->at = std::move(*url);
        if (r->is_post)
            build_form(*r);
        r->timer.expires_after(std::chrono::milliseconds(options_.timeout_ms));
        r->timer.async_wait([this, r](error_code ec) {
            if (!ec)
                fail(r, "timed out after " + std::to_string(options_.timeout_ms) + " ms");
        });
        wait_for_connection(std::move(r));
    }

    static bool scheme_is_http(const std::string& url) {
        const std::string scheme = scheme_of(url);
        return scheme == "http" || scheme == "https";
    }

    void build_form(Request& r) {
        MultipartForm form =
            MultipartForm::build(r.fields, [this] { return std::uniform_int_distribution<int>(0, 15)(rng_); });
        r.boundary = std::move(form.boundary);
        r.form = std::move(form.body);
        r.fields.clear();
    }

    static std::string key_of(const SocketUrl& u) { return (u.secure ? "https://" : "http://") + authority(u); }

    // Connections: a kept one to the same place, else a new one within the cap (an idle one elsewhere makes
    // room), else the request waits for one to come free.
    void wait_for_connection(RequestPtr r) {
        wait_connection_.push_back(std::move(r));
        dispatch();
    }

    void dispatch() {
        while (!wait_connection_.empty()) {
            RequestPtr r = wait_connection_.front();
            if (r->finished) {
                wait_connection_.pop_front();
                continue;
            }
            if (ConnectionPtr c = take_idle(key_of(r->at))) {
                wait_connection_.pop_front();
                send(r, std::move(c));
                continue;
            }
            if (open_ >= options_.max_connections) {
                if (idle_.empty())
                    return;
                close(idle_.front());
                idle_.pop_front();
            }
            wait_connection_.pop_front();
            open(std::move(r));
        }
    }

    ConnectionPtr take_idle(const std::string& key) {
        for (auto it = idle_.end(); it != idle_.begin();) {
            --it;
            if ((*it)->key != key)
                continue;
            ConnectionPtr c = std::move(*it);
            it = idle_.erase(it);
            if (c->still_open()) {
                error_code ignored;
                c->socket().cancel(ignored); // the idle watch
                return c;
            }
            close(c);
        }
        return nullptr;
    }

    // An idle connection is watched, so that one the server closes is closed here at once instead of staying
    // half-open until it is next wanted.
    void watch_idle(const ConnectionPtr& c) {
        c->socket().async_wait(tcp::socket::wait_read, [this, c](error_code ec) {
            if (ec || c->closed)
                return;
            const auto it = std::find(idle_.begin(), idle_.end(), c);
            if (it == idle_.end() || c->still_open())
                return; // taken meanwhile, or bytes over TLS (a session ticket): looked at when next taken
            idle_.erase(it);
            close(c);
            dispatch();
        });
    }

    void close(const ConnectionPtr& c) {
        if (c->closed)
            return;
        c->closed = true;
        error_code ignored;
        c->timer.cancel();
        c->resolver.cancel();
        c->socket().shutdown(tcp::socket::shutdown_both, ignored);
        c->socket().close(ignored);
        --open_;
    }

    // Handlers of an attempt that a timeout, a retry or the end of the request has overtaken do nothing.
    static bool stale(const Request& r, unsigned attempt) { return r.finished || r.attempt != attempt; }

    void open(RequestPtr r) {
        auto c = std::make_shared<Connection>(io_, key_of(r->at), r->at.secure ? &tls() : nullptr);
        ++open_;
        r->conn = c;
        const unsigned attempt = ++r->attempt;
        c->timer.expires_after(std::chrono::milliseconds(options_.connect_timeout_ms));
        c->timer.async_wait([c](error_code ec) {
            if (ec || !c->connecting)
                return;
            c->timed_out = true;
            c->resolver.cancel();
            c->socket().close(ec);
        });
        error_code not_literal;
        const auto address = net::ip::make_address(r->at.host, not_literal);
        if (!not_literal) {
            const tcp::endpoint endpoint(address, static_cast<unsigned short>(std::stoi(r->at.port)));
            return connect(r, c, attempt, std::vector<tcp::endpoint>{endpoint});
        }
        c->resolver.async_resolve(
            r->at.host, r->at.port, [this, r, c, attempt](error_code ec, const tcp::resolver::results_type& results) {
                if (stale(*r, attempt))
                    return;
                if (ec)
                    return fail(r, c->timed_out ? connect_timeout(*r)
                                                : "cannot resolve " + r->at.host + ": " + ec.message());
                connect(r, c, attempt, results);
            });
    }

    std::string connect_timeout(const Request& r) const {
        return "connecting to " + authority(r.at) + " timed out after " + std::to_string(options_.connect_timeout_ms) +
               " ms";
    }

    template <class Endpoints>
    void connect(const RequestPtr& r, const ConnectionPtr& c, unsigned attempt, const Endpoints& endpoints) {
        net::async_connect(c->socket(), endpoints, [this, r, c, attempt](error_code ec, const tcp::endpoint&) {
            if (stale(*r, attempt))
                return;
            if (ec)
                return fail(r, c->timed_out ? connect_timeout(*r)
                                            : "cannot connect to " + authority(r->at) + ": " + ec.message());
            error_code ignored;
            c->socket().set_option(tcp::no_delay(true), ignored);
            if (!c->tls)
                return connected(r, c);
            handshake(r, c, attempt);
        });
    }

    void handshake(const RequestPtr& r, const ConnectionPtr& c, unsigned attempt) {
        auto& tls = *c->tls;
        // SNI takes a name, never an address literal.
        error_code not_literal;
        net::ip::make_address(r->at.host, not_literal);
        if (not_literal && !SSL_set_tlsext_host_name(tls.native_handle(), r->at.host.c_str()))
            return fail(r, "TLS: cannot set the server name");
        tls.set_verify_mode(ssl::verify_peer);
        tls.set_verify_callback(ssl::host_name_verification(r->at.host));
        tls.async_handshake(ssl::stream_base::client, [this, r, c, attempt](error_code ec) {
            if (stale(*r, attempt))
                return;
            if (!ec)
                return connected(r, c);
            if (c->timed_out)
                return fail(r, connect_timeout(*r));
            std::string why = ec.message();
            const long verified = SSL_get_verify_result(c->tls->native_handle());
            if (verified != X509_V_OK)
                why = std::string("certificate verify failed (") + X509_verify_cert_error_string(verified) + ")";
            fail(r, "TLS handshake with " + authority(r->at) + " failed: " + why);
        });
    }

    void connected(const RequestPtr& r, const ConnectionPtr& c) {
        c->connecting = false;
        c->timer.cancel();
        send(r, c);
    }

    void send(const RequestPtr& r, ConnectionPtr c) {
        r->conn = std::move(c);
        const unsigned attempt = ++r->attempt;
        const bool default_port = r->at.port == (r->at.secure ? "443" : "80");
        const std::string host = r->at.host.find(':') != std::string::npos ? "[" + r->at.host + "]" : r->at.host;
        std::string target = r->at.path.empty() || r->at.path[0] != '/' ? "/" + r->at.path : r->at.path;
        auto& m = r->message.emplace(r->is_post ? http::verb::post : http::verb::get, target, 11);
        m.set(http::field::host, default_port ? host : host + ":" + r->at.port);
        m.set(http::field::user_agent, "kalvo-tenri");
        m.set(http::field::accept, "*/*");
        if (r->is_post) {
            // No "Expect: 100-continue": it stalls an upload for a second on many servers.
            m.set(http::field::content_type, "multipart/form-data; boundary=" + r->boundary);
            m.body() = r->form;
            m.prepare_payload();
        }
        auto& p = r->parser.emplace();
        p.body_limit(options_.max_body);
        p.header_limit(kHeaderLimit);
        // The handlers hold the connection: its stream must outlive the operations on it, closed or not.
        with_stream(*r->conn, [&](auto& stream) {
            http::async_write(stream, m, [this, r, c = r->conn, attempt, &stream](error_code ec, std::size_t) {
                if (stale(*r, attempt))
                    return;
                if (ec)
                    return broken(r, "sending the request failed: " + ec.message());
                // The header first: read whole at once, Beast (1.74) lets a body announced longer than the limit
                // through; read alone, the header is refused before the body comes.
                http::async_read_header(stream, c->buffer, *r->parser,
                                        [this, r, c, attempt, &stream](error_code ec, std::size_t) {
                                            if (stale(*r, attempt))
                                                return;
                                            if (ec || r->parser->is_done())
                                                return answered(r, ec);
                                            http::async_read(stream, c->buffer, *r->parser,
                                                             [this, r, c, attempt](error_code ec, std::size_t) {
                                                                 if (!stale(*r, attempt))
                                                                     answered(r, ec);
                                                             });
                                        });
            });
        });
    }

    template <class F> static void with_stream(Connection& c, F&& f) {
        if (c.tls)
            f(*c.tls);
        else
            f(*c.plain);
    }

    // A kept connection the server closed meanwhile fails before the first byte of the answer: the request goes
    // once more on a fresh one. Anything else is the request's failure.
    void broken(const RequestPtr& r, const std::string& why) {
        ConnectionPtr c = std::move(r->conn);
        const bool retry = c->answered > 0 && !r->parser->got_some() && !r->retried;
        close(c);
        if (!retry)
            return fail(r, why);
        r->retried = true;
        open(r);
    }

    void answered(const RequestPtr& r, error_code ec) {
        auto& p = *r->parser;
        // A body that runs to the end of the link, over TLS without its closing message.
        if (ec == ssl::error::stream_truncated && p.is_header_done() && p.need_eof())
            p.put_eof(ec);
        if (ec == http::error::body_limit) {
            auto status = static_cast<long>(p.get().result_int());
            return fail(r, "body larger than " + std::to_string(options_.max_body) + " bytes", status,
                        std::move(p.get().body()));
        }
        if (ec == http::error::end_of_stream)
            return broken(r, "the server closed the connection without an answer");
        if (ec)
            return broken(r, "reading the answer failed: " + ec.message());

        ConnectionPtr c = std::move(r->conn);
        ++c->answered;
        // Kept when the server allows it and sent nothing past the answer; an idle one holds no read buffer.
        if (p.keep_alive() && !c->closed && c->buffer.size() == 0) {
            c->buffer.shrink_to_fit();
            idle_.push_back(c);
            watch_idle(c);
        } else {
            close(c);
        }
        const unsigned status = p.get().result_int();
        auto location = p.get().find(http::field::location);
        if (is_redirect(status) && location != p.get().end()) {
            follow(r, status, std::string_view(location->value().data(), location->value().size()));
        } else {
            HttpResponse response;
            response.status = status;
            if (status >= 400)
                response.error = "HTTP " + std::to_string(status);
            response.body = std::move(p.get().body());
            finish(r, std::move(response));
        }
        dispatch();
    }

    void follow(const RequestPtr& r, unsigned status, std::string_view location) {
        if (++r->redirects > options_.max_redirects)
            return fail(r, "too many redirects (more than " + std::to_string(options_.max_redirects) + ")", status);
        auto target = resolve_location(r->at, location);
        auto url = target ? SocketUrl::parse(*target) : std::nullopt;
        if (!url)
            return fail(r, target ? "bad redirect address" : "redirect refused: not to http or https", status);
        r->at = std::move(*url);
        // A form is sent again only where the server asks for the same method.
        if (r->is_post && status != 307 && status != 308) {
            r->is_post = false;
            r->form.clear();
        }
        wait_connection_.push_back(r);
    }

    void fail(const RequestPtr& r, const std::string& error, long status = 0, std::string body = {}) {
        if (r->finished)
            return;
        if (r->conn) {
            close(r->conn);
            r->conn.reset();
        }
        HttpResponse response;
        response.status = status;
        response.error = error;
        response.body = std::move(body);
        finish(r, std::move(response));
        dispatch();
    }

    void finish(const RequestPtr& r, HttpResponse response) {
        if (r->finished)
            return;
        r->finished = true;
        r->timer.cancel();
        if (r->decode_image && pictures_.erase(r->url)) {
            --pictures_running_;
            if (response.ok()) {
                decode(response);
                if (response.ok())
                    remember(r->url, response);
            }
        }
        post_completion(*r, std::move(response));
        start_waiting_pictures();
    }

    void decode(HttpResponse& response) const {
        std::string why;
        response.image = PictureDecoder::decode(response.body, options_.max_image_pixels, why);
        if (!response.image)
            response.error = why;
    }

    void remember(const std::string& url, const HttpResponse& response) {
        const std::size_t bytes = response.image->rgba.size() + response.body.size();
        if (bytes > options_.recent_picture_bytes)
            return;
        // The oldest go first; a handful of entries, so a walk finds them.
        while (!recent_.empty() && recent_bytes_ + bytes > options_.recent_picture_bytes)
            forget_recent(std::min_element(recent_.begin(), recent_.end(),
                                           [](const auto& a, const auto& b) { return a.second.at < b.second.at; }));
        if (auto it = recent_.find(url); it != recent_.end())
            forget_recent(it);
        recent_.emplace(url, RecentPicture{response, Clock::now(), bytes});
        recent_bytes_ += bytes;
    }

    void forget_recent(std::unordered_map<std::string, RecentPicture>::iterator it) {
        recent_bytes_ -= it->second.bytes;
        recent_.erase(it);
    }

    // The completion runs on the main thread unless the client is gone by then.
    void post_completion(Request& r, HttpResponse response, bool logged = true) {
        if (!response.ok() && logged)
            log(r.method + " " + loggable(r.url) + " failed: " + response.error);
        auto shared = std::make_shared<const HttpResponse>(std::move(response));
        r.joined.insert(r.joined.begin(), std::move(r.done));
        queue_.post([alive = alive_, done = std::move(r.joined), shared] {
            for (const auto& d : done)
                if (*alive && d)
                    d(*shared);
        });
    }

    ssl::context& tls() {
        if (!tls_)
            tls_.emplace(client_tls(options_.ca_file, log));
        return *tls_;
    }

    MainQueue& queue_;
    BeastHttpOptions options_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // read and cleared on the main thread only

    // Declared before the io_context: connections still queued in it use the TLS context while it shuts down.
    std::optional<ssl::context> tls_;
    net::io_context io_{1};
    net::executor_work_guard<net::io_context::executor_type> work_;

    // Worker thread.
    std::mt19937_64 rng_{std::random_device{}()};
    std::deque<RequestPtr> wait_connection_;               // started, waiting for a connection
    std::deque<ConnectionPtr> idle_;                       // kept connections, oldest first
    long open_ = 0;                                        // connections open or opening, idle ones included
    std::deque<RequestPtr> waiting_;                       // pictures not started yet
    std::unordered_map<std::string, RequestPtr> pictures_; // pictures waiting or running, by address
    int pictures_running_ = 0;
    bool queue_full_logged_ = false;
    std::unordered_map<std::string, RecentPicture> recent_; // pictures decoded lately, by address
    std::size_t recent_bytes_ = 0;
    std::thread thread_;
};

BeastHttp::BeastHttp(MainQueue& queue, BeastHttpOptions options)
    : impl_(std::make_unique<Impl>(queue, std::move(options))) {}

BeastHttp::~BeastHttp() = default;

void BeastHttp::get(const std::string& url, bool decode_image, Done done) {
    auto r = impl_->make();
    r->method = "GET";
    r->url = url;
    r->decode_image = decode_image;
    r->done = std::move(done);
    impl_->submit(std::move(r));
}

void BeastHttp::post_form(const std::string& url, const std::vector<FormField>& fields, Done done) {
    auto r = impl_->make();
    r->method = "POST";
    r->url = url;
    r->is_post = true;
    r->fields = fields;
    r->done = std::move(done);
    impl_->submit(std::move(r));
}

} // namespace eng
