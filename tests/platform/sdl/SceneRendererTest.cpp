#include "platform/sdl/SceneRenderer.h"

#include <functional>
#include <memory>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/Ui.h"
#include "support/TestWorld.h"

using namespace eng;
using eng::sdl::Canvas;
using eng::sdl::CanvasFrame;
using eng::sdl::SceneRenderer;
using eng::sdl::Viewport;

namespace {

// A software renderer on a picture of its own, as the window draws without a graphics card.
struct Target {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SceneRenderer> scene;

    Target(int w, int h) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface)
            renderer = SDL_CreateSoftwareRenderer(surface);
        if (renderer) {
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            scene = std::make_unique<SceneRenderer>(renderer, true);
        }
    }
    ~Target() {
        scene.reset();
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (surface)
            SDL_FreeSurface(surface);
    }
    std::vector<std::uint8_t> pixels() {
        std::vector<std::uint8_t> px;
        int w = 0, h = 0;
        std::string reason;
        EXPECT_TRUE(scene->read_pixels(px, w, h, reason)) << reason;
        return px;
    }
};

// The pixels that differ between two pictures, and where the first is.
std::string difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int w) {
    if (a.size() != b.size())
        return "sizes differ";
    long n = 0, first = -1;
    for (size_t i = 0; i < a.size(); i += 4)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2])
            if (++n == 1)
                first = static_cast<long>(i / 4);
    if (!n)
        return {};
    return std::to_string(n) + " pixels differ, the first at " + std::to_string(first % w) + ", " +
           std::to_string(first / w);
}

// After every change of a list (moves, turns, fills, colours, texts, scrolling, objects shown and hidden, the kept
// base going stale), the picture drawn again only where something changed equals the whole picture drawn anew.
TEST(SceneRenderer, DrawingOnlyWhatChangedGivesTheSamePictureAsDrawingItAllAfterAnyChanges) {
    TestWorld tw{false};
    World& w = *tw.world;
    Object& root = w.scene_root();
    Object& felt = ui::image(root, "Felt", {}, {1280, 720});
    felt.get<Image>()->sprite = "felt";
    ui::image(root, "Table", {0, 40}, {1000, 380}).get<Image>()->sprite = "table";
    Object& ring = ui::image(root, "Ring", {-300, 100}, {120, 120});
    ring.get<Image>()->sprite = "circle";
    ring.get<Image>()->fill_method = FillMethod::Radial;
    ring.get<Image>()->color = {0.2f, 0.9f, 0.3f, 1};
    Object& card = ui::image(root, "Card", {100, 0}, {80, 110});
    card.get<Image>()->sprite = "Ks";
    Object& coin = ui::image(root, "Coin", {200, -100}, {40, 40});
    coin.get<Image>()->sprite = "coin";
    coin.get<Image>()->round = true;
    Object& label = ui::text(root, "Label", "Chips 1,000", {0, -250}, {300, 40});
    Object& list = ui::node(root, "List", {400, 100}, {200, 150});
    auto& sv = list.add<ScrollView>();
    for (int i = 0; i < 6; ++i) {
        Object& row = ui::image(list, "Row" + std::to_string(i), {0, 50.0f - 45.0f * static_cast<float>(i)}, {190, 40});
        row.get<Image>()->sprite = "row";
        ui::text(row, "Name", "Player " + std::to_string(i), {}, {180, 36});
    }
    Object& panel = ui::image(root, "Panel", {0, 0}, {400, 200});
    panel.get<Image>()->sprite = "panel";
    ui::text(panel, "Question", "Leave the table?", {0, 40}, {380, 40});
    panel.set_active(false);

    // 0.75 of the canvas: edges between pixels and pictures scaled.
    const Viewport view = Viewport::fit(960, 540);
    Target kept(960, 540), fresh(960, 540);
    ASSERT_TRUE(kept.scene && fresh.scene) << SDL_GetError();
    CanvasFrame frame;
    auto draw = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            Canvas::collect(w, view, nullptr, frame);
            kept.scene->update(frame, view, false);
        }
    };
    Canvas::collect(w, view, nullptr, frame);
    kept.scene->update(frame, view, true);

    struct Step {
        const char* what;
        std::function<void()> change;
        int frames; // drawn after the change; many let the unchanged objects join the kept base
    } steps[] = {
        {"nothing for a while", [] {}, 130},
        {"the ring runs down", [&] { ring.get<Image>()->fill = 0.93f; }, 1},
        {"further", [&] { ring.get<Image>()->fill = 0.74f; }, 1},
        {"past a corner", [&] { ring.get<Image>()->fill = 0.61f; }, 1},
        {"a card moves",
         [&] {
             card.position = {137.3f, -12.1f, 0};
         },
         1},
        {"and turns", [&] { card.rotation.z = 17; }, 1},
        {"a coin fades", [&] { coin.get<Image>()->color.a = 0.5f; }, 1},
        {"a text changes", [&] { label.get<Text>()->text = "Chips 900"; }, 1},
        {"its colour too",
         [&] {
             label.get<Text>()->color = {1, 0.8f, 0.2f, 1};
         },
         1},
        {"the coin goes", [&] { coin.set_active(false); }, 1},
        {"the list scrolls", [&] { sv.scroll = 40; }, 1},
        {"a popup opens over it all", [&] { panel.set_active(true); }, 1},
        {"and grows",
         [&] {
             panel.scale = {0.6f, 0.6f, 1};
         },
         1},
        {"steady again", [] {}, 130},
        {"the felt changes under everything",
         [&] {
             felt.get<Image>()->color = {0.8f, 0.9f, 1, 1};
         },
         1},
        {"the popup closes", [&] { panel.set_active(false); }, 1},
        {"the card comes back in a steady scene", [&] { card.rotation.z = 0; }, 130},
        {"the ring ends", [&] { ring.get<Image>()->fill = 0; }, 1},
        {"the coin comes back", [&] { coin.set_active(true); }, 1},
        // Late in the list and small: the base is drawn again only in their places.
        {"steady, all in the base", [] {}, 130},
        {"a text near the end of the base changes", [&] { label.get<Text>()->text = "Chips 800"; }, 1},
        {"and is steady again", [] {}, 60},
        {"the list below it scrolls: the text joins the base, drawn over it", [&] { sv.scroll = 0; }, 1},
    };
    for (const Step& s : steps) {
        s.change();
        draw(s.frames);
        Canvas::collect(w, view, nullptr, frame);
        fresh.scene->update(frame, view, true);
        EXPECT_EQ(difference(kept.pixels(), fresh.pixels(), 960), "") << "after: " << s.what;
        // What the kept base holds shows only where a later change draws over it: the whole window drawn from it.
        kept.scene->update(frame, view, true);
        EXPECT_EQ(difference(kept.pixels(), fresh.pixels(), 960), "") << "the base, after: " << s.what;
    }
    // A frame that changes nothing draws nothing, nor does a fill that moved less than a pixel where it shows.
    Canvas::collect(w, view, nullptr, frame);
    EXPECT_TRUE(kept.scene->update(frame, view, false).empty());
    ring.get<Image>()->fill = 0.499f;
    draw(1);
    ring.get<Image>()->fill = 0.5f; // a quarter of a pixel along the rim
    Canvas::collect(w, view, nullptr, frame);
    EXPECT_TRUE(kept.scene->update(frame, view, false).empty());
    ring.get<Image>()->fill = 0.52f;
    Canvas::collect(w, view, nullptr, frame);
    EXPECT_FALSE(kept.scene->update(frame, view, false).empty());
}

} // namespace
