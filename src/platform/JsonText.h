#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/Json.h"
#include "platform/JsonScan.h"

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
    // The check also found where these top-level members are (a view into `text` each, or nullopt: absent), so
    // member_text() reads them without a scan. The names must outlive the value (string literals).
    struct Known {
        std::string_view name;
        std::optional<std::string_view> value;
    };
    // room: the buffer of a spent text (release()), whose capacity the copy reuses. record: where the members of
    // the known top-level member `parent` are (views into `text`), found by the same check; kept for a text of at
    // most 64 KiB (the usual message: the record's places are 16-bit).
    // only_known: the text's object has no members but the known ones, so any other name is absent.
    static JsonText from_checked(std::string_view text, std::span<const Known> known, std::string room = {},
                                 std::string_view parent = {}, const JsonScan::MemberRecord* record = nullptr,
                                 bool only_known = false);

    const std::string& text() const { return text_; }
    // The tree, built on first use; throws std::invalid_argument if the text was not checked JSON after all.
    const Json& tree() const;
    bool has_tree() const { return tree_.has_value(); }
    // The text of a top-level member (the last one when a name repeats); nullopt when not an object or absent.
    std::optional<std::string_view> member_text(std::string_view name) const;
    // The text of member `name` of the top-level member `parent`'s object, as the check recorded it: Value (in
    // value), Absent, or Unknown when there is no record to tell (the text must be read).
    enum class Recorded { Value, Absent, Unknown };
    Recorded recorded_member(std::string_view parent, std::string_view name, std::string_view& value) const;

    // Gives up the text's buffer for a later from_checked to reuse, and the tree; leaves null.
    std::string release();

private:
    std::string text_;
    mutable std::optional<Json> tree_;
    // Every message waiting for the main thread holds these: kept small.
    struct Place {
        std::string_view name;
        std::uint32_t offset = 0, size = 0;
        bool present = false;
    };
    std::array<Place, 2> known_{};
    std::uint8_t known_count_ = 0;
    bool only_known_ = false;
    // The members of one known member's object (offsets into text_): names and values.
    struct Span {
        std::uint16_t offset = 0, size = 0;
    };
    std::array<std::array<Span, 2>, JsonScan::MemberRecord::kMost> record_{};
    std::uint8_t record_count_ = 0;
    std::uint8_t record_of_ = 0; // the index in known_ of the member whose object it is
    bool recorded_ = false;      // record_ holds every member of that object
};

} // namespace eng
