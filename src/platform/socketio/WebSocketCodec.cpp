/*
 * Does the client's side of WebSocket framing on plain buffers, keeping no state between calls.
 * read() takes one server frame off the front of the data and tells through used how many bytes it
 * covered. It does not look into payloads: valid_utf8() and close_payload_error() are separate
 * checks. encode() builds one whole masked frame, and accept_key() computes, with base64(), the
 * answer a server must give in the handshake.
 */
#include "platform/socketio/WebSocketCodec.h"

// Beast's own SHA-1: the handshake check alone would otherwise set up the whole TLS library (2 MiB resident).
#include <boost/beast/core/detail/sha1.hpp>
#include <cstring>

namespace eng::WebSocketCodec {
namespace {

// Continuation, text and binary are 0 to 2, and close, ping and pong 8 to 10; the protocol
// reserves the rest.
bool known(std::uint8_t opcode) {
    return opcode <= 2 || (opcode >= 8 && opcode <= 10);
}

// Takes up to eight bytes; with more, the first ones are shifted out. The bytes 01 2C give 300.
// The cast keeps a byte above 0x7F from being sign-extended over those already gathered.
std::uint64_t big_endian(std::string_view bytes) {
    std::uint64_t v = 0;
    for (char c : bytes)
        v = (v << 8) | static_cast<std::uint8_t>(c);
    return v;
}

} // namespace

// On NeedMore nothing is written, and the caller tries again with the same bytes and more behind
// them. The header is judged before the payload has arrived, so a bad frame fails early.
Read read(std::string_view data, std::size_t max_payload, WsFrame& frame, std::size_t& used, std::string& error) {
    if (data.size() < 2)
        return Read::NeedMore;
    const auto b0 = static_cast<std::uint8_t>(data[0]);
    const auto b1 = static_cast<std::uint8_t>(data[1]);
    if (b0 & 0x70) {
        error = "reserved bits set";
        return Read::Error;
    }
    const std::uint8_t opcode = b0 & 0x0F;
    if (!known(opcode)) {
        error = "unknown opcode " + std::to_string(opcode);
        return Read::Error;
    }
    if (b1 & 0x80) {
        error = "masked frame from the server";
        return Read::Error;
    }
    std::size_t header = 2;
    // Up to 125 this is the length itself; 126 and 127 mean that it follows in two or eight bytes.
    // No mask key is counted in the header, since masked frames were refused above.
    std::uint64_t length = b1 & 0x7F;
    if (length == 126) {
        header = 4;
    } else if (length == 127) {
        header = 10;
    }
    if (data.size() < header)
        return Read::NeedMore;
    if (header > 2)
        length = big_endian(data.substr(2, header - 2));
    const bool fin = (b0 & 0x80) != 0;
    if (opcode >= 8 && (!fin || length > 125)) {
        error = "fragmented or long control frame";
        return Read::Error;
    }
    // Must precede the wait for the payload, or the caller would go on buffering a frame that is
    // refused in the end. It also keeps length within std::size_t for the casts below.
    if (length > max_payload) {
        error = "frame of " + std::to_string(length) + " bytes is over the limit";
        return Read::Error;
    }
    // The header is known to be there, so the subtraction cannot wrap, as a sum of header and
    // length might.
    if (data.size() - header < length)
        return Read::NeedMore;
    frame.fin = fin;
    frame.opcode = static_cast<WsFrame::Opcode>(opcode);
    frame.payload = data.substr(header, static_cast<std::size_t>(length));
    used = header + static_cast<std::size_t>(length);
    return Read::Frame;
}

bool valid_utf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // ASCII eight at a time: a flood of JSON is nearly all of it.
        while (end - p >= 8) {
            // Copied because p may be unaligned. The mask tests the top bit of every byte, so byte
            // order does not matter.
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ull)
                break;
            p += 8;
        }
        // The loop above may stop exactly at the end, where *p must not be read.
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        unsigned char low = 0x80, high = 0xBF; // the second byte's range
        // C0 and C1 could only begin overlong forms, so they fall through to the refusal, as does
        // a continuation byte in first place.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                low = 0xA0; // overlong
            else if (c == 0xED)
                high = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                low = 0x90; // overlong
            else if (c == 0xF4)
                high = 0x8F; // past U+10FFFF
        } else {
            return false;
        }
        // The length test comes first because it guards p[1] and the loop below. E2 82 AC has
        // extra 2 and needs three bytes left; cut to two, it is refused.
        if (end - p <= extra || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i <= extra; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return false;
        p += extra + 1;
    }
    return true;
}

