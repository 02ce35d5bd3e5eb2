#pragma once
#include <map>
#include <string>

namespace eng {

// How the simulated advertising networks behave, per format: whether an ad loads, fails to load, or loads and then
// fails when shown. Written as a list such as "video=fill,secondary:Rewarded_Android=nofill,delay=0.2":
//   interstitial, video, rewarded_interstitial, banner   the primary network's formats
//   secondary:<placement id>                              one placement of the secondary network
//   primary, secondary, all                               every format of a network, of both
//   delay                                                 seconds a load takes (default 0.5)
// with the modes fill, nofill and showfail. The most specific key wins; with no key a format does not fill.
class AdSimulation {
public:
    enum class Fill { Fill, NoFill, ShowFail };

    // Replaces the settings by a list; false with `error` set (and nothing changed) when it does not parse.
    bool parse(const std::string& spec, std::string& error);
    Fill primary(const std::string& format) const;
    Fill secondary(const std::string& placement) const;
    // The placements the list names one by one.
    std::map<std::string, Fill> named_placements() const;
    double load_delay = 0.5;

private:
    Fill lookup(const std::string& key, const std::string& group) const;
    std::map<std::string, Fill> modes_;
};

} // namespace eng
