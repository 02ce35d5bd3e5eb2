#include "platform/sdl/ImageShape.h"

#include <cmath>

#include <gtest/gtest.h>

using eng::FillMethod;
using eng::Vec2;
using eng::sdl::ImageShape;
using eng::sdl::ShapeVertex;

namespace {

float area(const std::vector<ShapeVertex>& tris) {
    float sum = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vec2 a = tris[i].pos, b = tris[i + 1].pos, c = tris[i + 2].pos;
        sum += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return sum;
}

bool covered(const std::vector<ShapeVertex>& tris, Vec2 p) {
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vec2 a = tris[i].pos, b = tris[i + 1].pos, c = tris[i + 2].pos;
        const float d1 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        const float d2 = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
        const float d3 = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
        if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0))
            return true;
    }
    return false;
}

TEST(ImageShape, RadialFillCoversItsShareOfTheRectangleClockwiseFromTheTop) {
    std::vector<ShapeVertex> tris;
    const Vec2 size{124, 80};
    for (float fill : {0.05f, 0.125f, 0.25f, 0.3f, 0.5f, 0.77f, 0.999f}) {
        ImageShape::build(size, FillMethod::Radial, fill, {}, {}, tris);
        // A point is covered exactly when its angle, clockwise from twelve o'clock, is within the fill.
        const float end = fill * 360;
        for (float y = -39; y <= 39; y += 3)
            for (float x = -61; x <= 61; x += 3) {
                float angle = std::atan2(x, y) * 180 / 3.14159265f;
                if (angle < 0)
                    angle += 360;
                if (std::fabs(angle - end) < 1 || angle < 1 || angle > 359)
                    continue; // on an edge of the fill
                EXPECT_EQ(covered(tris, {x, y}), angle < end) << "fill " << fill << " at " << x << ", " << y;
            }
        // Every vertex's picture coordinate matches its place.
        for (auto& v : tris) {
            EXPECT_NEAR(v.uv.x, (v.pos.x + 62) / 124, 1e-4);
            EXPECT_NEAR(v.uv.y, (40 - v.pos.y) / 80, 1e-4);
        }
    }
    // A quarter and half a ring are exactly a quarter and half the rectangle, whatever its shape.
    for (float fill : {0.25f, 0.5f, 0.75f}) {
        ImageShape::build(size, FillMethod::Radial, fill, {}, {}, tris);
        EXPECT_NEAR(area(tris), size.x * size.y * fill, 0.01) << fill;
    }
}

TEST(ImageShape, EmptyFullAndHorizontalFills) {
    std::vector<ShapeVertex> tris;
    ImageShape::build({100, 50}, FillMethod::Radial, 0, {}, {}, tris);
    EXPECT_TRUE(tris.empty());
    ImageShape::build({100, 50}, FillMethod::Horizontal, -0.5f, {}, {}, tris);
    EXPECT_TRUE(tris.empty());
    ImageShape::build({100, 50}, FillMethod::Radial, 1, {}, {}, tris);
    EXPECT_NEAR(area(tris), 5000, 0.01);
    ImageShape::build({100, 50}, FillMethod::Horizontal, 0.25f, {}, {}, tris);
    EXPECT_NEAR(area(tris), 1250, 0.01);
    float right = -1e9f, u = 0;
    for (auto& v : tris)
        if (v.pos.x > right) {
            right = v.pos.x;
            u = v.uv.x;
        }
    EXPECT_NEAR(right, -25, 1e-4); // from the left edge
    EXPECT_NEAR(u, 0.25f, 1e-4);
    // The fill amount only counts with a fill method.
    ImageShape::build({100, 50}, FillMethod::None, 0.1f, {}, {}, tris);
    EXPECT_NEAR(area(tris), 5000, 0.01);
}

TEST(ImageShape, SlicedCornersKeepTheirSizeAndShrinkOnlyWhenTheyMust) {
    std::vector<ShapeVertex> tris;
    ImageShape::build({400, 70}, FillMethod::None, 1, {18, 18}, {0.25f, 0.375f}, tris);
    EXPECT_EQ(tris.size(), 9u * 6);
    EXPECT_NEAR(area(tris), 400 * 70, 0.5);
    bool corner_found = false;
    for (auto& v : tris)
        if (std::fabs(v.pos.x - (-200 + 18)) < 1e-3 && std::fabs(v.uv.x - 0.25f) < 1e-4)
            corner_found = true;
    EXPECT_TRUE(corner_found);
    // A 20 x 20 button cannot hold two 18-unit corners: they shrink to 10 and the middle vanishes.
    ImageShape::build({20, 20}, FillMethod::None, 1, {18, 18}, {0.25f, 0.25f}, tris);
    EXPECT_NEAR(area(tris), 400, 0.01);
    for (auto& v : tris)
        EXPECT_LE(std::fabs(v.pos.x), 10.0f + 1e-4f);
}

} // namespace
