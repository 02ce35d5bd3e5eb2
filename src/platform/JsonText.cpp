/*
 * Keeps a JSON message as text and answers member lookups from positions noted when it was
 * checked, falling back to a scan of the text, and parses a tree only on the first call that needs
 * one. The positions are offsets into the stored copy, so they stay right when the object moves. A
 * buffer taken back with release() can be passed in as room for the next message.
 */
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

JsonText JsonText::from_checked(std::string_view text, std::span<const Known> known, std::string room,
                                std::string_view parent, const JsonScan::MemberRecord* record, bool only_known) {
    JsonText t;
    // Reuses the capacity room already has; the bytes equal text, so offsets measured from base
    // hold in the copy.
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
            // In {"a":{"b":1}} the value of a gets offset 5 and size 7.
            p.offset = static_cast<std::uint32_t>(k.value->data() - base);
            p.size = static_cast<std::uint32_t>(k.value->size());
        }
    }
    // If known_ filled up first, a name left out may still be in the text, so lookups must go on
    // to scan.
    t.only_known_ = only_known && t.known_count_ == known.size();
    // Spans are 16-bit, so a longer text goes without a record, as does an incomplete one, which
    // could not prove a name absent.
    if (record && record->complete && text.size() <= 0xFFFF) {
        const auto span = [base](std::string_view part) {
            return Span{static_cast<std::uint16_t>(part.data() - base), static_cast<std::uint16_t>(part.size())};
        };
        for (size_t i = 0; i < t.known_count_; ++i)
            if (t.known_[i].name == parent) {
                t.record_of_ = static_cast<std::uint8_t>(i);
                t.recorded_ = true;
            }
        for (size_t i = 0; i < record->count && t.recorded_; ++i)
            t.record_[i] = {span(record->members[i].name), span(record->members[i].value)};
        t.record_count_ = static_cast<std::uint8_t>(record->count);
    }
    return t;
}

std::string JsonText::release() {
    // The text left behind is still valid JSON, so tree() keeps working; references from an
    // earlier tree() end here.
    std::string room = std::exchange(text_, "null");
    tree_.reset();
    known_count_ = 0;
    only_known_ = false;
    recorded_ = false;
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
    // Every member is known by now, so a name not matched above is absent without a scan.
    if (only_known_)
        return std::nullopt;
    return JsonScan::member(text_, name);
}

JsonText::Recorded JsonText::recorded_member(std::string_view parent, std::string_view name,
                                             std::string_view& value) const {
    // Unknown means the record cannot tell and the caller must look elsewhere; Absent is a
    // definite answer.
    if (!recorded_ || parent != known_[record_of_].name)
        return Recorded::Unknown;
    const std::string_view text(text_);
    for (size_t i = 0; i < record_count_; ++i) {
        const auto& [n, v] = record_[i];
        if (text.substr(n.offset, n.size) == name) {
            value = text.substr(v.offset, v.size);
            return Recorded::Value;
        }
    }
    return Recorded::Absent;
}

} // namespace eng
