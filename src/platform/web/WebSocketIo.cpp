/*
 * Keeps one Socket.IO link alive over the browser's WebSocket. An attempt runs from connect()
 * through Opening (socket asked for), Connecting (socket open, handshake under way) and Connected;
 * a failure or loss passes through end(), which drops the socket and arms the timer that calls
 * connect() again. Incoming text goes to the EngineIoSession, which calls back through the Host
 * overrides to send, arm timers, join or end. Events leave through raise(), which hands them to
 * the queue rather than calling handlers on the spot. Timers are cancelled by moving their
 * generation on, so a late one finds its number stale.
 */
#include "platform/web/WebSocketIo.h"

#include <algorithm>
#include <random>

#include <emscripten/eventloop.h>
#include <emscripten/websocket.h>

#include "platform/Log.h"
#include "platform/socketio/EngineIoCodec.h"
#include "platform/socketio/EventHandlers.h"

namespace eng {
namespace {

// The values index generation_, which has five slots: a new kind needs a larger array there and a
// case in on_timer().
enum TimerKind { kConnectTimer = 0, kWatchdogTimer = 1, kReconnectTimer = 2, kProbeTimer = 3, kPingTimer = 4 };
// Asks for Engine.IO 4 directly over WebSocket, with no HTTP polling stage before it.
constexpr const char* kTarget = "/socket.io/?EIO=4&transport=websocket";

void log(const std::string& line) {
    Log::write("socket: " + line);
}

WebSocketIo& self_of(void* user) {
    return *static_cast<WebSocketIo*>(user);
}

EM_BOOL opened(int, const EmscriptenWebSocketOpenEvent*, void* user) {
    self_of(user).on_open();
    return EM_TRUE;
}

// Emscripten counts a text frame's closing NUL in numBytes: the text "2" arrives with numBytes 2
// and is passed on with size 1.
EM_BOOL message(int, const EmscriptenWebSocketMessageEvent* e, void* user) {
    // A binary frame is no Engine.IO text packet: it is handed on as text and found malformed there.
    if (e->isText && e->numBytes > 0)
        self_of(user).on_text(reinterpret_cast<const char*>(e->data), e->numBytes - 1); // without its NUL
    else
        self_of(user).on_text(reinterpret_cast<const char*>(e->data), e->numBytes);
    return EM_TRUE;
}

EM_BOOL failed(int, const EmscriptenWebSocketErrorEvent*, void* user) {
    self_of(user).on_failed();
    return EM_TRUE;
}

EM_BOOL closed(int, const EmscriptenWebSocketCloseEvent* e, void* user) {
    self_of(user).on_closed(e->wasClean, e->code);
    return EM_TRUE;
}

// A timer's payload: which socket, which kind, and the generation it was armed in.
struct Tick {
    // Possibly dangling by the time the timer fires, so ticked() compares it with live() before
    // following it.
    WebSocketIo* self;
    int kind;
    std::uint64_t generation;
};

// The live sockets: a timer that fires after its socket went finds it missing here.
std::vector<WebSocketIo*>& live() {
    static std::vector<WebSocketIo*> sockets;
    return sockets;
}

// Owns the Tick that arm() allocated and frees it on every path, also when the socket is gone or
// the timer was cancelled.
void ticked(void* user) {
    std::unique_ptr<Tick> tick(static_cast<Tick*>(user));
    if (std::find(live().begin(), live().end(), tick->self) != live().end())
        tick->self->on_timer(tick->kind, tick->generation);
}

} // namespace

WebSocketIo::WebSocketIo(MainQueue& queue, WebSocketIoOptions options)
    : queue_(queue), options_(options), handlers_(std::make_shared<EventHandlers>()),
      backoff_(options_.reconnect_delay, options_.reconnect_delay_max, options_.randomization),
      rng_(std::random_device{}()) {
    live().push_back(this);
}

// Closing first takes the browser's callbacks off this object; leaving live() then makes timers
// still pending in the browser end in ticked() without touching it.
WebSocketIo::~WebSocketIo() {
    close();
    std::erase(live(), this);
}

// Moves the link to a new address at once. A text that does not parse raises "error" and leaves
// the present address and connection as they were. After close() nothing is accepted any more.
void WebSocketIo::set_url(const std::string& text) {
    if (closed_) {
        log("address set after close ignored");
        return;
    }
    auto url = SocketUrl::parse(text);
    if (!url) {
        log(SocketUrl::refusal(text));
        raise("error", Json("bad server address"));
        return;
    }
    // Read before drop_socket() sets the phase to Idle; "close" and "disconnect" are due only when
    // the old link had joined.
    const bool was_connected = phase_ == Phase::Connected;
    drop_socket();
    if (was_connected) {
        raise("close", Json("address changed"));
        raise("disconnect", Json("address changed"));
    }
    url_ = std::move(*url);
    backoff_.reset();
    // drop_socket() leaves the reconnect timer alone, so a retry still waiting for the old address
    // is cancelled here.
    ++generation_[kReconnectTimer];
    connect();
}

void WebSocketIo::on(const std::string& event, Handler handler) {
    handlers_->set(event, std::move(handler));
}

// An event is sent now or dropped with a log line; nothing is kept for the next connection, so
// callers must repeat what matters after "connect".
void WebSocketIo::emit(const std::string& event, const Json& argument) {
    if (closed_) {
        log("emit '" + event + "' dropped: closed");
        return;
    }
    if (phase_ != Phase::Connected) {
        log("emit '" + event + "' dropped: not connected");
        return;
    }
    send_frame(EngineIoCodec::encode_event(event, argument));
}

void WebSocketIo::close() {
    if (closed_)
        return;
    // Set before anything else is torn down: connect(), end() and schedule_reconnect() return
    // early on it, so no later call starts a new attempt. Closing is final and raises no event
    // here.
    closed_ = true;
    handlers_->alive = false;
    // Cancels the timers of every kind, the reconnect timer included, which drop_socket() would
    // leave running.
    for (auto& g : generation_)
        ++g;
    drop_socket();
    log("closed");
}

// Starts one attempt. Callers come here with the phase Idle: set_url() has just dropped the
// socket, and the reconnect timer checks for it.
void WebSocketIo::connect() {
    if (closed_ || !url_)
        return;
    log("connecting to " + url_->text);
    const std::string address = std::string(url_->secure ? "wss://" : "ws://") +
                                (url_->host.find(':') != std::string::npos ? "[" + url_->host + "]" : url_->host) +
                                ":" + url_->port + kTarget;
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = address.c_str();
    attributes.protocols = nullptr;
    attributes.createOnMainThread = EM_TRUE;
    const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
    // Handled here and not through end(), which does nothing while the phase is still Idle.
    if (socket <= 0) {
        log("connection attempt failed: the browser refused the address");
        raise("error", Json("the browser refused the address"));
        schedule_reconnect();
        return;
    }
    socket_ = socket;
    phase_ = Phase::Opening;
    // The browser's WebSocket speaks Engine.IO 4 only: its handshake cannot be told a version apart.
    session_.emplace(static_cast<EngineIoSession::Host&>(*this), 4, false);
    emscripten_websocket_set_onopen_callback(socket, this, opened);
    emscripten_websocket_set_onmessage_callback(socket, this, message);
    emscripten_websocket_set_onerror_callback(socket, this, failed);
    emscripten_websocket_set_onclose_callback(socket, this, closed);
    // One limit for the whole attempt, the browser's opening and the handshake after it;
    // on_joined() cancels it.
    arm(kConnectTimer, options_.connect_timeout);
}

void WebSocketIo::on_open() {
    if (phase_ == Phase::Opening)
        phase_ = Phase::Connecting; // the Engine.IO handshake comes next
}

// Text that comes after the link was dropped is ignored: the phase is Idle then, though session_
// still holds the old session.
void WebSocketIo::on_text(const char* data, std::uint32_t size) {
    if (phase_ == Phase::Idle || !session_)
        return;
    session_->handle(std::string_view(data, size));
}

void WebSocketIo::on_joined() {
    phase_ = Phase::Connected;
    // Cancels the connect timeout, which would otherwise end the joined link when it fires.
    ++generation_[kConnectTimer];
    // Reset on joining and not on opening, so a server that accepts sockets but never completes
    // the handshake does not restart the backoff.
    backoff_.reset();
    log("connected to " + url_->text);
    raise("open");
    raise("connect");
}

void WebSocketIo::send_pong() {
    send_frame(EngineIoCodec::encode_pong());
}

void WebSocketIo::arm_watchdog(std::chrono::milliseconds after) {
    arm(kWatchdogTimer, after);
}

void WebSocketIo::disarm_watchdog() {
    ++generation_[kWatchdogTimer];
}

void WebSocketIo::arm_probe(std::chrono::milliseconds after) {
    arm(kProbeTimer, after);
}

void WebSocketIo::arm_client_ping(std::chrono::milliseconds after) {
    arm(kPingTimer, after);
}

void WebSocketIo::on_failed() {
    end(true, "connection lost: the browser reported an error");
}

// Codes 1000 (normal) and 1005 (no code given) do not count as broken, nor does a clean close. A
// joined link closed uncleanly with 1006 raises "error", "close", "disconnect"; one closed with
// 1000 raises only the last two. An attempt that had not joined raises "error" either way.
void WebSocketIo::on_closed(bool clean, unsigned short code) {
    // A server that restarts or closes shows as a close: a close, not a breakage.
    end(!clean && code != 1000 && code != 1005,
        clean ? "closed by the server" : "connection lost (code " + std::to_string(code) + ")");
}

void WebSocketIo::on_timer(int kind, std::uint64_t generation) {
    // Arming the watchdog twice gives generations 1 and 2: the first timer still fires, carries 1,
    // and is dropped here.
    if (generation != generation_[kind])
        return;
    switch (kind) {
    case kConnectTimer:
        end(true, "timed out after " + std::to_string(options_.connect_timeout.count()) + " ms");
        break;
    case kWatchdogTimer:
        end(true, "ping timeout");
        break;
    case kReconnectTimer:
        if (phase_ == Phase::Idle)
            connect();
        break;
    case kProbeTimer:
        if (phase_ == Phase::Connecting && session_)
            session_->probe_expired();
        break;
    case kPingTimer:
        if (phase_ != Phase::Idle && session_)
            session_->client_ping_due();
        break;
    }
}

void WebSocketIo::send_frame(const std::string& frame) {
    if (socket_ > 0)
        emscripten_websocket_send_utf8_text(socket_, frame.c_str());
}

// The common end of an attempt or a link, whoever noticed it first. Dropping the socket sets the
// phase to Idle, so a second report of the same loss returns at once and only one reconnect is
// scheduled.
void WebSocketIo::end(bool broken, const std::string& reason) {
    if (phase_ == Phase::Idle || closed_)
        return;
    const bool was_connected = phase_ == Phase::Connected;
    drop_socket();
    if (!was_connected) {
        log("connection attempt failed: " + reason);
        raise("error", Json(reason));
    } else {
        log("connection lost: " + reason);
        if (broken)
            raise("error", Json(reason));
        raise("close", Json(reason));
        raise("disconnect", Json(reason));
    }
    schedule_reconnect();
}

// Silent teardown: raising events and reconnecting are left to the caller. session_ stays in place
// because the session itself can lead here through on_ended(), and destroying it would pull it
// from under its own call.
void WebSocketIo::drop_socket() {
    ++generation_[kConnectTimer];
    ++generation_[kWatchdogTimer];
    ++generation_[kProbeTimer];
    ++generation_[kPingTimer];
    if (socket_ > 0) {
        // Deleting first takes the callbacks off: the close below reports nothing.
        const EMSCRIPTEN_WEBSOCKET_T socket = socket_;
        socket_ = 0;
        emscripten_websocket_set_onopen_callback(socket, nullptr, nullptr);
        emscripten_websocket_set_onmessage_callback(socket, nullptr, nullptr);
        emscripten_websocket_set_onerror_callback(socket, nullptr, nullptr);
        emscripten_websocket_set_onclose_callback(socket, nullptr, nullptr);
        emscripten_websocket_close(socket, 1000, "");
        emscripten_websocket_delete(socket);
    }
    phase_ = Phase::Idle;
}

// The random number between 0 and 1 lets the backoff vary the delay, so clients cut off together
// do not all return together.
void WebSocketIo::schedule_reconnect() {
    if (closed_)
        return;
    const auto delay = backoff_.next(std::uniform_real_distribution<double>(0.0, 1.0)(rng_));
    log("reconnecting in " + std::to_string(delay.count()) + " ms");
    arm(kReconnectTimer, delay);
}

// Raising the generation first cancels an earlier timer of the same kind, so at most one per kind
// is in force. The Tick belongs to the browser's timer until ticked() takes it.
void WebSocketIo::arm(int kind, std::chrono::milliseconds after) {
    const std::uint64_t generation = ++generation_[kind];
    emscripten_set_timeout(ticked, static_cast<double>(after.count()), new Tick{this, kind, generation});
}

// Posts a delivery only when add() asks for one. The task shares ownership of the handlers, so it
// can still run after this socket is destroyed.
void WebSocketIo::raise(std::string name, JsonText data) {
    if (handlers_->add({std::move(name), std::move(data)}))
        queue_.post([handlers = handlers_] { handlers->deliver_waiting(); });
}

} // namespace eng
