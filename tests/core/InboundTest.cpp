/*
 * Pins what Inbound's readers return for a dotted path into a received message, and that the form
 * in which the message is held makes no difference. A table of JSON texts first fixes the readings
 * of a parsed tree against literal values. After that the tree is the reference: reading() folds
 * its answers into one string, and the same string must come from checked text, from checked text
 * with members located beforehand, and from a decoded socket packet. The last test fixes which
 * reads leave the text form without a tree.
 */
#include "core/Inbound.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/JsonScan.h"
#include "platform/socketio/EngineIoCodec.h"

using eng::Json;

namespace {
// A row whose text is null ends after the missing-member checks, so its integer and boolean
// columns are not looked at.
struct Case {
    const char* json;
    const char* path;
    const char* text; // expected text, or nullptr when the member is missing
    // Compared only when integer_ok is true. Rows that must throw carry 0 here as a filler.
    int integer_or;   // expected integer when parses
    bool integer_ok;
    int boolean; // -1: not a boolean, 0 false, 1 true
};
} // namespace

// Each row with a text goes through three readers, so one value's readings are fixed together:
// "True" keeps its spelling as text, throws as an integer and is true as a boolean, while 42
// throws only as a boolean.
TEST(Inbound, ReadsTextIntegersAndBooleansAlikeFromBareAndQuotedValues) {
    // The constant -2147483648 has a type wider than int, but braces accept it because its value
    // is known at compile time and fits.
    const Case cases[] = {
        {R"({"v": 42})", "v", "42", 42, true, -1},
        {R"({"v": "42"})", "v", "42", 42, true, -1},
        {R"({"v": "\"42\""})", "v", "42", 42, true, -1}, // quotes inside a string are stripped too
        {R"({"v": -2147483648})", "v", "-2147483648", -2147483648, true, -1},
        {R"({"v": 2147483648})", "v", "2147483648", 0, false, -1}, // out of 32-bit range
        {R"({"v": "99999999999"})", "v", "99999999999", 0, false, -1},
        {R"({"v": 18446744073709551615})", "v", "18446744073709551615", 0, false, -1},
        {R"({"v": -9223372036854775808})", "v", "-9223372036854775808", 0, false, -1},
        {R"({"v": 0})", "v", "0", 0, true, -1},
        {R"({"v": 1.5})", "v", "1.5", 0, false, -1},
        {R"({"v": ""})", "v", "", 0, false, -1},
        {R"({"v": true})", "v", "true", 0, false, 1},
        {R"({"v": "True"})", "v", "True", 0, false, 1},
        {R"({"v": "FALSE"})", "v", "FALSE", 0, false, 0},
        {R"({"v": "yes"})", "v", "yes", 0, false, -1},
        {R"({"v": "a \"b\" c"})", "v", "a \"b\" c", 0, false, -1}, // inner quotes stay
        {R"({"v": "tab\there"})", "v", "tab\there", 0, false, -1}, // escapes decoded
        {R"({"v": "caf\u00e9"})", "v", "caf\xc3\xa9", 0, false, -1},
        {R"({"v": null})", "v", "null", 0, false, -1},
        {R"({"a": {"b": [10, {"c": "7"}]}})", "a.b.1.c", "7", 7, true, -1},
        {R"({"a": {"b": [10]}})", "a.b.3", nullptr, 0, false, -1},
        {R"({"v": 1})", "w", nullptr, 0, false, -1},
        {R"({"v": 1})", "v.x", nullptr, 0, false, -1},
    };
    for (const Case& c : cases) {
        // The checks in this loop are shared by the whole table, so a failure needs the JSON and
        // the path to tell which row broke.
        SCOPED_TRACE(std::string(c.json) + " @ " + c.path);
        Json doc = Json::parse(c.json);
        // A missing member covers more than an unknown name: a.b.3 runs past the end of a
        // one-element array, and v.x steps into a number. These must end in has() being false and
        // the readers throwing InboundError.
        if (!c.text) {
            EXPECT_FALSE(Inbound::has(doc, c.path));
            EXPECT_THROW(Inbound::text(doc, c.path), InboundError);
            EXPECT_THROW(Inbound::integer(doc, c.path), InboundError);
            continue;
        }
        EXPECT_EQ(Inbound::text(doc, c.path), c.text);
        if (c.integer_ok)
            EXPECT_EQ(Inbound::integer(doc, c.path), c.integer_or);
        else
            EXPECT_THROW(Inbound::integer(doc, c.path), InboundError);
        if (c.boolean < 0)
            EXPECT_THROW(Inbound::boolean(doc, c.path), InboundError);
        else
            EXPECT_EQ(Inbound::boolean(doc, c.path), c.boolean == 1);
    }
}

