#pragma once
#include <string>

// One chip movement as the server recorded it.
struct Chips_History_Data {
    std::string Date;
    std::string Action;
    std::string Chips;
    std::string Type;
};
