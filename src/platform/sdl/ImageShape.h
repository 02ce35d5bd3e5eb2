#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Vec.h"
#include "platform/Widgets.h"

namespace eng::sdl {

struct ShapeVertex {
    Vec2 pos; // local, centred, y up
    Vec2 uv;  // 0..1 from the picture's top left
};

// The triangles that draw a picture into a w x h rectangle: whole, filled part way (horizontal from the left,
// radial clockwise from twelve o'clock), or nine-sliced so that its corners keep their size.
class ImageShape {
public:
    // `border`: the corner size of a sliced picture in canvas units and `border_uv` the same in picture units;
    // zero for a picture that stretches as a whole.
    static void build(Vec2 size, FillMethod method, float fill, Vec2 border, Vec2 border_uv,
                      std::vector<ShapeVertex>& out) {
        out.clear();
        const float hx = size.x / 2, hy = size.y / 2;
        if (hx <= 0 || hy <= 0)
            return;
        if (method != FillMethod::None) {
            fill = std::clamp(fill, 0.0f, 1.0f);
            if (fill <= 0)
                return;
        }
        if (method == FillMethod::Horizontal && fill < 1) {
            quad(out, {-hx, hy}, {-hx + size.x * fill, -hy}, {0, 0}, {fill, 1});
            return;
        }
        if (method == FillMethod::Radial && fill < 1) {
            radial(out, hx, hy, fill);
            return;
        }
        if (border.x > 0 || border.y > 0) {
            sliced(out, hx, hy, border, border_uv);
            return;
        }
        quad(out, {-hx, hy}, {hx, -hy}, {0, 0}, {1, 1});
    }

private:
    static void quad(std::vector<ShapeVertex>& out, Vec2 tl, Vec2 br, Vec2 uv_tl, Vec2 uv_br) {
        const ShapeVertex a{tl, uv_tl}, b{{br.x, tl.y}, {uv_br.x, uv_tl.y}}, c{br, uv_br},
            d{{tl.x, br.y}, {uv_tl.x, uv_br.y}};
        for (const ShapeVertex& v : {a, b, c, a, c, d})
            out.push_back(v);
    }

    static Vec2 uv_of(Vec2 p, float hx, float hy) { return {(p.x + hx) / (2 * hx), (hy - p.y) / (2 * hy)}; }

    static void radial(std::vector<ShapeVertex>& out, float hx, float hy, float fill) {
        constexpr float kTwoPi = 6.28318530718f;
        const float end = fill * kTwoPi;
        // Each quarter the fill has passed is a quarter of the rectangle, copied upright (cheap for a software
        // renderer); the quarter it is in is a fan of narrow slices: as the fill runs down only the last one
        // changes, and a small part of the picture is drawn again.
        const int whole = std::min(3, static_cast<int>(fill * 4));
        const Vec2 quarters[4][2] = {
            {{0, hy}, {hx, 0}}, {{0, 0}, {hx, -hy}}, {{-hx, 0}, {0, -hy}}, {{-hx, hy}, {0, 0}}};
        for (int q = 0; q < whole; ++q)
            quad(out, quarters[q][0], quarters[q][1], uv_of(quarters[q][0], hx, hy), uv_of(quarters[q][1], hx, hy));
        constexpr int kSlices = 9; // a quarter
        const float from = kTwoPi / 4 * static_cast<float>(whole);
        std::vector<float> angles;
        for (int i = 0; i < kSlices; ++i)
            angles.push_back(from + kTwoPi / 4 * static_cast<float>(i) / kSlices);
        const float corner = std::atan2(hx, hy);
        for (float a : {corner, kTwoPi / 2 - corner, kTwoPi / 2 + corner, kTwoPi - corner})
            if (a > from)
                angles.push_back(a);
        std::sort(angles.begin(), angles.end());
        std::erase_if(angles, [&](float a) { return a >= end; });
        angles.push_back(end);
        // Clockwise from the top: direction (sin a, cos a), out to the rectangle's edge.
        auto edge = [&](float a) {
            const float dx = std::sin(a), dy = std::cos(a);
            const float tx = std::fabs(dx) > 1e-6f ? hx / std::fabs(dx) : 1e9f;
            const float ty = std::fabs(dy) > 1e-6f ? hy / std::fabs(dy) : 1e9f;
            const float t = std::min(tx, ty);
            return Vec2{dx * t, dy * t};
        };
        const ShapeVertex centre{{0, 0}, {0.5f, 0.5f}};
        for (size_t i = 0; i + 1 < angles.size(); ++i) {
            const Vec2 p = edge(angles[i]), q = edge(angles[i + 1]);
            out.push_back(centre);
            out.push_back({p, uv_of(p, hx, hy)});
            out.push_back({q, uv_of(q, hx, hy)});
        }
    }

    static void sliced(std::vector<ShapeVertex>& out, float hx, float hy, Vec2 border, Vec2 border_uv) {
        // Corners shrink together when the rectangle is smaller than two of them.
        const float k = std::min({1.0f, border.x > 0 ? hx / border.x : 1.0f, border.y > 0 ? hy / border.y : 1.0f});
        const float bx = border.x * k, by = border.y * k;
        const float xs[4] = {-hx, -hx + bx, hx - bx, hx};
        const float ys[4] = {hy, hy - by, -hy + by, -hy};
        const float us[4] = {0, border_uv.x, 1 - border_uv.x, 1};
        const float vs[4] = {0, border_uv.y, 1 - border_uv.y, 1};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                if (xs[c + 1] - xs[c] <= 0 || ys[r] - ys[r + 1] <= 0)
                    continue;
                quad(out, {xs[c], ys[r]}, {xs[c + 1], ys[r + 1]}, {us[c], vs[r]}, {us[c + 1], vs[r + 1]});
            }
    }
};

} // namespace eng::sdl
