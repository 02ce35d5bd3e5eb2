#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Text is UTF-8 everywhere; these count and cut it by characters (code points), never inside one.
namespace eng::utf8 {

// The length of the well-formed sequence at `at` (1 to 4), or 0 when the bytes there are no character: a stray
// continuation byte, an overlong form, a surrogate, a value past U+10FFFF or a sequence cut short.
size_t sequence_at(std::string_view text, size_t at);

// The text with every ill-formed byte written as U+FFFD, so that any text can go into JSON and onto the screen.
std::string valid(std::string_view text);

// Characters in the text; an ill-formed byte counts as one.
size_t length(std::string_view text);

// The byte offset of each character's start, then the text's size.
std::vector<size_t> starts(std::string_view text);

// The first `count` characters (the whole text when it is shorter).
std::string prefix(std::string_view text, size_t count);

// The text when it has at most `count` characters, else its first count - 1 and an ellipsis.
std::string ellipsized(std::string_view text, size_t count);

} // namespace eng::utf8
