#pragma once
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Json.h"

namespace eng::JsonScan {

// Strict JSON (RFC 8259) read straight off the text, without building a tree: the receive path checks every
// frame and reads the few members it dispatches on this way, and builds a tree only for a handler that reads
// the message. Nesting deeper than kMaxDepth is refused.
inline constexpr int kMaxDepth = 256;

// Exactly one value, with white space around it allowed. On failure, why (when given) says what is wrong,
// without quoting the text (it may hold a secret).
bool check(std::string_view text, std::string* why = nullptr);

// The texts of an array's elements, white space trimmed; nullopt when the text is not exactly one valid array.
// It checks as it goes, so a frame needs no check() first.
std::optional<std::vector<std::string_view>> elements(std::string_view text);
// The same without a list: the first first.size() elements go to `first`, and the count is returned. Where the
// named members of the object element at index object_at are (found[i]: the value's text of names[i], the last
// one when a name repeats) is found in the same pass.
// Where the members of one object are, found while it is checked: the first kMost of them, by name (without its
// quotes) and value's text. complete: all of them are here (no more than kMost, and no name with an escape), so a
// name that is not here is absent.
struct MemberRecord {
    static constexpr size_t kMost = 8;
    struct Place {
        std::string_view name, value;
    };
    std::array<Place, kMost> members{};
    size_t count = 0;
    bool complete = false;
};
// record, when given: the members of the object that is the value of names[record_of] (the last one when the name
// repeats); left with count 0 when that value is no object. only_named, when given: whether every member of the
// object element is one of names (so that any other name is absent).
std::optional<size_t> elements(std::string_view text, std::span<std::string_view> first, size_t object_at,
                               std::span<const std::string_view> names,
                               std::span<std::optional<std::string_view>> found, MemberRecord* record = nullptr,
                               size_t record_of = 0, bool* only_named = nullptr);

// The text of a checked object's member, the last one when a name repeats (as a parsed tree keeps it);
// nullopt when the text is not an object or has no such member. The text is not checked again: it must be a
// value that passed check(), or a part of one.
std::optional<std::string_view> member(std::string_view text, std::string_view name);

// The decoded contents of a checked string value ("\u00e9" -> UTF-8); nullopt when the text is not a string.
std::optional<std::string> string_value(std::string_view text);

// The tree of a text, equal to what the tree parser makes of it, built in the same single pass that checks it;
// nullopt when the text is not exactly one valid value.
std::optional<Json> tree(std::string_view text);

} // namespace eng::JsonScan
