#include "core/NumberText.h"

#include <climits>
#include <string>

#include <gtest/gtest.h>

using namespace std::string_literals;

// The test process runs in the C locale, which groups nothing: the default "," every three digits.
TEST(NumberText, DigitsAreGroupedAsTheLocaleGroupsThem) {
    struct Case {
        long long amount;
        std::string separator, grouping, text;
    } cases[] = {
        {0, ",", "\3", "0"},
        {999, ",", "\3", "999"},
        {1000, ",", "\3", "1,000"},
        {-10600, ",", "\3", "-10,600"},
        {1234567, ".", "\3", "1.234.567"}, // German
        {1234567, "\u202F", "\3",
         "1\u202F"
         "234\u202F"
         "567"},                                  // French: a narrow space
        {123456789, ",", "\3\2", "12,34,56,789"}, // Indian: 3, then 2s
        {123456789, ",", "\3\0"s, "123,456,789"}, // 0 repeats the size before it
        {LLONG_MIN, ",", "\3", "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberText::grouped(c.amount, c.separator, c.grouping), c.text);
    EXPECT_EQ(NumberText::grouped(10600), "10,600");
    EXPECT_EQ(NumberText::signed_grouped(900), "+900");
    EXPECT_EQ(NumberText::signed_grouped(-1000), "-1,000");
    EXPECT_EQ(NumberText::signed_grouped(0), "0");
}

TEST(NumberText, ANumberThatCameAsTextIsGroupedAndAnyOtherTextIsKept) {
    const std::pair<std::string, std::string> cases[] = {
        {"9000", "9,000"},
        {"-2550", "-2,550"},
        {"+1200", "+1,200"},
        {"1250.5", "1,250.5"},
        {"9,000", "9,000"},
        {"", ""},
        {"abc", "abc"},
        {"12a", "12a"},
        {"1.", "1."},
        {"-", "-"},
        {"1e9", "1e9"},
        {"12345678901234567890", "12345678901234567890"}, // past what a whole number holds: as it came
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(NumberText::grouped_text(in), out) << in;
}
