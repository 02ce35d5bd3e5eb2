#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace eng::sdl {

// A hash of what decides a piece's pixels, four bytes at a step.
struct PieceHash {
    std::uint64_t h = 1469598103934665603ull;
    void word(std::uint64_t v) {
        h = (h ^ v) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (; n >= 4; n -= 4, b += 4) {
            std::uint32_t v;
            std::memcpy(&v, b, 4);
            word(v);
        }
        std::uint32_t rest = 0;
        std::memcpy(&rest, b, n);
        word(rest | static_cast<std::uint64_t>(n) << 32);
    }
    template <class T> void add(const T& v) { bytes(&v, sizeof v); }
};

} // namespace eng::sdl
