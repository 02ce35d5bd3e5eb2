#pragma once
#include <string>

// One cross-promotion tile.
struct For_Custom_Ads {
    std::string Name;         // caption
    std::string Package_Name; // store package id the tile opens
    std::string Photo;        // picture address
};
