/*
 * Checks the UTF-8 helpers: valid() replaces ill-formed bytes, and the others count and cut by
 * whole characters, not bytes.
 */
#include "platform/Utf8.h"

#include <string>

#include <gtest/gtest.h>

namespace {
// One of each width: 1, 2, 3 and 4 bytes.
const std::string kE = "\xC3\xA9";            // é
const std::string kEuro = "\xE2\x82\xAC";     // €
const std::string kFace = "\xF0\x9F\x98\x80"; // 😀
const std::string kBad = "\xEF\xBF\xBD";      // U+FFFD
} // namespace

TEST(Utf8, IllFormedBytesBecomeReplacementCharactersAndWellFormedOnesStay) {
    // Each byte of a bad sequence gets its own replacement: the first two bytes of kEuro give two.
    // The literals split after \xFF and \x80 keep the hex escape from swallowing the letter that
    // follows.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"a" + kE + kEuro + kFace, "a" + kE + kEuro + kFace},
        {"a\xFF"
         "b",
         "a" + kBad + "b"},
        {"\xC3", kBad}, // cut after the lead byte
        {kEuro.substr(0, 2) + "x", kBad + kBad + "x"},
        {"\xC0\xAF", kBad + kBad},                       // overlong '/'
        {"\xED\xA0\x80", kBad + kBad + kBad},            // a surrogate
        {"\xF4\x90\x80\x80", kBad + kBad + kBad + kBad}, // past U+10FFFF
        {"\x80"
         "a",
         kBad + "a"}, // a stray continuation byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(eng::utf8::valid(c.in), c.out) << c.in;
}

TEST(Utf8, CountingAndCuttingNeverSplitACharacter) {
    const std::string mixed = "ab" + kE + kEuro + kFace + "z"; // 6 characters, 12 bytes
    EXPECT_EQ(eng::utf8::length(mixed), 6u);
    EXPECT_EQ(eng::utf8::length("a\xFF"), 2u);
    // The index is the number of characters asked for; the last entry asks for 7 of 6 and gets the
    // whole text.
    const std::string prefixes[] = {"",    "a",  "ab", "ab" + kE, "ab" + kE + kEuro, "ab" + kE + kEuro + kFace,
                                    mixed, mixed};
    for (size_t n = 0; n < std::size(prefixes); ++n)
        EXPECT_EQ(eng::utf8::prefix(mixed, n), prefixes[n]) << n;
    // Byte offsets of the six characters, widths 1, 1, 2, 3, 4 and 1, closed by the total of 12.
    EXPECT_EQ(eng::utf8::starts(mixed), (std::vector<size_t>{0, 1, 2, 4, 7, 11, 12}));
}

TEST(Utf8, AnEllipsisTakesTheLastPlaceOfATextTooLong) {
    const std::string ellipsis = "\xE2\x80\xA6";
    EXPECT_EQ(eng::utf8::ellipsized("Anika", 5), "Anika");
    // The ellipsis counts towards the limit: 5 places hold 4 letters and the mark.
    EXPECT_EQ(eng::utf8::ellipsized("Anika Rao", 5), "Anik" + ellipsis);
    EXPECT_EQ(eng::utf8::ellipsized(kFace + kFace + kFace, 2), kFace + ellipsis);
    EXPECT_EQ(eng::utf8::ellipsized("abc", 0), "");
}
