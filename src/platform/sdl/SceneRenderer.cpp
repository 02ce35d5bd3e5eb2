#include "platform/sdl/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL.h>

#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Widgets.h"
#include "platform/sdl/PieceHash.h"
#include "platform/sdl/SpriteAtlas.h"
#include "platform/sdl/TextCache.h"
#include "platform/sdl/TextureTag.h"

namespace eng::sdl {

namespace {

constexpr int kSteadyFrames = 45;            // an object unchanged this long may join the kept base
constexpr SDL_Color kBackdrop{6, 6, 8, 255}; // the letterbox bars

Color mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
Uint8 byte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
SDL_Rect sdl_rect(const PixelRect& r) {
    return {r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
}

// The pixel box of a transformed local rectangle.
PixelRect box_of(const Affine& m, Vec2 half) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Vec2 c : {Vec2{-half.x, -half.y}, Vec2{half.x, -half.y}, Vec2{half.x, half.y}, Vec2{-half.x, half.y}}) {
        const Vec2 p = m.apply(c);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), static_cast<int>(std::ceil(x1)),
            static_cast<int>(std::ceil(y1))};
}

} // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, bool retained) : renderer_(renderer), retained_(retained) {
    text_ = std::make_unique<TextCache>(renderer_);
    atlas_ = std::make_unique<SpriteAtlas>(renderer_, *text_);
    targets_ = !retained_ && SDL_RenderTargetSupported(renderer_);
    if (!retained_ && !targets_)
        Log::write("window: the renderer keeps no picture between frames; every change draws the whole window");
}

SceneRenderer::~SceneRenderer() {
    for (auto& [key, s] : scaled_)
        if (s.texture)
            SDL_DestroyTexture(s.texture);
    if (canvas_)
        SDL_DestroyTexture(canvas_);
    if (base_)
        SDL_DestroyTexture(base_);
    atlas_.reset();
    text_.reset();
}

bool SceneRenderer::ensure_canvas(int w, int h) {
    if (retained_) {
        width_ = w;
        height_ = h;
        return true;
    }
    if (!targets_)
        return false;
    if (canvas_ && w == width_ && h == height_)
        return true;
    if (canvas_)
        SDL_DestroyTexture(canvas_);
    canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!canvas_) {
        Log::write(std::string("window: no picture to keep between frames: ") + SDL_GetError());
        targets_ = false;
        return false;
    }
    SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
    width_ = w;
    height_ = h;
    return true;
}

const std::vector<PixelRect>& SceneRenderer::update(const CanvasFrame& frame, const Viewport& view, bool full) {
    const bool resized = view.width != width_ || view.height != height_ || (!retained_ && !canvas_);
    view_ = view;
    build(frame);
    const bool kept = ensure_canvas(view.width, view.height);
    const PixelRect whole{0, 0, view.width, view.height};
    drawn_.clear();
    if (full || resized || !kept)
        drawn_.push_back(whole);
    else
        drawn_ = DirtyRegion::between(last_pieces_, pieces_).rects(view.width, view.height);
    steady_.resize(states_.size(), 0);
    for (size_t i = 0; i < states_.size(); ++i) {
        const bool same = i < last_states_.size() && last_states_[i].id == states_[i].id &&
                          last_states_[i].hash == states_[i].hash && last_states_[i].box == states_[i].box;
        steady_[i] = same ? std::min(steady_[i] + 1, kSteadyFrames) : 0;
    }
    last_states_.swap(states_);
    last_pieces_.swap(pieces_);
    last_pixels_ = 0;
    if (drawn_.empty())
        return drawn_;
    // With no kept picture every change draws the whole window.
    if (!kept && !(drawn_.size() == 1 && drawn_[0] == whole))
        drawn_ = {whole};
    if (retained_)
        update_base(view.width, view.height);
    // Scaling a picture while clipping samples it at other points than scaling it whole: a large picture scaled
    // as it is drawn (one not worth a scaled copy of its own) under a changed place draws the whole window, as a
    // whole frame would. Drawn in the base, it is drawn whole already.
    if (retained_ && !(drawn_.size() == 1 && drawn_[0] == whole))
        for (const Item& it : items_) {
            if (it.first + it.count <= base_vertex_ || !it.copy || !it.texture ||
                std::none_of(drawn_.begin(), drawn_.end(), [&](const PixelRect& r) { return r.intersects(it.box); }))
                continue;
            if (scaled_large(it) && !kept_scaled(it)) {
                drawn_ = {whole};
                break;
            }
        }
    for (const PixelRect& r : drawn_)
        last_pixels_ += r.area();
    const bool texture = kept && !retained_;
    if (texture)
        SDL_SetRenderTarget(renderer_, canvas_);
    paint(drawn_);
    if (texture)
        SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderFlush(renderer_);
    for (SDL_Texture* t : transient_)
        SDL_DestroyTexture(t);
    transient_.clear();
    text_->end_frame();
    atlas_->end_frame();
    if (++frame_no_ % 60 == 0)
        forget_scaled();
    return drawn_;
}

