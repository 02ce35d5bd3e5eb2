/*
 * Checks the Engine.IO and Socket.IO text codec in both directions: frames are decoded into
 * packets, packets are encoded into frames, and several packets are joined into or cut out of a
 * long-polling body. Tables drive the well-formed frames, the malformed ones and the bodies, while
 * single tests cover the open packet, truncation, exact event text and the choice of framing. A
 * frame that cannot be read must come back as kind Invalid with a reason instead of as an
 * exception, and a badly framed body as false with a reason.
 */
#include "platform/socketio/EngineIoCodec.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CaseName.h"

using eng::EioPacket;
using eng::Json;
using Kind = EioPacket::Kind;
namespace codec = eng::EngineIoCodec;

namespace {

// One frame and what decoding it must give. The defaults describe a bare frame in the root
// namespace, with -1 for no ack id, so a row stops at the last field that differs. Fields before
// that one have to repeat their defaults, as the row for 41/admin does.
struct Decoded {
    const char* frame;
    Kind kind;
    std::string name = "";     // Event
    std::string data = "null"; // the decoded data, dumped
    std::string sid = "";
    std::string nsp = "/";
    long ack = -1;
};

class EngineIoDecode : public ::testing::TestWithParam<Decoded> {};

TEST_P(EngineIoDecode, Decodes) {
    const Decoded& c = GetParam();
    EioPacket p = codec::decode(c.frame);
    // Comparing names instead of enum values makes a failure readable, and the std::string on one
    // side forces a comparison of text whatever type kind_name returns.
    EXPECT_EQ(codec::kind_name(p.kind), std::string(codec::kind_name(c.kind))) << p.error;
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.data.tree().dump(), c.data);
    EXPECT_EQ(p.sid, c.sid);
    EXPECT_EQ(p.nsp, c.nsp);
    EXPECT_EQ(p.ack_id ? static_cast<long>(*p.ack_id) : -1L, c.ack);
}

// The prefix is read digit by digit: in 4212["res",{}] the 4 marks a message, the 2 an event, and
// the remaining 12 is the ack id. A namespace sits before the id and ends with a comma, so
// 42/admin,7["x",[1]] gives /admin and 7. The first array element becomes the name and the second
// the data; a third is dropped, and a missing second leaves null.
INSTANTIATE_TEST_SUITE_P(
    EngineIoCases, EngineIoDecode,
    ::testing::Values(
        Decoded{"1", Kind::Close}, Decoded{"2", Kind::Ping}, Decoded{"2probe", Kind::Ping}, Decoded{"3", Kind::Pong},
        Decoded{"5", Kind::Noop}, Decoded{"6", Kind::Noop}, Decoded{"40", Kind::Connect},
        Decoded{R"(40{"sid":"xyz"})", Kind::Connect, "", "null", "xyz"}, Decoded{"41", Kind::Disconnect},
        Decoded{"41/admin,", Kind::Disconnect, "", "null", "", "/admin"},
        Decoded{R"(42["res",{"en":"GSP","data":{"b":1,"a":[true,null]}}])", Kind::Event, "res",
                R"({"en":"GSP","data":{"b":1,"a":[true,null]}})"},
        Decoded{R"(42["pong"])", Kind::Event, "pong"},
        Decoded{R"(42["res",1,"second argument ignored"])", Kind::Event, "res", "1"},
        Decoded{R"(42["res","h\u00e9 \ud83c\udca1"])", Kind::Event, "res", "\"h\xc3\xa9 \xf0\x9f\x82\xa1\""},
        Decoded{R"(4212["res",{}])", Kind::Event, "res", "{}", "", "/", 12},
        Decoded{R"(42/admin,7["x",[1]])", Kind::Event, "x", "[1]", "", "/admin", 7},
        Decoded{R"(42/admin,["x"])", Kind::Event, "x", "null", "", "/admin"},
        Decoded{"431[]", Kind::Ack, "", "null", "", "/", 1},
        Decoded{R"(44{"message":"Not authorized"})", Kind::ConnectError, "", R"({"message":"Not authorized"})"},
        Decoded{R"(44"plain")", Kind::ConnectError, "", R"("plain")"}),
    // The index keeps apart frames that differ only in punctuation.
    [](const auto& info) { return std::to_string(info.index) + "_" + test_support::case_name(info.param.frame); });

