#include "core/NumberText.h"

#include <climits>
#include <string>

#include <langinfo.h>
#include <locale.h>

namespace {
struct Grouping {
    std::string separator = ",";
    std::string grouping = "\3";
};

// The environment's LC_NUMERIC read once, without changing the process's locale (number parsing stays "C").
const Grouping& locale_grouping() {
    static const Grouping g = [] {
        Grouping out;
#ifdef __GLIBC__
        locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
        if (!loc)
            return out;
        const char* sep = nl_langinfo_l(THOUSEP, loc);
        const char* grouping = nl_langinfo_l(GROUPING, loc);
        if (sep && *sep && grouping && *grouping && *grouping != CHAR_MAX) {
            out.separator = sep;
            out.grouping = grouping;
        }
        freelocale(loc);
#endif
        // Elsewhere (the browser's libc has no grouping facts) the default groups by three with commas.
        return out;
    }();
    return g;
}
} // namespace

std::string NumberText::grouped(long long amount, std::string_view separator, std::string_view grouping) {
    // Through unsigned, so that the smallest long long has a magnitude too.
    unsigned long long magnitude =
        amount < 0 ? 0ULL - static_cast<unsigned long long>(amount) : static_cast<unsigned long long>(amount);
    std::string reversed;
    size_t group_index = 0;
    int in_group = 0;
    int size = grouping.empty() ? 3 : grouping[0];
    do {
        if (size > 0 && size != CHAR_MAX && in_group == size) {
            reversed.append(separator.rbegin(), separator.rend());
            in_group = 0;
            // The last size given repeats (as does one followed by 0).
            if (group_index + 1 < grouping.size() && grouping[group_index + 1] != 0)
                size = grouping[++group_index];
        }
        reversed += static_cast<char>('0' + magnitude % 10);
        ++in_group;
        magnitude /= 10;
    } while (magnitude > 0);
    if (amount < 0)
        reversed += '-';
    return std::string(reversed.rbegin(), reversed.rend());
}

std::string NumberText::grouped(long long amount) {
    const Grouping& g = locale_grouping();
    return grouped(amount, g.separator, g.grouping);
}

std::string NumberText::signed_grouped(long long amount) {
    return (amount > 0 ? "+" : "") + grouped(amount);
}

std::string NumberText::grouped_text(std::string_view text) {
    const size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    size_t end = sign;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    const size_t digits = end - sign;
    const bool fraction = end + 1 < text.size() && text[end] == '.' &&
                          text.find_first_not_of("0123456789", end + 1) == std::string_view::npos;
    // 18 digits always fit a long long.
    if (digits == 0 || digits > 18 || (end != text.size() && !fraction))
        return std::string(text);
    const long long whole = std::stoll(std::string(text.substr(sign, digits)));
    std::string out = text[0] == '-' ? "-" : text[0] == '+' ? "+" : "";
    return out + grouped(whole) + std::string(text.substr(end));
}
