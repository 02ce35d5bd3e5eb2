#include "platform/sdl/SdlBackend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <stb_image_write.h>
#include <unistd.h>

#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Object.h"
#include "platform/Person.h"
#include "platform/RowList.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SpriteAtlas.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/WebCanvas.h"
#endif

namespace eng::sdl {
namespace {

constexpr float kDragThreshold = 8; // pixels before a press on a list becomes a scroll
constexpr float kWheelStep = 48;    // canvas units per wheel notch

// The event that ends a wait for news from another thread (a posted task, a script's line).
Uint32 g_wake_event = static_cast<Uint32>(-1);
void wake_loop() {
    SDL_Event e{};
    e.type = g_wake_event;
    SDL_PushEvent(&e);
}

} // namespace

namespace {

constexpr unsigned kGlRenderer = 0x1F01; // GL_RENDERER

// OpenGL drawn by the processor (Mesa's llvmpipe under Xvfb, a machine without a graphics driver): slower than
// drawing in software only where something changed.
bool gl_in_software(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* name = get ? reinterpret_cast<const char*>(get(kGlRenderer)) : nullptr;
    return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") || std::strstr(name, "swrast") ||
                    std::strstr(name, "Software Rasterizer"));
}

// A graphics device this process may use: a DRM node (render or card) or the proprietary driver's control node.
// Without one, OpenGL can only be drawn by the processor; finding that out by opening it costs a context, its
// worker threads and tens of MiB that stay mapped after it is closed.
bool has_graphics_device() {
    if (::access("/dev/nvidiactl", R_OK | W_OK) == 0)
        return true;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if ((name.starts_with("renderD") || name.starts_with("card")) &&
            ::access(entry.path().c_str(), R_OK | W_OK) == 0)
            return true;
    }
    return false;
}

// Where the window opens: centred, or in the left or right half of the usable screen (KT_WINDOW_PLACE=left|right,
// set by ./play for two windows side by side).
struct Placement {
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = 1280, h = 720;
};

Placement placement() {
    Placement p;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return p;
    const char* side = std::getenv("KT_WINDOW_PLACE");
    const bool left = side && std::strcmp(side, "left") == 0, right = side && std::strcmp(side, "right") == 0;
    const float room = static_cast<float>(usable.w) * (left || right ? 0.49f : 0.95f);
    const float k = std::min({1.0f, room / 1280.0f, static_cast<float>(usable.h) * 0.9f / 720.0f});
    p.w = static_cast<int>(1280 * k);
    p.h = static_cast<int>(720 * k);
    if (left || right) {
        const int half = usable.w / 2;
        p.x = usable.x + (left ? 0 : half) + (half - p.w) / 2;
        p.y = usable.y + (usable.h - p.h) / 2;
    }
    return p;
}

SDL_Window* make_window(const Placement& p) {
    return SDL_CreateWindow("Kalvo-Tenri", p.x, p.y, p.w, p.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
}

} // namespace

