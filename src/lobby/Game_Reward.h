#pragma once
#include <string>

#include "platform/Behaviour.h"

namespace eng {
class Image;
class Text;
class Button;
} // namespace eng

// The timed reward button: counts down, then lets the player collect chips, and restarts with twice the time and
// twice the chips. The chips come from the server (a reward request), so the shown balance stays the real one.
class Game_Reward : public eng::Behaviour {
public:
    static inline Game_Reward* Inst = nullptr;

    std::string Collected = "reward_waiting";
    std::string Collect = "reward_ready";
    eng::Image* Reward_IMG = nullptr;
    eng::Text* Timeer_Txt = nullptr;
    float TimeS = 0;
    int Second = 0;
    int Minute = 0;
    float Total_Time_In_S = 0;
    bool Timer = false;
    int Total_Chips = 0;

    void awake() override { bind_instance(Inst); }
    void start() override;
    void update() override;

    void On_Clk_Collect();
    void Set_Value(float time, int coin);

    // The countdown as shown: "05 : 07", "12 : 30".
    static std::string Countdown(int minute, int second);

private:
    eng::Button* button_ = nullptr;
};
