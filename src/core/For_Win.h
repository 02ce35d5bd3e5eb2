#pragma once

// One seat's deal result.
struct For_Win {
    int Slot = 0;
    int Win_Amount = 0;
    int Loss_Amount = 0;
};
