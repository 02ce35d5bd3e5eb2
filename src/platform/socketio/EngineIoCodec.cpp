/*
 * Turns Engine.IO frames into EioPacket values, and builds event frames and long-polling bodies. A
 * polling body is first cut by decode_payload into views, each of them a frame for decode. The
 * first character of a frame then picks the path: a handshake goes to decode_open, a message to
 * decode_socket_io, and the other known types set just a kind. Malformed input comes back as
 * Kind::Invalid with a reason, or as false with one. Nothing is remembered between calls.
 */
#include "platform/socketio/EngineIoCodec.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/JsonScan.h"

namespace eng::EngineIoCodec {
namespace {

using Kind = EioPacket::Kind;

// The members of an event's argument that the dispatcher reads first.
constexpr std::array<std::string_view, 2> kMarked = {"en", "data"};
// Index of "data" in kMarked; reordering that array means changing this too.
constexpr size_t kData = 1;

EioPacket invalid(std::string why) {
    EioPacket p;
    p.kind = Kind::Invalid;
    p.error = std::move(why);
    return p;
}

// The same in place: the packet is filled where the caller keeps it, so that it is never moved.
void set_invalid(EioPacket& p, std::string why) {
    // Replaces the whole packet, so a namespace or ack id already read does not survive. The
    // reason is passed by value, so one built from p.error is complete before p is overwritten.
    p = invalid(std::move(why));
}

// A positive whole number of milliseconds that fits an int, or -1.
int milliseconds(const Json& value) {
    if (value.is_number_unsigned() || value.is_number_integer()) {
        // The range is tested before narrowing: 25000 passes, while 0 and 2147483648 give -1. An
        // unsigned value too large for int64 turns negative here and fails as well.
        auto v = value.get<std::int64_t>();
        if (v > 0 && v <= std::numeric_limits<int>::max())
            return static_cast<int>(v);
    }
    return -1;
}

EioPacket decode_open(std::string_view payload) {
    auto tree = JsonScan::tree(payload);
    if (!tree)
        return invalid("open packet: invalid JSON");
    const Json& doc = *tree;
    if (!doc.is_object())
        return invalid("open packet: not an object");
    auto sid = doc.find("sid");
    // The type test must precede get_ref, which throws on a value that is not a string.
    if (sid == doc.end() || !sid->is_string() || sid->get_ref<const std::string&>().empty())
        return invalid("open packet: no sid");
    auto interval = doc.find("pingInterval");
    auto timeout = doc.find("pingTimeout");
    int interval_ms = interval == doc.end() ? -1 : milliseconds(*interval);
    int timeout_ms = timeout == doc.end() ? -1 : milliseconds(*timeout);
    // -1 stands for both a missing and an unusable time, so one test covers the two.
    if (interval_ms < 0 || timeout_ms < 0)
        return invalid("open packet: pingInterval or pingTimeout missing or not a positive integer");
    EioPacket p;
    p.kind = Kind::Open;
    p.sid = sid->get<std::string>();
    p.ping_interval_ms = interval_ms;
    p.ping_timeout_ms = timeout_ms;
    // Only the presence of the member is kept; its value is not read.
    p.max_payload = doc.contains("maxPayload");
    if (auto upgrades = doc.find("upgrades"); upgrades != doc.end() && upgrades->is_array())
        for (const Json& u : *upgrades)
            p.websocket_upgrade = p.websocket_upgrade || u == "websocket";
    return p;
}

// Socket.IO v5: <type>[<namespace>,][<ack id>][<JSON>]
void decode_socket_io(std::string_view s, EioPacket& p, std::string room) {
    if (s.empty())
        return set_invalid(p, "empty message");
    char type = s[0];
    if (type == '5' || type == '6')
        return set_invalid(p, "binary packets are not supported");
    if (type < '0' || type > '4')
        return set_invalid(p, std::string("unknown Socket.IO packet type '") + (type >= 32 && type < 127 ? type : '?') +
                                  "'");
    std::size_t i = 1;
    // Without a comma the namespace takes all that is left: "1/admin" gives "/admin" and an empty
    // payload. In 2/admin,12["msg"] it ends at the comma, then 12 is the ack id and ["msg"] the
    // payload.
    if (i < s.size() && s[i] == '/') {
        std::size_t comma = s.find(',', i);
        std::size_t end = comma == std::string_view::npos ? s.size() : comma;
        p.nsp = std::string(s.substr(i, end - i));
        i = comma == std::string_view::npos ? s.size() : comma + 1;
    }
    if (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        std::uint64_t id = 0;
        int digits = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            // Eighteen digits stay below 2^64, so the multiplication cannot overflow. Leading
            // zeros count towards the limit.
            if (++digits > 18)
                return set_invalid(p, "ack id too long");
            id = id * 10 + static_cast<std::uint64_t>(s[i] - '0');
        }
        p.ack_id = id;
    }
    // The payload is checked here, on the network thread; a tree is built later only if a handler reads one.
    std::string_view payload = s.substr(i);
    // An event's arguments are checked while they are split (one pass over the hottest packet): its name and
    // first argument are kept, the rest only checked.
    std::optional<size_t> args;
    std::array<std::string_view, 2> head;
    // Where the argument's "en" and "data" are, found while it is checked: the dispatcher reads "en" off them.
    std::array<std::optional<std::string_view>, kMarked.size()> marked{};
    // And where the members of its "data" are: the handlers read those.
    JsonScan::MemberRecord data_members;
    bool only_marked = false; // the argument has no other member: reading another one needs no scan
    if (type == '2' && !payload.empty())
        args = JsonScan::elements(payload, head, 1, kMarked, marked, &data_members, kData, &only_marked);
    // Reached by the other types, and by an event whose split failed, to learn the reason. An
    // event that passes here without args is refused in its own case below. An empty payload is
    // let through, as each type decides whether it needs one.
    if (!payload.empty() && !args && !JsonScan::check(payload, &p.error))
        return set_invalid(p, "invalid JSON payload: " + p.error);
    // The lambda below relies on the check above: valid JSON has a character that is not white
    // space, so the search cannot return npos.
    p.error.clear();
    // Not asked of an event, the packet that comes most.
    const auto first = [payload] { return payload.empty() ? '\0' : payload[payload.find_first_not_of(" \t\r\n")]; };
    switch (type) {
    case '0':
        // A bare "0" is accepted and leaves sid unset.
        if (!payload.empty() && first() != '{')
            return set_invalid(p, "CONNECT payload is not an object");
        p.kind = Kind::Connect;
        if (!payload.empty())
            if (auto sid = JsonScan::member(payload, "sid"))
                p.sid = JsonScan::string_value(*sid).value_or("");
        return;
    case '1':
        p.kind = Kind::Disconnect;
        return;
    case '2': {
        if (!args || *args == 0)
            return set_invalid(p, "EVENT payload is not a non-empty array");
        // The view is raw JSON text with its quotes. The size test keeps size() - 2 below from
        // wrapping around.
        if (head[0].size() < 2 || head[0].front() != '"')
            return set_invalid(p, "EVENT name is not a string");
        p.kind = Kind::Event;
        if (const std::string_view body = head[0].substr(1, head[0].size() - 2); body.find('\\') == body.npos)
            p.name.assign(body); // the usual name has no escape to decode
        else
            p.name = JsonScan::string_value(head[0]).value_or("");
        // The count includes the name, so 2["msg"] has one element and leaves data untouched;
        // head[1] is filled from two upwards.
        if (*args > 1) {
            std::array<JsonText::Known, kMarked.size()> known;
            for (size_t i = 0; i < kMarked.size(); ++i)
                known[i] = {kMarked[i], marked[i]};
            p.data =
                JsonText::from_checked(head[1], known, std::move(room), kMarked[kData], &data_members, only_marked);
        }
        return;
    }
    case '3':
        // An empty payload yields '\0' and is refused too. The ack id is not required here, and
        // the arguments are not kept.
        if (first() != '[')
            return set_invalid(p, "ACK payload is not an array");
        p.kind = Kind::Ack;
        return;
    default: // '4'
        if (first() != '{' && first() != '"')
            return set_invalid(p, "CONNECT_ERROR payload is not an object or a string");
        p.kind = Kind::ConnectError;
        p.data = JsonText::from_checked(std::string(payload));
        return;
    }
}

} // namespace

