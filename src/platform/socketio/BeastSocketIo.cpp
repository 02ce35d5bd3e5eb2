#include "platform/socketio/BeastSocketIo.h"

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cctype>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <openssl/ssl.h>
#include <sys/random.h>

#include "platform/Log.h"
#include "platform/PercentEncoding.h"
#include "platform/ThreadName.h"
#include "platform/socketio/ClientTls.h"
#include "platform/socketio/EngineIoCodec.h"
#include "platform/socketio/EngineIoSession.h"
#include "platform/socketio/EventHandlers.h"
#include "platform/socketio/ReconnectBackoff.h"
#include "platform/socketio/SocketUrl.h"
#include "platform/socketio/WebSocketCodec.h"

namespace eng {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using boost::system::error_code;

std::string target(int eio, const char* transport) {
    return "/socket.io/?EIO=" + std::to_string(eio) + "&transport=" + transport;
}
// How long a deliberate close may take (DISCONNECT, WebSocket close) before the socket is simply closed.
constexpr std::chrono::milliseconds kCloseGrace{1000};
// How long the destructor lets that close run before it stops the network thread outright.
constexpr std::chrono::milliseconds kDestructorGrace{250};
// A burst arrives a message per TCP segment: woken for each, the network thread spends more on waking than on the
// messages. After a read that took all there was, the thread sleeps this long and then takes what came meanwhile
// in one go. It sleeps rather than waits for a timer: waiting, it would be woken by every segment all the same.
// The main thread takes events once a frame (16 ms), so nobody sees the delay; a lone message is read at once.
constexpr std::chrono::milliseconds kReadPause{8};
// While this many events wait for the main thread, the next read waits too (up to kBacklogWait), so that a server
// that sends faster than the game takes it is held back by the connection itself instead of filling memory. A
// table takes about 2,000 a frame in a flood: this is two frames' worth, and every one waiting costs its memory.
constexpr std::size_t kMaxBacklog = 4096;
constexpr std::chrono::milliseconds kBacklogWait{2000};
// A read takes up to this much at once, and every whole frame in it is handled before the next read.
constexpr std::size_t kReadBuffer = 64 * 1024;
// The largest message taken (the WebSocket library's default before): a longer one ends the connection.
constexpr std::size_t kMaxMessage = 16 * 1024 * 1024;
// What may wait to be written to a server that reads nothing; past it the link ends. Pongs are not counted: only
// the latest of each kind waits.
constexpr std::size_t kMaxWriteQueue = 4 * 1024 * 1024;
// Informational answers (1xx) skipped before the 101.
constexpr int kMaxInterimAnswers = 8;

void log(const std::string& line) {
    Log::write("socket: " + line);
}

bool is_ip_address(const std::string& host) {
    error_code ec;
    net::ip::make_address(host, ec);
    return !ec;
}

class SessionBase;

// The server name and, unless told otherwise, checks of the chain and the host name; false when the name cannot be
// set.
template <class TlsStream> bool prepare_tls(TlsStream& tls, const SocketUrl& url, bool verify) {
    // SNI takes a name, never an address literal.
    if (!is_ip_address(url.host) && !SSL_set_tlsext_host_name(tls.native_handle(), url.host.c_str()))
        return false;
    if (verify) {
        tls.set_verify_mode(ssl::verify_peer);
        tls.set_verify_callback(ssl::host_name_verification(url.host));
    } else {
        tls.set_verify_mode(ssl::verify_none);
    }
    return true;
}

// Host header of an address: IPv6 in brackets.
std::string host_field(const SocketUrl& url) {
    return (url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host) + ":" + url.port;
}

// What a connection reports to the client; network thread.
class SessionOwner {
public:
    virtual void session_connected(SessionBase& session) = 0;
    virtual void session_event(SessionBase& session, std::string&& name, JsonText&& data) = 0;
    // After the frames of one read: the events they brought go to the main thread together.
    virtual void session_read_done(SessionBase& session) = 0;
    // Events handed to the main thread and not yet delivered.
    virtual std::size_t events_waiting() const = 0;
    // A spent text buffer for the next event's text, or an empty string.
    virtual std::string text_room() = 0;
    // Once per connection, unless it was closed on purpose. broken: an I/O error or the ping timeout, not a close.
    virtual void session_ended(SessionBase& session, bool was_connected, bool broken, const std::string& reason) = 0;
    // The Engine.IO protocol the server speaks, once the session knows it.
    virtual void session_protocol(SessionBase& session, int eio) = 0;
    // The server refused this protocol: the session has ended quietly, and another with eio should start at once.
    virtual void session_retry(SessionBase& session, int eio) = 0;
    // Long-polling joined the namespace and the server offers a WebSocket to take over.
    virtual void session_upgradable(SessionBase& session) = 0;
    // That WebSocket answered the probe.
    virtual void session_probed(SessionBase& session) = 0;
    // The long-polling requests under way after pause() are all answered.
    virtual void session_paused(SessionBase& session) = 0;

protected:
    ~SessionOwner() = default;
};

// One connection attempt and, when it succeeds, the connection: the Engine.IO and Socket.IO side, whatever carries
// the packets. Network thread only.
class SessionBase : public std::enable_shared_from_this<SessionBase>, protected EngineIoSession::Host {
public:
    // eio: the protocol to ask for; probing: whether the server's is still to be found.
    SessionBase(SessionOwner& owner, net::io_context& io, const SocketUrl& url, const BeastSocketIoOptions& options,
                int eio, bool probing)
        : owner_(owner), url_(url), connect_timeout_(options.connect_timeout), verify_(options.verify_certificates),
          timer_(io), watchdog_(io), eio_(*this, eio, probing), ping_timer_(io), probe_timer_(io) {}
    virtual ~SessionBase() = default;
    virtual void start() = 0;
    virtual void send(std::string frame) = 0;
    // Leaves the namespace and closes the transport, briefly; reports nothing.
    virtual void close_quietly() = 0;
    // Closes at once; reports nothing.
    void abort() {
        if (phase_ != Phase::Done)
            finish_quietly();
    }
    // Long-polling, while a WebSocket takes over: no new request once those under way are answered, then
    // session_paused; resume() polls again.
    virtual void pause() {}
    virtual void resume() {}
    // Long-polling: the packets not sent yet, taken out to go on over the WebSocket.
    virtual std::vector<std::string> take_waiting() { return {}; }
    // A WebSocket that answered the probe: it sends the upgrade and carries the connection from here on.
    virtual void complete_upgrade() {}
    virtual const char* transport() const = 0;
    bool connected() const override { return phase_ == Phase::Connected; }
    // The Engine.IO side of the connection.
    const EngineIoSession& engine_io() const { return eio_; }
    int protocol() const { return eio_.protocol(); }

protected:
    enum class Phase { Connecting, Connected, Closing, Done };