std::unique_ptr<SdlBackend> SdlBackend::open(std::string& reason) {
    // Pictures are large blocks made and let go all the time. Each its own mapping would be given back when freed,
    // but the renderer makes and frees blocks of a copy's size in every frame of an animation, and a fresh mapping
    // costs its pages zeroed again each time: those stay in the heap, which is trimmed once the window is still.
    // Blocks of a window's size (a background scaled, a scene's kept picture) are rare and each goes back whole.
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The software path shows its picture through the window system's own buffer, not through OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reason = std::string("no display (") + SDL_GetError() + ")";
        return nullptr;
    }
    // With no display SDL may settle on a driver that shows nothing.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        reason = std::string("no display (video driver ") + (driver ? driver : "none") + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    const Placement place = placement();
    const int w = place.w, h = place.h;
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    b->window_ = make_window(place);
    if (!b->window_) {
        reason = std::string("no window (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // A graphics card draws every frame whole; without one, drawing only what changed in software is cheaper.
    const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool asked_software = wanted && std::strcmp(wanted, "software") == 0;
    std::string how;
    const bool no_device = !wanted && !has_graphics_device();
    if (no_device)
        how = " (no graphics device)";
    if (!asked_software && !no_device) {
        b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_ACCELERATED);
        if (b->renderer_ && !wanted && gl_in_software(b->renderer_)) {
            how = " (OpenGL has no graphics driver here)";
            SDL_DestroyRenderer(b->renderer_);
            b->renderer_ = nullptr;
            // A fresh window: the one that held the OpenGL context cannot give its own buffer.
            SDL_DestroyWindow(b->window_);
            b->window_ = make_window(place);
        }
    }
    if (!b->renderer_ && b->window_ && !b->open_software()) {
        reason = std::string("no renderer (") + SDL_GetError() + ")";
        return nullptr;
    }
    if (!b->renderer_) {
        reason = std::string("no renderer (") + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(b->renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetWindowMinimumSize(b->window_, 480, 270);
    // The screen stays on while the game runs.
    SDL_DisableScreenSaver();
    SDL_StopTextInput();
    b->scene_ = std::make_unique<SceneRenderer>(b->renderer_, b->software_);
    if (SDL_Surface* icon = b->scene_->atlas().icon_surface()) {
        SDL_SetWindowIcon(b->window_, icon);
        SDL_FreeSurface(icon);
    }
    if (g_wake_event == static_cast<Uint32>(-1))
        g_wake_event = SDL_RegisterEvents(1);
    b->stats_ = std::getenv("KT_DRAW_STATS") != nullptr;
    b->stat_since_ = SDL_GetTicks();
    SDL_RendererInfo info;
    SDL_GetRendererInfo(b->renderer_, &info);
    Log::write(std::string("window: ") + driver + ", " +
               (b->software_ ? "software"
                : info.name  ? info.name
                             : "?") +
               how + ", " + std::to_string(w) + " x " + std::to_string(h));
    return b;
}

bool SdlBackend::open_software() {
    // Drawn straight into the window system's own buffer of the window, which keeps its picture between frames
    // (a resize makes a new one, and a resize draws everything); only the places drawn again are sent to it.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    software_ = renderer_ != nullptr;
    return software_;
}

SdlBackend::~SdlBackend() {
    if (woken_by_)
        woken_by_->set_waker(nullptr);
    scene_.reset();
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_EnableScreenSaver();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// ---- input

void SdlBackend::output_size(int& w, int& h) const {
    SDL_GetRendererOutputSize(renderer_, &w, &h);
}

Vec2 SdlBackend::to_pixels(int x, int y) const {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetWindowSizeInPixels(window_, &ow, &oh);
    return {static_cast<float>(x) * static_cast<float>(ow) / static_cast<float>(std::max(ww, 1)),
            static_cast<float>(y) * static_cast<float>(oh) / static_cast<float>(std::max(wh, 1))};
}

void SdlBackend::refresh(World& world) {
    if (frame_fresh_)
        return;
    int w = 0, h = 0;
    output_size(w, h);
    view_ = Viewport::fit(w, h);
    Canvas::collect(world, view_, pressed_, frame_);
    frame_fresh_ = true;
}

bool SdlBackend::pump(World& world) {
    if (!woken_by_ && g_wake_event != static_cast<Uint32>(-1)) {
        woken_by_ = &world.queue();
        woken_by_->set_waker(&wake_loop);
    }
    frame_fresh_ = false;
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT)
            open = false;
        else
            handle(world, e);
    }
    return open;
}

void SdlBackend::handle(World& world, const SDL_Event& e) {
    switch (e.type) {
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Person::focus(world, true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            pressed_ = nullptr;
            mouse_down_ = false;
            Person::focus(world, false);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            if (!minimized_) {
                minimized_ = true;
                Person::pause(world, true);
            }
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            if (minimized_) {
                minimized_ = false;
                Person::pause(world, false);
            }
            must_draw_ = true;
            break;
        default:
            must_draw_ = true;
            break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT)
            press(world, to_pixels(e.button.x, e.button.y));
        break;
    case SDL_MOUSEMOTION:
        if (mouse_down_)
            drag(world, to_pixels(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT)
            release(world, to_pixels(e.button.x, e.button.y));
        break;
    case SDL_MOUSEWHEEL:
        wheel(world, e.wheel.preciseY);
        break;
    case SDL_KEYDOWN:
        key(world, e);
        break;
    case SDL_DROPFILE:
        // A file dragged from the file manager, as the driver's "drop" does.
        if (e.drop.file) {
            Person::drop(world, e.drop.file);
            SDL_free(e.drop.file);
        }
        break;
    case SDL_TEXTINPUT:
        if (InputField* f = focused_field(world)) {
            f->set_text(f->text + e.text.text);
            frame_fresh_ = false;
        }
        break;
    default:
        break;
    }
}

void SdlBackend::press(World& world, Vec2 p) {
    refresh(world);
    mouse_down_ = true;
    down_at_ = p;
    pressed_ = nullptr;
    sliding_ = nullptr;
    scrolling_ = nullptr;
    Vec2 local;
    const CanvasEntry* hit = Canvas::hit(frame_, p, &local);
    InputField* field = hit ? hit->object->get<InputField>() : nullptr;
    if (hit && hit->object->get<Button>())
        field = nullptr;
    focus_field(world, field);
    refresh(world);
    hit = Canvas::hit(frame_, p, &local);
    if (hit) {
        if (auto* b = hit->object->get<Button>()) {
            if (b->interactable) {
                pressed_ = hit->object;
                pressed_path_ = pressed_->path();
            }
        } else if (hit->object->get<Slider>()) {
            sliding_ = hit->object;
            drag(world, p);
        }
    }
    if (const CanvasEntry* sv = Canvas::scroll_at(frame_, p)) {
        scrolling_ = sv->object;
        scroll_start_ = sv->object->get<ScrollView>()->scroll;
    }
    frame_fresh_ = false;
}

void SdlBackend::drag(World& world, Vec2 p) {
    refresh(world);
    auto entry_of = [&](const Object* o) -> const CanvasEntry* {
        for (auto& e : frame_.entries)
            if (e.object == o)
                return &e;
        return nullptr;
    };
    if (sliding_) {
        const CanvasEntry* e = entry_of(sliding_);
        Affine inv;
        if (!e || !e->transform.invert(inv))
            return;
        auto* s = const_cast<Object*>(e->object)->get<Slider>();
        const float w = e->object->size.x;
        if (!s || w <= 0)
            return;
        const float t = std::clamp((inv.apply(p).x + w / 2) / w, 0.0f, 1.0f);
        Person::slide(*const_cast<Object*>(e->object), *s, s->min + t * (s->max - s->min));
        frame_fresh_ = false;
        return;
    }
    if (!scrolling_)
        return;
    if (pressed_ && std::fabs(p.y - down_at_.y) < kDragThreshold)
        return;
    pressed_ = nullptr; // a drag over a list scrolls it instead of pressing what is under the pointer
    const CanvasEntry* e = entry_of(scrolling_);
    Affine inv;
    if (!e || !e->transform.invert(inv))
        return;
    auto* sv = const_cast<Object*>(e->object)->get<ScrollView>();
    if (!sv)
        return;
    const float dy = inv.apply(p).y - inv.apply(down_at_).y;
    scroll_by(*const_cast<Object*>(e->object), scroll_start_ + dy - sv->scroll);
    frame_fresh_ = false;
}

void SdlBackend::release(World& world, Vec2 p) {
    mouse_down_ = false;
    sliding_ = nullptr;
    scrolling_ = nullptr;
    const Object* was = pressed_;
    pressed_ = nullptr;
    if (!was)
        return;
    refresh(world);
    const CanvasEntry* hit = Canvas::hit(frame_, p);
    // The same button, still there: the address alone could be a new object in the old one's place.
    if (!hit || hit->object != was || hit->object->path() != pressed_path_)
        return;
    auto* b = hit->object->get<Button>();
    frame_fresh_ = false;
    if (b && b->interactable)
        Person::press(*const_cast<Object*>(hit->object), *b);
}

void SdlBackend::wheel(World& world, float dy) {
    refresh(world);
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    const CanvasEntry* e = Canvas::scroll_at(frame_, to_pixels(x, y));
    if (!e)
        return;
    scroll_by(*const_cast<Object*>(e->object), -dy * kWheelStep);
    frame_fresh_ = false;
}

InputField* SdlBackend::focused_field(World& world) {
    refresh(world);
    InputField* found = nullptr;
    for (auto& e : frame_.entries)
        if (auto* f = const_cast<Object*>(e.object)->get<InputField>(); f && f->focused)
            found = f;
    return found;
}

void SdlBackend::focus_field(World& world, InputField* field) {
    // Leaving a field ends its edit, as a phone keyboard closing does.
    std::vector<InputField*> leaving;
    world.each_object([&](Object& o) {
        if (auto* f = o.get<InputField>(); f && f->focused && f != field)
            leaving.push_back(f);
    });
    for (InputField* f : leaving)
        f->focused = false;
    if (field)
        field->focused = true;
    if (field)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
    for (InputField* f : leaving)
        Person::end_edit(f->object(), *f);
    frame_fresh_ = false;
}

void SdlBackend::key(World& world, const SDL_Event& e) {
    const SDL_Keycode k = e.key.keysym.sym;
    InputField* f = focused_field(world);
    if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) {
        if (f)
            focus_field(world, nullptr);
        else if (!e.key.repeat)
            Person::back(world);
        return;
    }
    if (k == SDLK_F11 && !e.key.repeat) {
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (!full) {
            SDL_GetWindowPosition(window_, &windowed_[0], &windowed_[1]);
            SDL_GetWindowSize(window_, &windowed_[2], &windowed_[3]);
            // Without a window manager nothing makes the window cover the screen: it is given the screen's
            // place first (a window manager then does the rest).
            SDL_Rect screen;
            if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) == 0) {
                SDL_SetWindowPosition(window_, screen.x, screen.y);
                SDL_SetWindowSize(window_, screen.w, screen.h);
            }
        }
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        // Nor does anything give it its old place back.
        if (full && windowed_[2] > 0) {
            SDL_SetWindowSize(window_, windowed_[2], windowed_[3]);
            SDL_SetWindowPosition(window_, windowed_[0], windowed_[1]);
        }
        frame_fresh_ = false;
        must_draw_ = true;
        return;
    }
    if (!f)
        return;
    if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
        focus_field(world, nullptr);
        Person::submit(f->object(), *f);
    } else if (k == SDLK_BACKSPACE) {
        std::string t = f->text;
        while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80)
            t.pop_back();
        if (!t.empty())
            t.pop_back();
        f->set_text(t);
    } else if (k == SDLK_v && (e.key.keysym.mod & KMOD_CTRL)) {
        if (char* clip = SDL_GetClipboardText()) {
            std::string add = clip;
            SDL_free(clip);
            std::replace(add.begin(), add.end(), '\n', ' ');
            std::erase(add, '\r');
            f->set_text(f->text + add);
        }
    }
    frame_fresh_ = false;
}