TEST(EngineIoDecode, OpenPacket) {
    EioPacket p = codec::decode(
        R"(0{"sid":"lv_VI97HAXpY6yYWAAAC","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})");
    ASSERT_EQ(p.kind, Kind::Open) << p.error;
    EXPECT_EQ(p.sid, "lv_VI97HAXpY6yYWAAAC");
    EXPECT_EQ(p.ping_interval_ms, 25000);
    EXPECT_EQ(p.ping_timeout_ms, 20000);
    EXPECT_TRUE(p.max_payload) << "an Engine.IO 4 server";
    EXPECT_FALSE(p.websocket_upgrade);
    // Engine.IO 3 (and socket.io 3.x) name no maxPayload; over long-polling the upgrade is offered.
    p = codec::decode(R"(0{"sid":"a","upgrades":["websocket"],"pingInterval":25000,"pingTimeout":5000})");
    ASSERT_EQ(p.kind, Kind::Open) << p.error;
    EXPECT_FALSE(p.max_payload);
    EXPECT_TRUE(p.websocket_upgrade);
}

class EngineIoMalformed : public ::testing::TestWithParam<std::string> {};

TEST_P(EngineIoMalformed, IsInvalidWithAReason) {
    EioPacket p = codec::decode(GetParam());
    EXPECT_EQ(p.kind, Kind::Invalid);
    EXPECT_FALSE(p.error.empty());
}

// Ping times are refused when they are text, negative, fractional, absent or too large for 32
// bits, such as 99999999999. An ack id with more nines than a signed 64-bit integer holds is
// refused instead of wrapping round, and so is a 451- frame, which announces a binary attachment.
INSTANTIATE_TEST_SUITE_P(
    EngineIoCases, EngineIoMalformed,
    ::testing::Values(
        // Engine.IO level
        "", "x", "7", "0", "0{", "0[]", R"(0{"pingInterval":1,"pingTimeout":1})",
        R"(0{"sid":"","pingInterval":1,"pingTimeout":1})", R"(0{"sid":7,"pingInterval":1,"pingTimeout":1})",
        R"(0{"sid":"a","pingInterval":"25000","pingTimeout":1})", R"(0{"sid":"a","pingInterval":-5,"pingTimeout":1})",
        R"(0{"sid":"a","pingInterval":1.5,"pingTimeout":1})", R"(0{"sid":"a","pingInterval":1})",
        R"(0{"sid":"a","pingInterval":1,"pingTimeout":99999999999})",
        // Socket.IO level
        "4", "47", "4x", R"(451-["res",{"_placeholder":true,"num":0}])", "42", "42{}", "42[]", "42[1,2]", R"(42[null])",
        R"(42[["res"]])", R"(42["res",)", R"(42["res"]x)", "42[\"\xff\"]", R"(42res)",
        R"(4299999999999999999999["res"])", "40[]", R"(40"sid")", "41x", "43{}", "44[1]", "44"),
    [](const auto& info) { return std::to_string(info.index) + "_" + test_support::case_name(info.param); });

// The prefixes run from the empty string to the whole frame, hence the <=, so the cut falls inside
// the namespace, the ack id, a string and the nested JSON in turn. The result is ignored, because
// the whole frame is valid and its beginnings need not be.
TEST(EngineIoDecode, NeverThrowsOnAnyPrefixOfAValidFrame) {
    const std::string frame = R"(42/admin,12["res",{"en":"GSP","data":{"list":[1,2.5,"x",{"y":null}]}}])";
    for (std::size_t n = 0; n <= frame.size(); ++n)
        EXPECT_NO_THROW(codec::decode(std::string_view(frame).substr(0, n))) << n;
}

TEST(EngineIoEncode, EventByteForByte) {
    Json data;
    data["en"] = "GSP";
    data["data"]["zeta"] = 1; // members keep the order they were added in
    data["data"]["alpha"] = "h\xc3\xa9";
    // Having zeta before alpha shows that members are not sorted, and the two bytes of é go out as
    // they are instead of as an escape.
    EXPECT_EQ(codec::encode_event("req", data),
              "42[\"req\",{\"en\":\"GSP\",\"data\":{\"zeta\":1,\"alpha\":\"h\xc3\xa9\"}}]");
    EXPECT_EQ(codec::encode_event("a\"b", nullptr), R"(42["a\"b",null])");
    EXPECT_EQ(codec::encode_event("n", Json::array({1, "x"})), R"(42["n",[1,"x"]])");
}

TEST(EngineIoEncode, InvalidUtf8IsReplacedNotThrown) {
    // The byte ff cannot occur in UTF-8. It comes out as ef bf bd, the replacement character
    // U+FFFD, and the text around it is kept.
    std::string out;
    EXPECT_NO_THROW(out = codec::encode_event("res", Json("bad \xff byte")));
    EXPECT_EQ(out, "42[\"res\",\"bad \xef\xbf\xbd byte\"]");
}

