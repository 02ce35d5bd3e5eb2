#include "platform/JsonText.h"

#include <stdexcept>
#include <utility>

#include "platform/JsonScan.h"

namespace eng {

JsonText::JsonText(const Json& value) : text_(json_text(value)), tree_(value) {}

JsonText JsonText::from_checked(std::string text) {
    JsonText t;
    t.text_ = std::move(text);
    return t;
}

JsonText JsonText::from_checked(std::string_view text, std::span<const Known> known, std::string room) {
    JsonText t;
    room.assign(text);
    t.text_ = std::move(room);
    const char* base = text.data();
    for (const Known& k : known) {
        if (t.known_count_ == t.known_.size())
            break;
        Place& p = t.known_[t.known_count_++];
        p.name = k.name;
        if (k.value) {
            p.present = true;
            p.offset = static_cast<size_t>(k.value->data() - base);
            p.size = k.value->size();
        }
    }
    return t;
}

std::string JsonText::release() {
    std::string room = std::exchange(text_, "null");
    tree_.reset();
    known_count_ = 0;
    return room;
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
    for (size_t i = 0; i < known_count_; ++i)
        if (known_[i].name == name)
            return known_[i].present ? std::optional(std::string_view(text_).substr(known_[i].offset, known_[i].size))
                                     : std::nullopt;
    return JsonScan::member(text_, name);
}

} // namespace eng
