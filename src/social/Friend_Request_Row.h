#pragma once
#include <string>

#include "platform/Behaviour.h"

namespace eng {
class Text;
} // namespace eng
class IMGLoader;

// One pending friend request addressed to the player.
class Friend_Request_Row : public eng::Behaviour {
public:
    std::string ID;
    std::string Unique_ID;
    std::string Socket_ID;
    IMGLoader* PP = nullptr;
    eng::Text* Name = nullptr;
    eng::Text* Chips = nullptr;

    // "Accept", "Reject" or "Block"; the row goes 0.2 s later.
    void On_Clk_options(const std::string& choice);
};
