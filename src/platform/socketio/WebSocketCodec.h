#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

// One WebSocket frame (RFC 6455) as a server sends it: never masked, no extension bits.
struct WsFrame {
    enum class Opcode : std::uint8_t { Continuation = 0, Text = 1, Binary = 2, Close = 8, Ping = 9, Pong = 10 };
    bool fin = true;
    Opcode opcode = Opcode::Text;
    std::string_view payload; // into the text it was read from
};

namespace WebSocketCodec {

enum class Read { Frame, NeedMore, Error };

// The frame at the start of `data`: Frame (used: how many bytes it took), NeedMore when it has not all come yet,
// Error with the reason when no server may send it (masked, reserved bits or opcodes, a control frame that is
// fragmented or longer than 125 bytes, a payload over max_payload).
Read read(std::string_view data, std::size_t max_payload, WsFrame& frame, std::size_t& used, std::string& error);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF): a text
// message that is not fails the link (RFC 6455 8.1).
bool valid_utf8(std::string_view bytes);

// Why a close frame's payload may not be sent (a 1-byte payload, a code that is reserved, unregistered or local
// only, a reason that is not UTF-8), or empty when it is sound. The link then closes with 1002.
std::string close_payload_error(std::string_view payload);

// A whole client frame: FIN set, the payload masked with `mask` as every client frame must be.
std::string encode(WsFrame::Opcode opcode, std::string_view payload, std::array<std::uint8_t, 4> mask);

// The Sec-WebSocket-Accept a server must answer to this Sec-WebSocket-Key.
std::string accept_key(std::string_view key);

// Standard base64 of bytes (the handshake's key).
std::string base64(std::string_view bytes);

} // namespace WebSocketCodec
} // namespace eng