    virtual void send_eio_pong() = 0;
    // Closes the sockets; pending operations end with an error that is ignored.
    virtual void close_transport() = 0;

    // One Engine.IO packet, as the transport delivered it.
    void handle(std::string_view packet) { eio_.handle(packet, owner_.text_room()); }

    void teardown() {
        stop_timer();
        disarm_watchdog();
        ping_timer_.cancel();
        ++probe_generation_;
        probe_timer_.cancel();
        close_transport();
    }

    // One timer: the attempt's deadline while connecting, the close's while closing.
    void arm_timer(std::chrono::milliseconds after) {
        auto generation = ++timer_generation_;
        timer_.expires_after(after);
        timer_.async_wait([self = shared_from_this(), generation](error_code ec) {
            if (ec || generation != self->timer_generation_)
                return;
            if (self->phase_ == Phase::Connecting)
                self->end(true, "connect timeout");
            else if (self->phase_ == Phase::Closing)
                self->finish_quietly();
        });
    }

    void stop_timer() {
        ++timer_generation_;
        timer_.cancel();
    }

    // What the Engine.IO side asks of the connection.
    void send_packet(std::string packet) override { send(std::move(packet)); }
    void send_pong() override { send_eio_pong(); }

    void arm_watchdog(std::chrono::milliseconds after) override {
        auto generation = ++watchdog_generation_;
        watchdog_.expires_after(after);
        watchdog_.async_wait([self = shared_from_this(), generation](error_code ec) {
            if (ec || generation != self->watchdog_generation_)
                return;
            if (self->phase_ == Phase::Connecting || self->phase_ == Phase::Connected)
                self->end(true, "ping timeout");
        });
    }

    void disarm_watchdog() override {
        ++watchdog_generation_;
        watchdog_.cancel();
    }

    void arm_probe(std::chrono::milliseconds after) override {
        auto generation = ++probe_generation_;
        probe_timer_.expires_after(after);
        probe_timer_.async_wait([self = shared_from_this(), generation](error_code ec) {
            if (ec || generation != self->probe_generation_ || self->phase_ != Phase::Connecting)
                return;
            self->eio_.probe_expired();
        });
    }

    void arm_client_ping(std::chrono::milliseconds after) override {
        ping_timer_.expires_after(after);
        ping_timer_.async_wait([self = shared_from_this()](error_code ec) {
            if (ec || self->phase_ == Phase::Done || self->phase_ == Phase::Closing)
                return;
            self->eio_.client_ping_due();
        });
    }

    void on_protocol(int eio) override {
        ++probe_generation_;
        probe_timer_.cancel();
        owner_.session_protocol(*this, eio);
    }

    void on_joined() override {
        phase_ = Phase::Connected;
        stop_timer();
        owner_.session_connected(*this);
    }

    void on_event(std::string&& name, JsonText&& data) override {
        owner_.session_event(*this, std::move(name), std::move(data));
    }

    void on_ended(bool broken, const std::string& reason) override { end(broken, reason); }

    bool connecting() const override { return phase_ == Phase::Connecting; }

    // While too many events wait for the main thread, nothing more is read: the connection holds the server back.
    void hold_back() {
        for (auto waited = std::chrono::milliseconds(0); owner_.events_waiting() > kMaxBacklog && waited < kBacklogWait;
             waited += kReadPause)
            std::this_thread::sleep_for(kReadPause);
    }

    void finish_quietly() {
        phase_ = Phase::Done;
        teardown();
    }

    void end(bool broken, const std::string& reason) {
        if (phase_ == Phase::Done || phase_ == Phase::Closing)
            return;
        bool was_connected = phase_ == Phase::Connected;
        phase_ = Phase::Done;
        teardown();
        owner_.session_ended(*this, was_connected, broken, reason);
    }