void SceneRenderer::same_again() {
    for (int& n : steady_)
        n = std::min(n + 1, kSteadyFrames);
}

void SceneRenderer::show() {
    if (retained_ || !canvas_ || !targets_)
        return; // drawn straight into the back buffer
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderCopy(renderer_, canvas_, nullptr, nullptr);
}

bool SceneRenderer::read_pixels(std::vector<std::uint8_t>& rgba, int& w, int& h, std::string& reason) {
    w = view_.width;
    h = view_.height;
    rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    const bool texture = !retained_ && canvas_ && targets_;
    if (texture)
        SDL_SetRenderTarget(renderer_, canvas_);
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Read before presenting: after a present the back buffer's content is undefined.
    const SDL_Rect area{0, 0, w, h};
    const int rc = SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4);
    if (texture)
        SDL_SetRenderTarget(renderer_, nullptr);
    if (rc != 0) {
        reason = std::string("cannot read the window: ") + SDL_GetError();
        return false;
    }
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return true;
}

void SceneRenderer::build(const CanvasFrame& frame) {
    frame_ = &frame;
    vertices_.clear();
    items_.clear();
    states_.clear();
    pieces_.clear();
    entry_vertex_.clear();
    for (const CanvasEntry& e : frame.entries) {
        entry_box_ = {};
        entry_hash_ = 0;
        entry_parts_ = 0;
        entry_object_ = e.object;
        entry_vertex_.push_back(static_cast<std::uint32_t>(vertices_.size()));
        draw_entry(e);
        states_.push_back({e.object, entry_hash_, entry_box_});
    }
}

void SceneRenderer::add_piece(PieceHash h, const PixelRect& box) {
    // The piece drawn before is part of a piece's look: a change of order redraws it.
    if (!pieces_.empty()) {
        h.add(pieces_.back().id);
        h.add(pieces_.back().part);
    }
    h.add(box);
    pieces_.push_back({entry_object_, h.h, box, entry_parts_++});
    PieceHash e;
    e.word(entry_hash_);
    e.word(h.h);
    entry_hash_ = e.h;
}

void SceneRenderer::update_base(int w, int h) {
    // The steady run at the start of the list.
    size_t n = 0;
    while (n < steady_.size() && n < last_states_.size() && steady_[n] >= kSteadyFrames)
        ++n;
    auto same_state = [](const DrawnState& a, const DrawnState& b) {
        return a.id == b.id && a.hash == b.hash && a.box == b.box;
    };
    // How much of the base is still the start of the run.
    size_t kept = 0;
    while (kept < n && kept < base_states_.size() && same_state(base_states_[kept], last_states_[kept]))
        ++kept;
    const auto vertex_at = [&](size_t i) {
        return i < entry_vertex_.size() ? entry_vertex_[i] : static_cast<std::uint32_t>(vertices_.size());
    };
    int bw = 0, bh = 0;
    if (base_)
        SDL_QueryTexture(base_, nullptr, nullptr, &bw, &bh);
    const bool fits = base_ && bw == w && bh == h && !base_states_.empty();
    if (fits && kept == base_states_.size() && kept == n) {
        base_vertex_ = vertex_at(n);
        return;
    }
    if (n == 0) {
        base_vertex_ = 0;
        base_states_.clear();
        return;
    }
    if (!base_ || bw != w || bh != h) {
        if (base_)
            SDL_DestroyTexture(base_);
        base_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        base_states_.clear();
        if (!base_) {
            base_vertex_ = 0;
            return;
        }
        SDL_SetTextureBlendMode(base_, SDL_BLENDMODE_NONE);
    }
    // Only the places of the objects that joined or left the base are drawn again: a steady object joining it
    // is drawn over it, and one leaving it has its place drawn from the backdrop up. A whole-window redraw blends
    // the full background again.
    const PixelRect whole{0, 0, w, h};
    std::vector<PixelRect> rects{whole};
    bool over = false;
    if (fits && kept > 0) {
        DirtyRegion changed;
        for (size_t i = kept; i < base_states_.size(); ++i)
            changed.add(base_states_[i].box);
        for (size_t i = kept; i < n; ++i)
            changed.add(last_states_[i].box);
        rects = changed.rects(w, h);
        over = kept == base_states_.size() && !(rects.size() == 1 && rects[0] == whole);
    }
    const std::uint32_t end = vertex_at(n);
    SDL_SetRenderTarget(renderer_, base_);
    // The base is drawn again only when its objects change: the scaled copies its pictures need are not kept.
    painting_base_ = true;
    if (over)
        paint_range(rects, vertex_at(kept), end, Under::Kept);
    else
        paint_range(rects, 0, end, Under::Backdrop);
    painting_base_ = false;
    ++base_draws_;
    for (const PixelRect& r : rects)
        base_pixels_ += r.area();
    SDL_SetRenderTarget(renderer_, nullptr);
    base_states_.assign(last_states_.begin(), last_states_.begin() + static_cast<long>(n));
    base_vertex_ = end;
}

