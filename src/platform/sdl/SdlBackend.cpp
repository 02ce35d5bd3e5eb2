#include "platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "platform/sdl/SpriteAtlas.h"
#include "platform/sdl/TextCache.h"

namespace eng::sdl {
namespace {

constexpr float kDragThreshold = 8;  // pixels before a press on a list becomes a scroll
constexpr float kWheelStep = 48;     // canvas units per wheel notch
constexpr Uint32 kCaretBlinkMs = 530;

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Uint8 byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// FNV-1a over what a frame shows.
struct Hash {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    template <class T> void add(const T& v) { bytes(&v, sizeof v); }
    void add(const std::string& s) {
        add(s.size());
        bytes(s.data(), s.size());
    }
};

} // namespace

std::unique_ptr<SdlBackend> SdlBackend::open(std::string& reason) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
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
    int w = 1280, h = 720;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        const float k = std::min({1.0f, static_cast<float>(usable.w) * 0.95f / 1280.0f,
                                  static_cast<float>(usable.h) * 0.9f / 720.0f});
        w = static_cast<int>(1280 * k);
        h = static_cast<int>(720 * k);
    }
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    b->window_ = SDL_CreateWindow("Kalvo-Tenri", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!b->window_) {
        reason = std::string("no window (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_ACCELERATED);
    if (!b->renderer_)
        b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!b->renderer_) {
        reason = std::string("no renderer (") + SDL_GetError() + ")";
        SDL_DestroyWindow(b->window_);
        b->window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(b->renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetWindowMinimumSize(b->window_, 480, 270);
    // The screen stays on while the game runs.
    SDL_DisableScreenSaver();
    SDL_StopTextInput();
    b->text_ = std::make_unique<TextCache>(b->renderer_);
    b->atlas_ = std::make_unique<SpriteAtlas>(b->renderer_, *b->text_);
    if (SDL_Surface* icon = b->atlas_->icon_surface()) {
        SDL_SetWindowIcon(b->window_, icon);
        SDL_FreeSurface(icon);
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(b->renderer_, &info);
    Log::write(std::string("window: ") + driver + ", " + (info.name ? info.name : "?") + ", " + std::to_string(w) +
               " x " + std::to_string(h));
    return b;
}

SdlBackend::~SdlBackend() {
    atlas_.reset();
    text_.reset();
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_EnableScreenSaver();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// ---- input

Vec2 SdlBackend::to_pixels(int x, int y) const {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    return {static_cast<float>(x) * static_cast<float>(ow) / static_cast<float>(std::max(ww, 1)),
            static_cast<float>(y) * static_cast<float>(oh) / static_cast<float>(std::max(wh, 1))};
}

void SdlBackend::refresh(World& world) {
    if (frame_fresh_)
        return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    view_ = Viewport::fit(w, h);
    Canvas::collect(world, view_, pressed_, frame_);
    frame_fresh_ = true;
}

bool SdlBackend::pump(World& world) {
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
            world.notify_focus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            pressed_ = nullptr;
            mouse_down_ = false;
            world.notify_focus(false);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            if (!minimized_) {
                minimized_ = true;
                world.notify_pause(true);
            }
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            if (minimized_) {
                minimized_ = false;
                world.notify_pause(false);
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
        s->set_value(s->min + t * (s->max - s->min));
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
    sv->scroll = std::clamp(scroll_start_ + dy, 0.0f, Canvas::max_scroll(*e->object));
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
        b->click();
}

void SdlBackend::wheel(World& world, float dy) {
    refresh(world);
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    const CanvasEntry* e = Canvas::scroll_at(frame_, to_pixels(x, y));
    if (!e)
        return;
    auto* sv = const_cast<Object*>(e->object)->get<ScrollView>();
    sv->scroll = std::clamp(sv->scroll - dy * kWheelStep, 0.0f, Canvas::max_scroll(*e->object));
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
        if (auto fn = f->on_end_edit)
            fn(f->text);
    frame_fresh_ = false;
}

void SdlBackend::key(World& world, const SDL_Event& e) {
    const SDL_Keycode k = e.key.keysym.sym;
    InputField* f = focused_field(world);
    if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) {
        if (f)
            focus_field(world, nullptr);
        else if (!e.key.repeat)
            world.press_back();
        return;
    }
    if (k == SDLK_F11 && !e.key.repeat) {
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    if (!f)
        return;
    if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
        focus_field(world, nullptr);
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

void SdlBackend::flush() {
    if (vertices_.empty())
        return;
    if (batch_clip_ >= 0) {
        const ClipRect& c = frame_.clips[static_cast<size_t>(batch_clip_)];
        SDL_Rect r{c.x, c.y, c.w, c.h};
        SDL_RenderSetClipRect(renderer_, &r);
    } else {
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
    SDL_RenderGeometry(renderer_, batch_texture_, vertices_.data(), static_cast<int>(vertices_.size()), nullptr, 0);
    vertices_.clear();
}

void SdlBackend::push(const CanvasEntry& e, SDL_Texture* texture, const std::vector<ShapeVertex>& tris, Color color,
                      int clip) {
    if (tris.empty())
        return;
    if (clip >= 0) {
        const ClipRect& c = frame_.clips[static_cast<size_t>(clip)];
        if (c.w <= 0 || c.h <= 0)
            return;
    }
    if (texture != batch_texture_ || clip != batch_clip_) {
        flush();
        batch_texture_ = texture;
        batch_clip_ = clip;
    }
    const SDL_Color c{byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
    for (const ShapeVertex& v : tris) {
        const Vec2 p = e.transform.apply(v.pos);
        vertices_.push_back({{p.x, p.y}, c, {v.uv.x, v.uv.y}});
    }
}

void SdlBackend::push_rect(const CanvasEntry& e, SDL_Texture* texture, Vec2 tl, Vec2 br, Color color, int clip,
                           Vec2 uv_tl, Vec2 uv_br) {
    const Affine& m = e.transform;
    // An upright, unscaled text lands on whole pixels so that it stays sharp.
    if (std::fabs(m.b) < 1e-4f && std::fabs(m.c) < 1e-4f && std::fabs(m.a - view_.scale) < 1e-3f &&
        std::fabs(m.d + view_.scale) < 1e-3f) {
        const Vec2 p = m.apply(tl);
        const float dx = (std::round(p.x) - p.x) / view_.scale, dy = -(std::round(p.y) - p.y) / view_.scale;
        tl = {tl.x + dx, tl.y + dy};
        br = {br.x + dx, br.y + dy};
    }
    scratch_.clear();
    const ShapeVertex a{tl, uv_tl}, b{{br.x, tl.y}, {uv_br.x, uv_tl.y}}, c{br, uv_br}, d{{tl.x, br.y}, {uv_tl.x, uv_br.y}};
    for (const ShapeVertex& v : {a, b, c, a, c, d})
        scratch_.push_back(v);
    push(e, texture, scratch_, color, clip);
}

void SdlBackend::draw_image(const CanvasEntry& e, const Image& img) {
    if (!img.enabled)
        return;
    const Color c = mul(img.color, e.tint);
    if (c.a <= 0.002f)
        return;
    const Sprite* sp = nullptr;
    if (img.texture)
        sp = atlas_->picture(img.texture, img.round);
    if (!sp && !img.sprite.empty())
        sp = atlas_->find(img.sprite, img.round);
    if (!sp && img.round)
        sp = atlas_->find("circle");
    // A name the atlas does not know draws as a plain rectangle of the colour.
    ImageShape::build(e.object->size, img.fill_method, img.fill, sp ? sp->border : Vec2{}, sp ? sp->border_uv : Vec2{},
                      scratch_);
    push(e, sp ? sp->texture : nullptr, scratch_, c, e.clip);
}

void SdlBackend::draw_text(const CanvasEntry& e, const Text& t, const Vec2& size) {
    if (t.text.empty())
        return;
    const Color c = mul(t.color, e.tint);
    if (c.a <= 0.002f)
        return;
    const int px = static_cast<int>(std::lround(static_cast<float>(t.font_size) * view_.scale));
    if (px < 3)
        return;
    const int wrap = std::max(1, static_cast<int>(size.x * view_.scale));
    const TextImage* ti = text_->get(t.text, px, t.bold, c, wrap, t.align);
    if (!ti)
        return;
    const float wc = static_cast<float>(ti->w) / view_.scale, hc = static_cast<float>(ti->h) / view_.scale;
    const float x0 = t.align == Align::Left ? -size.x / 2 : t.align == Align::Right ? size.x / 2 - wc : -wc / 2;
    push_rect(e, ti->texture, {x0, hc / 2}, {x0 + wc, -hc / 2}, {1, 1, 1, c.a}, e.clip);
}

void SdlBackend::draw_field(const CanvasEntry& e, const InputField& f) {
    const Object& o = *e.object;
    const Image* bg = o.get<Image>();
    if (!bg) {
        if (const Sprite* sp = atlas_->find("input")) {
            ImageShape::build(o.size, FillMethod::None, 1, sp->border, sp->border_uv, scratch_);
            push(e, sp->texture, scratch_, e.tint, e.clip);
        }
    }
    // Dark letters on a light field, light ones on a dark field.
    const Color back = bg ? bg->color : Color{1, 1, 1, 1};
    const float lum = 0.3f * back.r + 0.59f * back.g + 0.11f * back.b;
    const Color ink = lum > 0.45f ? Color{0.1f, 0.1f, 0.12f, 1} : Color{0.95f, 0.95f, 0.95f, 1};
    const float pad = std::min(12.0f, o.size.x / 8);
    const float font = std::clamp(o.size.y * 0.45f, 12.0f, 30.0f);
    const int px = static_cast<int>(std::lround(font * view_.scale));
    const bool placeholder = f.text.empty();
    const std::string& shown = placeholder ? f.placeholder : f.text;
    const int clip = Canvas::clip_to(frame_, e.transform, {o.size.x - pad, o.size.y}, e.clip);
    float x0 = -o.size.x / 2 + pad;
    float wc = 0;
    if (!shown.empty() && px >= 3) {
        Color c = mul(ink, e.tint);
        if (placeholder)
            c.a *= 0.5f;
        if (const TextImage* ti = text_->get(shown, px, false, c, 0, Align::Left, false)) {
            wc = static_cast<float>(ti->w) / view_.scale;
            const float hc = static_cast<float>(ti->h) / view_.scale;
            // A long entry shows its end, where the caret is.
            if (f.focused && !placeholder && wc > o.size.x - 2 * pad)
                x0 = o.size.x / 2 - pad - wc;
            push_rect(e, ti->texture, {x0, hc / 2}, {x0 + wc, -hc / 2}, {1, 1, 1, c.a}, clip);
        }
    }
    if (f.focused && (SDL_GetTicks() / kCaretBlinkMs) % 2 == 0) {
        const float x = x0 + (placeholder ? 0 : wc) + 1;
        push_rect(e, nullptr, {x, font * 0.6f}, {x + 2, -font * 0.6f}, mul(ink, e.tint), clip);
    }
}

void SdlBackend::draw_slider(const CanvasEntry& e, const Slider& s) {
    const Object& o = *e.object;
    const float w = o.size.x, h = o.size.y;
    const float t = s.max > s.min ? std::clamp((s.value() - s.min) / (s.max - s.min), 0.0f, 1.0f) : 0.0f;
    const Sprite* track = atlas_->find("slider");
    if (!o.get<Image>() && track) {
        ImageShape::build(o.size, FillMethod::None, 1, track->border, track->border_uv, scratch_);
        push(e, track->texture, scratch_, mul({0.3f, 0.3f, 0.35f, 1}, e.tint), e.clip);
    }
    const float fill_w = std::max(h, w * t);
    if (track) {
        ImageShape::build({fill_w, h}, FillMethod::None, 1, track->border, track->border_uv, scratch_);
        for (auto& v : scratch_)
            v.pos.x += -w / 2 + fill_w / 2;
        push(e, track->texture, scratch_, mul({0.98f, 0.78f, 0.25f, 1}, e.tint), e.clip);
    }
    if (const Sprite* knob = atlas_->find("circle")) {
        const float r = h * 0.85f;
        const float x = -w / 2 + t * w;
        push_rect(e, knob->texture, {x - r, r}, {x + r, -r}, mul({0.2f, 0.2f, 0.25f, 1}, e.tint), e.clip);
        push_rect(e, knob->texture, {x - r * 0.8f, r * 0.8f}, {x + r * 0.8f, -r * 0.8f}, mul({1, 1, 1, 1}, e.tint),
                  e.clip);
    }
}

void SdlBackend::draw_entry(const CanvasEntry& e) {
    const Object& o = *e.object;
    if (auto* img = o.get<Image>())
        draw_image(e, *img);
    if (auto* f = o.get<InputField>())
        draw_field(e, *f);
    if (auto* s = o.get<Slider>())
        draw_slider(e, *s);
    if (auto* t = o.get<Text>())
        draw_text(e, *t, o.size);
}

std::uint64_t SdlBackend::fingerprint(World& world) const {
    (void)world;
    Hash h;
    h.add(view_.width);
    h.add(view_.height);
    h.add(frame_.entries.size());
    for (const CanvasEntry& e : frame_.entries) {
        const Object& o = *e.object;
        h.add(e.object);
        h.add(e.transform);
        h.add(e.tint);
        h.add(e.clip);
        h.add(o.size);
        if (auto* img = o.get<Image>()) {
            h.add(img->sprite);
            h.add(img->texture.get());
            h.add(img->color);
            h.add(img->fill);
            h.add(img->fill_method);
            h.add(img->enabled);
            h.add(img->round);
        }
        if (auto* t = o.get<Text>()) {
            h.add(t->text);
            h.add(t->font_size);
            h.add(t->color);
            h.add(t->align);
            h.add(t->bold);
        }
        if (auto* f = o.get<InputField>()) {
            h.add(f->text);
            h.add(f->placeholder);
            h.add(f->focused);
            if (f->focused)
                h.add(SDL_GetTicks() / kCaretBlinkMs % 2);
        }
        if (auto* s = o.get<Slider>()) {
            h.add(s->value());
            h.add(s->min);
            h.add(s->max);
        }
    }
    for (const ClipRect& c : frame_.clips)
        h.add(c);
    return h.h;
}

void SdlBackend::render(World& world) {
    refresh(world);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 6, 6, 8, 255);
    SDL_RenderClear(renderer_);
    batch_texture_ = nullptr;
    batch_clip_ = -1;
    // Drawing adds the clips of text fields: walk the entries by index.
    for (size_t i = 0; i < frame_.entries.size(); ++i)
        draw_entry(frame_.entries[i]);
    flush();
    SDL_RenderSetClipRect(renderer_, nullptr);
    text_->end_frame();
    atlas_->end_frame();
}

void SdlBackend::draw(World& world) {
    if (minimized_)
        return;
    frame_fresh_ = false;
    refresh(world);
    // A frame that shows exactly what the window already shows is not drawn again.
    const std::uint64_t fp = fingerprint(world);
    if (!must_draw_ && fp == last_fingerprint_) {
        ++skipped_;
        return;
    }
    render(world);
    SDL_RenderPresent(renderer_);
    last_fingerprint_ = fp;
    must_draw_ = false;
    ++drawn_;
}

bool SdlBackend::screenshot(World& world, const std::string& path, std::string& reason) {
    frame_fresh_ = false;
    render(world);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w <= 0 || h <= 0) {
        reason = "the window has no size";
        return false;
    }
    // Read before presenting: after a present the back buffer's content is undefined.
    std::vector<std::uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4) != 0) {
        reason = std::string("cannot read the window: ") + SDL_GetError();
        return false;
    }
    for (size_t i = 3; i < px.size(); i += 4)
        px[i] = 255;
    must_draw_ = true;
    if (!stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4)) {
        reason = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace eng::sdl