    SessionOwner& owner_;
    SocketUrl url_;
    std::chrono::milliseconds connect_timeout_;
    bool verify_;
    Phase phase_ = Phase::Connecting;
    net::steady_timer timer_;
    net::steady_timer watchdog_;
    std::uint64_t timer_generation_ = 0;
    std::uint64_t watchdog_generation_ = 0;
    EngineIoSession eio_;
    net::steady_timer ping_timer_;  // Engine.IO 3: our next ping
    net::steady_timer probe_timer_; // the wait for an unasked CONNECT
    std::uint64_t probe_generation_ = 0;
};
// Close codes we send (RFC 6455 7.4.1).
constexpr std::uint16_t kProtocolError = 1002;
constexpr std::uint16_t kInvalidText = 1007;
constexpr std::uint16_t kTooBig = 1009;

template <bool Secure> class Session final : public SessionBase {
    // The WebSocket side is our own: every whole frame a read brought is handled in one go, where a WebSocket
    // library takes a trip through the event loop (and a poll of the sockets) per message.
    using Transport = std::conditional_t<Secure, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

public:
    // eio: the protocol to ask for; probing: whether the server's is still to be found.
    // upgrading: the long-polling connection this WebSocket is to take over, else null.
    Session(SessionOwner& owner, net::io_context& io, ssl::context* tls, const SocketUrl& url,
            const BeastSocketIoOptions& options, int eio, bool probing, const SessionBase* upgrading = nullptr)
        : SessionBase(owner, io, url, options, eio, probing), resolver_(io) {
        if (upgrading) {
            upgrading_ = true;
            eio_.adopt(upgrading->engine_io());
        }
        if constexpr (Secure)
            stream_.emplace(io, *tls);
        else
            stream_.emplace(io);
        in_.reserve(kReadBuffer);
    }

    void start() override {
        arm_timer(connect_timeout_);
        resolver_.async_resolve(url_.host, url_.port,
                                [self = shared()](error_code ec, const tcp::resolver::results_type& results) {
                                    self->on_resolve(ec, results);
                                });
    }

    void send(std::string frame) override {
        if (phase_ == Phase::Done || close_sent_)
            return;
        queue_frame(WebSocketCodec::encode(WsFrame::Opcode::Text, frame, mask()));
    }

    // The answer to a ping: one that has not left yet is replaced, so a ping flood takes no memory.
    void send_pong(std::optional<std::string>& slot, std::string frame) {
        if (phase_ == Phase::Done || close_sent_)
            return;
        slot = std::move(frame);
        if (!writing_)
            write_next();
    }

    void close_quietly() override {
        if (phase_ == Phase::Done || phase_ == Phase::Closing)
            return;
        bool was_connected = phase_ == Phase::Connected;
        phase_ = Phase::Closing;
        arm_timer(kCloseGrace);
        if (!ws_open_)
            return finish_quietly();
        if (was_connected) {
            send(EngineIoCodec::encode_disconnect());
        } else if (!writing_) {
            close_ws();
        }
    }

    void complete_upgrade() override {
        upgrading_ = false;
        phase_ = Phase::Connected;
        stop_timer();
        send("5");
        eio_.take_over();
    }

    const char* transport() const override { return "websocket"; }

private:
    std::shared_ptr<Session> shared() { return std::static_pointer_cast<Session>(shared_from_this()); }

    void send_eio_pong() override {
        send_pong(eio_pong_, WebSocketCodec::encode(WsFrame::Opcode::Text, EngineIoCodec::encode_pong(), mask()));
    }

    void close_transport() override {
        error_code ignored;
        resolver_.cancel();
        beast::get_lowest_layer(*stream_).socket().close(ignored);
    }

    // While it takes over, the WebSocket carries nothing but the probe's answer; the server sends the rest once
    // the upgrade is sent.
    void probe_answer(std::string_view frame) {
        if (frame != "3probe" || probed_)
            return end(true, "the server did not answer the probe");
        probed_ = true;
        owner_.session_probed(*this);
    }

    void on_resolve(error_code ec, const tcp::resolver::results_type& results) {
        if (phase_ != Phase::Connecting)
            return;
        if (ec)
            return end(true, "cannot resolve " + url_.host + ": " + ec.message());
        beast::get_lowest_layer(*stream_).async_connect(
            results, [self = shared()](error_code ec, const tcp::endpoint&) { self->on_tcp(ec); });
    }

    void on_tcp(error_code ec) {
        if (phase_ != Phase::Connecting)
            return;
        if (ec)
            return end(true, "cannot connect to " + url_.text + ": " + ec.message());
        error_code ignored;
        beast::get_lowest_layer(*stream_).socket().set_option(tcp::no_delay(true), ignored);
        if constexpr (Secure) {
            auto& tls = *stream_;
            if (!prepare_tls(tls, url_, verify_))
                return end(true, "TLS: cannot set the server name");
            tls.async_handshake(ssl::stream_base::client, [self = shared()](error_code ec) {
                if (self->phase_ != Phase::Connecting)
                    return;
                if (ec)
                    return self->end(true, "TLS handshake with " + self->url_.text + " failed: " + ec.message());
                self->ws_handshake();
            });
        } else {
            ws_handshake();
        }
    }

    void ws_handshake() {
        std::array<unsigned char, 16> nonce{};
        random_bytes(nonce.data(), nonce.size());
        key_ = WebSocketCodec::base64(std::string_view(reinterpret_cast<const char*>(nonce.data()), nonce.size()));
        request_.emplace(http::verb::get,
                         upgrading_ ? target(protocol(), "websocket") + "&sid=" + percent_encode(eio_.sid())
                                    : target(protocol(), "websocket"),
                         11);
        request_->set(http::field::host, host_field(url_));
        request_->set(http::field::upgrade, "websocket");
        request_->set(http::field::connection, "Upgrade");
        request_->set(http::field::sec_websocket_key, key_);
        request_->set(http::field::sec_websocket_version, "13");
        request_->set(http::field::user_agent, "kalvo-tenri");
        http::async_write(*stream_, *request_, [self = shared()](error_code ec, std::size_t) {
            if (self->phase_ != Phase::Connecting)
                return;
            if (ec)
                return self->end(true, "WebSocket handshake with " + self->url_.text + " failed: " + ec.message());
            self->read_upgrade();
        });
    }

    void read_upgrade() {
        parser_.emplace();
        parser_->body_limit(64 * 1024);
        http::async_read_header(*stream_, in_, *parser_,
                                [self = shared()](error_code ec, std::size_t) { self->on_upgrade(ec); });
    }

    void on_upgrade(error_code ec) {
        if (phase_ != Phase::Connecting)
            return;
        const std::string failed = "WebSocket handshake with " + url_.text + " failed: ";
        if (ec)
            return end(true, failed + ec.message());
        const auto& response = parser_->get();
        const int status = response.result_int();
        if (status >= 100 && status < 200 && status != 101) {
            if (++interim_answers_ > kMaxInterimAnswers)
                return end(true, failed + "too many informational answers");
            return read_upgrade();
        }
        // An Engine.IO 3 server that checks the version refuses 4 as a bad request (socket.io 2.x takes either).
        if (eio_.probing() && protocol() == 4 && response.result() == http::status::bad_request) {
            phase_ = Phase::Done;
            teardown();
            return owner_.session_retry(*this, 3);
        }
        if (response.result() != http::status::switching_protocols)
            return end(true,
                       failed + "the server declined the upgrade (HTTP " + std::to_string(response.result_int()) + ")");
        if (!beast::iequals(response[http::field::upgrade], "websocket") ||
            response[http::field::sec_websocket_accept] != WebSocketCodec::accept_key(key_))
            return end(true, failed + "the answer is not a WebSocket upgrade for this request");
        // We ask for neither: frames of an extension we do not know would be misread.
        if (!response[http::field::sec_websocket_extensions].empty())
            return end(true, failed + "the server chose an extension that was not requested");
        if (!response[http::field::sec_websocket_protocol].empty())
            return end(true, failed + "the server chose a subprotocol that was not requested");
        parser_.reset();
        request_.reset();
        ws_open_ = true;
        if (upgrading_)
            send("2probe");
        // What came with the answer is the first frames.
        on_read({}, 0);
    }

    // From the kernel: drawing from the TLS library would load its random generator into a plain connection.
    static void random_bytes(unsigned char* out, std::size_t n) {
        if (::getrandom(out, n, 0) == static_cast<ssize_t>(n))
            return;
        static thread_local std::mt19937_64 fallback{std::random_device{}()};
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<unsigned char>(fallback());
    }

    void read() {
        stream_->async_read_some(in_.prepare(kReadBuffer),
                                 [self = shared()](error_code ec, std::size_t n) { self->on_read(ec, n); });
    }

    void on_read(error_code ec, std::size_t n) {
        if (phase_ == Phase::Done)
            return;
        if (ec)
            return on_read_error(ec);
        in_.commit(n);
        // Every whole frame that came is handled here, before the next read.
        const auto data = in_.data();
        const std::string_view all(static_cast<const char*>(data.data()), data.size());
        std::size_t at = 0;
        while (phase_ != Phase::Done) {
            WsFrame frame;
            std::size_t used = 0;
            std::string why;
            const auto got = WebSocketCodec::read(all.substr(at), kMaxMessage, frame, used, why);
            if (got == WebSocketCodec::Read::Error) {
                fail_link(kProtocolError, why);
                return;
            }
            if (got == WebSocketCodec::Read::NeedMore)
                break;
            at += used;
            if (!take(frame))
                return;
        }
        owner_.session_read_done(*this);
        if (phase_ == Phase::Done)
            return;
        in_.consume(at);
        if (in_.size() > 0) {
            hold_back();
            return read(); // a frame has begun: the rest is on its way
        }
        if (in_.capacity() > 4 * kReadBuffer)
            in_.shrink_to_fit(); // a long message is not kept room for
        read_soon(n == kReadBuffer);
    }

    // One frame; false when it ended the connection.
    bool take(const WsFrame& frame) {
        using Op = WsFrame::Opcode;
        switch (frame.opcode) {
        case Op::Ping:
            send_pong(ws_pong_, WebSocketCodec::encode(Op::Pong, frame.payload, mask()));
            return true;
        case Op::Pong:
            return true;
        case Op::Close:
            return on_close_frame(frame.payload);
        case Op::Text:
        case Op::Binary:
            if (in_message_)
                return fail_link(kProtocolError, "a new message inside a fragmented one");
            if (frame.fin) {
                if (frame.opcode == Op::Text && !WebSocketCodec::valid_utf8(frame.payload))
                    return fail_link(kInvalidText, "a text message that is not UTF-8");
                message(frame.opcode == Op::Text, frame.payload);
                return phase_ != Phase::Done;
            }
            in_message_ = true;
            message_text_ = frame.opcode == Op::Text;
            message_.assign(frame.payload);
            return true;
        case Op::Continuation:
            if (!in_message_)
                return fail_link(kProtocolError, "a continuation without a message");
            if (message_.size() + frame.payload.size() > kMaxMessage)
                return fail_link(kTooBig, "message over the limit");
            message_.append(frame.payload);
            if (frame.fin) {
                in_message_ = false;
                const std::string whole = std::move(message_);
                message_.clear();
                if (message_text_ && !WebSocketCodec::valid_utf8(whole))
                    return fail_link(kInvalidText, "a text message that is not UTF-8");
                message(message_text_, whole);
            }
            return phase_ != Phase::Done;
        }
        return true;
    }

    void message(bool text, std::string_view payload) {
        if (phase_ == Phase::Closing)
            return;
        if (text && upgrading_)
            probe_answer(payload);
        else if (text)
            handle(payload);
        else
            log("binary frame ignored (" + std::to_string(payload.size()) + " bytes)");
    }

    // The server's close: it answers ours, or we answer it and close the socket once the answer is out.
    bool on_close_frame(std::string_view payload) {
        peer_closed_ = true;
        if (phase_ == Phase::Closing) {
            if (close_sent_ && !writing_)
                finish_quietly();
            return false;
        }
        if (const std::string why = WebSocketCodec::close_payload_error(payload); !why.empty())
            return fail_link(kProtocolError, why);
        const bool was_connected = phase_ == Phase::Connected;
        phase_ = Phase::Closing;
        arm_timer(kCloseGrace);
        disarm_watchdog();
        close_sent_ = true;
        queue_frame(WebSocketCodec::encode(WsFrame::Opcode::Close, payload.substr(0, 2), mask()));
        owner_.session_ended(*this, was_connected, false, "closed by the server");
        return false;
    }

    // Fails the link (RFC 6455 7.1.7): our close frame with the code, then the socket closes; false, for take().
    bool fail_link(std::uint16_t code, const std::string& why) {
        if (phase_ == Phase::Done || phase_ == Phase::Closing)
            return false;
        const bool was_connected = phase_ == Phase::Connected;
        phase_ = Phase::Closing;
        arm_timer(kCloseGrace);
        disarm_watchdog();
        if (!close_sent_) {
            close_sent_ = true;
            const char payload[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
            queue_frame(WebSocketCodec::encode(WsFrame::Opcode::Close, std::string_view(payload, 2), mask()));
        }
        peer_closed_ = true; // nothing more is read: the socket closes once our close has left
        owner_.session_ended(*this, was_connected, true, "WebSocket protocol error: " + why);
        return false;
    }

    std::array<std::uint8_t, 4> mask() {
        std::array<std::uint8_t, 4> m{};
        random_bytes(m.data(), m.size());
        return m;
    }

    // full: the last read filled the buffer, so more is surely waiting.
    void read_soon(bool full) {
        if constexpr (Secure)
            full = full || SSL_pending(stream_->native_handle()) > 0;
        if (!full)
            std::this_thread::sleep_for(kReadPause);
        hold_back();
        if (phase_ != Phase::Done)
            read();
    }

    void on_read_error(error_code ec) {
        if (phase_ == Phase::Closing)
            return finish_quietly();
        // A server that restarts or closes shows as an end of file: a close, not a breakage.
        if (ec == net::error::eof || ec == ssl::error::stream_truncated)
            return end(false, "closed by the server");
        end(true, "connection lost: " + ec.message());
    }

    void queue_frame(std::string frame) {
        out_bytes_ += frame.size();
        out_.push_back(std::move(frame));
        if (out_bytes_ > kMaxWriteQueue && phase_ != Phase::Closing)
            return end(true, "the server reads nothing: " + std::to_string(out_bytes_) + " bytes wait to be written");
        if (!writing_)
            write_next();
    }

    // Pongs go before the frames that wait: they are control frames or stand alone, and a late one is no answer.
    void write_next() {
        writing_ = true;
        if (ws_pong_) {
            writing_frame_ = std::move(*ws_pong_);
            ws_pong_.reset();
        } else if (eio_pong_) {
            writing_frame_ = std::move(*eio_pong_);
            eio_pong_.reset();
        } else {
            // The frames that wait go out in one write: the thread sleeps between reads, and a write per frame
            // would send a queue of emits at one frame a pause.
            writing_frame_ = std::move(out_.front());
            out_.pop_front();
            while (!out_.empty() && writing_frame_.size() + out_.front().size() <= kReadBuffer) {
                writing_frame_ += out_.front();
                out_.pop_front();
            }
            out_bytes_ -= std::min(out_bytes_, writing_frame_.size());
        }
        net::async_write(*stream_, net::buffer(writing_frame_),
                         [self = shared()](error_code ec, std::size_t) { self->on_write(ec); });
    }

    void on_write(error_code ec) {
        if (phase_ == Phase::Done)
            return;
        if (ec) {
            if (phase_ == Phase::Closing)
                return finish_quietly();
            return end(true, "write failed: " + ec.message());
        }
        if (!out_.empty() || ws_pong_ || eio_pong_)
            return write_next();
        writing_ = false;
        if (phase_ != Phase::Closing)
            return;
        if (!close_sent_)
            close_ws();
        else if (peer_closed_)
            finish_quietly();
    }

    // Our close frame; the server's answer (or the grace timer) ends the socket.
    void close_ws() {
        close_sent_ = true;
        queue_frame(WebSocketCodec::encode(WsFrame::Opcode::Close, std::string_view("\x03\xe8", 2), mask()));
    }

    tcp::resolver resolver_;
    std::optional<Transport> stream_;
    std::string key_; // Sec-WebSocket-Key of the handshake
    std::optional<http::request<http::empty_body>> request_;
    std::optional<http::response_parser<http::empty_body>> parser_;
    beast::flat_buffer in_;
    std::string message_; // a fragmented message so far
    bool in_message_ = false;
    bool message_text_ = false;
    bool close_sent_ = false;
    bool peer_closed_ = false;
    std::deque<std::string> out_; // Beast allows one write at a time
    std::size_t out_bytes_ = 0;
    std::string writing_frame_;           // the frame being written
    std::optional<std::string> ws_pong_;  // the answer to the latest WebSocket ping, not yet written
    std::optional<std::string> eio_pong_; // the same for Engine.IO's ping
    int interim_answers_ = 0;
    bool writing_ = false;
    bool ws_open_ = false;
    bool upgrading_ = false; // taking over a long-polling connection: the probe is under way
    bool probed_ = false;    // the server answered the probe
};

// One kept-alive HTTP/1.1 connection for long-polling, one request at a time; it connects again when the server
// ends it. A request that fails before any answer came is sent once more on a new connection: the server had
// closed the idle connection without reading it, or the network cut it on the way.
template <bool Secure> class HttpChannel : public std::enable_shared_from_this<HttpChannel<Secure>> {
    using Stream = std::conditional_t<Secure, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

public:
    using Response = http::response<http::string_body>;
    // error: empty when an answer came.
    using Done = std::function<void(const std::string& error, Response& response)>;

    HttpChannel(net::io_context& io, ssl::context* tls, const SocketUrl& url, bool verify)
        : io_(io), tls_(tls), url_(url), verify_(verify), resolver_(io) {}

    void request(http::verb verb, std::string target, std::string body, Done done) {
        request_ = {verb, target, 11};
        request_.set(http::field::host, host_field(url_));
        request_.set(http::field::user_agent, "kalvo-tenri");
        request_.keep_alive(true);
        if (verb == http::verb::post) {
            request_.set(http::field::content_type, "text/plain;charset=UTF-8");
            request_.body() = std::move(body);
        }
        request_.prepare_payload();
        done_ = std::move(done);
        retried_ = false;
        if (open_)
            write();
        else
            open();
    }

    // The completion of the request under way is dropped: it would keep its owner alive.
    void close() {
        closed_ = true;
        done_ = nullptr;
        resolver_.cancel();
        drop();
    }

private:
    std::shared_ptr<HttpChannel> shared() { return this->shared_from_this(); }

    void open() {
        drop();
        if constexpr (Secure)
            stream_.emplace(io_, *tls_);
        else
            stream_.emplace(io_);
        in_.clear();
        resolver_.async_resolve(
            url_.host, url_.port, [self = shared()](error_code ec, const tcp::resolver::results_type& results) {
                if (self->closed_)
                    return;
                if (ec)
                    return self->finish("cannot resolve " + self->url_.host + ": " + ec.message());
                beast::get_lowest_layer(*self->stream_)
                    .async_connect(results, [self](error_code ec, const tcp::endpoint&) { self->on_tcp(ec); });
            });
    }

    void on_tcp(error_code ec) {
        if (closed_)
            return;
        if (ec)
            return finish("cannot connect to " + url_.text + ": " + ec.message());
        error_code ignored;
        beast::get_lowest_layer(*stream_).socket().set_option(tcp::no_delay(true), ignored);
        if constexpr (Secure) {
            if (!prepare_tls(*stream_, url_, verify_))
                return finish("TLS: cannot set the server name");
            stream_->async_handshake(ssl::stream_base::client, [self = shared()](error_code ec) {
                if (self->closed_)
                    return;
                if (ec)
                    return self->finish("TLS handshake with " + self->url_.text + " failed: " + ec.message());
                self->open_ = true;
                self->write();
            });
        } else {
            open_ = true;
            write();
        }
    }

    void write() {
        http::async_write(*stream_, request_, [self = shared()](error_code ec, std::size_t) {
            if (self->closed_)
                return;
            if (ec)
                return self->failed(ec, false);
            self->parser_.emplace();
            self->parser_->body_limit(kMaxMessage);
            http::async_read(*self->stream_, self->in_, *self->parser_,
                             [self](error_code ec, std::size_t) { self->on_read(ec); });
        });
    }

    void on_read(error_code ec) {
        if (closed_)
            return;
        if (ec)
            return failed(ec, parser_->got_some());
        Response response = parser_->release();
        if (!response.keep_alive())
            drop();
        finish({}, &response);
    }

    void failed(error_code ec, bool answered) {
        if (!answered && !retried_) {
            retried_ = true;
            return open();
        }
        drop();
        finish(ec == http::error::body_limit ? std::string("answer over the size limit")
                                             : "request to " + url_.text + " failed: " + ec.message());
    }

    void drop() {
        open_ = false;
        if (stream_) {
            error_code ignored;
            beast::get_lowest_layer(*stream_).socket().close(ignored);
        }
    }

    void finish(const std::string& error, Response* response = nullptr) {
        Response none;
        Done done = std::move(done_);
        done_ = nullptr;
        if (done)
            done(error, response ? *response : none);
    }

    net::io_context& io_;
    ssl::context* tls_;
    SocketUrl url_;
    bool verify_;
    tcp::resolver resolver_;
    std::optional<Stream> stream_;
    beast::flat_buffer in_;
    http::request<http::string_body> request_;
    std::optional<http::response_parser<http::string_body>> parser_;
    Done done_;
    bool open_ = false;    // connected and kept alive by the server
    bool retried_ = false; // this request went out once already
    bool closed_ = false;
};

// Engine.IO over HTTP long-polling: one GET at a time waits for what the server has, one POST at a time carries
// what waits to be sent, each on a kept-alive connection of its own.
template <bool Secure> class PollingSession final : public SessionBase {
    using Channel = HttpChannel<Secure>;

public:
    PollingSession(SessionOwner& owner, net::io_context& io, ssl::context* tls, const SocketUrl& url,
                   const BeastSocketIoOptions& options, int eio, bool probing)
        : SessionBase(owner, io, url, options, eio, probing),
          get_(std::make_shared<Channel>(io, tls, url, options.verify_certificates)),
          post_(std::make_shared<Channel>(io, tls, url, options.verify_certificates)), asked_eio_(eio), framing_(eio) {}

    void start() override {
        arm_timer(connect_timeout_);
        poll();
    }

    void send(std::string frame) override {
        if (phase_ == Phase::Done || close_sent_)
            return;
        out_bytes_ += frame.size();
        out_.push_back(std::move(frame));
        if (out_bytes_ > kMaxWriteQueue && phase_ != Phase::Closing)
            return end(true, "the server reads nothing: " + std::to_string(out_bytes_) + " bytes wait to be sent");
        flush();
    }

    void close_quietly() override {
        if (phase_ == Phase::Done || phase_ == Phase::Closing)
            return;
        const bool was_connected = phase_ == Phase::Connected;
        phase_ = Phase::Closing;
        arm_timer(kCloseGrace);
        if (!eio_.opened())
            return finish_quietly();
        if (was_connected)
            out_.push_back(EngineIoCodec::encode_disconnect());
        out_.push_back("1");
        close_sent_ = true;
        paused_ = false;
        flush();
    }

    ~PollingSession() override { close_transport(); }

    void pause() override {
        const auto self = shared_from_this(); // the owner may let go of this session when it is told of the pause
        paused_ = true;
        pause_reported_ = false;
        check_paused();
    }

    void resume() override {
        paused_ = false;
        if (!polling_)
            poll();
        flush();
    }

    std::vector<std::string> take_waiting() override {
        std::vector<std::string> waiting(std::make_move_iterator(out_.begin()), std::make_move_iterator(out_.end()));
        out_.clear();
        out_bytes_ = 0;
        return waiting;
    }

    const char* transport() const override { return "polling"; }

private:
    // Requests hold their session weakly: the owner keeps it, or the close's grace timer while it closes.
    std::weak_ptr<PollingSession> weak() { return std::static_pointer_cast<PollingSession>(shared_from_this()); }

    std::string request_target() {
        std::string t = target(asked_eio_, "polling") + "&t=" + std::to_string(++requests_);
        if (asked_eio_ == 3)
            t += "&b64=1"; // text payloads only: binary ones are not read
        if (eio_.opened())
            t += "&sid=" + percent_encode(eio_.sid());
        return t;
    }

    void poll() {
        if (phase_ == Phase::Done || phase_ == Phase::Closing || paused_)
            return;
        polling_ = true;
        get_->request(http::verb::get, request_target(), {},
                      [weak = weak()](const std::string& error, typename Channel::Response& response) {
                          if (auto self = weak.lock())
                              self->on_poll(error, response);
                      });
    }

    void on_poll(const std::string& error, typename Channel::Response& response) {
        polling_ = false;
        if (phase_ == Phase::Done || phase_ == Phase::Closing)
            return;
        if (!error.empty())
            return end(true, "polling: " + error);
        if (response.result() != http::status::ok) {
            // As over the WebSocket: a server that checks the version refuses 4 as a bad request.
            if (!eio_.opened() && eio_.probing() && protocol() == 4 && response.result() == http::status::bad_request) {
                phase_ = Phase::Done;
                teardown();
                return owner_.session_retry(*this, 3);
            }
            return end(true, "polling: the server answered HTTP " + std::to_string(response.result_int()));
        }
        const std::string& body = response.body();
        if (!WebSocketCodec::valid_utf8(body))
            return end(true, "polling: an answer that is not UTF-8");
        if (!eio_.opened() && eio_.probing())
            framing_ = EngineIoCodec::payload_protocol(body);
        std::vector<std::string_view> packets;
        std::string why;
        if (!EngineIoCodec::decode_payload(framing_, body, packets, why))
            return end(true, "polling: " + why + " (" + std::to_string(body.size()) + " bytes)");
        const bool was_connected = phase_ == Phase::Connected;
        for (std::string_view packet : packets) {
            if (phase_ == Phase::Done || phase_ == Phase::Closing)
                break;
            handle(packet);
        }
        owner_.session_read_done(*this);
        if (phase_ == Phase::Done || phase_ == Phase::Closing)
            return;
        if (!was_connected && phase_ == Phase::Connected && eio_.websocket_offered())
            owner_.session_upgradable(*this);
        if (paused_)
            return check_paused();
        hold_back();
        poll();
    }

    void flush() {
        if (posting_ || out_.empty() || (paused_ && !close_sent_) || phase_ == Phase::Done)
            return;
        // A server takes bodies up to a limit of its own (1 MB by default): a long queue goes in several.
        std::vector<std::string> batch;
        std::size_t bytes = 0;
        while (!out_.empty() && (batch.empty() || bytes + out_.front().size() <= kMaxPost)) {
            bytes += out_.front().size();
            batch.push_back(std::move(out_.front()));
            out_.pop_front();
        }
        out_bytes_ -= std::min(out_bytes_, bytes);
        pong_waiting_ = false;
        posting_ = true;
        post_->request(http::verb::post, request_target(), EngineIoCodec::encode_payload(framing_, batch),
                       [weak = weak()](const std::string& error, typename Channel::Response& response) {
                           if (auto self = weak.lock())
                               self->on_post(error, response);
                       });
    }

    void on_post(const std::string& error, typename Channel::Response& response) {
        posting_ = false;
        if (phase_ == Phase::Done)
            return;
        if (phase_ == Phase::Closing) {
            if (out_.empty() || !error.empty())
                return finish_quietly();
            return flush();
        }
        if (!error.empty())
            return end(true, "polling: " + error);
        if (response.result() != http::status::ok)
            return end(true, "polling: the server refused what was sent (HTTP " +
                                 std::to_string(response.result_int()) + ")");
        if (paused_)
            return check_paused();
        flush();
    }

    void check_paused() {
        if (polling_ || posting_ || pause_reported_ || phase_ != Phase::Connected)
            return;
        pause_reported_ = true;
        owner_.session_paused(*this);
    }

    // Only one pong waits: a ping flood takes no memory.
    void send_eio_pong() override {
        if (pong_waiting_)
            return;
        pong_waiting_ = true;
        send(EngineIoCodec::encode_pong());
    }

    void close_transport() override {
        get_->close();
        post_->close();
    }

    // What one POST carries at most, unless a single packet is longer.
    static constexpr std::size_t kMaxPost = 256 * 1024;

    std::shared_ptr<Channel> get_;
    std::shared_ptr<Channel> post_;
    int asked_eio_; // the protocol named in the requests
    int framing_;   // the payload framing the server uses
    std::uint64_t requests_ = 0;
    std::deque<std::string> out_;
    std::size_t out_bytes_ = 0;
    bool polling_ = false; // a GET is under way
    bool posting_ = false; // a POST is under way
    bool paused_ = false;
    bool pause_reported_ = false;
    bool pong_waiting_ = false;
    bool close_sent_ = false;
};

} // namespace

class BeastSocketIo::Impl final : public SessionOwner {
public:
    Impl(MainQueue& queue, BeastSocketIoOptions options)
        : queue_(queue), options_(std::move(options)), work_(net::make_work_guard(io_)), reconnect_timer_(io_),
          backoff_(options_.reconnect_delay, options_.reconnect_delay_max, options_.randomization),
          rng_(options_.seed ? options_.seed : std::random_device{}()) {
        stopped_ = finished_.get_future();
        thread_ = std::thread([this] { run(); });
    }

