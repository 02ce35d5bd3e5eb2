#pragma once
#include "platform/Component.h"

namespace eng {
class Text;
class Button;
} // namespace eng

// One row of the table list.
class Select_Table_Pre : public eng::Component {
public:
    eng::Text* Name = nullptr;
    eng::Text* Boot_Value = nullptr;
    eng::Button* Select_Btn = nullptr;
};
