#pragma once
#include "social/Friend_Data_Game.h"

// One friend of the home screen's list: the invitation list's record and the kind of the friend's table.
struct Friend_Data : Friend_Data_Game {
    bool is_Private = false; // "tbl_type" "1", read only while the friend is online
};
