#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "platform/MainQueue.h"
#include "platform/SocketIoClient.h"
#include "platform/socketio/EngineIoSession.h"
#include "platform/socketio/ReconnectBackoff.h"
#include "platform/socketio/SocketUrl.h"

namespace eng {

struct EventHandlers;

// Tuning of WebSocketIo: the reference Socket.IO client's defaults, as the desktop socket has them.
struct WebSocketIoOptions {
    std::chrono::milliseconds reconnect_delay{1000};
    std::chrono::milliseconds reconnect_delay_max{5000};
    double randomization = 0.5;
    std::chrono::milliseconds connect_timeout{20000};
};

// Our Socket.IO v5 client over Engine.IO v4 on the browser's WebSocket. It raises the same events in the same order
// as the desktop socket ("open" and "connect" on joining, "error" for a failed attempt, "error" for a broken link
// and then "close", "disconnect"), delivered through the queue in the frame, with the same dead-link watchdog and
// reconnect backoff: the Engine.IO side is the desktop socket's own (EngineIoSession). The browser calls back on the
// one thread there is; pings are answered there, so a page whose frames are held back (a hidden tab) keeps its link.
class WebSocketIo : public SocketIoClient, private EngineIoSession::Host {
public:
    explicit WebSocketIo(MainQueue& queue, WebSocketIoOptions options = {});
    ~WebSocketIo() override;
    WebSocketIo(const WebSocketIo&) = delete;
    WebSocketIo& operator=(const WebSocketIo&) = delete;

    void set_url(const std::string& url) override;
    void on(const std::string& event, Handler handler) override;
    void emit(const std::string& event, const Json& argument) override;
    void close() override;

    // The browser's callbacks and timers; public for the C callbacks only.
    void on_open();
    void on_text(const char* data, std::uint32_t size);
    void on_closed(bool clean, unsigned short code);
    void on_failed();
    void on_timer(int kind, std::uint64_t generation);

private:
    enum class Phase { Idle, Opening, Connecting, Connected };
    void connect();
    void send_frame(const std::string& frame);
    void end(bool broken, const std::string& reason);
    // What the Engine.IO side asks of the connection.
    void send_packet(std::string packet) override { send_frame(packet); }
    void send_pong() override;
    void arm_watchdog(std::chrono::milliseconds after) override;
    void disarm_watchdog() override;
    void arm_probe(std::chrono::milliseconds after) override;
    void arm_client_ping(std::chrono::milliseconds after) override;
    void on_protocol(int) override {}
    void on_joined() override;
    void on_event(std::string&& name, JsonText&& data) override { raise(std::move(name), std::move(data)); }
    void on_ended(bool broken, const std::string& reason) override { end(broken, reason); }
    bool connecting() const override { return phase_ == Phase::Connecting; }
    bool connected() const override { return phase_ == Phase::Connected; }
    void drop_socket();
    void schedule_reconnect();
    void arm(int kind, std::chrono::milliseconds after);
    void raise(std::string name, JsonText data = {});

    MainQueue& queue_;
    WebSocketIoOptions options_;
    std::shared_ptr<EventHandlers> handlers_;
    ReconnectBackoff backoff_;
    std::mt19937_64 rng_;
    std::optional<SocketUrl> url_;
    int socket_ = 0; // the browser's socket; 0 when none
    Phase phase_ = Phase::Idle;
    std::optional<EngineIoSession> session_; // of the socket under way
    bool closed_ = false;
    // One generation per timer kind: a timer whose generation moved on has been cancelled.
    std::uint64_t generation_[5] = {0, 0, 0, 0, 0};
};

} // namespace eng
