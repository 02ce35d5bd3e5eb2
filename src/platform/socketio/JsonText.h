#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/Json.h"

namespace eng {

// A JSON value as it came off the wire: its checked text, parsed into a tree only when something reads the tree.
// Most inbound messages are dispatched on one member and dropped, so the tree is not built for them. Main thread
// (the tree is cached on first use).
class JsonText {
public:
    JsonText() : text_("null") {}
    // From a tree (events raised in code and in tests): keeps the tree, writes the text.
    JsonText(const Json& value); // NOLINT(google-explicit-constructor): handlers are called with trees too

    // text must have passed JsonScan::check.
    static JsonText from_checked(std::string text);

    const std::string& text() const { return text_; }
    // The tree, built on first use; throws std::invalid_argument if the text was not checked JSON after all.
    const Json& tree() const;
    bool has_tree() const { return tree_.has_value(); }
    // The text of a top-level member (the last one when a name repeats); nullopt when not an object or absent.
    std::optional<std::string_view> member_text(std::string_view name) const;

private:
    std::string text_;
    mutable std::optional<Json> tree_;
};

} // namespace eng