    ~Impl() {
        close();
        work_.reset();
        // A deliberate close gets a moment to say goodbye; a vanished server gets no longer than that.
        if (stopped_.wait_for(kDestructorGrace) != std::future_status::ready)
            io_.stop();
        thread_.join();
    }

    // Main thread.
    void set_url(const std::string& text) {
        if (closed_) {
            log("address set after close ignored");
            return;
        }
        auto url = SocketUrl::parse(text);
        if (!url) {
            log(SocketUrl::refusal(text));
            raise("error", "bad server address");
            return;
        }
        net::post(io_, [this, url = std::move(*url)]() mutable { start(std::move(url)); });
    }

    void on(const std::string& event, Handler handler) { handlers_->set(event, std::move(handler)); }

    void emit(const std::string& event, const Json& argument) {
        if (closed_) {
            log("emit '" + event + "' dropped: closed");
            return;
        }
        net::post(io_, [this, frame = EngineIoCodec::encode_event(event, argument), event]() mutable {
            send(std::move(frame), event);
        });
    }

    // Any thread.
    std::size_t events_waiting() const override { return handlers_->undelivered; }

    // Network thread.
    std::string text_room() override {
        if (text_rooms_.empty())
            return {};
        std::string room = std::move(text_rooms_.back());
        text_rooms_.pop_back();
        return room;
    }

