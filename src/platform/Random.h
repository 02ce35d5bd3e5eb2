#pragma once
#include <cstdint>
#include <random>

namespace eng {

// The one random generator of the game; seeded from the command line or a test.
class Random {
public:
    explicit Random(std::uint64_t seed = std::random_device{}()) : gen_(seed) {}
    void seed(std::uint64_t s) { gen_.seed(s); }
    // Uniform integer in [min, max); min when the range is empty.
    int range(int min, int max) {
        if (max <= min)
            return min;
        return std::uniform_int_distribution<int>(min, max - 1)(gen_);
    }
    // Uniform in [0, 1).
    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(gen_); }

private:
    std::mt19937_64 gen_;
};

} // namespace eng
