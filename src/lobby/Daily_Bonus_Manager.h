#pragma once
#include <string>
#include <vector>

#include "lobby/Daily_Bonus_.h"
#include "platform/Behaviour.h"
#include "platform/JsonText.h"

namespace eng {
class Image;
class Text;
} // namespace eng

// The daily bonus popup: asks the server on every arrival at home, opens when today's bonus is still open.
// Sits on the popup, which rests scaled to zero.
class Daily_Bonus_Manager : public eng::Behaviour {
public:
    static inline Daily_Bonus_Manager* Inst = nullptr;

    eng::Image* Bonus_IMG = nullptr;
    eng::Text* Bonus_Under = nullptr;
    eng::Text* Bonus_Side = nullptr;
    eng::Text* Day = nullptr;
    std::vector<Daily_Bonus_> Daily_Bonus_List;
    std::vector<std::string> Sprite_list; // one picture per day position

    void awake() override { bind_instance(Inst); }
    void start() override;

    void Set_Image_And_Price(int i);
    void Options(const std::string& s);

    // The "DB" answer.
    static void Answer(const eng::JsonText& e);
};