    void close() {
        if (closed_)
            return;
        closed_ = true;
        handlers_->alive = false;
        net::post(io_, [this] { shut_down(); });
    }

private:
    void run() {
        name_this_thread("kt-socket");
        for (;;) {
            try {
                io_.run();
                break;
            } catch (const std::exception& e) {
                log(std::string("network thread: ") + e.what());
            }
        }
        finished_.set_value();
    }

    // Network thread from here on.
    void start(SocketUrl url) {
        if (shut_down_)
            return;
        drop_upgrade();
        if (session_) {
            bool was_connected = session_->connected();
            session_->abort();
            session_.reset();
            if (was_connected) {
                raise("close", "address changed");
                raise("disconnect", "address changed");
            }
        }
        url_ = std::move(url);
        backoff_.reset();
        ++reconnect_generation_;
        reconnect_timer_.cancel();
        connect();
    }

    void connect() {
        transport_index_ = 0;
        failed_transports_.clear();
        connect_with(protocol_of(url_->text));
    }

    // The transports of an attempt, in order: long-polling first where it worked after a WebSocket failed.
    std::vector<SocketTransport> transports() const {
        auto order = options_.transports;
        if (polling_first_.contains(url_->text))
            std::stable_partition(order.begin(), order.end(),
                                  [](SocketTransport t) { return t == SocketTransport::Polling; });
        return order;
    }

