#pragma once
#include <string>

#include "platform/JsonText.h"

// The table's seat messages: the join answer "JT" (which loads the table), "NU" (a player sat down), "RL" (a
// player left) and "SU" (a player stood up).
class SeatAnswers {
public:
    static constexpr const char* kStayed = "No other table is free; you stay at this one.";
    // "You moved to another table (boot value 1,000)."
    static std::string Moved_Text(long long boot_value);

    // The table a switch was asked from, until the join that answers it (default empty: none asked; written by
    // the table menu, read and cleared by the next join).
    static inline std::string Switching_From;

    static void JoinTable(const eng::JsonText& e);
    static void NewUser(const eng::JsonText& e);
    static void RoomLeave(const eng::JsonText& e);
    static void StandUp(const eng::JsonText& e);
};
