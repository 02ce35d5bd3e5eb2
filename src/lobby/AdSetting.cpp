/*
 * Leaves the fallback to the settings store's own lookup; Get does not trim what it returns.
 */
#include "lobby/AdSetting.h"

#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/World.h"

namespace AdSetting {
std::string Get(const std::string& field, const std::string& fallback) {
    return eng::world().services().settings->get_string("Ads." + field, fallback);
}

std::string Trim(const std::string& text) {
    const char* space = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    // For " ab " first is 1 and the last match 2, giving 2 - 1 + 1 = 2 characters.
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}
} // namespace AdSetting
