#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Vec.h"
#include "platform/sdl/Canvas.h"
#include "platform/sdl/DirtyRegion.h"
#include "platform/sdl/ImageShape.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_FRect;
struct SDL_Rect;

namespace eng {
class Image;
class Text;
class InputField;
class Slider;
} // namespace eng

namespace eng::sdl {

class SpriteAtlas;
class TextCache;
struct PieceHash;

// Draws a frame of the canvas into a picture the size of the window, kept between frames: only the places where
// something changed are drawn again, which keeps a software-rendered window cheap.
class SceneRenderer {
public:
    // `retained`: the renderer's own target keeps what was drawn on it (a software renderer on a surface of its
    // own); otherwise a target texture keeps the picture and show() copies it to the back buffer.
    SceneRenderer(SDL_Renderer* renderer, bool retained);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Brings the kept picture up to date with `frame`; `full` draws all of it. Returns the rectangles drawn
    // again, none when nothing changed.
    const std::vector<PixelRect>& update(const CanvasFrame& frame, const Viewport& view, bool full);
    // A frame that looks as the last one: nothing is drawn, and what is drawn keeps counting as steady.
    void same_again();
    // Puts the kept picture in the window's back buffer (present afterwards).
    void show();
    // A focused field's caret shows and hides at this pace.
    static constexpr std::uint32_t kCaretBlinkMs = 530;
    // The kept picture as RGBA rows.
    bool read_pixels(std::vector<std::uint8_t>& rgba, int& w, int& h, std::string& reason);

    SpriteAtlas& atlas() { return *atlas_; }
    // Pixels drawn again in the last update, for the measurements.
    long last_pixels() const { return last_pixels_; }
    size_t scaled_count() const { return scaled_.size(); }
    long scaled_pixels() const { return scaled_pixels_; }
    long text_bytes() const;
    // Times the kept base was drawn, and the pixels drawn in it.
    long base_draws() const { return base_draws_; }
    long base_pixels() const { return base_pixels_; }

private:
    // Triangles, or one upright rectangle copied (much cheaper for a software renderer than triangles).
    struct Item {
        SDL_Texture* texture;
        PixelRect clip;
        bool clipped;
        std::uint32_t first; // vertices, kept for copies too so that the base can cut the list by entry
        std::uint32_t count;
        PixelRect box;
        bool copy = false;
        float dst[4] = {};          // x, y, w, h in pixels
        float src[4] = {};          // u0, v0, u1, v1
        int flip = 0;               // SDL_RendererFlip
        std::uint8_t color[4] = {}; // r, g, b, a
    };

    void build(const CanvasFrame& frame);
    void paint(const std::vector<PixelRect>& rects);
    // What the vertices are drawn over: a copy of the base, the backdrop, or what the target holds already.
    enum class Under { Base, Backdrop, Kept };
    // Draws the vertices from..to within each rectangle.
    void paint_range(const std::vector<PixelRect>& rects, std::uint32_t from, std::uint32_t to, Under under);
    // Keeps the longest run of first objects that have not changed for a while (the felt, the table) drawn in a
    // picture of their own, so that drawing a changed place starts from a copy instead of drawing them again.
    void update_base(int w, int h);
    void copy(const Item& it);
    // Where a copy lands and what part of its picture it takes; false when it covers no pixel.
    bool copy_rects(const Item& it, SDL_FRect& dst, SDL_Rect& src) const;
    // Larger than an eighth of the window.
    bool large(int w, int h) const;
    bool scaled_large(const Item& it) const;
    // A software renderer copies a picture at its own size far faster than scaled: pictures drawn at the same
    // size frame after frame are kept scaled to that size.
    // Turned (flipped) pictures are kept turned the same way.
    SDL_Texture* scaled(SDL_Texture* texture, const SDL_Rect& src, int w, int h, int flip);
    using ScaledKey = std::array<std::uint64_t, 5>; // texture tag, source x y, w h, size, flip
    static ScaledKey scaled_key(SDL_Texture* texture, const SDL_Rect& src, int w, int h, int flip);
    // Whether the item's picture is kept at the size it is drawn.
    bool kept_scaled(const Item& it) const;
    void forget_scaled();

    bool ensure_canvas(int w, int h);

    void draw_entry(const CanvasEntry& e);
    void draw_image(const CanvasEntry& e, const Image& img);
    void draw_text(const CanvasEntry& e, const Text& t);
    void draw_field(const CanvasEntry& e, const InputField& f);
    void draw_slider(const CanvasEntry& e, const Slider& s);
    // Triangles in the entry's local space (picture coordinates 0..1), clipped to `clip` when `clipped`.
    void push(const CanvasEntry& e, SDL_Texture* texture, const std::vector<ShapeVertex>& tris, Color color,
              bool clipped, const PixelRect& clip);
    void push_rect(const CanvasEntry& e, SDL_Texture* texture, Vec2 tl, Vec2 br, Color color, bool clipped,
                   const PixelRect& clip);
    void add_piece(PieceHash h, const PixelRect& box);

    SDL_Renderer* renderer_;
    std::unique_ptr<TextCache> text_;
    std::unique_ptr<SpriteAtlas> atlas_;
    SDL_Texture* canvas_ = nullptr;
    bool retained_ = false;
    bool targets_ = true;
    std::vector<PixelRect> drawn_;
    int width_ = 0, height_ = 0;

    const CanvasFrame* frame_ = nullptr;
    Viewport view_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<Item> items_;
    std::vector<ShapeVertex> scratch_;
    std::vector<DrawnState> states_, last_states_; // by object
    std::vector<DrawnState> pieces_, last_pieces_; // by piece drawn
    const void* entry_object_ = nullptr;
    std::uint64_t entry_hash_ = 0;
    std::uint32_t entry_parts_ = 0;
    std::vector<std::uint32_t> entry_vertex_; // where each entry's vertices start
    std::vector<int> steady_;                 // frames each entry has looked the same, by place in the list
    SDL_Texture* base_ = nullptr;
    std::vector<DrawnState> base_states_; // the entries in base_
    std::uint32_t base_vertex_ = 0;       // vertices below this are in base_
    bool painting_base_ = false;
    long base_draws_ = 0;
    long base_pixels_ = 0;
    PixelRect entry_box_;
    struct Scaled {
        SDL_Texture* texture = nullptr;
        long last_used = 0;
        int uses = 0;
        long pixels = 0;
        bool large = false;
    };
    std::map<ScaledKey, Scaled> scaled_;
    std::vector<SDL_Texture*> transient_; // scaled for this frame only
    long frame_no_ = 0;
    long scaled_pixels_ = 0;
    long large_pixels_ = 0;
    long last_pixels_ = 0;
};

} // namespace eng::sdl
