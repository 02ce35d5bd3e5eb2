/*
 * Plain value types for vectors and colours, with component-wise arithmetic on three components;
 * equality compares floats exactly, without a tolerance.
 */
#pragma once
#include <cmath>

namespace eng {

struct Vec2 {
    float x = 0;
    float y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float k) const { return {x * k, y * k, z * k}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
};

// Straight RGBA, each 0..1.
struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

// The factor is not clamped: from 10 to 20, 0.25 gives 12.5 and 1.2 overshoots to 22.
inline Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * t;
}

} // namespace eng
