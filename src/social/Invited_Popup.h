#pragma once
#include <string>

#include "platform/Behaviour.h"
#include "platform/JsonText.h"

namespace eng {
class Object;
class Text;
} // namespace eng
class IMGLoader;

// An invitation from a friend to a table, in whatever scene: accepting joins that table.
class Invited_Popup : public eng::Behaviour {
public:
    static inline Invited_Popup* Inst = nullptr;
    static constexpr const char* kNoRoom = "This invitation names no table to join.";

    IMGLoader* PP = nullptr;
    eng::Text* Name = nullptr;
    eng::Text* Boot_Value = nullptr;
    std::string Room_ID;

    void awake() override { bind_instance(Inst); }

    void On_Clk_Accept_reject(const std::string& choice);

    // "IF": the invitation's fields sit at the top level of the message.
    static void On_Invite(const eng::JsonText& e);

    // The popup's widgets, built into the connection object's invitation popup.
    static void Build(eng::Object& popup);
};