// An empty result means the payload is acceptable, and so is an empty payload, since the code is
// optional. The bytes 03 E8 give 1000, which passes.
std::string close_payload_error(std::string_view payload) {
    if (payload.empty())
        return {};
    if (payload.size() == 1)
        return "a close payload of one byte";
    const auto code = static_cast<unsigned>(big_endian(payload.substr(0, 2)));
    // 1004 is reserved, 1005, 1006 and 1015 are never sent, 1016-2999 are unregistered, 5000 and up do not exist.
    const bool allowed =
        (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
    if (!allowed)
        return "close code " + std::to_string(code) + " may not be sent";
    if (!valid_utf8(payload.substr(2)))
        return "a close reason that is not UTF-8";
    return {};
}

std::string encode(WsFrame::Opcode opcode, std::string_view payload, std::array<std::uint8_t, 4> mask) {
    std::string out;
    // 14 is the longest header: two bytes, eight of length and four of mask.
    out.reserve(payload.size() + 14);
    out += static_cast<char>(0x80 | static_cast<std::uint8_t>(opcode));
    const std::uint64_t n = payload.size();
    // The protocol demands the shortest length form that fits. 300 bytes give FE 01 2C, the top
    // bit of FE saying that a mask follows.
    if (n < 126) {
        out += static_cast<char>(0x80 | n);
    } else if (n <= 0xFFFF) {
        out += static_cast<char>(0x80 | 126);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n & 0xFF);
    } else {
        out += static_cast<char>(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            out += static_cast<char>((n >> shift) & 0xFF);
    }
    for (auto m : mask)
        out += static_cast<char>(m);
    // The mask starts over with each frame's payload and leaves the header as it is.
    for (std::size_t i = 0; i < payload.size(); ++i)
        out += static_cast<char>(static_cast<std::uint8_t>(payload[i]) ^ mask[i % 4]);
    return out;
}

std::string base64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = big_endian(bytes.substr(i, 3));
        for (int shift = 18; shift >= 0; shift -= 6)
            out += kAlphabet[(v >> shift) & 0x3F];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two leftover bytes move to the top of a 24-bit group, and '=' fills the missing
        // characters: "M" gives "TQ==" and "Ma" gives "TWE=".
        const std::uint32_t v = static_cast<std::uint32_t>(big_endian(bytes.substr(i))) << (rest == 1 ? 16 : 8);
        out += kAlphabet[(v >> 18) & 0x3F];
        out += kAlphabet[(v >> 12) & 0x3F];
        out += rest == 2 ? kAlphabet[(v >> 6) & 0x3F] : '=';
        out += '=';
    }
    return out;
}

std::string accept_key(std::string_view key) {
    // The suffix is fixed by the WebSocket standard. The key is hashed as the text it is sent as,
    // not decoded first.
    const std::string text = std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    namespace sha1 = boost::beast::detail;
    sha1::sha1_context context;
    sha1::init(context);
    sha1::update(context, text.data(), text.size());
    unsigned char digest[sha1::sha1_context::digest_size];
    sha1::finish(context, digest);
    // The raw 20 bytes are encoded, not their hex form, which gives 28 characters.
    return base64(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

} // namespace eng::WebSocketCodec
