#pragma once
#include <string>

#include "platform/Behaviour.h"

namespace eng {
class Button;
class Image;
class Text;
} // namespace eng
class IMGLoader;

// One friend of the table's invitation list.
class Invite_Friend_Row : public eng::Behaviour {
public:
    std::string ID;
    std::string Unique_ID;
    std::string Socket_ID;
    std::string Room_ID;
    eng::Image* Online_Offline = nullptr;
    bool Is_Blocked = false;
    IMGLoader* PP = nullptr;
    eng::Text* Name = nullptr;
    eng::Text* Chips = nullptr;
    eng::Button* Invite_Btn = nullptr;

    // Invites this friend to the table ("IF") and closes the popup.
    void On_Clk_invite();
};