// ---- drawing

double SdlBackend::wait_limit(double seconds) const {
    if (!caret_)
        return seconds;
    const Uint32 blink = SceneRenderer::kCaretBlinkMs - SDL_GetTicks() % SceneRenderer::kCaretBlinkMs + 1;
    return std::min(seconds, blink / 1000.0);
}

void SdlBackend::wait(World&, double seconds) {
    const Uint32 ms = static_cast<Uint32>(std::ceil(std::max(0.0, wait_limit(seconds)) * 1000));
    SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
}

void SdlBackend::draw(World& world) {
    still_ = true;
    if (minimized_)
        return;
    const Uint64 t0 = SDL_GetPerformanceCounter();
    frame_fresh_ = false;
    refresh(world);
    // The caret's blink is the one change that no widget holds.
    caret_ = false;
    for (const CanvasEntry& e : frame_.entries)
        caret_ = caret_ || (e.parts.field && e.parts.field->focused);
    std::uint64_t look = Canvas::look_of(frame_);
    if (caret_)
        look ^= SDL_GetTicks() / SceneRenderer::kCaretBlinkMs % 2 + 1;
    if (!must_draw_ && look == last_look_) {
        scene_->same_again();
        trim_when_still();
        if (stats_)
            count_frame(false);
        return;
    }
    still_ = false;
    trimmed_ = false;
    last_look_ = look;
    const Uint64 t1 = SDL_GetPerformanceCounter();
    // Only what changed is drawn again; a frame that changes nothing is not presented at all.
    const std::vector<PixelRect>& drawn = scene_->update(frame_, view_, must_draw_);
    const Uint64 t2 = SDL_GetPerformanceCounter();
    stat_collect_ += t1 - t0;
    stat_update_ += t2 - t1;
    if (stats_)
        count_frame(!drawn.empty());
    if (drawn.empty())
        return;
    must_draw_ = false;
    if (!software_) {
        scene_->show();
        SDL_RenderPresent(renderer_);
        return;
    }
    // Software: only the rectangles drawn again go to the screen.
    rects_.clear();
    for (const PixelRect& r : drawn)
        rects_.push_back({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
    const int count = static_cast<int>(rects_.size());
#ifdef __EMSCRIPTEN__
    // The page's SDL would put the whole picture to the canvas whatever the rectangles.
    const bool put = WebCanvas::put(SDL_GetWindowSurface(window_), rects_.data(), count);
#else
    const bool put = false;
#endif
    if (!put && SDL_UpdateWindowSurfaceRects(window_, rects_.data(), count) != 0)
        must_draw_ = true;
    stat_show_ += SDL_GetPerformanceCounter() - t2;
}

void SdlBackend::trim_when_still() {
    // What an animation's copies left in the heap goes back once it has stopped, at most once a second.
#ifdef __GLIBC__
    const Uint32 now = SDL_GetTicks();
    if (trimmed_ || now - trimmed_at_ < 1000)
        return;
    malloc_trim(0);
    trimmed_ = true;
    trimmed_at_ = now;
#endif
}

void SdlBackend::count_frame(bool changed) {
    ++stat_frames_;
    if (changed) {
        ++stat_drawn_;
        stat_pixels_ += scene_->last_pixels();
    }
    const Uint32 now = SDL_GetTicks();
    if (now - stat_since_ < 10000)
        return;
    const double window = static_cast<double>(view_.width) * view_.height;
    auto ms = [this](std::uint64_t ticks) {
        return 1000.0 * static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency()) /
               static_cast<double>(std::max<long>(1, stat_frames_));
    };
    Log::write("window: " + std::to_string(stat_frames_) + " frames, " + std::to_string(stat_drawn_) + " drawn, " +
               std::to_string(stat_drawn_ ? static_cast<int>(100.0 * static_cast<double>(stat_pixels_) /
                                                             static_cast<double>(stat_drawn_) / window)
                                          : 0) +
               " % of the window drawn again on average; ms a frame: collect " + std::to_string(ms(stat_collect_)) +
               ", draw " + std::to_string(ms(stat_update_)) + ", show " + std::to_string(ms(stat_show_)) +
               "; base drawn " + std::to_string(scene_->base_draws() - stat_base_) + " times, " +
               std::to_string(
                   static_cast<int>(100.0 * static_cast<double>(scene_->base_pixels() - stat_base_pixels_) / window)) +
               " % of the window in all; sizes kept " + std::to_string(scene_->scaled_count()) + " (" +
               std::to_string(scene_->scaled_pixels()) + " px); KiB held: pictures " +
               std::to_string(scene_->atlas().bytes() / 1024) + ", texts " +
               std::to_string(scene_->text_bytes() / 1024));
    stat_collect_ = stat_update_ = stat_show_ = 0;
    stat_base_ = scene_->base_draws();
    stat_base_pixels_ = scene_->base_pixels();
    stat_since_ = now;
    stat_frames_ = stat_drawn_ = stat_pixels_ = 0;
}

bool SdlBackend::screenshot(World& world, const std::string& path, std::string& reason) {
    frame_fresh_ = false;
    refresh(world);
    scene_->update(frame_, view_, true);
    // The next present shows this frame.
    must_draw_ = true;
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    if (!scene_->read_pixels(px, w, h, reason))
        return false;
    if (w <= 0 || h <= 0) {
        reason = "the window has no size";
        return false;
    }
    if (!stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4)) {
        reason = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace eng::sdl
