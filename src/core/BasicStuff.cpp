/*
 * Cuts from the first to the last character outside the trim set; quotes in between stay.
 */
#include "core/BasicStuff.h"

std::string BasicStuff::trim(std::string_view text) {
    const auto first = text.find_first_not_of(trim_char_arry);
    // Empty or all quotes: substr would throw on npos.
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(trim_char_arry);
    return std::string(text.substr(first, last - first + 1));
}
