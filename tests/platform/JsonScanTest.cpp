/*
 * Holds the text scanner to the tree parser: for the same input both must give the same verdict,
 * the same tree and the same member values. Json is the reference, so many expectations are
 * computed by it and not written out. The tests go from whole texts, fixed and randomly damaged,
 * to the pieces cut out of a text: elements, members and strings. The last ones follow such pieces
 * through a decoded frame and through JsonText, which holds a text together with its tree.
 */
#include "platform/JsonScan.h"

#include <random>

#include <gtest/gtest.h>

#include "platform/Json.h"
#include "platform/JsonText.h"
#include "platform/socketio/EngineIoCodec.h"

using eng::Json;
namespace scan = eng::JsonScan;

namespace {

// What the scanner accepts must be exactly what the tree parser accepts: a frame it passes is parsed later.
TEST(JsonScan, AcceptsWhatTheTreeParserAccepts) {
    // The verdicts come from Json::accept and not from this table, so a case added here needs no
    // expected result. 1.7976931348623157e308 is the largest double and 1.8e308 lies beyond it,
    // which puts cases on both sides of that edge.
    const char* cases[] = {
        "{}", "[]", " {\"a\" : [1, -2.5e+3, true, false, null, \"x\"]} ", "\"\\u00e9\\ud83d\\ude00\\n\\/\"", "0",
        "-0.0E-1", "1e308", "1.7976931348623157e308", "1e-400", "0e999", "0.001e310", "-1e309", "1.8e308",
        "123456789012345678901234567890", "\"h\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"",
        // refused
        "", " ", "{", "[1,]", "{\"a\":1,}", "{a:1}", "'a'", "01", "1.", ".5", "-", "1e", "+1", "tru", "nul", "[1 2]",
        "{\"a\" 1}", "{\"a\":1}x", "\"\t\"", "\"\\x\"", "\"\\u12\"", "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800\\u0041\"",
        "\"\xc0\xaf\"", "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xe2\x82\"", "\"\x80\"", "[\"a\"]]",
        "{\"en\":\"TC\",\"data\":{\"card\":\"Ks\",\"type\":1}}"};
    for (const char* text : cases) {
        EXPECT_EQ(scan::check(text), Json::accept(text)) << text;
        auto tree = scan::tree(text);
        ASSERT_EQ(tree.has_value(), Json::accept(text)) << text;
        if (tree) {
            EXPECT_EQ(tree->dump(), Json::parse(text).dump()) << text;
        }
    }
}

// Makes 20,000 texts by one to three random byte edits of a valid message and asks both parsers
// about each. The seed is fixed, so a failure comes back on the next run, and the text printed
// with it is the damaged one.
TEST(JsonScan, AgreesWithTheTreeParserOnDamagedMessages) {
    const std::string base = R"(42["res",{"en":"NU","data":{"uid":"KT1","playerInfo":{"un":"As\u00e9ha","chips":)"
                             R"(42000,"pp":"/a/3.png"},"active":false,"slot":-2.5e1,"l":[null,true,[]]}}])";
    const std::string alphabet = "{}[]\",:\\u0123456789eE+-.tfnlrsa \x80\xc3\xa9\xff";
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        // Cuts off the leading 42, so that the damage starts from an array that is valid JSON.
        // Three erasures at the utmost cannot empty it, which keeps the remainder by text.size()
        // defined.
        std::string text = base.substr(2);
        const int edits = 1 + static_cast<int>(rng() % 3);
        for (int k = 0; k < edits; ++k) {
            const size_t at = rng() % text.size();
            switch (rng() % 3) {
            case 0:
                text[at] = alphabet[rng() % alphabet.size()];
                break;
            case 1:
                text.erase(at, 1);
                break;
            default:
                text.insert(at, 1, alphabet[rng() % alphabet.size()]);
            }
        }
        const bool accepted = Json::accept(text);
        ASSERT_EQ(scan::check(text), accepted) << text;
        if (accepted) {
            const Json parsed = Json::parse(text);
            auto tree = scan::tree(text);
            ASSERT_TRUE(tree) << text;
            ASSERT_EQ(*tree, parsed) << text;
            // Compared written out as well, so the two trees must also print alike.
            ASSERT_EQ(tree->dump(), parsed.dump()) << text;
        }
    }
}

TEST(JsonScan, RefusesNestingBeyondTheLimit) {
    std::string ok(scan::kMaxDepth, '['), deep(scan::kMaxDepth + 1, '[');
    ok += std::string(scan::kMaxDepth, ']');
    deep += std::string(scan::kMaxDepth + 1, ']');
    EXPECT_TRUE(scan::check(ok));
    std::string why;
    EXPECT_FALSE(scan::check(deep, &why));
    EXPECT_EQ(why, "nested too deeply");
}

