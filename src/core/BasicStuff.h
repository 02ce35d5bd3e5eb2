#pragma once
#include <string>
#include <string_view>

class BasicStuff {
public:
    // The characters stripped from both ends of every inbound value: the double quote only.
    static constexpr std::string_view trim_char_arry = "\"";

    static std::string trim(std::string_view text);
};
