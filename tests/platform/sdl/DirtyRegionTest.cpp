/*
 * Checks how two lists of drawn things are compared to find the pixel rectangles to redraw, and
 * how those are merged, clipped or widened to the whole window. A thing is recognised by its
 * identity pointer; a different hash or box marks it as changed.
 */
#include "platform/sdl/DirtyRegion.h"

#include <gtest/gtest.h>

using eng::sdl::DirtyRegion;
using eng::sdl::DrawnState;
using eng::sdl::PixelRect;

namespace {

const int kA = 1, kB = 2, kC = 3; // identities

TEST(DirtyRegion, MarksWhatMovedChangedAppearedOrVanishedAndNothingElse) {
    const std::vector<DrawnState> before{
        {&kA, 1, {0, 0, 100, 100}}, {&kB, 7, {200, 200, 220, 220}}, {&kC, 9, {500, 500, 510, 510}}};
    EXPECT_TRUE(DirtyRegion::between(before, before).rects(1280, 720).empty());

    // B moved, C changed in place, A stayed.
    std::vector<DrawnState> after = before;
    after[1].box = {300, 200, 320, 220};
    after[2].hash = 10;
    auto rects = DirtyRegion::between(before, after).rects(1280, 720);
    // Holds rects by reference, so after the reassignment further down it judges the new list. One
    // single rectangle has to contain r whole.
    auto covered = [&](const PixelRect& r) {
        for (auto& d : rects)
            if (d.intersected(r) == r)
                return true;
        return false;
    };
    EXPECT_TRUE(covered({200, 200, 220, 220})) << "where B was";
    EXPECT_TRUE(covered({300, 200, 320, 220})) << "where B is";
    EXPECT_TRUE(covered({500, 500, 510, 510}));
    for (auto& d : rects)
        EXPECT_FALSE(d.intersects({0, 0, 100, 100})) << "A did not change";

    // C went away; a new object appeared.
    const int kD = 4;
    after = {before[0], before[1], {&kD, 1, {10, 600, 30, 620}}};
    rects = DirtyRegion::between(before, after).rects(1280, 720);
    EXPECT_TRUE(covered({500, 500, 510, 510}));
    EXPECT_TRUE(covered({10, 600, 30, 620}));
}

TEST(DirtyRegion, MergesNeighboursAndFallsBackToTheWholeWindow) {
    DirtyRegion near;
    near.add({0, 0, 10, 10});
    near.add({12, 0, 22, 10}); // two pixels apart: one rectangle
    near.add({1000, 600, 1010, 610});
    // Clipped to the window this is 0, 0, 5, 5, which the first rectangle already holds.
    near.add({-50, -50, 5, 5}); // partly off the window
    auto rects = near.rects(1280, 720);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], (PixelRect{0, 0, 22, 10}));
    EXPECT_EQ(rects[1], (PixelRect{1000, 600, 1010, 610}));

    DirtyRegion most;
    // 600,000 of 921,600 pixels, about 65 percent, is enough to redraw everything.
    most.add({0, 0, 1000, 600});
    EXPECT_EQ(most.rects(1280, 720), (std::vector<PixelRect>{{0, 0, 1280, 720}}));

    DirtyRegion many;
    for (int i = 0; i < 40; ++i) {
        // The squares stand at least 120 pixels apart and cover 16,000 pixels, under 2 percent of
        // the window, so area alone cannot explain the fallback.
        const int x = (i % 8) * 150, y = (i / 8) * 140 + (i % 8) * 17;
        many.add({x, y, x + 20, y + 20});
    }
    EXPECT_EQ(many.rects(1280, 720), (std::vector<PixelRect>{{0, 0, 1280, 720}}));
}

} // namespace