TEST(JsonScan, ElementsMembersAndStrings) {
    auto args = scan::elements(R"( ["res" , {"en":"TC"} ,3] )");
    ASSERT_TRUE(args);
    ASSERT_EQ(args->size(), 3u);
    // The pieces are raw text without the white space around them; a string keeps its quotes.
    EXPECT_EQ((*args)[0], "\"res\"");
    EXPECT_EQ((*args)[1], R"({"en":"TC"})");
    EXPECT_EQ((*args)[2], "3");
    // Text that is no array gives nullopt, while an empty array gives a list of size 0.
    EXPECT_EQ(scan::elements("{}"), std::nullopt);
    EXPECT_EQ(scan::elements("[]")->size(), 0u);

    // The last of a repeated name wins, as in the tree; an escaped name is compared decoded.
    const std::string obj = R"({"en":"A","data":{"en":"inner"},"\u0065n" : "B"})";
    EXPECT_EQ(scan::member(obj, "en"), "\"B\"");
    EXPECT_EQ(Json::parse(obj)["en"], "B");
    EXPECT_EQ(scan::tree(obj)->dump(), Json::parse(obj).dump());
    EXPECT_EQ(scan::member(obj, "data"), R"({"en":"inner"})");
    EXPECT_EQ(scan::member(obj, "missing"), std::nullopt);
    EXPECT_EQ(scan::member("[1]", "en"), std::nullopt);

    for (const char* s : {R"("plain")", R"("a\"b\\c\/d\b\f\n\r\t")", R"("\u00e9\u20ac\ud83d\ude00")", R"("")"})
        EXPECT_EQ(scan::string_value(s), Json::parse(s).get<std::string>()) << s;
    EXPECT_EQ(scan::string_value("12"), std::nullopt);
}

// A repeated name keeps its first place and its last value, as the tree parser keeps it, also in an object large
// enough that names are found through an index.
TEST(JsonScan, RepeatedNamesKeepWhatTheTreeParserKeeps) {
    std::string large = "{";
    for (int i = 0; i < 40; ++i)
        large += "\"m" + std::to_string(i % 25) + "\":" + std::to_string(i) + ",";
    large += "\"m3\":{\"a\":1,\"a\":[2]},\"m\\u0033\":\"last\",\"m0\":null}";
    const char* cases[] = {R"({"a":1,"b":2,"a":3})", R"({"a":{"x":1},"a":{"y":2}})", R"([{"k":1,"k":2},{"k":3}])",
                           large.c_str()};
    for (const char* text : cases) {
        auto tree = scan::tree(text);
        ASSERT_TRUE(tree) << text;
        EXPECT_EQ(tree->dump(), Json::parse(text).dump()) << text;
    }
}

// A member is found by where values end, without a second check: quotes, backslashes and brackets inside strings,
// nesting and white space end nothing early.
TEST(JsonScan, AMemberIsTheValueTheTreeHolds) {
    const char* objects[] = {
        R"({"a":"x\"}","b":1})",
        R"({"a":"\\","b":"\\\"","c":"\\\\"})",
        R"({"a":"[{\"k\":\"]\"}","b":[1,["}",{"c":"{"}]],"d":{"e":{"f":[]}}})",
        R"( { "a" : -1.5e3 , "b" : true ,"c":null,"d" :"caf\u00e9 \ud83d\ude00" } )",
        R"({"a\"b":1,"a\\":2,"a":3})",
        R"({})",
    };
    for (const char* text : objects) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(scan::check(text));
        const Json tree = Json::parse(text);
        // items() gives decoded names, so the key written a\"b is asked for as a"b. The values are
        // compared parsed, because member returns them in the spelling of the text.
        for (const auto& [name, value] : tree.items()) {
            const auto found = scan::member(text, name);
            ASSERT_TRUE(found) << name;
            EXPECT_EQ(Json::parse(*found), value) << name;
        }
        EXPECT_EQ(scan::member(text, "absent"), std::nullopt);
    }
}

// The members found while an event is checked are the ones a later scan of its argument finds.
TEST(JsonScan, MembersFoundWhileCheckingAnEventAreThoseAScanFinds) {
    const char* frames[] = {R"(42["res",{"en":"TC","data":{"card":"Ks"}}])",
                            R"(42["res",{"en":"A","data":1,"en":"B"}])",
                            R"(42["res",{"e\u006e":"C","x":{"en":"no"}}])",
                            R"(42["res",{"data":[1,{"en":2}]}])",
                            R"(42["res",["en","data"]])",
                            R"(42["res", { "en" : 7 } ])",
                            R"(42["res",{"en":"A"},{"en":"other"}])"};
    for (const char* frame : frames) {
        eng::EioPacket p = eng::EngineIoCodec::decode(frame);
        ASSERT_EQ(p.kind, eng::EioPacket::Kind::Event) << frame;
        // Both sides are nullopt where the argument has no such member, as for en in the frame
        // that has it only inside the data array, so absence must agree too.
        for (const char* name : {"en", "data"})
            EXPECT_EQ(p.data.member_text(name), scan::member(p.data.text(), name)) << frame << " " << name;
    }
    EXPECT_EQ(eng::EngineIoCodec::decode(R"(42["res",{"en":"A","data":1,)").kind, eng::EioPacket::Kind::Invalid);
}

TEST(JsonText, ParsesOnFirstReadAndKeepsATreeItWasGiven) {
    auto t = eng::JsonText::from_checked(R"({"en":"GSP","data":{"n":1}})");
    EXPECT_EQ(t.member_text("en"), "\"GSP\"");
    EXPECT_EQ(t.tree()["data"]["n"], 1);
    const Json tree = {{"en", "TC"}, {"data", {{"card", "Ks"}}}};
    eng::JsonText from_tree(tree);
    EXPECT_EQ(from_tree.text(), R"({"en":"TC","data":{"card":"Ks"}})");
    // The same address twice: a second read hands out the stored tree and builds no new one.
    EXPECT_EQ(&from_tree.tree(), &from_tree.tree());
    EXPECT_EQ(eng::JsonText().tree(), nullptr);
}

} // namespace