void SceneRenderer::paint(const std::vector<PixelRect>& rects) {
    paint_range(rects, base_vertex_, static_cast<std::uint32_t>(vertices_.size()),
                base_vertex_ > 0 ? Under::Base : Under::Backdrop);
}

bool SceneRenderer::copy_rects(const Item& it, SDL_FRect& dst, SDL_Rect& src) const {
    // Edges snap to whole pixels, each edge once: the slices of a framed picture and the tiles of a row then meet
    // exactly at any scale; sizes rounded on their own would leave a line of background between them.
    const float x0 = std::round(it.dst[0]), y0 = std::round(it.dst[1]);
    const float x1 = std::round(it.dst[0] + it.dst[2]), y1 = std::round(it.dst[1] + it.dst[3]);
    if (x1 <= x0 || y1 <= y0)
        return false;
    dst = {x0, y0, x1 - x0, y1 - y0};
    if (!it.texture)
        return true;
    int tw = 0, th = 0;
    SDL_QueryTexture(it.texture, nullptr, nullptr, &tw, &th);
    const float fw = static_cast<float>(tw), fh = static_cast<float>(th);
    src = {static_cast<int>(std::lround(it.src[0] * fw)), static_cast<int>(std::lround(it.src[1] * fh)),
           std::max(1, static_cast<int>(std::lround((it.src[2] - it.src[0]) * fw))),
           std::max(1, static_cast<int>(std::lround((it.src[3] - it.src[1]) * fh)))};
    return true;
}

bool SceneRenderer::large(int w, int h) const {
    return static_cast<long>(w) * h * 8 > static_cast<long>(width_) * height_;
}

bool SceneRenderer::scaled_large(const Item& it) const {
    SDL_FRect dst;
    SDL_Rect src;
    if (!it.copy || !it.texture || !copy_rects(it, dst, src))
        return false;
    const int w = static_cast<int>(std::lround(dst.w)), h = static_cast<int>(std::lround(dst.h));
    return (w != src.w || h != src.h) && large(w, h);
}

