#pragma once
#include "platform/Json.h"

// The table's seat messages: the join answer "JT" (which loads the table), "NU" (a player sat down), "RL" (a
// player left) and "SU" (a player stood up).
class SeatAnswers {
public:
    static void JoinTable(const eng::Json& e);
    static void NewUser(const eng::Json& e);
    static void RoomLeave(const eng::Json& e);
    static void StandUp(const eng::Json& e);
};
