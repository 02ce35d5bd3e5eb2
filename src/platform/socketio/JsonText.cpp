/*
 * Holds a JSON value as text and parses it at most once, when tree() first needs it; member_text()
 * searches the text without building a tree.
 */
#include "platform/socketio/JsonText.h"

#include <stdexcept>

#include "platform/socketio/JsonScan.h"

namespace eng {

JsonText::JsonText(const Json& value)
    : text_(value.dump(-1, ' ', false, Json::error_handler_t::replace)), tree_(value) {}

JsonText JsonText::from_checked(std::string text) {
    JsonText t;
    t.text_ = std::move(text);
    return t;
}

const Json& JsonText::tree() const {
    if (!tree_) {
        auto built = JsonScan::tree(text_);
        if (!built)
            throw std::invalid_argument("not a JSON text");
        tree_ = std::move(*built);
    }
    return *tree_;
}

std::optional<std::string_view> JsonText::member_text(std::string_view name) const {
    return JsonScan::member(text_, name);
}

} // namespace eng