TEST(Inbound, ObjectsReadAsTheirCompactText) {
    Json doc = Json::parse(R"({"o": {"x": 1}})");
    // The source has a space after the colon and the expected text has none, so this is the object
    // written out anew and not a slice of the input.
    EXPECT_EQ(Inbound::text(doc, "o"), "{\"x\":1}");
    // A value of the wrong kind raises the same exception type as a missing one, so a caller needs
    // a single handler for both.
    EXPECT_THROW(Inbound::array(doc, "o"), InboundError);
}

namespace {
// What each reader makes of a path: the text, or why it failed, then the integer and boolean readings.
template <class Root> std::string reading(const Root& root, const char* path) {
    // Takes the read as a callable so that a throw becomes part of the string and the next reader
    // still runs. Any exception other than InboundError passes through and fails the test.
    auto attempt = [](auto read) -> std::string {
        try {
            return read();
        } catch (const InboundError& e) {
            // Including the message means two forms of one JSON text must fail with the same
            // wording, not just with the same type.
            return std::string("error: ") + e.what();
        }
    };
    // For {"v": 42} at v this gives "has text 42 | integer 42 | error: " followed by the boolean
    // reader's message. One string comparison therefore covers presence, three values and their
    // failures.
    return (Inbound::has(root, path) ? "has " : "lacks ") +
           attempt([&] { return "text " + Inbound::text(root, path); }) + " | " +
           attempt([&] { return "integer " + std::to_string(Inbound::integer(root, path)); }) + " | " +
           attempt([&] { return Inbound::boolean(root, path) ? std::string("true") : std::string("false"); });
}
} // namespace

