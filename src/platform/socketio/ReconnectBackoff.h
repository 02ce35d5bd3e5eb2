#pragma once
#include <chrono>

namespace eng {

// The reconnection delay: first * 2^attempt, spread by +-randomization, never above max (the reference Socket.IO
// client's policy). Reset it when a connection succeeds.
class ReconnectBackoff {
public:
    ReconnectBackoff(std::chrono::milliseconds first, std::chrono::milliseconds max, double randomization);

    // The delay before the next attempt; unit is a uniform random number in [0, 1). Counts the attempt.
    std::chrono::milliseconds next(double unit);
    void reset() { attempts_ = 0; }
    int attempts() const { return attempts_; }

private:
    std::chrono::milliseconds first_;
    std::chrono::milliseconds max_;
    double randomization_;
    int attempts_ = 0;
};

} // namespace eng
