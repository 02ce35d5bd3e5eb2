#pragma once
#include <string>

// One day of the daily bonus cycle, as the server sent it.
struct Daily_Bonus_ {
    std::string ID;
    std::string Day;
    std::string Amount;
    std::string Share_Amount; // kept, not shown
};
