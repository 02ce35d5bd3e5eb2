/*
 * Checks how the object tree becomes a flat list of drawn entries, and how clicks, the wheel and
 * change detection read that list. The tests build objects under the scene or persistent root,
 * then Canvas::collect refills one shared frame. hit, scroll_at and look_of work from that frame,
 * so it has to be collected again after a change. Canvas points have their origin in the centre
 * with y up, while window pixels count from the upper left corner with y down.
 */
#include "platform/sdl/Canvas.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/RowList.h"
#include "platform/Ui.h"
#include "support/TestWorld.h"

using namespace eng;
using eng::sdl::Canvas;
using eng::sdl::CanvasFrame;
using eng::sdl::Viewport;

namespace {

Vec2 px(const Viewport& v, Vec2 canvas) {
    return v.canvas_to_pixels().apply(canvas);
}

TEST(Viewport, LetterboxesTheCanvasIntoAnyWindow) {
    // The narrower direction sets the scale. At 1000 x 1000 the width does: 720 * 0.78125 is 562.5
    // pixels high, and half of the remaining 437.5 is the top margin of 218.75. At 2000 x 720 the
    // height does, leaving (2000 - 1280) / 2 = 360 on the left.
    struct Case {
        int w, h;
        float scale, left, top;
    } cases[] = {{1280, 720, 1, 0, 0},
                 {1920, 1080, 1.5f, 0, 0},
                 {1000, 1000, 1000 / 1280.0f, 0, 218.75f},
                 {2000, 720, 1, 360, 0}};
    for (auto& c : cases) {
        const Viewport v = Viewport::fit(c.w, c.h);
        EXPECT_FLOAT_EQ(v.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.left, c.left) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.top, c.top) << c.w << "x" << c.h;
        // The canvas's centre is the window's, its upper left corner the letterbox's.
        EXPECT_NEAR(px(v, {0, 0}).x, c.w / 2.0f, 1e-3);
        EXPECT_NEAR(px(v, {0, 0}).y, c.h / 2.0f, 1e-3);
        EXPECT_NEAR(px(v, {-640, 360}).x, c.left, 1e-3);
        EXPECT_NEAR(px(v, {-640, 360}).y, c.top, 1e-3);
    }
}

class CanvasFixture : public ::testing::Test {
protected:
    // w refers into tw, so tw has to be declared, and thereby built, before it.
    TestWorld tw{false};
    World& w = *tw.world;
    Viewport view = Viewport::fit(1280, 720);
    CanvasFrame frame;
    int clicks_a = 0, clicks_b = 0;

    // Collects anew on each call, so a test may change objects between two calls. Null is expected
    // both where nothing lies and where a shade swallows the click.
    const Object* hit_at(Vec2 canvas) {
        Canvas::collect(w, view, nullptr, frame);
        const auto* e = Canvas::hit(frame, px(view, canvas));
        return e ? e->object : nullptr;
    }
    // Names in drawing order, the last one on top. This also refills frame.
    std::vector<std::string> order() {
        Canvas::collect(w, view, nullptr, frame);
        std::vector<std::string> names;
        for (auto& e : frame.entries)
            names.push_back(e.object->name);
        return names;
    }
};

TEST_F(CanvasFixture, DrawsShownObjectsSceneFirstParentsBeforeChildrenPersistentOnTop) {
    // Made first but expected last: the root it hangs under decides, not the order of creation.
    Object& toast = ui::image(w.persistent_root(), "Toast", {}, {200, 50});
    Object& bg = ui::image(w.scene_root(), "Background", {}, {1280, 720});
    ui::text(bg, "Title", "x", {}, {100, 40});
    Object& hidden = ui::node(w.scene_root(), "Hidden");
    ui::image(hidden, "Inside", {}, {10, 10});
    // Inside stays active itself; its parent being off is enough to keep it out of the list.
    hidden.set_active(false);
    Object& gone = ui::image(w.scene_root(), "Gone", {}, {10, 10});
    gone.destroy();
    ui::image(w.scene_root(), "Last", {}, {10, 10});
    EXPECT_EQ(order(), (std::vector<std::string>{"Background", "Title", "Last", "Toast"}));
    toast.set_active(false);
    EXPECT_EQ(order(), (std::vector<std::string>{"Background", "Title", "Last"}));
}

