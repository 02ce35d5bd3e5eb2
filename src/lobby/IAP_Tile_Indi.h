#pragma once
#include "platform/Behaviour.h"

namespace eng {
class Image;
class Text;
class Button;
} // namespace eng

// A chip-pack tile of the store panel: display only.
class IAP_Tile_Indi : public eng::Behaviour {
public:
    static inline IAP_Tile_Indi* Inst = nullptr;

    eng::Image* Coin_Symbol = nullptr;
    eng::Text* Chips_Amount = nullptr;
    eng::Text* Elite_Player_Chips = nullptr;
    eng::Text* Amount = nullptr;
    eng::Button* Buy_Now = nullptr;

    void awake() override { bind_instance(Inst); }
};
