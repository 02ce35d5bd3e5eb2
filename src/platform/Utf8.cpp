/*
 * Walks text one well-formed sequence at a time, with sequence_at() deciding what counts as a
 * character. The counting and cutting functions step over an ill-formed byte as one character,
 * which also guarantees that their loops move on; valid() replaces such a byte instead.
 */
#include "platform/Utf8.h"

#include <algorithm>

namespace eng::utf8 {
namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// One step over the text: a whole character, or one ill-formed byte.
size_t step_at(std::string_view text, size_t at) {
    return std::max<size_t>(1, sequence_at(text, at));
}
} // namespace

size_t sequence_at(std::string_view text, size_t at) {
    if (at >= text.size())
        return 0;
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80)
        return 1;
    size_t extra = 0;
    unsigned char lo = 0x80, hi = 0xBF; // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        // Narrowing the second byte rejects overlong forms after E0 and F0, surrogates after ED
        // and values past U+10FFFF after F4: ED A0 fails because A0 is above 9F.
        lo = c == 0xE0 ? 0xA0 : lo;
        hi = c == 0xED ? 0x9F : hi;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        lo = c == 0xF0 ? 0x90 : lo;
        hi = c == 0xF4 ? 0x8F : hi;
    } else {
        return 0;
    }
    // A three-byte lead at offset 0 needs offset 2 to exist, so a text of two bytes is cut short.
    if (at + extra >= text.size())
        return 0;
    for (size_t i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(text[at + i]);
        if (i == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF))
            return 0;
    }
    return 1 + extra;
}

std::string valid(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = sequence_at(text, i);
        if (n == 0) {
            out += kReplacement;
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

size_t length(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++n)
        i += step_at(text, i);
    return n;
}

std::vector<size_t> starts(std::string_view text) {
    std::vector<size_t> out;
    for (size_t i = 0; i < text.size(); i += step_at(text, i))
        out.push_back(i);
    out.push_back(text.size());
    return out;
}

std::string prefix(std::string_view text, size_t count) {
    size_t i = 0;
    for (size_t n = 0; n < count && i < text.size(); ++n)
        i += step_at(text, i);
    return std::string(text.substr(0, i));
}

std::string ellipsized(std::string_view text, size_t count) {
    if (length(text) <= count)
        return std::string(text);
    // The ellipsis counts towards the limit: "ABCDE" with 3 gives "AB" and the ellipsis. Zero is
    // handled apart because count - 1 would wrap around.
    return count == 0 ? std::string() : prefix(text, count - 1) + std::string(kEllipsis);
}

} // namespace eng::utf8