    bool allows(SocketTransport transport) const {
        return std::find(options_.transports.begin(), options_.transports.end(), transport) !=
               options_.transports.end();
    }

    template <template <bool> class S, class... More>
    std::shared_ptr<SessionBase> make_session(int eio, bool probing, More... more) {
        if (url_->secure)
            return std::make_shared<S<true>>(*this, io_, &tls(), *url_, options_, eio, probing, more...);
        return std::make_shared<S<false>>(*this, io_, nullptr, *url_, options_, eio, probing, more...);
    }

    // The protocol forced by the options, else the one found for this address, else 4 until the server shows.
    int protocol_of(const std::string& address) const {
        if (options_.protocol != 0)
            return options_.protocol;
        auto found = found_protocols_.find(address);
        return found == found_protocols_.end() ? 4 : found->second;
    }

    void connect_with(int eio) {
        const bool probing = options_.protocol == 0 && !found_protocols_.contains(url_->text);
        const bool polling = transports()[transport_index_] == SocketTransport::Polling;
        log("connecting to " + url_->text + (polling ? " (polling)" : ""));
        session_ = polling ? make_session<PollingSession>(eio, probing) : make_session<Session>(eio, probing);
        session_->start();
    }

    ssl::context& tls() {
        if (!tls_)
            tls_.emplace(client_tls(options_.ca_file, log));
        return *tls_;
    }

