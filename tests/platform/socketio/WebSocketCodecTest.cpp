/*
 * Checks the WebSocket framing a client needs: reading the server's frames out of a byte buffer,
 * writing masked frames, and validating UTF-8 text, close payloads and the handshake answer. The
 * reader takes one frame from the front of the buffer and reports how many bytes it used, asks for
 * more when the frame is cut short, or refuses it with a reason. The caller passes a payload
 * limit, which applies even when the whole frame has already arrived.
 */
#include "platform/socketio/WebSocketCodec.h"

#include <gtest/gtest.h>

using eng::WsFrame;
namespace ws = eng::WebSocketCodec;
using Read = ws::Read;

namespace {

// Built from a list of characters, so a zero byte is kept; the b1 of an empty frame would end a C
// string.
std::string header(std::uint8_t b0, std::uint8_t b1) {
    return {static_cast<char>(b0), static_cast<char>(b1)};
}

// A server's frames, whole, cut short and refused.
TEST(WebSocketCodec, ReadsAServersFramesAndRefusesWhatNoServerSends) {
    const std::string text = header(0x81, 5) + "hello";
    // A length byte of 126 means that two length bytes follow, high byte first: 01 00 is 256, so
    // the frame takes 2 + 2 + 256 = 260 bytes. The explicit count 2 keeps the zero byte in the
    // literal. With 127, eight length bytes follow, as in big.
    const std::string mid = header(0x81, 126) + std::string("\x01\x00", 2) + std::string(256, 'm');
    std::string big = header(0x82, 127) + std::string("\0\0\0\0\0\x01\x00\x00", 8) + std::string(65536, 'b');
    struct Case {
        std::string data;
        Read expect;
        size_t used;
        // A view into text held elsewhere: mid and big have to be named variables that outlive the
        // table, as a view of a temporary would dangle.
        std::string_view payload;
    } cases[] = {
        {text, Read::Frame, 7, "hello"},
        {text + header(0x89, 0), Read::Frame, 7, "hello"}, // one frame at a time
        {mid, Read::Frame, 260, std::string_view(mid).substr(4)},
        {big, Read::Frame, big.size(), std::string_view(big).substr(10)},
        {header(0x88, 2) + "\x03\xe8", Read::Frame, 4, "\x03\xe8"},
        {"", Read::NeedMore, 0, ""},
        {"\x81", Read::NeedMore, 0, ""},
        {text.substr(0, 6), Read::NeedMore, 0, ""},
        {mid.substr(0, 3), Read::NeedMore, 0, ""},
        {header(0x81, 0x85) + "abcd" + "hello", Read::Error, 0, ""}, // masked
        {header(0xC1, 1) + "x", Read::Error, 0, ""},                 // a reserved bit
        {header(0x83, 0), Read::Error, 0, ""},                       // an unknown opcode
        {header(0x09, 0), Read::Error, 0, ""},                       // a fragmented ping
        {header(0x89, 126) + std::string("\x00\x7e", 2) + std::string(126, 'p'), Read::Error, 0, ""},
        {header(0x81, 127) + std::string("\x7f\xff\xff\xff\xff\xff\xff\xff", 8), Read::Error, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.size());
        WsFrame frame;
        size_t used = 0;
        std::string why;
        ASSERT_EQ(ws::read(c.data, 1 << 20, frame, used, why), c.expect);
        if (c.expect == Read::Frame) {
            EXPECT_EQ(used, c.used);
            EXPECT_EQ(frame.payload, c.payload);
        }
        if (c.expect == Read::Error) {
            EXPECT_FALSE(why.empty());
        }
    }
    WsFrame frame;
    size_t used = 0;
    std::string why;
    // The payload is 256 bytes, one more than the limit given here, though the same frame was
    // accepted above under a limit of 1 << 20.
    EXPECT_EQ(ws::read(mid, 255, frame, used, why), Read::Error) << "over the limit";
}

// Our frames are masked; unmasked again they give the payload, at each length encoding.
TEST(WebSocketCodec, EncodesMaskedClientFrames) {
    const std::array<std::uint8_t, 4> mask{0x12, 0x34, 0x56, 0x78};
    // The sizes sit on both sides of the points where the length encoding changes, 125 to 126 and
    // 65535 to 65536. For 126 the frame is 4 bytes of header, 4 of mask and 126 of payload, 134 in
    // all.
    for (size_t n : {0u, 5u, 125u, 126u, 65535u, 65536u}) {
        const std::string payload(n, 'z');
        const std::string out = ws::encode(WsFrame::Opcode::Text, payload, mask);
        const size_t head = n < 126 ? 2 : n <= 0xFFFF ? 4 : 10;
        ASSERT_EQ(out.size(), head + 4 + n);
        EXPECT_EQ(static_cast<std::uint8_t>(out[0]), 0x81);
        EXPECT_EQ(static_cast<std::uint8_t>(out[1]) & 0x80, 0x80) << "masked";
        std::string back;
        // XOR with the same mask byte undoes the masking; the four mask bytes repeat along the
        // payload, hence i % 4.
        for (size_t i = 0; i < n; ++i)
            back += static_cast<char>(static_cast<std::uint8_t>(out[head + 4 + i]) ^ mask[i % 4]);
        EXPECT_EQ(back, payload);
    }
}

TEST(WebSocketCodec, TellsWellFormedUtf8) {
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ASCII longer than one eight-byte word", true},
        {"h\xc3\xa9 \xe2\x82\xac \xf0\x9f\x82\xa1", true}, // two, three and four bytes
        {"\xed\x9f\xbf\xf4\x8f\xbf\xbf", true},            // the last before the surrogates, U+10FFFF
        {"abcdefgh\xff", false},                           // after a whole ASCII word
        {"\xc3", false},                                   // cut short
        {"\xc3\x28", false},                               // a bad continuation
        {"\xc0\xaf", false},                               // overlong
        {"\xe0\x80\xaf", false},                           // overlong
        {"\xf0\x80\x80\xaf", false},                       // overlong
        {"\xed\xa0\x80", false},                           // a surrogate
        {"\xf4\x90\x80\x80", false},                       // past U+10FFFF
        {"\xf5\x80\x80\x80", false},
        {"\x80", false}, // a lone continuation
        {"\xe2\x82", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ws::valid_utf8(c.bytes), c.valid) << c.bytes;
}

TEST(WebSocketCodec, RefusesCloseCodesThatMayNotBeSent) {
    const auto code = [](unsigned n, std::string reason = "") {
        // The code goes high byte first: 1000 is 03 e8. The braces build the string from two
        // characters, so code 0 still gives two bytes.
        return std::string{static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)} + reason;
    };
    for (unsigned ok : {1000u, 1001u, 1003u, 1007u, 1011u, 1014u, 3000u, 4999u})
        EXPECT_EQ(ws::close_payload_error(code(ok)), "") << ok;
    // A close frame may carry no code at all, so an empty payload is accepted, while a single byte
    // is half a code and is refused.
    EXPECT_EQ(ws::close_payload_error(""), "");
    EXPECT_EQ(ws::close_payload_error(code(1000, "bye \xc3\xa9")), "");
    for (unsigned bad : {0u, 999u, 1004u, 1005u, 1006u, 1015u, 1016u, 2999u, 5000u, 65535u})
        EXPECT_NE(ws::close_payload_error(code(bad)), "") << bad;
    EXPECT_NE(ws::close_payload_error("\x03"), "") << "one byte";
    EXPECT_NE(ws::close_payload_error(code(1000, "\xff")), "") << "a reason that is not UTF-8";
}

TEST(WebSocketCodec, TheHandshakeKeyAndItsAnswer) {
    // The answer is the Base64 form of a SHA-1 digest over the key and a fixed GUID, so one known
    // pair checks the hashing and the encoding together.
    EXPECT_EQ(ws::accept_key("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo="); // the standard's own
    EXPECT_EQ(ws::base64(""), "");
    // One input byte fills two output characters and two bytes fill three; padding brings both up
    // to four.
    EXPECT_EQ(ws::base64("f"), "Zg==");
    EXPECT_EQ(ws::base64("fo"), "Zm8=");
    EXPECT_EQ(ws::base64("foo"), "Zm9v");
    EXPECT_EQ(ws::base64("foobar"), "Zm9vYmFy");
}

} // namespace
