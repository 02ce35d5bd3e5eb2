#include "core/Inbound.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>

#include "core/BasicStuff.h"
#include "platform/JsonScan.h"

namespace Inbound {
namespace {

const eng::Json* step(const eng::Json& at, std::string_view name) {
    if (at.is_object()) {
        // The ordered object is a list of members underneath: walked here as its find walks it, without a string
        // made of the name first.
        for (const auto& [key, value] : at.get_ref<const eng::Json::object_t&>())
            if (key == name)
                return &value;
        return nullptr;
    }
    if (at.is_array()) {
        size_t index = 0;
        auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), index);
        if (ec != std::errc() || end != name.data() + name.size() || index >= at.size())
            return nullptr;
        return &at[index];
    }
    return nullptr;
}

const eng::Json* lookup(const eng::Json& root, std::string_view path) {
    const eng::Json* at = &root;
    while (at) {
        const auto dot = path.find('.');
        at = step(*at, path.substr(0, dot));
        if (dot == std::string_view::npos)
            break;
        path.remove_prefix(dot + 1);
    }
    return at;
}

std::string_view strip_spaces(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Where a path leads in a message's text, when only objects are on the way.
struct Found {
    enum { Value, Absent, AskTheTree } kind;
    std::string_view value;
};

Found find(const eng::JsonText& root, std::string_view path) {
    // A tree made in code is read as it is: its text is only a copy.
    if (root.has_tree())
        return {Found::AskTheTree, {}};
    // Only the first byte tells what the value is; a checked text has only JSON white space before it.
    std::string_view at = root.text();
    while (!at.empty() && (at.front() == ' ' || at.front() == '\n' || at.front() == '\r' || at.front() == '\t'))
        at.remove_prefix(1);
    bool top = true;
    while (true) {
        if (at.empty() || at.front() == '[')
            return {Found::AskTheTree, {}}; // an index step, or a text that is not JSON after all
        if (at.front() != '{')
            return {Found::Absent, {}}; // no member inside a scalar
        const auto dot = path.find('.');
        const auto name = path.substr(0, dot);
        // The top level's usual members were found when the message was checked.
        auto next = top ? root.member_text(name) : eng::JsonScan::member(at, name);
        if (!next)
            return {Found::Absent, {}};
        if (dot == std::string_view::npos)
            return {Found::Value, *next};
        at = *next;
        path.remove_prefix(dot + 1);
        if (top) {
            // The check also recorded where the members of the usual object member ("data") are.
            const auto inner_dot = path.find('.');
            std::string_view value;
            switch (root.recorded_member(name, path.substr(0, inner_dot), value)) {
            case eng::JsonText::Recorded::Absent:
                return {Found::Absent, {}};
            case eng::JsonText::Recorded::Value:
                if (inner_dot == std::string_view::npos)
                    return {Found::Value, value};
                at = value;
                path.remove_prefix(inner_dot + 1);
                break;
            case eng::JsonText::Recorded::Unknown:
                break;
            }
        }
        top = false;
    }
}

// A value's text as text_of gives it, when it can be told from the text alone.
std::optional<std::string> scalar_text(std::string_view raw) {
    if (raw.front() == '"') {
        const std::string_view body = raw.substr(1, raw.size() - 2);
        if (body.find('\\') == std::string_view::npos)
            return BasicStuff::trim(body);
        if (auto decoded = eng::JsonScan::string_value(raw))
            return BasicStuff::trim(*decoded);
        return std::nullopt;
    }
    if (raw == "true" || raw == "false" || raw == "null")
        return std::string(raw);
    // A whole number the tree would write back the same: no sign of zero, no fraction or exponent, and within
    // 64 bits.
    std::string_view digits = raw.front() == '-' ? raw.substr(1) : raw;
    if (digits.empty() || digits.size() > 18 || (digits.front() == '0' && raw.size() != 1))
        return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    return std::string(raw);
}

[[noreturn]] void missing(std::string_view path) {
    throw InboundError("missing member \"" + std::string(path) + "\"");
}

} // namespace

const eng::Json& member(const eng::Json& root, std::string_view path) {
    const eng::Json* found = lookup(root, path);
    if (!found)
        missing(path);
    return *found;
}

bool has(const eng::Json& root, std::string_view path) {
    return lookup(root, path) != nullptr;
}

std::string text_of(const eng::Json& value) {
    if (value.is_string())
        return BasicStuff::trim(value.get_ref<const std::string&>());
    // Whole numbers are written as dump() writes them, without its locale-aware serializer: most values read
    // at a table are whole numbers.
    char digits[24];
    std::to_chars_result written{};
    if (value.is_number_integer() && !value.is_number_unsigned())
        written = std::to_chars(digits, digits + sizeof digits, value.get<std::int64_t>());
    else if (value.is_number_unsigned())
        written = std::to_chars(digits, digits + sizeof digits, value.get<std::uint64_t>());
    else
        return BasicStuff::trim(eng::json_text(value));
    return std::string(digits, written.ptr);
}

std::string text(const eng::Json& root, std::string_view path) {
    return text_of(member(root, path));
}

int parse_integer(const std::string& text, std::string_view what) {
    std::string_view s = strip_spaces(text);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        throw InboundError("\"" + std::string(what) + "\" is not a 32-bit integer: " + text);
    return value;
}

bool parse_boolean(const std::string& text, std::string_view what) {
    std::string lower(strip_spaces(text));
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true")
        return true;
    if (lower == "false")
        return false;
    throw InboundError("\"" + std::string(what) + "\" is not a boolean: " + text);
}

int integer(const eng::Json& root, std::string_view path) {
    return parse_integer(text(root, path), path);
}

bool boolean(const eng::Json& root, std::string_view path) {
    return parse_boolean(text(root, path), path);
}

const eng::Json& array(const eng::Json& root, std::string_view path) {
    const eng::Json& value = member(root, path);
    if (!value.is_array())
        throw InboundError("\"" + std::string(path) + "\" is not an array");
    return value;
}

bool has(const eng::JsonText& root, std::string_view path) {
    const Found f = find(root, path);
    return f.kind == Found::AskTheTree ? has(root.tree(), path) : f.kind == Found::Value;
}

std::string text(const eng::JsonText& root, std::string_view path) {
    const Found f = find(root, path);
    if (f.kind == Found::Absent)
        missing(path);
    if (f.kind == Found::Value)
        if (auto t = scalar_text(f.value))
            return std::move(*t);
    return text(root.tree(), path);
}

int integer(const eng::JsonText& root, std::string_view path) {
    return parse_integer(text(root, path), path);
}

bool boolean(const eng::JsonText& root, std::string_view path) {
    return parse_boolean(text(root, path), path);
}

const eng::Json& member(const eng::JsonText& root, std::string_view path) {
    return member(root.tree(), path);
}

const eng::Json& array(const eng::JsonText& root, std::string_view path) {
    return array(root.tree(), path);
}

} // namespace Inbound