    void schedule_reconnect() {
        auto delay = backoff_.next(std::uniform_real_distribution<double>(0.0, 1.0)(rng_));
        log("reconnecting in " + std::to_string(delay.count()) + " ms");
        auto generation = ++reconnect_generation_;
        reconnect_timer_.expires_after(delay);
        reconnect_timer_.async_wait([this, generation](error_code ec) {
            if (ec || shut_down_ || generation != reconnect_generation_ || session_)
                return;
            connect();
        });
    }

    void send(std::string frame, const std::string& event) {
        if (shut_down_)
            return;
        if (!session_ || !session_->connected()) {
            log("emit '" + event + "' dropped: not connected");
            return;
        }
        session_->send(std::move(frame));
    }

    void shut_down() {
        if (shut_down_)
            return;
        shut_down_ = true;
        // The reconnect timer goes first, so that nothing starts while the link closes.
        ++reconnect_generation_;
        reconnect_timer_.cancel();
        drop_upgrade();
        if (session_) {
            session_->close_quietly();
            session_.reset();
        }
        log("closed");
    }

    void session_connected(SessionBase& session) override {
        if (&session != session_.get())
            return;
        hand_over_burst();
        backoff_.reset();
        if (transport_index_ > 0 && std::string_view(session.transport()) == "polling")
            polling_first_.insert(url_->text);
        log("connected to " + url_->text + " (Engine.IO " + std::to_string(session.protocol()) + ", " +
            session.transport() + ")");
        raise("open");
        raise("connect");
    }

    void session_event(SessionBase& session, std::string&& name, JsonText&& data) override {
        if (&session != session_.get())
            return;
        burst_.emplace_back(std::move(name), std::move(data));
    }

    void session_read_done(SessionBase& session) override {
        if (&session == session_.get())
            hand_over_burst();
    }

    // Network thread: the events of the read so far, before anything raised after them.
    void hand_over_burst() {
        if (handlers_->add_all(burst_, &text_rooms_))
            queue_.post([handlers = handlers_] { handlers->deliver_waiting(); });
    }

