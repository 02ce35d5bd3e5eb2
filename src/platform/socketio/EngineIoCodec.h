#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Json.h"
#include "platform/JsonText.h"

namespace eng {

// One text frame of the WebSocket transport, decoded: an Engine.IO packet (3 and 4 frame alike) and, inside a message,
// the Socket.IO v5 packet it carries.
struct EioPacket {
    enum class Kind {
        Open,         // 0{"sid","pingInterval","pingTimeout"}
        Close,        // 1
        Ping,         // 2
        Pong,         // 3
        Noop,         // 6, and an upgrade (5) that a WebSocket-only client never asked for
        Connect,      // 40{"sid"}
        Disconnect,   // 41
        Event,        // 42[name, argument...]
        Ack,          // 43[...]: we never ask for one
        ConnectError, // 44{...}
        Invalid,      // error says why
    };
    Kind kind = Kind::Invalid;
    std::string error;              // Invalid: the reason, without the frame's content (it may hold a secret)
    std::string sid;                // Open, Connect
    int ping_interval_ms = 0;       // Open
    int ping_timeout_ms = 0;        // Open
    bool max_payload = false;       // Open: the server named its maxPayload, as only Engine.IO 4 servers do
    bool websocket_upgrade = false; // Open: "websocket" is among the upgrades offered
    std::string nsp = "/";          // Socket.IO packets
    std::string name;               // Event
    JsonText data; // Event: first argument or null; ConnectError: the server's error value (checked, not parsed)
    std::optional<std::uint64_t> ack_id; // Event, Ack: present when the server asked for an answer (ignored)
};

namespace EngineIoCodec {

// Never throws; malformed input gives Kind::Invalid. room: a spent buffer for an event's text (JsonText::release).
EioPacket decode(std::string_view frame, std::string room = {});
// 42["name",argument]; invalid UTF-8 is replaced rather than thrown on.
std::string encode_event(std::string_view name, const Json& argument);
inline std::string encode_ping() {
    return "2";
} // Engine.IO 3: the client pings
inline std::string encode_pong() {
    return "3";
}
inline std::string encode_connect() {
    return "40";
} // namespace "/"
inline std::string encode_disconnect() {
    return "41";
} // namespace "/"
const char* kind_name(EioPacket::Kind kind);

// Long-polling bodies. Engine.IO 4 joins packets with the record separator 0x1e; Engine.IO 3 writes each as
// <length>:<packet>, the length counted in UTF-16 code units, as the server's strings count.
std::string encode_payload(int eio, const std::vector<std::string>& packets);
// Appends the packets of body (views into it); false with why when the framing is broken.
bool decode_payload(int eio, std::string_view body, std::vector<std::string_view>& packets, std::string& why);
// The framing of a handshake answer: 3 when it opens with "<length>:", else 4.
int payload_protocol(std::string_view body);

} // namespace EngineIoCodec
} // namespace eng