TEST_F(CanvasFixture, AClickGoesToTheTopmostButtonAndAClosedPopupTakesNone) {
    Object& a = ui::button(w.scene_root(), "A", "A", {0, 0}, {200, 100}, [this] { ++clicks_a; });
    Object& b = ui::button(w.scene_root(), "B", "B", {50, 0}, {200, 100}, [this] { ++clicks_b; });
    // A spans x -100..100 and B -50..150, both y -50..50. So -80 lies on A alone, 20 on both, and
    // y 80 on neither.
    EXPECT_EQ(hit_at({-80, 0}), &a);
    EXPECT_EQ(hit_at({20, 0}), &b); // drawn later: on top
    EXPECT_EQ(hit_at({0, 80}), nullptr);
    // The caption text takes no click of its own.
    EXPECT_EQ(hit_at({50, 0}), &b);

    // A button that cannot be pressed still covers the one beneath it.
    b.get<Button>()->interactable = false;
    EXPECT_EQ(hit_at({20, 0}), &b);
    b.set_active(false);
    EXPECT_EQ(hit_at({20, 0}), &a);

    // A popup at rest with scale 0 (closed by scaling) is not there for clicks.
    Object& popup = ui::popup(w.scene_root(), "Alert", {400, 200});
    ui::button(popup, "Yes", "Yes", {0, 0}, {100, 50}, {});
    popup.scale = {0, 0, 0};
    EXPECT_EQ(hit_at({0, 0}), &a);
    popup.scale = {1, 1, 1};
    EXPECT_EQ(hit_at({0, 0})->name, "Yes");
    EXPECT_EQ(hit_at({-80, 0}), nullptr) << "the stack's shade swallows what lies beside the popup";
}

TEST_F(CanvasFixture, AnOpenPopupIsDrawnAboveWhatFollowsItInTheTreeAndKeepsItsClicksAndWheel) {
    Object& scene = ui::node(w.scene_root(), "Scene", {}, {1280, 720});
    Object& popup = ui::popup(scene, "Info", {400, 200});
    ui::button(popup, "Ok", "OK", {0, 0}, {100, 50}, {});
    // The list covers the whole canvas and follows the popup, so plain tree order would put it on
    // top and give it the clicks.
    Object& list = ui::node(scene, "List", {0, 0}, {1280, 720});
    list.add<ScrollView>();
    // Row centres run from y 300 down in steps of 80: Row0 lies at 300, Row4 spans -55..15 and so
    // holds the centre, and Row19 at -1220 is far below the canvas edge of -360.
    for (int i = 0; i < 20; ++i)
        ui::button(list, "Row" + std::to_string(i), "", {0, 300.0f - 80.0f * i}, {1200, 70}, {});
    Object& busy = ui::image(scene, "Busy", {}, {200, 200}, ui::kShade);
    busy.layer = Layer::Busy;
    busy.set_active(false);
    popup.set_active(false);

    EXPECT_EQ(hit_at({0, 0})->parent(), &list) << "with the popup closed the list takes clicks";
    popup.set_active(true);
    const auto names = order();
    // Place of a name in the drawing order; a name that is not drawn gives names.size().
    const auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_GT(at("Info"), at("Row0")) << "the popup is drawn over the list that follows it";
    EXPECT_EQ(at("Row19"), static_cast<std::ptrdiff_t>(names.size())) << "a row scrolled out is not walked";
    EXPECT_EQ(at("Popup_Shade") + 1, at("Info")) << "the shade is drawn right under it";
    EXPECT_EQ(hit_at({0, 0})->name, "Ok");
    EXPECT_EQ(hit_at({0, 300}), nullptr) << "a row beside the popup is out of reach";
    // Reads the frame that hit_at collected on the line above, with the popup still open.
    EXPECT_EQ(Canvas::scroll_at(frame, px(view, {0, 300})), nullptr) << "and the wheel does not scroll the list";

    // A busy overlay lies over the popup too.
    busy.set_active(true);
    EXPECT_EQ(hit_at({0, 0}), nullptr);
    const auto names2 = order();
    EXPECT_EQ(names2.back(), "Busy");
}

