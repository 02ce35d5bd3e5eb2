/*
 * Turns the packets of one connection into calls on its Host, which carries the frames and runs
 * the timers. handle() insists on an open packet first and takes from it the intervals that later
 * feed either the server watchdog (protocol 4) or the client's own pings (protocol 3). While the
 * protocol is being probed no CONNECT goes out, until maxPayload in the open packet, an unasked
 * CONNECT from the server or the end of the probe's wait settles it through found_protocol(). A
 * session that takes over from another transport needs adopt() before take_over(), since the
 * timers run on the adopted intervals.
 */
#include "platform/socketio/EngineIoSession.h"

#include "platform/Log.h"
#include "platform/socketio/EngineIoCodec.h"

namespace eng {
namespace {

void log(const std::string& line) {
    Log::write("socket: " + line);
}

// Asked of every event: by length first, so that the usual name costs no comparison.
bool is_builtin_event(std::string_view name) {
    // Each label is the length of the names compared under it: a new reserved name must go under
    // its own length, or it never matches.
    switch (name.size()) {
    case 4:
        return name == "open";
    case 5:
        return name == "error" || name == "close";
    case 7:
        return name == "connect";
    case 10:
        return name == "disconnect";
    default:
        return false;
    }
}

// Takes a plain string as it is and an object's "message" if that is a string, so
// {"message":"full"} gives "full". Any other value, or a text that does not parse, gives the fixed
// phrase.
std::string error_message(const JsonText& text) {
    Json data;
    try {
        data = text.tree();
    } catch (const std::exception&) {
        return "no reason given";
    }
    if (data.is_string())
        return data.get<std::string>();
    if (data.is_object()) {
        auto message = data.find("message");
        if (message != data.end() && message->is_string())
            return message->get<std::string>();
    }
    return "no reason given";
}

} // namespace

void EngineIoSession::handle(std::string_view frame, std::string room) {
    EioPacket packet = EngineIoCodec::decode(frame, std::move(room));
    using Kind = EioPacket::Kind;
    // Before the open packet even a malformed frame ends the connection as broken; after it, one
    // is only logged and skipped.
    if (!got_open_ && packet.kind != Kind::Open)
        return host_.on_ended(true,
                              "handshake: " + (packet.kind == Kind::Invalid ? packet.error : "no open packet first"));
    switch (packet.kind) {
    case Kind::Open:
        if (got_open_) {
            log("second open packet ignored");
            break;
        }
        got_open_ = true;
        sid_ = packet.sid;
        websocket_offered_ = packet.websocket_upgrade;
        ping_interval_ = std::chrono::milliseconds(packet.ping_interval_ms);
        ping_timeout_ = std::chrono::milliseconds(packet.ping_timeout_ms);
        // Has to come before the tests of probing_ below: found_protocol() clears it, so this
        // server gets its CONNECT at once instead of after the probe window.
        if (probing_ && packet.max_payload)
            found_protocol(4);
        if (eio_ == 3 && !probing_)
            return start_client_pings();
        // Runs during the probe too, so a server that falls silent then is still noticed. If
        // protocol 3 is found, start_client_pings() disarms it.
        arm_server_watchdog();
        if (!probing_)
            host_.send_packet(EngineIoCodec::encode_connect());
        else
            host_.arm_probe(kProbeWindow);
        break;
    case Kind::Pong:
        // Only a pong that answers a waiting ping counts. Clearing ping_sent_ is what lets
        // client_ping_due() send the next one.
        if (eio_ == 3 && ping_sent_) {
            const auto rtt = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *ping_sent_);
            ping_sent_.reset();
            host_.disarm_watchdog();
            if (host_.connected())
                host_.on_event("pong", JsonText(Json(rtt.count())));
        }
        break;
    case Kind::Ping:
        host_.send_pong();
        // Under protocol 3 the watchdog holds the deadline of the client's own ping, which a ping
        // from the server must not push back.
        if (eio_ == 4)
            arm_server_watchdog();
        break;
    case Kind::Close:
        host_.on_ended(false, "closed by the server");
        break;
    case Kind::Connect:
        if (probing_ && packet.nsp == std::string_view("/")) {
            // Unasked: a socket.io 2.x server.
            found_protocol(3);
            start_client_pings();
        }
        // Tested after the protocol is settled, so the host hears on_protocol() before
        // on_joined(). A CONNECT that comes once the host no longer waits for it reports no second
        // join.
        if (packet.nsp == std::string_view("/") && host_.connecting())
            host_.on_joined();
        break;
    case Kind::Disconnect:
        if (packet.nsp == std::string_view("/"))
            host_.on_ended(false, "disconnected by the server");
        break;
    case Kind::Event:
        if (packet.nsp != std::string_view("/"))
            log("event of namespace " + packet.nsp + " ignored");
        else if (!host_.connected())
            log("event before the namespace was joined ignored");
        else if (is_builtin_event(packet.name))
            log("server event '" + packet.name + "' dropped: the name is reserved");
        else
            host_.on_event(std::move(packet.name), std::move(packet.data));
        break;
    case Kind::ConnectError:
        if (packet.nsp == std::string_view("/"))
            host_.on_ended(true, "refused by the server: " + error_message(packet.data));
        break;
    case Kind::Invalid:
        // The frame's text stays out of the log: it may hold a secret.
        log("malformed frame ignored: " + packet.error + " (" + std::to_string(frame.size()) + " bytes)");
        break;
    case Kind::Noop:
    case Kind::Ack:
        break;
    }
}

void EngineIoSession::probe_expired() {
    // The server's own CONNECT may have settled the protocol before the timer ran out; sending
    // ours as well would join the client twice.
    if (!probing_)
        return;
    found_protocol(4);
    host_.send_packet(EngineIoCodec::encode_connect());
}

void EngineIoSession::client_ping_due() {
    if (!ping_sent_) {
        ping_sent_ = Clock::now();
        host_.send_packet(EngineIoCodec::encode_ping());
        host_.arm_watchdog(ping_timeout_);
    }
    // Re-armed even when no ping was sent, or the pings would stop for good. With an interval of
    // 25 s and a timeout of 60 s, a ping sent at 25 s is the only one out at 50 s and 75 s, and
    // its deadline stays at 85 s.
    host_.arm_client_ping(ping_interval_);
}

// Sets got_open_ because handle() would otherwise end the connection at the first packet that is
// not an open one. The protocol is not copied: take_over() goes by the eio given to this session's
// constructor.
void EngineIoSession::adopt(const EngineIoSession& from) {
    got_open_ = true;
    sid_ = from.sid_;
    ping_interval_ = from.ping_interval_;
    ping_timeout_ = from.ping_timeout_;
}

void EngineIoSession::take_over() {
    if (eio_ == 3)
        return start_client_pings();
    arm_server_watchdog();
}

void EngineIoSession::found_protocol(int eio) {
    // Both fields are set before the host is told, so a host that asks protocol() or probing()
    // from on_protocol() gets the new answer.
    probing_ = false;
    eio_ = eio;
    host_.on_protocol(eio);
}

// Engine.IO 3: the client pings every pingInterval, and a pong must come within pingTimeout.
void EngineIoSession::start_client_pings() {
    // Drops the deadline armed at the open packet during a probe; from here each ping sets its
    // own.
    host_.disarm_watchdog();
    host_.arm_client_ping(ping_interval_);
}

// Engine.IO 4: a server ping must come within pingInterval + pingTimeout. Only a ping re-arms it.
void EngineIoSession::arm_server_watchdog() {
    host_.arm_watchdog(ping_interval_ + ping_timeout_);
}

} // namespace eng
