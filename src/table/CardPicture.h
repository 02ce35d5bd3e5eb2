#pragma once
#include <string>

// One card face in a suit's picture list: looked up by its name, the rank text; drawn with its sprite
// ("10h" plain, "10h_hl" highlighted).
struct CardPicture {
    std::string name;
    std::string sprite;
};
