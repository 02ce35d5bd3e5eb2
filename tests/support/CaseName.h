#pragma once
#include <cctype>
#include <string>
#include <string_view>

namespace test_support {

// A parameterised case's name as test listings show it: the text with each run of characters other than letters
// and digits as one '_' (the only others a test name may hold), at most 40 characters, "empty" for none.
inline std::string case_name(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (out.size() >= 40)
            break;
        if (std::isalnum(c))
            out += static_cast<char>(c);
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    return out.empty() ? "empty" : out;
}

} // namespace test_support
