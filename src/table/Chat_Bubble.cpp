#include "table/Chat_Bubble.h"

#include <algorithm>
#include <string_view>

#include "platform/Object.h"
#include "platform/Utf8.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace {

// The frame size of a text: no font metrics headless, so an even estimate per character.
eng::Vec2 preferred_size(const eng::Text& text) {
    size_t longest = 0, lines = 0;
    size_t start = 0;
    while (start <= text.text.size()) {
        size_t end = text.text.find('\n', start);
        if (end == std::string::npos)
            end = text.text.size();
        longest = std::max(longest, eng::utf8::length(std::string_view(text.text).substr(start, end - start)));
        ++lines;
        start = end + 1;
    }
    const float size = static_cast<float>(text.font_size);
    return {static_cast<float>(longest) * size * 0.6f, static_cast<float>(lines) * size * 1.25f};
}

} // namespace

std::vector<std::string> Chat_Bubble::Cut(const std::string& text, size_t count) {
    std::vector<std::string> pieces;
    if (count == 0)
        return pieces;
    const auto starts = eng::utf8::starts(text);
    const size_t characters = starts.size() - 1;
    auto space = [&](size_t c) { return text[starts[c]] == ' '; };
    size_t first = 0;
    while (first < characters) {
        size_t last = std::min(characters, first + count); // one past the line's last character
        if (last < characters && !space(last)) {
            // Back to the space before the word that does not fit, when the line has one.
            size_t at = last;
            while (at > first && !space(at - 1))
                --at;
            if (at > first)
                last = at;
        }
        size_t end = last;
        while (end > first && space(end - 1))
            --end;
        if (end > first)
            pieces.push_back(text.substr(starts[first], starts[end] - starts[first]));
        first = last;
        while (first < characters && space(first))
            ++first;
    }
    return pieces;
}

void Chat_Bubble::show(const std::string& message) {
    object().set_active(true);
    Message = message;
    Set_Data();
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
    if (!Stays)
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
    // The text inside the bubble, and the bubble at the side its text is aligned to (a log's own lines right,
    // the others' left), so that neither runs past the other.
    Msg->object().size = {text.x + 10, text.y + 10};
    const float slack = std::max(0.0f, (object().size.x - parent->size.x) / 2);
    parent->position.x = Msg->align == eng::Align::Right ? slack : Msg->align == eng::Align::Left ? -slack : 0;
}
