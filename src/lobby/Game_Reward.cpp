/*
 * Runs a repeating reward countdown with a growing wait. update drives the timer while Timer is
 * set and otherwise shows the button as ready; On_Clk_Collect requests the chips, doubles both
 * amounts and starts the timer again. Set_Value starts a countdown from given values instead of
 * the defaults of start. Minute and TimeS hold the time left together, TimeS being only the
 * seconds part.
 */
#include "lobby/Game_Reward.h"

#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "core/Live.h"
#include "net/SocketHandler.h"
#include "platform/Object.h"
#include "platform/Toast.h"
#include "platform/Widgets.h"
#include "platform/World.h"

void Game_Reward::start() {
    button_ = object().get<eng::Button>();
    TimeS = 10;
    Second = 10;
    Minute = 0;
    Total_Time_In_S = 10;
    Timer = true;
    Total_Chips = 100;
}

std::string Game_Reward::Countdown(int minute, int second) {
    if (minute > 9)
        return std::to_string(minute) + (second > 9 ? " : " : " : 0") + std::to_string(second);
    return "0" + std::to_string(minute) + (second < 10 ? " : 0" : " : ") + std::to_string(second);
}

void Game_Reward::update() {
    if (Timer) {
        if (Timeer_Txt)
            Timeer_Txt->object().set_active(true);
        TimeS -= eng::world().delta_time();
        Second = static_cast<int>(TimeS);
        // Second drops the fraction, so a minute ends once TimeS falls below 1. With Minute at 1,
        // TimeS goes back to 60 and Minute to 0.
        if (Second == 0) {
            if (Minute <= 0) {
                Timer = false;
            } else {
                TimeS = 60;
                --Minute;
            }
        }
        if (Timeer_Txt)
            Timeer_Txt->text = Countdown(Minute, Second);
        if (button_)
            button_->interactable = false;
        if (Reward_IMG)
            Reward_IMG->sprite = Collected;
        return;
    }
    if (Timeer_Txt)
        Timeer_Txt->object().set_active(false);
    if (Reward_IMG)
        Reward_IMG->sprite = Collect;
    if (button_)
        button_->interactable = true;
}

void Game_Reward::On_Clk_Collect() {
    // The server credits the chips and answers the new balance ("URC"); nothing is added here, so the shown
    // balance is never one the player does not have.
    auto& c = Live(Game_Config::Instance, "Game_Config");
    // Sent before the doubling: after start, the first press asks for 100 and the next for 200.
    SocketHandler::Send(Envelope::make("URC", {{"user_id", c._id}, {"rc", Total_Chips}}));
    eng::Toast::show("reward collected " + std::to_string(Total_Chips) + " chips.");
    Timer = true;
    Total_Chips *= 2;
    Total_Time_In_S *= 2;
    // A total of 80 seconds splits into Minute 1 and Second 20.
    const int whole = static_cast<int>(Total_Time_In_S);
    Second = whole % 60;
    Minute = whole / 60;
    TimeS = static_cast<float>(Second);
}

void Game_Reward::Set_Value(float time, int coin) {
    Timer = true;
    Total_Chips = coin;
    const int whole = static_cast<int>(time);
    Second = whole % 60;
    Minute = whole / 60;
    Total_Time_In_S = time;
    TimeS = static_cast<float>(Second);
}
