#pragma once
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Routine.h"

namespace eng {
class Object;
class Text;
} // namespace eng

// A chat message widget: shows its text in lines of 30 characters and hides its own object 2 s after being
// filled. Used by the table chat log, the bubbles over the seats and personal chat.
class Chat_Bubble : public eng::Behaviour {
public:
    static constexpr size_t kLineLength = 30;
    static constexpr double kShowSeconds = 2.0;

    std::string Message;               // the text to show
    std::vector<std::string> New_List; // the text cut into lines
    std::string Display_Message;       // the lines joined
    eng::Object* parent = nullptr;     // the rectangle sized to fit the text
    eng::Text* Msg = nullptr;          // the text widget

    void update() override;

    void Set_Data();
    // Started under a key of its own by each fill, so that a newer message ends an older one's timer: each
    // message is shown for the whole time.
    eng::Routine Set_False(double seconds);

    // Consecutive pieces of `count` characters (UTF-8 code points, never a split one), the rest last.
    static std::vector<std::string> Cut(const std::string& text, size_t count);
    // The first `count` characters of `text` (all of it when shorter).
    static std::string Prefix(const std::string& text, size_t count);

private:
    std::string sized_text_; // the text the rectangles were last sized for
    bool sized_ = false;
};
