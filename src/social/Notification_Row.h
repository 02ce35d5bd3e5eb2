#pragma once
#include <string>

#include "platform/Behaviour.h"

namespace eng {
class Text;
} // namespace eng
class IMGLoader;

// One shown notification: a message from another player, answered or cleared.
class Notification_Row : public eng::Behaviour {
public:
    std::string ID;
    std::string from;
    std::string Profile_URL;
    IMGLoader* PP = nullptr;
    std::string type;
    std::string status;
    eng::Text* U_name = nullptr;
    eng::Text* Message = nullptr;

    void On_Clk_Reply();
    void On_Clk_Clear();

private:
    void remove();
};
