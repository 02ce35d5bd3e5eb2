/*
 * Draws soft-edged shapes into an 8-bit RGBA buffer on the CPU. Apart from the polygon, each shape
 * supplies a signed distance to its outline; shape() turns that into a coverage per pixel and
 * blend() composites the paint with it. The polygon gets its coverage by counting sample points
 * instead. Coordinates are in pixels with y down, and pixel centres lie at half units. Drawing
 * order matters, since each shape goes over what is already there.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Vec.h"

namespace eng::sdl {

// A small RGBA picture with anti-aliased shapes, for the generated art. Straight alpha, rows top to bottom.
class Bitmap {
public:
    using Paint = std::function<Color(float x, float y)>;

    // Starts fully transparent. The sizes are widened before multiplying, so the byte count is not
    // computed in int; neither may be negative.
    Bitmap(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}

    int width() const { return w_; }
    int height() const { return h_; }
    const std::vector<std::uint8_t>& rgba() const { return px_; }
    // Callers may change the bytes but must keep the length, because get() and set() index by
    // width and height.
    std::vector<std::uint8_t>& rgba() { return px_; }

    // Does no bounds check, and neither does set(); blend() tests the position before using them.
    Color get(int x, int y) const {
        const std::uint8_t* p = &px_[(static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
    // Paints `c` over the pixel with the given coverage.
    void blend(int x, int y, Color c, float coverage = 1) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_)
            return;
        const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
        if (a <= 0)
            return;
        const Color d = get(x, y);
        // Source-over for straight alpha: colours are weighted by alpha, then divided by the
        // resulting alpha. White at alpha 0.5 over opaque black gives grey 0.5 at alpha 1; over an
        // empty pixel it stays pure white at alpha 0.5, with no dark fringe.
        const float out_a = a + d.a * (1 - a);
        auto mix = [&](float s, float t) { return out_a > 0 ? (s * a + t * d.a * (1 - a)) / out_a : 0.0f; };
        set(x, y, {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), out_a});
    }
    void set(int x, int y, Color c) {
        std::uint8_t* p = &px_[(static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 4];
        p[0] = byte(c.r);
        p[1] = byte(c.g);
        p[2] = byte(c.b);
        p[3] = byte(c.a);
    }

    // Every pixel painted by `paint` (coverage 1).
    void fill(const Paint& paint) {
        // Goes through blend(), so a translucent paint lets the earlier content show through
        // rather than replacing it.
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                blend(x, y, paint(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
    }

    // A rectangle with rounded corners from (x0, y0) to (x1, y1).
    void rounded_rect(float x0, float y0, float x1, float y1, float radius, const Paint& paint) {
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        const float hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
        // Capped at the shorter half side, so an oversized radius gives a pill shape and the
        // straight parts never get a negative length.
        radius = std::min({radius, hx, hy});
        shape(x0, y0, x1, y1, paint, [&](float x, float y) {
            // Distance to an inner box shrunk by the radius, less the radius. For a 10 x 10 box at
            // the origin with radius 2, the point (9.5, 9.5) has qx = qy = 1.5, so its distance is
            // 2.12 - 2 = 0.12 and its coverage about 0.38.
            const float qx = std::fabs(x - cx) - (hx - radius), qy = std::fabs(y - cy) - (hy - radius);
            const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
            return outside + std::min(std::max(qx, qy), 0.0f) - radius;
        });
    }
    void rounded_rect(float x0, float y0, float x1, float y1, float radius, Color c) {
        rounded_rect(x0, y0, x1, y1, radius, [c](float, float) { return c; });
    }

    void ellipse(float cx, float cy, float rx, float ry, const Paint& paint) {
        shape(cx - rx, cy - ry, cx + rx, cy + ry, paint, [&](float x, float y) {
            // Both radii must be non-zero, as they are divisors. The result is exact for a circle;
            // with radii 20 and 10, a point 2 pixels past the long end measures only 1, so the
            // edge is softer there.
            const float nx = (x - cx) / rx, ny = (y - cy) / ry;
            // Distance in pixels, good enough near the edge.
            return (std::sqrt(nx * nx + ny * ny) - 1) * std::min(rx, ry);
        });
    }
    void circle(float cx, float cy, float r, Color c) {
        ellipse(cx, cy, r, r, [c](float, float) { return c; });
    }
    void ring(float cx, float cy, float r_out, float r_in, Color c) {
        shape(
            cx - r_out, cy - r_out, cx + r_out, cy + r_out, [c](float, float) { return c; },
            [&](float x, float y) {
                const float d = std::hypot(x - cx, y - cy);
                // The larger distance wins, which keeps what is inside the outer circle and
                // outside the inner one. With radii 10 and 6, d = 8 gives -2 (painted) and d = 4
                // gives 2 (left alone).
                return std::max(d - r_out, r_in - d);
            });
    }

    // A filled polygon, sampled 4 x 4 per pixel.
    void polygon(const std::vector<Vec2>& pts, Color c) {
        // Inverted bounds: an empty point list leaves them so, and the loops below never run.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (auto& p : pts) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        for (int y = std::max(0, static_cast<int>(y0)); y <= std::min(h_ - 1, static_cast<int>(y1)); ++y)
            for (int x = std::max(0, static_cast<int>(x0)); x <= std::min(w_ - 1, static_cast<int>(x1)); ++x) {
                // Counts hits among 16 points at offsets 0.125, 0.375, 0.625 and 0.875 on each
                // axis; 8 hits mean half coverage.
                int inside = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        inside += contains(pts, static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4,
                                           static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4);
                if (inside)
                    blend(x, y, c, static_cast<float>(inside) / 16);
            }
    }

    // Multiplies the alpha by an anti-aliased ellipse filling the picture (round pictures).
    void mask_round() {
        // Uses the same distance as ellipse(). Only alpha is scaled, so call it after drawing:
        // anything painted later can fill the corners again.
        const float rx = static_cast<float>(w_) / 2, ry = static_cast<float>(h_) / 2;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const float nx = (static_cast<float>(x) + 0.5f - rx) / rx,
                            ny = (static_cast<float>(y) + 0.5f - ry) / ry;
                const float d = (std::sqrt(nx * nx + ny * ny) - 1) * std::min(rx, ry);
                const float k = std::clamp(0.5f - d, 0.0f, 1.0f);
                std::uint8_t& a =
                    px_[(static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 4 + 3];
                a = static_cast<std::uint8_t>(static_cast<float>(a) * k + 0.5f);
            }
    }

    // Clamps before converting, so out-of-range colours saturate instead of wrapping, and rounds
    // to nearest: 0.5 becomes 128.
    static std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

private:
    // `distance` returns pixels, negative inside. Coverage falls from 1 at -0.5 through 0.5 on the
    // outline to 0 at +0.5, a ramp one pixel wide. The box is widened by a pixel to hold that ramp
    // and cut to the picture, so shapes may hang over the edges.
    template <class Distance>
    void shape(float x0, float y0, float x1, float y1, const Paint& paint, const Distance& distance) {
        for (int y = std::max(0, static_cast<int>(std::floor(y0)) - 1); y <= std::min(h_ - 1, static_cast<int>(y1) + 1);
             ++y)
            for (int x = std::max(0, static_cast<int>(std::floor(x0)) - 1);
                 x <= std::min(w_ - 1, static_cast<int>(x1) + 1); ++x) {
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                const float cover = std::clamp(0.5f - distance(px, py), 0.0f, 1.0f);
                if (cover > 0)
                    blend(x, y, paint(px, py), cover);
            }
    }
    // Even-odd test: each edge crossed to the right of the point flips the answer, so winding
    // direction is irrelevant and doubly covered areas become holes. Comparing both ends with the
    // same > counts a shared vertex once and skips horizontal edges, which would otherwise divide
    // by zero.
    static bool contains(const std::vector<Vec2>& pts, float x, float y) {
        bool in = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
            if ((pts[i].y > y) != (pts[j].y > y) &&
                x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
                in = !in;
        return in;
    }

    int w_, h_;
    std::vector<std::uint8_t> px_;
};

} // namespace eng::sdl
