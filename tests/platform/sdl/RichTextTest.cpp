/*
 * Checks how text with tags is split into runs of one colour and weight, and that markup which is
 * not recognised comes out as typed. A table pairs inputs with the runs expected for the base
 * colour.
 */
#include "platform/sdl/RichText.h"

#include <gtest/gtest.h>

using eng::Color;
using eng::sdl::RichText;
using eng::sdl::TextRun;

namespace {
// The alpha of 0.8 shows that a colour tag without an alpha keeps the text's own, as in kRed and
// kYellow.
constexpr Color kBase{0.5f, 0.5f, 0.5f, 0.8f};
constexpr Color kRed{1, 0, 0, 0.8f};
constexpr Color kYellow{1, 1, 0, 0.8f};

struct Case {
    const char* text;
    std::vector<TextRun> runs;
};

TEST(RichText, TagsBecomeColouredRunsAndAnythingElseStaysText) {
    // In #ff000080 the alpha 80 is 128 of 255, so 0.8 becomes about 0.40. Colours nest: once the
    // inner tag closes, c is red again, not kBase.
    const Case cases[] = {
        {"plain", {{"plain", kBase}}},
        {"<color=red>Receive : </color>GSP", {{"Receive : ", kRed}, {"GSP", kBase}}},
        {"<color=#FFFF00>5</color> s", {{"5", kYellow}, {" s", kBase}}},
        {"<COLOR=\"yellow\">x</COLOR>", {{"x", kYellow}}},
        // A tag's own alpha multiplies the text's.
        {"<color=#ff000080>a</color>", {{"a", Color{1, 0, 0, 0.8f * 128 / 255.0f}}}},
        {"<color=red>a<color=yellow>b</color>c</color>", {{"a", kRed}, {"b", kYellow}, {"c", kRed}}},
        {"<color=red>to the end", {{"to the end", kRed}}},
        {"<b>bold</b>", {{"bold", kBase, true}}},
        {"<size=30>big</size>", {{"big", kBase}}},
        // Not markup: shown as typed.
        {"a < b > c", {{"a < b > c", kBase}}},
        {"<color=nocolour>x</color>", {{"<color=nocolour>x</color>", kBase}}},
        {"</color>x", {{"</color>x", kBase}}},
        {"<color=red>a</b>", {{"a</b>", kRed}}},
        {"1 <", {{"1 <", kBase}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const auto runs = RichText::parse(c.text, kBase);
        // Has to stop the test on a mismatch, since the loop indexes both lists by runs.size().
        ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text) << c.text;
            // The tolerance is finer than one colour step of 1/255, so a channel off by one still
            // fails.
            EXPECT_NEAR(runs[i].color.r, c.runs[i].color.r, 1e-3) << c.text;
            EXPECT_NEAR(runs[i].color.g, c.runs[i].color.g, 1e-3) << c.text;
            EXPECT_NEAR(runs[i].color.b, c.runs[i].color.b, 1e-3) << c.text;
            EXPECT_NEAR(runs[i].color.a, c.runs[i].color.a, 1e-3) << c.text;
            EXPECT_EQ(runs[i].bold, c.runs[i].bold) << c.text;
        }
    }
}

TEST(RichText, PlainDropsOnlyTheMarkup) {
    // The <3 opens no tag and has to stay.
    EXPECT_EQ(RichText::plain("<color=yellow>Andar</color> wins <3"), "Andar wins <3");
}

} // namespace
