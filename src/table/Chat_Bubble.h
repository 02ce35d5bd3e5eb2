#pragma once
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Routine.h"

namespace eng {
class Object;
class Text;
} // namespace eng

// A chat message widget: shows its text in lines of at most 30 characters broken between words, and (a bubble,
// not a log line) hides its own object 2 s after being filled. Used by the table chat log, the bubbles over the
// seats and personal chat.
class Chat_Bubble : public eng::Behaviour {
public:
    static constexpr size_t kLineLength = 30;
    static constexpr double kShowSeconds = 2.0;

    std::string Message;               // the text to show
    std::vector<std::string> New_List; // the text cut into lines
    std::string Display_Message;       // the lines joined
    eng::Object* parent = nullptr;     // the rectangle sized to fit the text
    eng::Text* Msg = nullptr;          // the text widget
    bool Stays = false;                // a log line: shown until newer lines push it out, not hidden after 2 s

    void update() override;

    void Set_Data();
    // Shows `message` on this widget's object.
    void show(const std::string& message);
    // Started under a key of its own by each fill, so that a newer message ends an older one's timer: each
    // message is shown for the whole time.
    eng::Routine Set_False(double seconds);

    // Lines of at most `count` characters (UTF-8 code points), broken at the last space that lets a line fit; a
    // word longer than a line is cut. The spaces at a break are dropped.
    static std::vector<std::string> Cut(const std::string& text, size_t count);

private:
    std::string sized_text_; // the text the rectangles were last sized for
    bool sized_ = false;
};