// Read off a message's text, every member gives what the tree gives, and a missing one fails the same way; the
// top level's usual members, found when the frame was checked, read the same as those found later, and so do the
// members of "data" that the socket's decoder recorded as it checked the frame.
TEST(Inbound, AMessageAsReceivedReadsAsItsTreeDoes) {
    // The rows sit where a scan of raw text could part from a real parse: names spelled with
    // escapes, a name given twice, spaces around tokens, an array at the top, steps into values
    // that are not objects, and numbers in unusual spellings. They carry no expected value,
    // because the tree's reading supplies it.
    std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"en":"TC"})", "en"},
        {R"({"en":" \u0054C ","x":1})", "en"},
        {R"({"en":{"a":[1, 2]}})", "en"},
        {R"({"en":"A","en":"B"})", "en"},
        {R"({"data":{"en":"inner"}})", "en"},
        {R"(["en"])", "en"},
        {R"(["a", {"b": 1}])", "1.b"},
        {R"({"en":"caf\u00e9\n"})", "en"},
        {R"({"data":{"card":"AS","type":1}})", "data.card"},
        {R"({"data":{"card":"AS","type":1}})", "data.type"},
        {R"({"data":{"card":"AS","card":"KH"}})", "data.card"},
        {R"( { "data" : { "slot" : "12" , "bid" : 400 } } )", "data.slot"},
        {R"({"data":{"slot":"12"}})", "data.slot.x"},
        {R"({"data":"text"})", "data.slot"},
        {R"({"data":{"2":"named"}})", "data.2"},
        {R"({"data":{"v":-0}})", "data.v"},
        {R"({"data":{"v":-7}})", "data.v"},
        {R"({"data":{"v":1e2}})", "data.v"},
        {R"({"data":{"v":1.0}})", "data.v"},
        {R"({"data":{"v":123456789012345678}})", "data.v"},
        {R"({"data":{"v":1234567890123456789}})", "data.v"},
        {R"({"data":{"v":12345678901234567890123}})", "data.v"},
        {R"({"data":{"v":{"x" : [1, 2]}}})", "data.v"},
        {R"({"data":{"v":"\"quoted\""}})", "data.v"},
        {R"({"data":{"a":1},"data":{"b":2}})", "data.a"},
        {R"({"data":{"a":1},"data":{"b":2}})", "data.b"},
        {R"({"data":{"a":1},"data":7})", "data.a"},
        {R"({"data":7,"data":{"a":1}})", "data.a"},
        {R"({"data":{"a":{"b":{"c":"deep"}}}})", "data.a.b.c"},
        {R"({"data":{"a":{"b":1}}})", "data.a.x"},
        {R"({"data":{"\u0061":"escaped","b":2}})", "data.a"},
        {R"({"data":{"b":2}})", "data.a"},
        {R"({"data":{}})", "data.a"},
        {R"({"en":"SB","data":{"slot":1}})", "Message"},
        {R"({"en":"SB","Message":"refused"})", "Message"},
        {R"({"en":"SB","M\u0065ssage":"refused"})", "Message"},
        {R"({"en":"SB","\u0065n":"JT"})", "en"},
    };
    // These values also stand in the first test's table, so their tree readings are themselves
    // held to literals there.
    for (const char* json : {R"({"v": 42})", R"({"v": "\"42\""})", R"({"v": 2147483648})", R"({"v": 1.5})",
                             R"({"v": true})", R"({"v": "FALSE"})", R"({"v": null})", R"({"v": "tab\there"})"})
        cases.emplace_back(json, "v");
    cases.emplace_back(R"({"a": {"b": [10, {"c": "7"}]}})", "a.b.1.c");
    cases.emplace_back(R"({"a": {"b": [10]}})", "a.b.3");
    // Builds 21 members under 18 names. The index runs to 19 but wraps at 18, so m0 comes again
    // with 18 and m1 with 19; the last entry then spells m1 with an escape, its third appearance.
    // Of the paths tried below, m17 occurs once and m19 not at all.
    std::string many = R"({"data":{)";
    for (int i = 0; i < 20; ++i)
        many += "\"m" + std::to_string(i % 18) + "\":" + std::to_string(i) + ",";
    many += R"("m\u0031":"escaped"}})";
    for (const char* path : {"data.m0", "data.m1", "data.m17", "data.m19"})
        cases.emplace_back(many, path); // many members, repeated and escaped names
    for (const auto& [text, path] : cases) {
        SCOPED_TRACE(text + " @ " + path);
        const std::string expected = reading(Json::parse(text), path.c_str());
        EXPECT_EQ(reading(eng::JsonText::from_checked(text), path.c_str()), expected);
        const std::array<std::string_view, 2> names = {"en", "data"};
        std::vector<eng::JsonText::Known> known;
        // The lookup result is handed on even when the message lacks the name, as {"v": 42} lacks
        // both, so known members that are absent are compared too.
        for (auto name : names)
            known.push_back({name, eng::JsonScan::member(text, name)});
        EXPECT_EQ(reading(eng::JsonText::from_checked(text, known), path.c_str()), expected);
        // Frames the message as a Socket.IO event: 4 marks an Engine.IO message, 2 an event, and
        // the array holds the event's name and then its argument.
        const eng::EioPacket decoded = eng::EngineIoCodec::decode("42[\"res\"," + text + "]");
        // A text that the decoder does not turn into an Event is left out here; for it the two
        // comparisons above are the whole check.
        if (decoded.kind == eng::EioPacket::Kind::Event) {
            EXPECT_EQ(reading(decoded.data, path.c_str()), expected);
        }
    }
}

// The usual reads of a table message need no tree; a step into an array does.
TEST(Inbound, AMessageAsReceivedBuildsATreeOnlyForWhatNeedsOne) {
    const auto card = eng::JsonText::from_checked(R"({"en":"TC","data":{"card":"AS","type":1}})");
    EXPECT_EQ(Inbound::text(card, "data.card"), "AS");
    EXPECT_EQ(Inbound::integer(card, "data.type"), 1);
    EXPECT_FALSE(Inbound::has(card, "Message"));
    // Asked after a text read, an integer read and a miss, so it covers all three: even finding
    // out that a member is absent must not build the tree.
    EXPECT_FALSE(card.has_tree());

    // Reads may go back and forth between objects, and a copy reads the same.
    auto nested = eng::JsonText::from_checked(R"({"d":{"a":{"x":1},"b":2}})");
    EXPECT_EQ(Inbound::integer(nested, "d.a.x"), 1);
    EXPECT_EQ(Inbound::integer(nested, "d.b"), 2);
    // Copied after two reads, so the copy is taken from an object already in use and not from a
    // fresh one.
    const eng::JsonText copied = nested;
    EXPECT_EQ(Inbound::integer(copied, "d.a.x"), 1);
    EXPECT_FALSE(copied.has_tree());

    const auto result = eng::JsonText::from_checked(R"({"en":"WIN","data":{"winnerInfo":[{"slot":"3"}]}})");
    EXPECT_EQ(Inbound::text(result, "data.winnerInfo.0.slot"), "3");
    // The message is const, so the tree is built inside a const read and stays with the object
    // afterwards.
    EXPECT_TRUE(result.has_tree());
}
