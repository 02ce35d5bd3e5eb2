#pragma once
#include <array>
#include <string>

#include "platform/Behaviour.h"
#include "platform/Facebook.h"
#include "platform/JsonText.h"

namespace eng {
class Object;
}

// The leaderboard: this week or all time, Facebook friends or all players. The friends' ids come from the Graph
// API and the server ranks them.
class Leaderboard_manager : public eng::Behaviour {
public:
    static inline Leaderboard_manager* Inst = nullptr;

    bool Login_Wid_FB = false;
    eng::Object* This_week = nullptr;
    eng::Object* All_Time = nullptr;
    eng::Object* National = nullptr;
    eng::Object* Global = nullptr;
    eng::Object* Log_In_button = nullptr;
    eng::Object* Leaderboard = nullptr;
    eng::Object* First_three_object = nullptr;
    std::array<eng::Object*, 3> First_Three{};
    int Time_Counter = 1;
    int Level_Counter = 1;

    static constexpr float kRowPitch = 80;

    void awake() override { bind_instance(Inst); }
    void update() override;

    void On_Clk_Options(const std::string& s);
    // Opening resets both tabs to this week and friends.
    void Open();
    // Sends the all-players "LB" for the period.
    static void Send_All(int time_counter);

    // The "LB" answer.
    static void Answer(const eng::JsonText& e);

    // The Facebook scopes need a Facebook sign-in with a token the Graph takes; without one (never kept, or
    // refused) they show the log-in invitation and the all-players tab still works.
    static bool facebook_scope_usable();
    // The open leaderboard with the log-in invitation in place of the friends' rows.
    void not_signed_in();
};
