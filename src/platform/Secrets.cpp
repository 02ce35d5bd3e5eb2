/*
 * Matches JSON member names against one fixed list, by their quoted form in raw text or by key in
 * a parsed tree, where the matching values are replaced.
 */
#include "platform/Secrets.h"

#include <string>

namespace eng::Secrets {

bool is_member(std::string_view member) {
    for (auto s : kMembers)
        if (member == s)
            return true;
    return false;
}

bool mentioned_in(std::string_view json_text) {
    for (auto s : kMembers)
        if (json_text.find("\"" + std::string(s) + "\"") != std::string_view::npos)
            return true;
    return false;
}

Json redacted(Json value) {
    if (value.is_object()) {
        // A listed member is replaced whole, even when it holds an object or array.
        for (auto& [key, member] : value.items())
            member = is_member(key) ? Json(kRedacted) : redacted(std::move(member));
    } else if (value.is_array()) {
        for (auto& element : value)
            element = redacted(std::move(element));
    }
    return value;
}

} // namespace eng::Secrets
