#pragma once
#include <string>

// One seated player.
struct PLaying_Players_Info {
    std::string ID;          // the player's server id
    std::string U_name;      // display name
    std::string Chips;       // balance as sent
    std::string Profile_Img; // picture address
    bool Is_Active = false;  // takes part in the running deal
    int slot_Number = 0;     // server seat number
    bool Is_Robot = false;
    int Andar_Bid = 0; // current stake on Andar
    int Bahar_Bid = 0; // current stake on Bahar
};
