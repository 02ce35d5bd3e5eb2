#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Object.h"

namespace eng {
class Button;
class InputField;
} // namespace eng

// The table chat window: ready-made messages, the log of the table's messages, and the message being written.
class Table_Chat_Manager : public eng::Behaviour {
public:
    static inline Table_Chat_Manager* Inst = nullptr;

    std::vector<std::string> Predefine_Messages;
    eng::Template Message_Template;     // one ready-made message button; its first child is a text
    eng::Object* Parent = nullptr;      // holds the ready-made message buttons
    eng::Object* Chat_Parent = nullptr; // the chat log
    eng::InputField* Enter_Message = nullptr;
    eng::Button* Send = nullptr;
    eng::Template Own_Line_Template;   // a log line carrying a Chat_Bubble: the player's own message
    eng::Template Other_Line_Template; // and another player's

    void awake() override { bind_instance(Inst); }
    void start() override;
    void update() override;

    void Open_Close(bool open);
    void On_Clk_Send();
    void Set_Text(const std::string& s);

    // A new log line with `message`, built and filled at the next frame (it hides itself 2 s later).
    void Add_Line(bool own, const std::string& message);

private:
    // Lines received since the last frame, the newest that the log shows: a burst builds only those.
    struct Pending {
        bool own;
        std::string message;
    };
    std::deque<Pending> pending_;
    void build_pending();
};
