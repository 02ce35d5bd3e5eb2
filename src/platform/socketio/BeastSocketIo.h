#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MainQueue.h"
#include "platform/SocketIoClient.h"

namespace eng {

enum class SocketTransport { WebSocket, Polling };

// "websocket,polling", "polling", ...: the transports in the order they are tried; nullopt for an unknown or
// repeated name or an empty list.
std::optional<std::vector<SocketTransport>> parse_transports(std::string_view text);

// Tuning of BeastSocketIo. The defaults are the reference Socket.IO client's; tests shorten them.
struct BeastSocketIoOptions {
    std::chrono::milliseconds reconnect_delay{1000};     // before the first attempt after a drop or a failure
    std::chrono::milliseconds reconnect_delay_max{5000}; // the doubling stops here
    double randomization = 0.5;                          // each delay is spread by +-50 %
    std::chrono::milliseconds connect_timeout{20000};    // an attempt that has not joined the namespace by then fails
    std::uint64_t seed = 0;                              // of the spread; 0: from the system
    std::string ca_file;                                 // extra trusted certificates (PEM), beside the system's
    bool verify_certificates = true;                     // wss: the chain and the host name
    int protocol = 0; // Engine.IO 3 or 4; 0: found per address (4 first) and kept for the rest of the process
    // Tried in this order on each attempt; long-polling moves to a WebSocket when both are allowed and the server
    // offers one. An address where the WebSocket failed and long-polling worked starts with long-polling afterwards.
    std::vector<SocketTransport> transports{SocketTransport::WebSocket, SocketTransport::Polling};
};

// Our Socket.IO client on a WebSocket or HTTP long-polling (http://, ws://, https://, wss://), on one network thread
// of its own: Socket.IO 5 over
// Engine.IO 4 (socket.io 3.x and 4.x servers; the server pings) and Socket.IO 4 over Engine.IO 3 (socket.io 2.x
// servers; the client pings and each pong raises "pong" with the round trip in milliseconds).
// Events it raises on the main thread, through the queue, in arrival order:
//   joined the namespace:             "open", "connect"
//   an attempt failed:                "error" (data: the reason)
//   the server closed the link:       "close", "disconnect" (data: the reason)
//   the link broke (I/O error, ping
//   timeout: the dead-link watchdog): "error", "close", "disconnect"
//   any server event:                 its name, with its first argument (null when none)
// Server events named like the built-in ones are dropped with a log line. After a drop or a failure it reconnects
// with the backoff of the options; close() ends that and no handler runs after it.
class BeastSocketIo : public SocketIoClient {
public:
    explicit BeastSocketIo(MainQueue& queue, BeastSocketIoOptions options = {});
    // Joins the network thread promptly, whatever the server does.
    ~BeastSocketIo() override;
    BeastSocketIo(const BeastSocketIo&) = delete;
    BeastSocketIo& operator=(const BeastSocketIo&) = delete;

    void set_url(const std::string& url) override;
    void on(const std::string& event, Handler handler) override;
    void emit(const std::string& event, const Json& argument) override;
    void close() override;
    // Events received and not yet delivered on the main thread: bounded, as reading waits while many wait.
    std::size_t events_waiting() const;

private:
    class Impl; // the network side; keeps Boost out of this header
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
