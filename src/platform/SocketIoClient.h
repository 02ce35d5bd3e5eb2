#pragma once
#include <functional>
#include <string>

#include "platform/Json.h"
#include "platform/JsonText.h"

namespace eng {

// What the game needs of a Socket.IO client. Every call is made on the main thread; every handler is run on the
// main thread (through the MainQueue the implementation was given), one at a time, in arrival order.
class SocketIoClient {
public:
    // The event's data: the first argument of a server event, or null for built-in events without one. It comes
    // as checked text; data.tree() parses it when a handler needs to read it.
    using Handler = std::function<void(const JsonText& data)>;

    virtual ~SocketIoClient() = default;

    // scheme://host:port (http/https/ws/wss); connects at once and reconnects by itself after any drop.
    virtual void set_url(const std::string& url) = 0;
    // Built-in events: "open", "connect", "error", "close", "disconnect"; anything else is a server event name.
    // One handler per name: a second registration replaces the first.
    virtual void on(const std::string& event, Handler handler) = 0;
    // Sends the event with one JSON argument; dropped with a log line while not connected.
    virtual void emit(const std::string& event, const Json& argument) = 0;
    // Stops for good: cancels reconnection, never blocks, idempotent. No handler runs afterwards.
    virtual void close() = 0;
};

} // namespace eng