TEST(EngineIoEncode, ControlPackets) {
    EXPECT_EQ(codec::encode_pong(), "3");
    EXPECT_EQ(codec::encode_connect(), "40");
    EXPECT_EQ(codec::encode_disconnect(), "41");
}

TEST(EngineIoEncode, EventRoundTrips) {
    Json data = Json::parse(R"({"en":"TPSP","data":{"roomId":"r1","seat":3,"ok":true}})");
    EioPacket p = codec::decode(codec::encode_event("req", data));
    ASSERT_EQ(p.kind, Kind::Event);
    EXPECT_EQ(p.name, "req");
    EXPECT_EQ(p.data.tree(), data);
    EXPECT_FALSE(p.ack_id);
}

// A long-polling body and the packets it carries, in one protocol's framing; both directions are checked.
struct Payload {
    // The protocol number picks the framing: 4 puts the byte 1e between packets, while 3 puts a
    // length and a colon before each of them.
    int eio;
    std::string body;
    std::vector<std::string> packets;
};

class EngineIoPayload : public ::testing::TestWithParam<Payload> {};

TEST_P(EngineIoPayload, EncodesAndDecodesByteForByte) {
    const Payload& c = GetParam();
    EXPECT_EQ(codec::encode_payload(c.eio, c.packets), c.body);
    // These views own no bytes. The body belongs to the test parameter, which outlives them, and
    // they are copied into strings below for the comparison with the packets.
    std::vector<std::string_view> got;
    std::string why;
    ASSERT_TRUE(codec::decode_payload(c.eio, c.body, got, why)) << why;
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.packets);
}

// "é" is one UTF-16 unit in two bytes, "🂡" two units in four: Engine.IO 3 counts units, not bytes.
INSTANTIATE_TEST_SUITE_P(
    PayloadCases, EngineIoPayload,
    ::testing::Values(Payload{4, "", {}}, Payload{4, "2", {"2"}},
                      Payload{4,
                              "40\x1e"
                              R"(42["res",1])",
                              {"40", R"(42["res",1])"}},
                      Payload{4,
                              "6\x1e\x1e"
                              "3",
                              {"6", "", "3"}},
                      Payload{4,
                              "42[\"res\",\"h\xc3\xa9\"]\x1e"
                              "2",
                              {"42[\"res\",\"h\xc3\xa9\"]", "2"}},
                      Payload{3, "", {}}, Payload{3, "1:2", {"2"}},
                      Payload{3,
                              "2:40"
                              "11:42[\"res\",1]",
                              {"40", R"(42["res",1])"}},
                      Payload{3, "10:42[\"h\xc3\xa9:3\"]1:3", {"42[\"h\xc3\xa9:3\"]", "3"}},
                      Payload{3, "10:42[\"\xf0\x9f\x82\xa1 \xc3\xa9\"]", {"42[\"\xf0\x9f\x82\xa1 \xc3\xa9\"]"}},
                      Payload{3, "0:1:6", {"", "6"}}));

TEST(EngineIoPayload, ABrokenEngineIo3FramingIsRefused) {
    // Several rows break the count: 3:2 announces three units where one follows, 5:42[] five where
    // four follow, and a count of 1 would cut the surrogate pair of the four-byte character in
    // half. The explicit size 4 is needed because a plain literal would end at its leading zero
    // byte.
    const std::vector<std::string> broken = {"2",
                                             ":2",
                                             "x:2",
                                             "3:2",
                                             "5:42[]",
                                             "1:\xf0\x9f\x82\xa1",
                                             std::string("\0"
                                                         "1\xff"
                                                         "2",
                                                         4),
                                             "1234567890:2"};
    for (const std::string& body : broken) {
        std::vector<std::string_view> got;
        std::string why;
        EXPECT_FALSE(codec::decode_payload(3, body, got, why)) << body;
        EXPECT_FALSE(why.empty());
    }
}

TEST(EngineIoPayload, TheHandshakeAnswerTellsTheFraming) {
    // Digits followed by a colon mean protocol 3. The count itself plays no part: the packet after
    // 96: is 59 characters long, and the answer is still 3.
    EXPECT_EQ(codec::payload_protocol(R"(96:0{"sid":"a","upgrades":[],"pingInterval":1,"pingTimeout":1}2:40)"), 3);
    EXPECT_EQ(codec::payload_protocol(R"(0{"sid":"a","upgrades":[],"pingInterval":1,"pingTimeout":1})"), 4);
    EXPECT_EQ(codec::payload_protocol("40\x1e"
                                      "2"),
              4);
    // Digits without a colon are no length prefix, so this reads as a bare protocol 4 packet.
    EXPECT_EQ(codec::payload_protocol("12"), 4);
}

} // namespace
