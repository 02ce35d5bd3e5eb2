// WebSocket frames off the wire, as the socket reads them: whatever the bytes, the reader takes only what it was
// given, a frame it accepts is one a server may send, and the checks on text and close payloads never fail hard.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/socketio/WebSocketCodec.h"

using namespace eng;

namespace {

void check(bool holds) {
    if (!holds)
        std::abort();
}

// The plain reading of UTF-8, byte by byte: the validator's fast path must agree with it.
bool plain_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (n < 0 || i + n >= s.size() + (n == 0))
            return false;
        std::uint32_t cp = n == 0 ? c : c & (0x3F >> n);
        for (int k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    constexpr std::size_t kLimit = 4096;
    std::string message;
    bool in_message = false;
    std::size_t at = 0;
    while (at < all.size()) {
        WsFrame frame;
        std::size_t used = 0;
        std::string why;
        const auto got = WebSocketCodec::read(all.substr(at), kLimit, frame, used, why);
        if (got == WebSocketCodec::Read::Error) {
            check(!why.empty());
            break;
        }
        if (got == WebSocketCodec::Read::NeedMore)
            break;
        check(used >= 2 && used <= all.size() - at);
        check(frame.payload.size() <= kLimit && frame.payload.data() >= all.data() + at &&
              frame.payload.data() + frame.payload.size() == all.data() + at + used);
        at += used;
        using Op = WsFrame::Opcode;
        switch (frame.opcode) {
        case Op::Close:
            check(frame.payload.size() <= 125 && frame.fin);
            (void)WebSocketCodec::close_payload_error(frame.payload);
            break;
        case Op::Ping:
        case Op::Pong:
            check(frame.payload.size() <= 125 && frame.fin);
            break;
        case Op::Text:
        case Op::Binary:
            message.assign(frame.payload);
            in_message = !frame.fin;
            if (frame.fin)
                (void)WebSocketCodec::valid_utf8(message);
            break;
        case Op::Continuation:
            if (!in_message || message.size() + frame.payload.size() > kLimit)
                return 0;
            message.append(frame.payload);
            if (frame.fin) {
                in_message = false;
                (void)WebSocketCodec::valid_utf8(message);
            }
            break;
        }
    }
    check(WebSocketCodec::valid_utf8(all) == plain_utf8(all));
    return 0;
}