void SceneRenderer::copy(const Item& it) {
    SDL_FRect dst;
    SDL_Rect src;
    if (!copy_rects(it, dst, src))
        return;
    if (!it.texture) {
        SDL_SetRenderDrawColor(renderer_, it.color[0], it.color[1], it.color[2], it.color[3]);
        SDL_SetRenderDrawBlendMode(renderer_, it.color[3] == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderFillRectF(renderer_, &dst);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        return;
    }
    SDL_Texture* texture = it.texture;
    const SDL_Rect* from = &src;
    int flip = it.flip;
    const int w = static_cast<int>(std::lround(dst.w)), h = static_cast<int>(std::lround(dst.h));
    // Scaled or turned (a card in flight), a picture is drawn from a copy made at that size and turn: the software
    // renderer scales and turns through a picture of its own made for every copy, of the whole size even where
    // only a corner is drawn again.
    if (retained_ && (w != src.w || h != src.h || flip)) {
        if (SDL_Texture* t = scaled(it.texture, src, w, h, flip)) {
            texture = t;
            from = nullptr;
            flip = 0;
        }
    }
    SDL_SetTextureColorMod(texture, it.color[0], it.color[1], it.color[2]);
    SDL_SetTextureAlphaMod(texture, it.color[3]);
    // An opaque picture drawn at full strength covers what is under it: a plain copy, no blend.
    SDL_SetTextureBlendMode(texture, it.color[3] == 255 && TextureTag::opaque(texture) ? SDL_BLENDMODE_NONE
                                                                                       : SDL_BLENDMODE_BLEND);
    if (flip)
        SDL_RenderCopyExF(renderer_, texture, from, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    else
        SDL_RenderCopyF(renderer_, texture, from, &dst);
}

SceneRenderer::ScaledKey SceneRenderer::scaled_key(SDL_Texture* texture, const SDL_Rect& src, int w, int h, int flip) {
    auto pair = [](int a, int b) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
    };
    return {TextureTag::of(texture), pair(src.x, src.y), pair(src.w, src.h), pair(w, h),
            static_cast<std::uint64_t>(flip)};
}

bool SceneRenderer::kept_scaled(const Item& it) const {
    SDL_FRect dst;
    SDL_Rect src;
    if (!copy_rects(it, dst, src))
        return false;
    const auto found = scaled_.find(scaled_key(it.texture, src, static_cast<int>(std::lround(dst.w)),
                                               static_cast<int>(std::lround(dst.h)), it.flip));
    return found != scaled_.end() && found->second.texture;
}

SDL_Texture* SceneRenderer::scaled(SDL_Texture* texture, const SDL_Rect& src, int w, int h, int flip) {
    // Every scaled copy is made from a picture scaled whole: scaling while clipping would sample other points of
    // the picture, and a place drawn again would differ from the same place drawn in a whole frame.
    // 2 MiB of them are kept (a busy table keeps about 0.5 M pixels); a size seen once may be a step of an
    // animation, and a picture drawn only into the base is drawn again rarely: those are let go at the end of the
    // frame. A small picture (a card, a coin) is kept at once, as a flight passes through the same sizes each time;
    // a large one (a background) is kept at once too, up to twice the window, as a clipped part of it cannot be
    // drawn scaled on its own, and the base, drawn again whenever a steady object joins it, needs it each time.
    constexpr long kMaxPixels = 1l << 19;
    constexpr long kSmallPixels = 128 * 128;
    const std::uint64_t tag = TextureTag::of(texture);
    if (!tag || w <= 0 || h <= 0 || w > 4096 || h > 4096)
        return nullptr;
    Scaled& s = scaled_[scaled_key(texture, src, w, h, flip)];
    s.last_used = frame_no_;
    if (s.texture)
        return s.texture;
    s.pixels = static_cast<long>(w) * h;
    s.large = large(w, h);
    const bool keep = s.large ? large_pixels_ + s.pixels <= 2l * width_ * height_
                              : (!painting_base_ && (++s.uses >= 2 || s.pixels <= kSmallPixels) &&
                                 scaled_pixels_ + s.pixels <= kMaxPixels);
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer_, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(renderer_);
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t)
        return nullptr;
    SDL_SetRenderTarget(renderer_, t);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_RenderCopyEx(renderer_, texture, &src, nullptr, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    TextureTag::tag(t, TextureTag::opaque(texture));
    if (!keep) {
        transient_.push_back(t);
        return t;
    }
    s.texture = t;
    (s.large ? large_pixels_ : scaled_pixels_) += s.pixels;
    return t;
}

long SceneRenderer::text_bytes() const {
    return text_->bytes();
}

void SceneRenderer::forget_scaled() {
    // Sizes not drawn for a few seconds go.
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (frame_no_ - it->second.last_used > 180) {
            if (it->second.texture) {
                SDL_DestroyTexture(it->second.texture);
                (it->second.large ? large_pixels_ : scaled_pixels_) -= it->second.pixels;
            }
            it = scaled_.erase(it);
        } else {
            ++it;
        }
    }
}