TEST_F(CanvasFixture, HitsFollowRotationScaleAndTheListClip) {
    Object& group = ui::node(w.scene_root(), "Group", {300, 0}, {10, 10});
    group.rotation.z = 90; // counter-clockwise
    group.scale = {2, 2, 1};
    Object& wide = ui::button(group, "Wide", "", {50, 0}, {100, 20}, {});
    // Local +x now points up, doubled: the button spans x 280..320, y 0..200.
    EXPECT_EQ(hit_at({300, 150}), &wide);
    // Turned clockwise instead, the button would span y -200..0 and be hit here.
    EXPECT_EQ(hit_at({300, -50}), nullptr);
    // Scaled but not turned, the button would span x 300..500, y -20..20 and be hit here.
    EXPECT_EQ(hit_at({390, 10}), nullptr);

    Object& list = ui::node(w.scene_root(), "List", {-300, 0}, {200, 100});
    auto& sv = list.add<ScrollView>();
    Object& row = ui::button(list, "Row", "", {0, -80}, {200, 40}, {});
    // The list shows y -50..50 and the row spans -100..-60. Scrolled by 60 the row spans -40..0,
    // which brings it into view.
    EXPECT_EQ(hit_at({-300, -80}), nullptr) << "clipped away below the list";
    sv.scroll = 60; // content moves up by 60
    EXPECT_EQ(hit_at({-300, -20}), &row);
    EXPECT_FLOAT_EQ(max_scroll(list), 50); // the row's bottom is 50 below the list's
}

TEST_F(CanvasFixture, ADisabledButtonIsDrawnDimmedWithItsCaption) {
    Object& b = ui::button(w.scene_root(), "Bet", "Bet", {}, {100, 50}, {});
    Canvas::collect(w, view, nullptr, frame);
    // Entry 0 is the button's own picture, entry 1 its caption, since children follow their
    // parent.
    EXPECT_EQ(frame.entries[1].tint, (Color{1, 1, 1, 1}));
    b.get<Button>()->interactable = false;
    Canvas::collect(w, view, nullptr, frame);
    ASSERT_EQ(frame.entries.size(), 2u);
    EXPECT_EQ(frame.entries[0].tint, Canvas::kDisabledTint);
    EXPECT_EQ(frame.entries[1].tint, Canvas::kDisabledTint) << "the caption dims with it";
}

} // namespace

TEST_F(CanvasFixture, TheLookChangesWithWhatIsDrawnAndOnlyWithThat) {
    Object& panel = w.scene_root().add_child("Panel");
    auto& picture = panel.add<Image>("button");
    Object& label = panel.add_child("Label");
    auto& text = label.add<Text>("12 s");
    Object& field = panel.add_child("Field");
    auto& entry = field.add<InputField>();
    auto look = [&] {
        Canvas::collect(w, view, nullptr, frame);
        return Canvas::look_of(frame);
    };
    const std::uint64_t still = look();
    tw.run(0.5);
    EXPECT_EQ(look(), still) << "frames where nothing changed look the same";
    // The changes pile up, and each look is compared with the one just before it. Hiding the label
    // has to come last among the label's changes, because nothing done to a hidden label would
    // show.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"moved", [&] { label.position.x += 1; }},     {"turned", [&] { panel.rotation.z = 3; }},
        {"resized", [&] { label.size.x += 4; }},       {"text", [&] { text.text = "11 s"; }},
        {"text colour", [&] { text.color.a = 0.5f; }}, {"sprite", [&] { picture.sprite = "input"; }},
        {"fill", [&] { picture.fill = 0.75f; }},       {"typed", [&] { entry.set_text("hi"); }},
        {"focused", [&] { entry.focused = true; }},    {"hidden", [&] { label.set_active(false); }},
    };
    std::uint64_t before = still;
    for (auto& [what, change] : changes) {
        change();
        const std::uint64_t after = look();
        EXPECT_NE(after, before) << what;
        // A second look without a change has to match, or a look that differs every time would
        // pass the check above.
        EXPECT_EQ(look(), after) << what << ", looked at again";
        before = after;
    }
}

TEST_F(CanvasFixture, ARunningRingChangesTheLookOnlyWhenItsDrawnRimMoves) {
    // 100 units round at scale 1: the rim is about 314 pixel steps long.
    Object& seat = w.scene_root().add_child("Timer");
    seat.size = {100, 100};
    auto& ring = seat.add<Image>("ring_green");
    ring.fill_method = FillMethod::Radial;
    auto look = [&](float fill) {
        ring.fill = fill;
        Canvas::collect(w, view, nullptr, frame);
        return Canvas::look_of(frame);
    };
    const std::uint64_t half = look(0.5f);
    EXPECT_EQ(look(0.5f + 0.0004f), half) << "a tenth of a pixel along the rim draws the same ring";
    EXPECT_NE(look(0.5f + 0.01f), half) << "three pixels along it do not";
    // A bar's end moves by whole pixels too.
    ring.fill_method = FillMethod::Horizontal;
    const std::uint64_t bar = look(0.5f);
    // The bar is 100 pixels wide: 0.001 moves its end by a tenth of a pixel, 0.02 by two whole
    // pixels.
    EXPECT_EQ(look(0.5f + 0.001f), bar);
    EXPECT_NE(look(0.52f), bar);
}
