#include "table/Chat_Bubble.h"

#include <algorithm>
#include <string_view>

#include "platform/Object.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace {

// Length of the UTF-8 sequence that starts with `lead`; a stray byte counts as one character.
size_t sequence_length(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// The byte offsets at which each character starts, and the end.
std::vector<size_t> character_starts(const std::string& text) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size();) {
        starts.push_back(i);
        i = std::min(text.size(), i + sequence_length(static_cast<unsigned char>(text[i])));
    }
    starts.push_back(text.size());
    return starts;
}

size_t character_count(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++n)
        i += sequence_length(static_cast<unsigned char>(text[i]));
    return n;
}

// The frame size of a text: no font metrics headless, so an even estimate per character.
eng::Vec2 preferred_size(const eng::Text& text) {
    size_t longest = 0, lines = 0;
    size_t start = 0;
    while (start <= text.text.size()) {
        size_t end = text.text.find('\n', start);
        if (end == std::string::npos)
            end = text.text.size();
        longest = std::max(longest, character_count(std::string_view(text.text).substr(start, end - start)));
        ++lines;
        start = end + 1;
    }
    const float size = static_cast<float>(text.font_size);
    return {static_cast<float>(longest) * size * 0.55f, static_cast<float>(lines) * size * 1.25f};
}

} // namespace

std::vector<std::string> Chat_Bubble::Cut(const std::string& text, size_t count) {
    std::vector<std::string> pieces;
    if (count == 0)
        return pieces;
    const auto starts = character_starts(text);
    const size_t characters = starts.size() - 1;
    for (size_t first = 0; first < characters; first += count) {
        const size_t last = std::min(characters, first + count);
        pieces.push_back(text.substr(starts[first], starts[last] - starts[first]));
    }
    return pieces;
}

std::string Chat_Bubble::Prefix(const std::string& text, size_t count) {
    const auto starts = character_starts(text);
    return text.substr(0, starts[std::min(count, starts.size() - 1)]);
}

void Chat_Bubble::Set_Data() {
    if (Msg)
        Msg->text.clear();
    New_List.clear();
    Display_Message.clear();
    New_List = Cut(Message, kLineLength);
    for (size_t i = 0; i < New_List.size(); ++i)
        Display_Message += (i ? "\n" : "") + New_List[i];
    if (Msg)
        Msg->text = Display_Message;
    eng::world().start_routine(object(), Set_False(kShowSeconds), "hide");
}

eng::Routine Chat_Bubble::Set_False(double seconds) {
    co_await eng::wait(seconds);
    object().set_active(false);
}

void Chat_Bubble::update() {
    if (!Msg || !parent || (sized_ && Msg->text == sized_text_))
        return;
    sized_text_ = Msg->text;
    sized_ = true;
    const eng::Vec2 text = preferred_size(*Msg);
    parent->size = {text.x + 50, text.y + 50};
    object().size = {object().size.x, parent->size.y};
}
