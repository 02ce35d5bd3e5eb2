#pragma once
#include <string>
#include <vector>

#include "platform/Behaviour.h"

namespace eng {
class Text;
class Slider;
} // namespace eng

// The private table screen: a boot value chosen with the slider, and the request that opens the table.
class Private_Table_Manager : public eng::Behaviour {
public:
    static inline Private_Table_Manager* Inst = nullptr;

    std::vector<std::string> Value_List;
    eng::Text* Coin_Txt = nullptr;
    eng::Text* Boot_Txt = nullptr;
    eng::Slider* Sli = nullptr;

    void awake() override { bind_instance(Inst); }
    void update() override;

    void On_Clk_Create_Table();
    void On_Clk_Close();
    // Moves the slider one value down (-1) or up (+1).
    void Step(int by);

    // The Value_List entry under the slider; empty when the slider points past the list.
    std::string Chosen() const;
};
