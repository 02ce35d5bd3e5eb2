#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/sdl/Canvas.h"
#include "platform/sdl/ImageShape.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;
struct SDL_Vertex;

namespace eng {
class Object;
class InputField;
} // namespace eng

namespace eng::sdl {

class SpriteAtlas;
class TextCache;
struct Sprite;

// The game in a desktop window: the 1280 x 720 canvas scaled into a resizable window (letterboxed), every shown
// widget drawn in tree order with the persistent objects over the scene, and mouse, touch and keyboard input.
class SdlBackend : public Backend {
public:
    // Null with a reason when there is no display to open a window on.
    static std::unique_ptr<SdlBackend> open(std::string& reason);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    bool pump(World& world) override;
    void draw(World& world) override;
    bool screenshot(World& world, const std::string& path, std::string& reason) override;

    // Frames drawn and frames that changed nothing on screen and were not drawn again.
    long frames_drawn() const { return drawn_; }
    long frames_skipped() const { return skipped_; }

private:
    SdlBackend() = default;
    void render(World& world);
    void handle(World& world, const SDL_Event& e);
    void refresh(World& world);
    Vec2 to_pixels(int x, int y) const;

    void press(World& world, Vec2 p);
    void drag(World& world, Vec2 p);
    void release(World& world, Vec2 p);
    void wheel(World& world, float dy);
    void key(World& world, const SDL_Event& e);
    void focus_field(World& world, InputField* field);
    InputField* focused_field(World& world);

    void draw_entry(const CanvasEntry& e);
    void draw_image(const CanvasEntry& e, const Image& img);
    void draw_text(const CanvasEntry& e, const Text& t, const Vec2& size);
    void draw_field(const CanvasEntry& e, const InputField& f);
    void draw_slider(const CanvasEntry& e, const Slider& s);
    // Adds triangles (local positions, 0..1 picture coordinates) in the entry's space.
    void push(const CanvasEntry& e, SDL_Texture* texture, const std::vector<ShapeVertex>& tris, Color color, int clip);
    void push_rect(const CanvasEntry& e, SDL_Texture* texture, Vec2 tl, Vec2 br, Color color, int clip,
                   Vec2 uv_tl = {0, 0}, Vec2 uv_br = {1, 1});
    void flush();
    std::uint64_t fingerprint(World& world) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<TextCache> text_;
    std::unique_ptr<SpriteAtlas> atlas_;
    Viewport view_;
    CanvasFrame frame_;
    bool frame_fresh_ = false;

    // Input state. Objects are compared by address only and re-found in the current frame before use.
    const Object* pressed_ = nullptr;
    std::string pressed_path_;
    const Object* sliding_ = nullptr;
    const Object* scrolling_ = nullptr;
    Vec2 down_at_;
    float scroll_start_ = 0;
    bool mouse_down_ = false;
    bool minimized_ = false;

    // The batch of triangles being gathered for one texture and one clip.
    std::vector<SDL_Vertex> vertices_;
    SDL_Texture* batch_texture_ = nullptr;
    int batch_clip_ = -1;
    std::vector<ShapeVertex> scratch_;

    std::uint64_t last_fingerprint_ = 0;
    bool must_draw_ = true;
    long drawn_ = 0;
    long skipped_ = 0;
};

} // namespace eng::sdl
