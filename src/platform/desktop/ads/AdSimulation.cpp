/*
 * Turns a text list of KEY=VALUE items into a table of fill modes and answers which mode applies
 * to a format or placement. parse() collects everything in locals and commits only at the end, so
 * a bad item leaves the earlier table in force. The queries share lookup(), which goes from the
 * specific key to the network's group and then to "all".
 */
#include "platform/desktop/ads/AdSimulation.h"

#include <cstdlib>
#include <set>

namespace eng {
namespace {
const std::set<std::string> kPrimaryFormats{"interstitial", "video", "rewarded_interstitial", "banner"};
const std::string kPlacementPrefix = "secondary:";

bool parse_mode(const std::string& word, AdSimulation::Fill& out) {
    if (word == "fill")
        out = AdSimulation::Fill::Fill;
    else if (word == "nofill")
        out = AdSimulation::Fill::NoFill;
    else if (word == "showfail")
        out = AdSimulation::Fill::ShowFail;
    else
        return false;
    return true;
}
} // namespace

bool AdSimulation::parse(const std::string& spec, std::string& error) {
    std::map<std::string, Fill> modes;
    double delay = load_delay;
    size_t at = 0;
    // Commas and blanks both separate, and empty items are skipped. In "video=fill,delay=0.2" the
    // first item ends at 10 and the next starts at 11 and ends at 20, the size, so `at` becomes 21
    // and the loop stops.
    while (at <= spec.size()) {
        size_t end = spec.find_first_of(", \t\n", at);
        if (end == std::string::npos)
            end = spec.size();
        const std::string item = spec.substr(at, end - at);
        at = end + 1;
        if (item.empty())
            continue;
        const size_t eq = item.find('=');
        // Rejects a missing "=", an empty key and an empty value.
        if (eq == std::string::npos || eq == 0 || eq + 1 == item.size()) {
            error = "\"" + item + "\" should be KEY=VALUE";
            return false;
        }
        const std::string key = item.substr(0, eq);
        const std::string value = item.substr(eq + 1);
        if (key == "delay") {
            char* stop = nullptr;
            const double d = std::strtod(value.c_str(), &stop);
            // The whole value must be a number, so "2s" fails. Writing !(d >= 0) instead of d < 0
            // also refuses NaN.
            if (!stop || *stop != '\0' || !(d >= 0) || d > 60) {
                error = "delay needs seconds from 0 to 60";
                return false;
            }
            delay = d;
            continue;
        }
        // The bare prefix "secondary:" names no placement and is refused as an unknown format.
        const bool placement = key.rfind(kPlacementPrefix, 0) == 0 && key.size() > kPlacementPrefix.size();
        if (!placement && !kPrimaryFormats.count(key) && key != "primary" && key != "secondary" && key != "all") {
            error = "unknown ad format " + key;
            return false;
        }
        Fill mode;
        if (!parse_mode(value, mode)) {
            error = "ad mode of " + key + " should be fill, nofill or showfail";
            return false;
        }
        // A repeated key takes its last mode.
        modes[key] = mode;
    }
    // The table is replaced, even by an empty list, whereas the delay keeps its earlier value
    // unless the list names one.
    modes_ = std::move(modes);
    load_delay = delay;
    return true;
}

// With "secondary=fill,secondary:a=nofill", placement "a" gets NoFill from its own key and
// placement "b" gets Fill from the group.
AdSimulation::Fill AdSimulation::lookup(const std::string& key, const std::string& group) const {
    for (const std::string* k : {&key, &group}) {
        auto it = modes_.find(*k);
        if (it != modes_.end())
            return it->second;
    }
    auto it = modes_.find("all");
    return it != modes_.end() ? it->second : Fill::NoFill;
}

AdSimulation::Fill AdSimulation::primary(const std::string& format) const {
    return lookup(format, "primary");
}

AdSimulation::Fill AdSimulation::secondary(const std::string& placement) const {
    return lookup(kPlacementPrefix + placement, "secondary");
}

std::map<std::string, AdSimulation::Fill> AdSimulation::named_placements() const {
    std::map<std::string, Fill> out;
    for (auto& [key, mode] : modes_)
        if (key.rfind(kPlacementPrefix, 0) == 0)
            out[key.substr(kPlacementPrefix.size())] = mode;
    return out;
}

} // namespace eng
