#include "core/Inbound.h"

#include <gtest/gtest.h>

using eng::Json;

namespace {
struct Case {
    const char* json;
    const char* path;
    const char* text; // expected text, or nullptr when the member is missing
    int integer_or;   // expected integer when parses
    bool integer_ok;
    int boolean; // -1: not a boolean, 0 false, 1 true
};
} // namespace

TEST(Inbound, ReadsTextIntegersAndBooleansAlikeFromBareAndQuotedValues) {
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
        SCOPED_TRACE(std::string(c.json) + " @ " + c.path);
        Json doc = Json::parse(c.json);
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
    EXPECT_EQ(Inbound::text(doc, "o"), "{\"x\":1}");
    EXPECT_THROW(Inbound::array(doc, "o"), InboundError);
}

// Read off a message's text, a top-level member gives what the tree gives, a missing one fails the same way.
TEST(Inbound, TextOfAMessageAsReceivedEqualsTheTreesReading) {
    const char* cases[] = {R"({"en":"TC"})",
                           R"({"en":"\"TC\""})",
                           R"({"en":" \u0054C ","x":1})",
                           R"({"en":5})",
                           R"({"en":true})",
                           R"({"en":{"a":[1, 2]}})",
                           R"({"en":"A","en":"B"})",
                           R"({"data":{"en":"inner"}})",
                           R"(["en"])",
                           R"({"en":"caf\u00e9\n"})",
                           R"({"en":null})"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        const Json tree = Json::parse(text);
        const auto message = eng::JsonText::from_checked(text);
        if (Inbound::has(tree, "en")) {
            EXPECT_EQ(Inbound::text(message, "en"), Inbound::text(tree, "en"));
        } else {
            EXPECT_THROW(Inbound::text(message, "en"), InboundError);
        }
    }
}
