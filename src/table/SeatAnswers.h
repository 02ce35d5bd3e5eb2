#pragma once
#include "platform/JsonText.h"

// The table's seat messages: the join answer "JT" (which loads the table), "NU" (a player sat down), "RL" (a
// player left) and "SU" (a player stood up).
class SeatAnswers {
public:
    static void JoinTable(const eng::JsonText& e);
    static void NewUser(const eng::JsonText& e);
    static void RoomLeave(const eng::JsonText& e);
    static void StandUp(const eng::JsonText& e);
};
