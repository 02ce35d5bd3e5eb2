#pragma once
#include <string>

#include "platform/Behaviour.h"

namespace eng {
class Button;
class Object;
class Text;
} // namespace eng

// The betting panel: an amount per side in doubling steps from the boot value to 32 times it, one bet per
// window. Also performs the full table reset at the start of every deal.
class Bet_Handler : public eng::Behaviour {
public:
    static inline Bet_Handler* Inst = nullptr;

    eng::Object* Disbale_Plus_andar = nullptr;
    eng::Object* Disable_Minus_andar = nullptr;
    eng::Object* Disbale_Plus_bahar = nullptr;
    eng::Object* Disable_Minus_bahar = nullptr;
    eng::Text* Andar_Text = nullptr;
    eng::Text* Bahar_Text = nullptr;
    eng::Button* Andar_Plus = nullptr;
    eng::Button* Andar_Minus = nullptr;
    eng::Button* Bahar_Plus = nullptr;
    eng::Button* Bahar_Minus = nullptr;
    int Boot_Amount_Andar = 0;
    int Boot_Amount_Bahar = 0;
    int Andar_Counter = 1; // 1 to 6: amount = boot value x 2^(step - 1)
    int Bahar_Counter = 1;
    int Total_Counter_Limit = 6;
    eng::Button* Andar_Bet = nullptr;
    eng::Button* Bahar_bet = nullptr;
    bool isFooterIsShowing = false;
    static constexpr const char* kOffline = "No connection to the server: your bet was not placed.";

    static constexpr float kOpenY = 50;
    static constexpr float kClosedY = -100;

    void awake() override { bind_instance(Inst); }
    void start() override;
    void update() override;

    void On_Clk_Plus_Buttons(const std::string& s);
    void On_Clk_Minus_Buttons(const std::string& s);
    void On_Clk_Bet(const std::string& s);
    void Open_Close_Anim(const std::string& s);
    void Reset();
    void Hard_Reset();

private:
    void Step(const std::string& s, bool up);
};
