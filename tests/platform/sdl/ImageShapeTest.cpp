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

TEST(ImageShape, RadialFillCoversItsShareOfTheRectangleClockwiseFromTheTop) {
    std::vector<ShapeVertex> tris;
    const Vec2 size{124, 80};
    for (float fill : {0.05f, 0.125f, 0.3f, 0.5f, 0.77f, 0.999f}) {
        ImageShape::build(size, FillMethod::Radial, fill, {}, {}, tris);
        const float expected_angle = fill * 360;
        // Every triangle spans from the centre; the covered angle is the sum of the fan's angles.
        float angle = 0;
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            const Vec2 p = tris[i + 1].pos, q = tris[i + 2].pos;
            float d = std::atan2(q.x, q.y) - std::atan2(p.x, p.y);
            if (d < 0)
                d += 6.2831853f;
            angle += d * 180 / 3.14159265f;
        }
        EXPECT_NEAR(angle, expected_angle, 0.05) << fill;
        // It starts at twelve o'clock and runs clockwise (towards +x).
        EXPECT_NEAR(tris[1].pos.x, 0, 1e-4) << fill;
        EXPECT_NEAR(tris[1].pos.y, 40, 1e-4) << fill;
        EXPECT_GE(tris[2].pos.x, 0) << fill;
        // Every vertex's picture coordinate matches its place.
        for (auto& v : tris) {
            EXPECT_NEAR(v.uv.x, (v.pos.x + 62) / 124, 1e-4);
            EXPECT_NEAR(v.uv.y, (40 - v.pos.y) / 80, 1e-4);
        }
    }
    // Half a ring is exactly half the rectangle, whatever its shape.
    ImageShape::build(size, FillMethod::Radial, 0.5f, {}, {}, tris);
    EXPECT_NEAR(area(tris), size.x * size.y / 2, 0.01);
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
