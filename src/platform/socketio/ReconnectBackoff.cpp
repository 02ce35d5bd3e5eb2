#include "platform/socketio/ReconnectBackoff.h"

#include <algorithm>
#include <cmath>

namespace eng {

ReconnectBackoff::ReconnectBackoff(std::chrono::milliseconds first, std::chrono::milliseconds max, double randomization)
    : first_(first), max_(std::max(max, first)), randomization_(std::clamp(randomization, 0.0, 1.0)) {}

std::chrono::milliseconds ReconnectBackoff::next(double unit) {
    // The exponent stops growing once the cap is reached, so that no attempt count overflows.
    double base = static_cast<double>(first_.count()) * std::pow(2.0, std::min(attempts_, 30));
    if (attempts_ < 1000000)
        ++attempts_;
    double spread = 1.0 + randomization_ * (2.0 * std::clamp(unit, 0.0, 1.0) - 1.0);
    double ms = std::min(base * spread, static_cast<double>(max_.count()));
    return std::chrono::milliseconds(static_cast<long long>(std::max(ms, 0.0)));
}

} // namespace eng