EioPacket decode(std::string_view frame, std::string room) {
    EioPacket p;
    if (frame.empty()) {
        set_invalid(p, "empty frame");
        return p;
    }
    // For a one-character frame such as "2" this is an empty view, not an error.
    std::string_view rest = frame.substr(1);
    switch (frame[0]) {
    case '0':
        p = decode_open(rest);
        break;
    case '1':
        p.kind = Kind::Close;
        break;
    case '2':
        // Text after the type is dropped here and for a pong: "3probe" decodes like "3", so a
        // caller that must tell them apart has to look at the frame.
        p.kind = Kind::Ping;
        break;
    case '3':
        p.kind = Kind::Pong;
        break;
    case '4':
        decode_socket_io(rest, p, std::move(room));
        break;
    case '5':
    case '6':
        p.kind = Kind::Noop;
        break;
    default:
        set_invalid(p, "unknown Engine.IO packet type");
    }
    return p;
}

std::string encode_event(std::string_view name, const Json& argument) {
    // 4 is an Engine.IO message and 2 a Socket.IO EVENT; with no namespace written, it goes to the
    // default one. Name "msg" and a null argument give 42["msg",null].
    std::string out = "42[";
    // Passing the name through Json escapes quotes and backslashes in it.
    out += json_text(Json(std::string(name)));
    out += ',';
    out += json_text(argument);
    out += ']';
    return out;
}

