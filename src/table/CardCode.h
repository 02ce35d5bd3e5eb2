#pragma once
#include <string>

// A card code: a rank text followed by one suit letter ("10h" is the ten of hearts). The rank is the server's
// vocabulary; the client only compares and looks it up.
struct CardCode {
    std::string suit; // the last character; "" for an empty code
    std::string rank; // everything before it

    static CardCode Split(const std::string& code);
    // The rank text of a code ("" for an empty code).
    static std::string RankOf(const std::string& code) { return Split(code).rank; }
};
