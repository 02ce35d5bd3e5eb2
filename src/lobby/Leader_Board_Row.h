#pragma once
#include <string>

#include "platform/Behaviour.h"

namespace eng {
class Text;
}
class IMGLoader;

// One ranking entry or podium place.
class Leader_Board_Row : public eng::Behaviour {
public:
    static inline Leader_Board_Row* Inst = nullptr;

    std::string ID; // the player's id as the server sent it; kept, not shown
    IMGLoader* PP = nullptr;
    eng::Text* Name = nullptr;
    eng::Text* Index_Number = nullptr;
    eng::Text* Chips_Qnt = nullptr;

    void awake() override { bind_instance(Inst); }

    // Clears the picture and the name.
    void Reset();
};