namespace {

// JSON text cannot hold this character raw, since strings must escape control characters, so it
// does not clash with a JSON payload.
constexpr char kRecordSeparator = '\x1e';

bool continuation_byte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// UTF-16 code units of UTF-8 text: one per character, two for one outside the basic plane (a 4-byte sequence).
std::size_t utf16_length(std::string_view s) {
    std::size_t units = 0;
    // The lead byte decides and continuation bytes add nothing: a 2-byte character counts 1, a
    // 4-byte one 2. The cast is needed where char is signed, as 0xF0 would compare as negative.
    for (char c : s)
        if (!continuation_byte(c))
            units += static_cast<unsigned char>(c) >= 0xF0 ? 2 : 1;
    return units;
}

} // namespace

std::string encode_payload(int eio, const std::vector<std::string>& packets) {
    std::string out;
    bool first = true;
    for (const std::string& packet : packets) {
        // Protocol 3 prefixes each packet with its length, the other puts a separator between
        // packets: "2" and "40" become 1:22:40, or 2 and 40 with one separator between.
        if (eio == 3) {
            out += std::to_string(utf16_length(packet));
            out += ':';
        } else if (!first) {
            out += kRecordSeparator;
        }
        first = false;
        out += packet;
    }
    return out;
}

// The views point into body, which must outlive them. They are appended, and on failure those cut
// before the error stay in packets.
bool decode_payload(int eio, std::string_view body, std::vector<std::string_view>& packets, std::string& why) {
    if (body.empty())
        return true;
    if (eio != 3) {
        for (std::size_t at = 0;;) {
            // min turns npos into the end of the body, so the last packet needs no special case. A
            // trailing separator yields an empty packet, which decode refuses.
            const std::size_t end = std::min(body.find(kRecordSeparator, at), body.size());
            packets.push_back(body.substr(at, end - at));
            if (end == body.size())
                return true;
            at = end + 1;
        }
    }
    if (!body.empty() && (body[0] == '\0' || body[0] == '\1')) {
        why = "binary payload";
        return false;
    }
    for (std::size_t at = 0; at < body.size();) {
        std::size_t units = 0;
        std::size_t i = at;
        for (; i < body.size() && body[i] >= '0' && body[i] <= '9'; ++i) {
            // Nine digits at most, so the length fits even a 32-bit size_t.
            if (i - at >= 9) {
                why = "packet length too long";
                return false;
            }
            units = units * 10 + static_cast<std::size_t>(body[i] - '0');
        }
        if (i == at || i == body.size() || body[i] != ':') {
            why = "no packet length";
            return false;
        }
        const std::size_t start = ++i;
        // Walk characters until the length is spent; a pair half taken is a broken length.
        std::size_t taken = 0;
        // Length 1 before a 4-byte character takes 2 units at once and fails the equality test
        // below. The inner loop leaves i at the start of a character, so a view never ends inside
        // one.
        while (taken < units && i < body.size()) {
            taken += static_cast<unsigned char>(body[i]) >= 0xF0 ? 2 : 1;
            for (++i; i < body.size() && continuation_byte(body[i]); ++i) {
            }
        }
        if (taken != units) {
            why = taken < units ? "payload shorter than its packet length" : "packet length splits a character";
            return false;
        }
        packets.push_back(body.substr(start, i - start));
        // The next length follows directly. Even "0:" moves on by two bytes, so the loop ends.
        at = i;
    }
    return true;
}

int payload_protocol(std::string_view body) {
    std::size_t i = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9')
        ++i;
    // Digits followed by a colon mean 3, as in 96:0{...}; 0{...}, a lone "2" or an empty body
    // gives 4.
    return i > 0 && i < body.size() && body[i] == ':' ? 3 : 4;
}

const char* kind_name(EioPacket::Kind kind) {
    // Without a default label, compilers can warn when a new kind is not named here.
    switch (kind) {
    case Kind::Open:
        return "open";
    case Kind::Close:
        return "close";
    case Kind::Ping:
        return "ping";
    case Kind::Pong:
        return "pong";
    case Kind::Noop:
        return "noop";
    case Kind::Connect:
        return "CONNECT";
    case Kind::Disconnect:
        return "DISCONNECT";
    case Kind::Event:
        return "EVENT";
    case Kind::Ack:
        return "ACK";
    case Kind::ConnectError:
        return "CONNECT_ERROR";
    case Kind::Invalid:
        break;
    }
    return "invalid";
}

} // namespace eng::EngineIoCodec
