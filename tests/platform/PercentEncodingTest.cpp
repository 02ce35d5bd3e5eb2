/*
 * Checks percent encoding and decoding against tables of text, byte by byte, including input that
 * is not a well-formed escape.
 */
#include "platform/PercentEncoding.h"

#include <gtest/gtest.h>

using eng::percent_decode;
using eng::percent_encode;

TEST(PercentEncoding, KeepsOnlyTheUnreservedAndEncodesEveryOtherByte) {
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"http://127.0.0.1:5/callback", "http%3A%2F%2F127.0.0.1%3A5%2Fcallback"},
        {"a b+c&d=e?f#g%", "a%20b%2Bc%26d%3De%3Ff%23g%25"},
        {"com.x\"><script>", "com.x%22%3E%3Cscript%3E"},
        {"h\xc3\xa9", "h%C3%A9"}, // UTF-8 byte by byte, upper-case digits
        {"\x01\x7f\xff", "%01%7F%FF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percent_encode(c.text), c.encoded) << c.text;
        EXPECT_EQ(percent_decode(c.encoded), c.text) << c.encoded;
    }
    // The length is given because a plain C string would end at the zero byte.
    EXPECT_EQ(percent_encode(std::string_view("a\0b", 3)), "a%00b");
}

// In "%%41" the first percent sign has no two hex digits after it and stays, and reading goes on
// right behind it, so %41 still becomes A.
TEST(PercentEncoding, DecodesAFormsPlusAndLeavesABrokenEscapeAsItIs) {
    const struct {
        const char* text;
        const char* decoded;
    } cases[] = {
        {"x+y", "x y"},   {"x%2By", "x+y"}, {"%e9%C3", "\xe9\xc3"}, // either case of hex digit
        {"100%", "100%"}, {"%4", "%4"},     {"%zz1", "%zz1"},       {"%%41", "%A"}, {"a%41%", "aA%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percent_decode(c.text), c.decoded) << c.text;
}