void SceneRenderer::paint_range(const std::vector<PixelRect>& rects, std::uint32_t from, std::uint32_t to,
                                Under under) {
    for (const PixelRect& d : rects) {
        SDL_Rect r = sdl_rect(d);
        SDL_RenderSetClipRect(renderer_, &r);
        if (under == Under::Base) {
            SDL_RenderCopy(renderer_, base_, &r, &r);
        } else if (under == Under::Backdrop) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, kBackdrop.r, kBackdrop.g, kBackdrop.b, kBackdrop.a);
            SDL_RenderFillRect(renderer_, &r);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        }
        PixelRect current = d;
        for (const Item& item : items_) {
            if (item.first + item.count <= from || item.first >= to || !item.box.intersects(d))
                continue;
            Item it = item;
            const std::uint32_t first = std::max(it.first, from), last = std::min(it.first + it.count, to);
            it.first = first;
            it.count = last - first;
            const PixelRect clip = it.clipped ? it.clip.intersected(d) : d;
            if (clip.empty())
                continue;
            if (!(clip == current)) {
                SDL_Rect c = sdl_rect(clip);
                SDL_RenderSetClipRect(renderer_, &c);
                current = clip;
            }
            if (it.copy)
                copy(it);
            else
                SDL_RenderGeometry(renderer_, it.texture, vertices_.data() + it.first, static_cast<int>(it.count),
                                   nullptr, 0);
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SceneRenderer::push(const CanvasEntry& e, SDL_Texture* texture, const std::vector<ShapeVertex>& tris, Color color,
                         bool clipped, const PixelRect& clip) {
    if (tris.empty() || (clipped && clip.empty()))
        return;
    const SDL_Color c{byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
    const auto first = static_cast<std::uint32_t>(vertices_.size());
    // What a piece is drawn with besides its vertices: the picture (by its tag, never reused) and the clip.
    PieceHash with;
    with.add(TextureTag::of(texture));
    with.add(texture);
    with.add(clipped);
    if (clipped)
        with.add(clip);
    for (const ShapeVertex& v : tris) {
        const Vec2 p = e.transform.apply(v.pos);
        vertices_.push_back({{p.x, p.y}, c, {v.uv.x, v.uv.y}});
    }
    auto box_of_vertices = [&](std::uint32_t from, std::uint32_t n) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (std::uint32_t i = from; i < from + n; ++i) {
            const SDL_FPoint& p = vertices_[i].position;
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        // One pixel more on each side: smooth scaling reaches a little past the edge.
        PixelRect box{static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1,
                      static_cast<int>(std::ceil(x1)) + 1, static_cast<int>(std::ceil(y1)) + 1};
        return clipped ? box.intersected(clip) : box;
    };
    // Quads laid out as (a, b, c, a, c, d) that stay upright on screen are copied as rectangles.
    auto upright = [&](std::uint32_t q) {
        const SDL_Vertex* v = &vertices_[q];
        auto near = [](float x, float y) { return std::fabs(x - y) < 1e-3f; };
        auto same = [&](const SDL_Vertex& m, const SDL_Vertex& n) {
            return near(m.position.x, n.position.x) && near(m.position.y, n.position.y) &&
                   near(m.tex_coord.x, n.tex_coord.x) && near(m.tex_coord.y, n.tex_coord.y);
        };
        const SDL_Vertex &a = v[0], &b = v[1], &cc = v[2], &d = v[5];
        return same(v[3], a) && same(v[4], cc) && near(a.position.y, b.position.y) &&
               near(b.position.x, cc.position.x) && near(cc.position.y, d.position.y) &&
               near(d.position.x, a.position.x) && near(a.tex_coord.y, b.tex_coord.y) &&
               near(b.tex_coord.x, cc.tex_coord.x) && near(cc.tex_coord.y, d.tex_coord.y) &&
               near(d.tex_coord.x, a.tex_coord.x);
    };
    const auto count = static_cast<std::uint32_t>(tris.size());
    const std::uint32_t end = first + count;
    for (std::uint32_t q = first; q < end;) {
        if (q + 6 <= end && upright(q)) {
            const SDL_Vertex &a = vertices_[q], &cc = vertices_[q + 2];
            Item it{texture, clip, clipped, q, 6, box_of_vertices(q, 6)};
            it.copy = true;
            it.dst[0] = std::min(a.position.x, cc.position.x);
            it.dst[1] = std::min(a.position.y, cc.position.y);
            it.dst[2] = std::fabs(cc.position.x - a.position.x);
            it.dst[3] = std::fabs(cc.position.y - a.position.y);
            it.src[0] = std::min(a.tex_coord.x, cc.tex_coord.x);
            it.src[1] = std::min(a.tex_coord.y, cc.tex_coord.y);
            it.src[2] = std::max(a.tex_coord.x, cc.tex_coord.x);
            it.src[3] = std::max(a.tex_coord.y, cc.tex_coord.y);
            it.flip = ((a.position.x < cc.position.x) != (a.tex_coord.x < cc.tex_coord.x) ? SDL_FLIP_HORIZONTAL : 0) |
                      ((a.position.y < cc.position.y) != (a.tex_coord.y < cc.tex_coord.y) ? SDL_FLIP_VERTICAL : 0);
            it.color[0] = c.r;
            it.color[1] = c.g;
            it.color[2] = c.b;
            it.color[3] = c.a;
            q += 6;
            if (it.dst[2] <= 0 || it.dst[3] <= 0)
                continue;
            entry_box_ = entry_box_.united(it.box);
            PieceHash h = with;
            h.add(it.dst);
            h.add(it.src);
            h.add(it.flip);
            h.add(it.color);
            add_piece(h, it.box);
            items_.push_back(it);
            continue;
        }
        // A triangle, a piece of its own: a fill that runs down changes only its last one.
        const PixelRect box = box_of_vertices(q, 3);
        PieceHash h = with;
        h.bytes(&vertices_[q], 3 * sizeof(SDL_Vertex));
        add_piece(h, box);
        entry_box_ = entry_box_.united(box);
        Item* last = items_.empty() ? nullptr : &items_.back();
        if (last && !last->copy && last->texture == texture && last->clipped == clipped &&
            (!clipped || last->clip == clip) && last->first + last->count == q) {
            last->count += 3;
            last->box = last->box.united(box);
        } else {
            items_.push_back({texture, clip, clipped, q, 3, box});
        }
        q += 3;
    }
}

void SceneRenderer::push_rect(const CanvasEntry& e, SDL_Texture* texture, Vec2 tl, Vec2 br, Color color, bool clipped,
                              const PixelRect& clip) {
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
    const ShapeVertex a{tl, {0, 0}}, b{{br.x, tl.y}, {1, 0}}, c{br, {1, 1}}, d{{tl.x, br.y}, {0, 1}};
    for (const ShapeVertex& v : {a, b, c, a, c, d})
        scratch_.push_back(v);
    push(e, texture, scratch_, color, clipped, clip);
}

namespace {
// The entry's own clip as a pixel rectangle.
bool entry_clip(const CanvasFrame& f, const CanvasEntry& e, PixelRect& out) {
    if (e.clip < 0)
        return false;
    const ClipRect& c = f.clips[static_cast<size_t>(e.clip)];
    out = {c.x, c.y, c.x + c.w, c.y + c.h};
    return true;
}
} // namespace

void SceneRenderer::draw_image(const CanvasEntry& e, const Image& img) {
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
    const float fill = e.drawn_fill(img);
    // A name the atlas does not know draws as a plain rectangle of the colour.
    ImageShape::build(e.object->size, img.fill_method, fill, sp ? sp->border : Vec2{}, sp ? sp->border_uv : Vec2{},
                      scratch_);
    PixelRect clip;
    const bool clipped = entry_clip(*frame_, e, clip);
    push(e, sp ? sp->texture : nullptr, scratch_, c, clipped, clip);
}

void SceneRenderer::draw_text(const CanvasEntry& e, const Text& t) {
    if (t.text.empty())
        return;
    const Color c = mul(t.color, e.tint);
    if (c.a <= 0.002f)
        return;
    const int px = static_cast<int>(std::lround(static_cast<float>(t.font_size) * view_.scale));
    if (px < 3)
        return;
    const Vec2 size = e.object->size;
    const int wrap = std::max(1, static_cast<int>(size.x * view_.scale));
    const TextImage* ti = text_->get(t.text, px, t.bold, c, wrap, t.align, t.rich, t.one_line);
    if (!ti)
        return;
    const float wc = static_cast<float>(ti->w) / view_.scale, hc = static_cast<float>(ti->h) / view_.scale;
    const float x0 = t.align == Align::Left ? -size.x / 2 : t.align == Align::Right ? size.x / 2 - wc : -wc / 2;
    PixelRect clip;
    const bool clipped = entry_clip(*frame_, e, clip);
    push_rect(e, ti->texture, {x0, hc / 2}, {x0 + wc, -hc / 2}, {1, 1, 1, c.a}, clipped, clip);
}

void SceneRenderer::draw_field(const CanvasEntry& e, const InputField& f) {
    const Object& o = *e.object;
    const Image* bg = e.parts.image;
    PixelRect outer;
    const bool outer_clipped = entry_clip(*frame_, e, outer);
    if (!bg) {
        if (const Sprite* sp = atlas_->find("input")) {
            ImageShape::build(o.size, FillMethod::None, 1, sp->border, sp->border_uv, scratch_);
            push(e, sp->texture, scratch_, e.tint, outer_clipped, outer);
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
    PixelRect clip = box_of(e.transform, {o.size.x / 2 - pad / 2, o.size.y / 2});
    if (outer_clipped)
        clip = clip.intersected(outer);
    float x0 = -o.size.x / 2 + pad;
    float wc = 0;
    if (!shown.empty() && px >= 3) {
        Color c = mul(ink, e.tint);
        if (placeholder)
            c.a *= 0.5f;
        // Typed text is shown as typed: no markup.
        if (const TextImage* ti = text_->get(shown, px, false, c, 0, Align::Left, false)) {
            wc = static_cast<float>(ti->w) / view_.scale;
            const float hc = static_cast<float>(ti->h) / view_.scale;
            // A long entry shows its end, where the caret is.
            if (f.focused && !placeholder && wc > o.size.x - 2 * pad)
                x0 = o.size.x / 2 - pad - wc;
            push_rect(e, ti->texture, {x0, hc / 2}, {x0 + wc, -hc / 2}, {1, 1, 1, c.a}, true, clip);
        }
    }
    if (f.focused && (SDL_GetTicks() / kCaretBlinkMs) % 2 == 0) {
        const float x = x0 + (placeholder ? 0 : wc) + 1;
        push_rect(e, nullptr, {x, font * 0.6f}, {x + 2, -font * 0.6f}, mul(ink, e.tint), true, clip);
    }
}

void SceneRenderer::draw_slider(const CanvasEntry& e, const Slider& s) {
    const Object& o = *e.object;
    const float w = o.size.x, h = o.size.y;
    const float t = s.max > s.min ? std::clamp((s.value() - s.min) / (s.max - s.min), 0.0f, 1.0f) : 0.0f;
    PixelRect clip;
    const bool clipped = entry_clip(*frame_, e, clip);
    const Sprite* track = atlas_->find("slider");
    if (!e.parts.image && track) {
        ImageShape::build(o.size, FillMethod::None, 1, track->border, track->border_uv, scratch_);
        push(e, track->texture, scratch_, mul({0.3f, 0.3f, 0.35f, 1}, e.tint), clipped, clip);
    }
    const float fill_w = std::max(h, w * t);
    if (track) {
        ImageShape::build({fill_w, h}, FillMethod::None, 1, track->border, track->border_uv, scratch_);
        for (auto& v : scratch_)
            v.pos.x += -w / 2 + fill_w / 2;
        push(e, track->texture, scratch_, mul({0.98f, 0.78f, 0.25f, 1}, e.tint), clipped, clip);
    }
    if (const Sprite* knob = atlas_->find("circle")) {
        const float r = h * 0.85f;
        const float x = -w / 2 + t * w;
        push_rect(e, knob->texture, {x - r, r}, {x + r, -r}, mul({0.2f, 0.2f, 0.25f, 1}, e.tint), clipped, clip);
        push_rect(e, knob->texture, {x - r * 0.8f, r * 0.8f}, {x + r * 0.8f, -r * 0.8f}, e.tint, clipped, clip);
    }
}

void SceneRenderer::draw_entry(const CanvasEntry& e) {
    const CanvasParts& p = e.parts;
    if (p.image)
        draw_image(e, *p.image);
    if (p.field)
        draw_field(e, *p.field);
    if (p.slider)
        draw_slider(e, *p.slider);
    if (p.text)
        draw_text(e, *p.text);
}

} // namespace eng::sdl
