#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/sdl/Canvas.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Rect;
union SDL_Event;

namespace eng {
class MainQueue;
class Object;
class InputField;
} // namespace eng

namespace eng::sdl {

class SceneRenderer;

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
    bool still() const override { return still_; }
    double wait_limit(double seconds) const override;
    void wait(World& world, double seconds) override;
    bool screenshot(World& world, const std::string& path, std::string& reason) override;

private:
    SdlBackend() = default;
    void handle(World& world, const SDL_Event& e);
    bool open_software();
    void output_size(int& w, int& h) const;
    void refresh(World& world);
    Vec2 to_pixels(int x, int y) const;

    void press(World& world, Vec2 p);
    void drag(World& world, Vec2 p);
    void release(World& world, Vec2 p);
    void wheel(World& world, float dy);
    void key(World& world, const SDL_Event& e);
    void focus_field(World& world, InputField* field);
    InputField* focused_field(World& world);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool software_ = false; // drawn by the processor into the window's own buffer
    std::vector<SDL_Rect> rects_;
    std::unique_ptr<SceneRenderer> scene_;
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
    int windowed_[4] = {0, 0, 0, 0}; // position and size before full screen

    bool must_draw_ = true;
    // The look of the frame drawn last (Canvas::look_of): a frame of the same look is neither drawn nor shown.
    std::uint64_t last_look_ = 0;
    bool still_ = false;
    bool caret_ = false;            // a focused field's caret blinks in the frame
    MainQueue* woken_by_ = nullptr; // the queue whose posts end a wait
    void trim_when_still();
    bool trimmed_ = true;
    std::uint32_t trimmed_at_ = 0;
    // Drawing figures, logged every 10 s when KT_DRAW_STATS is set.
    void count_frame(bool changed);
    bool stats_ = false;
    std::uint32_t stat_since_ = 0;
    long stat_frames_ = 0, stat_drawn_ = 0, stat_pixels_ = 0, stat_base_ = 0, stat_base_pixels_ = 0;
    std::uint64_t stat_collect_ = 0, stat_update_ = 0, stat_show_ = 0;
};

} // namespace eng::sdl
