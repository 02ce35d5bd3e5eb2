#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/JsonText.h"

namespace eng {

// The Engine.IO and Socket.IO side of one connection, whatever carries its packets and runs its timers: the open
// packet, the dead-link watchdog, Engine.IO 3's client pings and their pongs, the CONNECT of "/", the wait that
// tells a server's protocol, and the packets' dispatch. The desktop socket and the browser socket each carry the
// frames, run the timers it asks for and say how far their connection is.
class EngineIoSession {
public:
    using Clock = std::chrono::steady_clock;

    // What the session asks of the connection that carries it. Every call comes from the thread of handle().
    class Host {
    public:
        virtual void send_packet(std::string packet) = 0;
        // The answer to the server's ping.
        virtual void send_pong() = 0;
        // The link is dead when the watchdog runs out: the host ends it with "ping timeout".
        virtual void arm_watchdog(std::chrono::milliseconds after) = 0;
        virtual void disarm_watchdog() = 0;
        // When it runs out, and the session is still connecting, the host calls probe_expired().
        virtual void arm_probe(std::chrono::milliseconds after) = 0;
        // Engine.IO 3: when it runs out, and the connection is not closing, the host calls client_ping_due().
        virtual void arm_client_ping(std::chrono::milliseconds after) = 0;
        // The server's protocol is known (it was being found).
        virtual void on_protocol(int eio) = 0;
        // The namespace "/" was joined.
        virtual void on_joined() = 0;
        // A server event (or Engine.IO 3's "pong", with the round trip in milliseconds), once joined.
        virtual void on_event(std::string&& name, JsonText&& data) = 0;
        // The server closed or refused the connection, or broke the handshake. broken: not a plain close.
        virtual void on_ended(bool broken, const std::string& reason) = 0;
        // Whether the connection waits to join "/", or has joined it.
        virtual bool connecting() const = 0;
        virtual bool connected() const = 0;

    protected:
        ~Host() = default;
    };

    // A socket.io 2.x server (Engine.IO 3) joins the client to "/" by itself, right behind the open packet; a 3.x or
    // 4.x server waits for the client's CONNECT. A server whose open packet does not tell is given this long to
    // show which it is: a CONNECT sent to a 2.x server would join the client twice.
    static constexpr std::chrono::milliseconds kProbeWindow{200};

    // eio: the protocol to ask for; probing: whether the server's is still to be found.
    EngineIoSession(Host& host, int eio, bool probing) : host_(host), eio_(eio), probing_(probing) {}

    // One Engine.IO packet. room: a spent buffer for an event's text (JsonText::release).
    void handle(std::string_view packet, std::string room = {});
    // The probe's wait ran out without a CONNECT from the server: it waits for ours, so it speaks Engine.IO 4.
    void probe_expired();
    // Engine.IO 3: time for the next ping (none goes while one waits for its pong: its deadline stands).
    void client_ping_due();
    // Another transport takes over the connection of `from` (a WebSocket after long-polling): the open packet's
    // facts are its, and the pings go on here once take_over() is called.
    void adopt(const EngineIoSession& from);
    void take_over();

    bool opened() const { return got_open_; }
    bool probing() const { return probing_; }
    int protocol() const { return eio_; }
    const std::string& sid() const { return sid_; }
    bool websocket_offered() const { return websocket_offered_; }
    std::chrono::milliseconds ping_interval() const { return ping_interval_; }
    std::chrono::milliseconds ping_timeout() const { return ping_timeout_; }

private:
    void found_protocol(int eio);
    void start_client_pings();
    void arm_server_watchdog();

    Host& host_;
    int eio_;      // the Engine.IO protocol asked for, then spoken
    bool probing_; // whether the server's protocol is still to be found
    bool got_open_ = false;
    std::string sid_; // the open packet's
    bool websocket_offered_ = false;
    std::chrono::milliseconds ping_interval_{0};
    std::chrono::milliseconds ping_timeout_{0};
    std::optional<Clock::time_point> ping_sent_; // Engine.IO 3: the ping that waits for its pong
};

} // namespace eng
