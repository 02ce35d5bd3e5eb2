#pragma once
#include <deque>
#include <string>

#include "platform/Behaviour.h"
#include "platform/JsonText.h"

namespace eng {
class Object;
class Text;
} // namespace eng
class IMGLoader;

// An invitation from a friend to a table, in whatever scene: accepting joins that table. Invitations that come
// while one is shown wait their turn, each shown whole once the one before is answered.
class Invited_Popup : public eng::Behaviour {
public:
    static inline Invited_Popup* Inst = nullptr;
    static constexpr const char* kNoRoom = "This invitation names no table to join.";
    // At most this many wait behind the shown one; more are dropped with a log line.
    static constexpr size_t kMaxWaiting = 8;

    IMGLoader* PP = nullptr;
    eng::Text* Name = nullptr;
    eng::Text* Boot_Value = nullptr;
    std::string Room_ID;

    // One invitation as read so far (a message cut short keeps what it had, as the shown popup does).
    struct Invitation {
        std::string Name, Picture, Room_ID, Boot_Value;
    };
    // The ones not yet answered, the shown one first (default empty; owned here, read by the popup's widgets).
    std::deque<Invitation> Waiting;

    void awake() override { bind_instance(Inst); }

    void On_Clk_Accept_reject(const std::string& choice);

    // "IF": the invitation's fields sit at the top level of the message.
    static void On_Invite(const eng::JsonText& e);

    // The popup's widgets, built into the connection object's invitation popup.
    static void Build(eng::Object& popup);

private:
    // Shows the first waiting invitation's fields; `picture`: load its picture too.
    void Show_First(bool picture);
};