    void session_protocol(SessionBase& session, int eio) override {
        if (&session == session_.get())
            found_protocols_[url_->text] = eio;
    }

    void session_retry(SessionBase& session, int eio) override {
        if (&session != session_.get())
            return;
        // Over a WebSocket a bad request may only mean that the server allows long-polling alone: that
        // answer tells the version apart.
        if (std::string_view(session.transport()) == "websocket" && next_transport())
            return;
        log(url_->text + " refused Engine.IO 4: trying 3");
        found_protocols_[url_->text] = eio;
        session_.reset();
        connect_with(eio);
    }

    void session_ended(SessionBase& session, bool was_connected, bool broken, const std::string& reason) override {
        if (&session == upgrade_.get()) {
            log("upgrade to websocket failed: " + reason + "; staying on polling");
            upgrade_.reset();
            if (session_)
                session_->resume();
            return;
        }
        if (&session != session_.get())
            return;
        hand_over_burst();
        drop_upgrade();
        session_.reset(); // the session lives on in the handler that called us
        if (shut_down_)
            return;
        // Only a transport that never reached Engine.IO gives way to the next: a server that refused us over one
        // would refuse us over the other.
        if (!was_connected && !session.engine_io().opened() && next_transport(reason))
            return;
        if (!was_connected) {
            const std::string all = failed_transports_ + reason;
            log("connection attempt failed: " + all);
            raise("error", all);
        } else {
            log("connection lost: " + reason);
            if (broken)
                raise("error", reason);
            raise("close", reason);
            raise("disconnect", reason);
        }
        schedule_reconnect();
    }

    // After a failed attempt: the attempt goes on with the next transport, if there is one.
    bool next_transport(const std::string& reason = "the server refused Engine.IO 4 or the transport") {
        const auto order = transports();
        if (transport_index_ + 1 >= order.size())
            return false;
        const auto name = [](SocketTransport t) { return t == SocketTransport::Polling ? "polling" : "websocket"; };
        log(std::string(name(order[transport_index_])) + " failed: " + reason + "; trying " +
            name(order[transport_index_ + 1]));
        failed_transports_ += std::string(name(order[transport_index_])) + ": " + reason + "; ";
        session_.reset();
        ++transport_index_;
        connect_with(protocol_of(url_->text));
        return true;
    }

    void session_upgradable(SessionBase& session) override {
        if (&session != session_.get() || upgrade_ || !allows(SocketTransport::WebSocket))
            return;
        upgrade_ = make_session<Session>(session.protocol(), false, static_cast<const SessionBase*>(&session));
        upgrade_->start();
    }

    void session_probed(SessionBase& session) override {
        if (&session == upgrade_.get() && session_)
            session_->pause();
    }

    // Every answer of the long-polling requests is in: the WebSocket takes over, and what waited to be sent goes
    // on over it, in its order.
    void session_paused(SessionBase& session) override {
        if (&session != session_.get())
            return;
        if (!upgrade_)
            return session.resume();
        std::vector<std::string> waiting = session.take_waiting();
        session.abort();
        session_ = std::move(upgrade_);
        session_->complete_upgrade();
        for (std::string& frame : waiting)
            session_->send(std::move(frame));
        log("upgraded to websocket (" + url_->text + ")");
    }

    void drop_upgrade() {
        if (upgrade_) {
            upgrade_->abort();
            upgrade_.reset();
        }
    }

    // Any thread: the event runs on the main thread unless close() came first.
    void raise(std::string name, JsonText data = {}) {
        if (handlers_->add({std::move(name), std::move(data)}))
            queue_.post([handlers = handlers_] { handlers->deliver_waiting(); });
    }
    void raise(std::string name, const std::string& reason) { raise(std::move(name), JsonText(Json(reason))); }

    MainQueue& queue_;
    BeastSocketIoOptions options_;
    std::shared_ptr<EventHandlers> handlers_ = std::make_shared<EventHandlers>(); // its contents: main thread
    bool closed_ = false;                                                         // main thread

    // Declared before the io_context: connections still queued in it use the TLS context while it shuts down.
    std::optional<ssl::context> tls_; // network thread
    net::io_context io_{1};
    net::executor_work_guard<net::io_context::executor_type> work_;

    // Network thread.
    net::steady_timer reconnect_timer_;
    std::uint64_t reconnect_generation_ = 0;
    ReconnectBackoff backoff_;
    std::mt19937_64 rng_;
    std::optional<SocketUrl> url_;
    std::unordered_map<std::string, int> found_protocols_; // by address: the Engine.IO protocol its server speaks
    bool shut_down_ = false;
    std::vector<EventHandlers::Event> burst_; // the events of the read being handled
    std::vector<std::string> text_rooms_;     // spent text buffers from the main thread, for the next events
    std::shared_ptr<SessionBase> session_;
    std::shared_ptr<SessionBase> upgrade_;          // a WebSocket that is to take over session_'s long-polling
    std::size_t transport_index_ = 0;               // of the attempt's transports(), the one session_ uses
    std::string failed_transports_;                 // why the attempt's earlier transports failed, for its error
    std::unordered_set<std::string> polling_first_; // addresses where long-polling worked and the WebSocket did not

    std::promise<void> finished_;
    std::future<void> stopped_;
    std::thread thread_;
};

std::optional<std::vector<SocketTransport>> parse_transports(std::string_view text) {
    std::vector<SocketTransport> out;
    for (;;) {
        const std::size_t comma = text.find(',');
        std::string_view name = text.substr(0, comma);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        SocketTransport t;
        if (name == "websocket")
            t = SocketTransport::WebSocket;
        else if (name == "polling")
            t = SocketTransport::Polling;
        else
            return std::nullopt;
        if (std::find(out.begin(), out.end(), t) != out.end())
            return std::nullopt;
        out.push_back(t);
        if (comma == std::string_view::npos)
            return out;
        text.remove_prefix(comma + 1);
    }
}

BeastSocketIo::BeastSocketIo(MainQueue& queue, BeastSocketIoOptions options)
    : impl_(std::make_unique<Impl>(queue, std::move(options))) {}

BeastSocketIo::~BeastSocketIo() = default;

void BeastSocketIo::set_url(const std::string& url) {
    impl_->set_url(url);
}

void BeastSocketIo::on(const std::string& event, Handler handler) {
    impl_->on(event, std::move(handler));
}

void BeastSocketIo::emit(const std::string& event, const Json& argument) {
    impl_->emit(event, argument);
}

void BeastSocketIo::close() {
    impl_->close();
}

std::size_t BeastSocketIo::events_waiting() const {
    return impl_->events_waiting();
}

} // namespace eng
