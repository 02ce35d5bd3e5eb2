#pragma once
#include <string>
#include <string_view>

// Whole numbers of chips as a person reads them: digits grouped by thousands in the locale's way ("10,600" in
// English, "10.600" in German), with "," every three digits where the locale groups nothing (the C locale).
class NumberText {
public:
    // "12,345", "-1,000".
    static std::string grouped(long long amount);
    // "+900", "-1,000", "0".
    static std::string signed_grouped(long long amount);
    // A number that came as text ("9000", "-1250.5"): its whole part grouped; any other text as it came.
    static std::string grouped_text(std::string_view text);
    // As `grouped`, with a given separator and grouping (the locale's LC_NUMERIC form: "\3", "\3\2").
    static std::string grouped(long long amount, std::string_view separator, std::string_view grouping);
};
