/*
 * Draws the game's pictures in code and hands them out as SDL textures by name. Start-up runs a
 * list of painters, each filling a Bitmap, and add() uploads the result and files it under its
 * name; card faces join later, when find() misses and the name reads as a rank and a suit.
 * Downloaded images take a second path, picture(), which is keyed by the image's address and holds
 * the image only weakly. Both paths make a round version on first request and fall back to the
 * plain one if that fails. A frame counter ties the calls together: find() stamps what it returns,
 * and end_frame() lets go of faces unused for a while.
 */
#include "platform/sdl/SpriteAtlas.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/Log.h"
#include "platform/sdl/Bitmap.h"
#include "platform/sdl/TextCache.h"
#include "platform/sdl/TextureTag.h"

namespace eng::sdl {
namespace {

// Frames between two clean-up sweeps in end_frame(), so that the maps are not walked on each
// frame.
constexpr long kKeepFrames = 120;
// A card name is one of these ranks followed by one letter of kSuits, as in "10h"; card() turns
// down other names.
const char* const kRanks[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
const char kSuits[] = {'s', 'c', 'h', 'd'};

Color grey(float v, float a = 1) {
    return {v, v, v, a};
}
// Darkens the colour but leaves its opacity alone.
Color shade(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// A text centred on (cx, cy); `flip` turns it upside down (the lower corner of a card).
void text_onto(Bitmap& bm, TextCache& fonts, const std::string& text, int px, bool bold, Color color, float cx,
               float cy, bool flip = false) {
    // The line comes back as a surface this function must free; it gives nothing to draw on
    // failure, and the picture is then left without the text.
    SDL_Surface* raw = fonts.render_line(text, px, bold, color);
    if (!raw)
        return;
    // Converting to RGBA32 fixes the byte order as r, g, b, a, which the loop below relies on when
    // it reads p[0] to p[3].
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s)
        return;
    SDL_LockSurface(s);
    // The top left corner is rounded to a whole pixel so that the glyphs are copied without
    // resampling: a text 31 wide centred on 22 starts at 6.5, which rounds to 7.
    const int x0 = static_cast<int>(std::lround(cx - static_cast<float>(s->w) / 2));
    const int y0 = static_cast<int>(std::lround(cy - static_cast<float>(s->h) / 2));
    for (int y = 0; y < s->h; ++y) {
        // Rows are found by pitch, not by width times 4, because SDL may pad them.
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            const Uint8* p = row + x * 4;
            if (!p[3])
                continue;
            // Turning both axes gives a half turn, as on a real card; turning only one would give
            // mirrored letters.
            const int dx = flip ? s->w - 1 - x : x, dy = flip ? s->h - 1 - y : y;
            // The colour goes in with opacity 1 and the glyph's own alpha is passed as the
            // coverage, so that the alpha counts once.
            bm.blend(x0 + dx, y0 + dy, {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1}, p[3] / 255.0f);
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
}

// A suit symbol filling a box of `size` centred on (cx, cy); `flip` turns it upside down.
void suit_onto(Bitmap& bm, char suit, float cx, float cy, float size, Color c, bool flip = false) {
    const float k = flip ? -1.0f : 1.0f;
    // Maps the symbol's own coordinates, about -0.5 to 0.5 with y downwards, to pixels. Only y is
    // reversed for `flip`: the symbols are the same left and right, so this equals a half turn.
    // With size 20 the heart's tip at 0.48 lies 9.6 px below the centre, or 9.6 px above it when
    // flipped.
    auto P = [&](float x, float y) { return Vec2{cx + x * size, cy + k * y * size}; };
    auto disc = [&](float x, float y, float r) {
        const Vec2 p = P(x, y);
        bm.circle(p.x, p.y, r * size, c);
    };
    // Each symbol is put together from overlapping discs and polygons of one colour. The card inks
    // are opaque, so the overlaps do not show; a see-through colour could show them.
    switch (suit) {
    case 'h':
        disc(-0.24f, -0.2f, 0.27f);
        disc(0.24f, -0.2f, 0.27f);
        bm.polygon({P(-0.5f, -0.12f), P(0.5f, -0.12f), P(0, 0.48f)}, c);
        break;
    case 'd':
        bm.polygon({P(0, -0.5f), P(0.38f, 0), P(0, 0.5f), P(-0.38f, 0)}, c);
        break;
    case 's':
        disc(-0.24f, 0.1f, 0.26f);
        disc(0.24f, 0.1f, 0.26f);
        bm.polygon({P(-0.49f, 0.03f), P(0.49f, 0.03f), P(0, -0.5f)}, c);
        bm.polygon({P(0, 0.05f), P(-0.18f, 0.5f), P(0.18f, 0.5f)}, c);
        break;
    case 'c':
        disc(0, -0.24f, 0.22f);
        disc(-0.25f, 0.08f, 0.22f);
        disc(0.25f, 0.08f, 0.22f);
        disc(0, 0, 0.13f);
        bm.polygon({P(0, -0.02f), P(-0.18f, 0.5f), P(0.18f, 0.5f)}, c);
        break;
    default:
        break;
    }
}

// Colour of see-through pixels taken from their neighbours, so that scaling shows no dark fringe.
void bleed(Bitmap& bm) {
    auto& px = bm.rgba();
    const int w = bm.width(), h = bm.height();
    // Each pass carries colour one pixel further, so three passes give a border of up to three
    // pixels round the drawn shape. Alpha is not touched, and the added colour shows only when a
    // scaler mixes neighbouring pixels.
    for (int pass = 0; pass < 3; ++pass) {
        // Results go to a copy, so that a pass reads only what the pass before it left. Written in
        // place, a colour would run along the whole row in a single pass.
        std::vector<std::uint8_t> next = px;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
                // Only pixels with neither alpha nor colour are filled; one filled by an earlier
                // pass has colour and is kept as it is.
                if (px[i + 3] != 0 || px[i] || px[i + 1] || px[i + 2])
                    continue;
                int r = 0, g = 0, b = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                            continue;
                        const size_t j =
                            (static_cast<size_t>(ny) * static_cast<size_t>(w) + static_cast<size_t>(nx)) * 4;
                        // Empty neighbours are left out of the average, or they would pull it to
                        // black. An opaque black neighbour does count, since its alpha is not
                        // zero.
                        if (px[j + 3] == 0 && !px[j] && !px[j + 1] && !px[j + 2])
                            continue;
                        r += px[j];
                        g += px[j + 1];
                        b += px[j + 2];
                        ++n;
                    }
                // The plain mean of the neighbours that have colour: reds of 200 and 100 give 150.
                // With none in reach the pixel waits for the next pass.
                if (n) {
                    next[i] = static_cast<std::uint8_t>(r / n);
                    next[i + 1] = static_cast<std::uint8_t>(g / n);
                    next[i + 2] = static_cast<std::uint8_t>(b / n);
                }
            }
        px.swap(next);
    }
}

// Repeatable grain for the felt.
float grain(int x, int y) {
    // A hash of the pixel's position, in unsigned numbers because the products are meant to wrap
    // round. The same x and y give the same value, from 0 to 1 with both ends included; (0, 0)
    // gives 0.
    std::uint32_t v = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    v = (v ^ (v >> 13)) * 1274126177u;
    return static_cast<float>((v ^ (v >> 16)) & 0xffff) / 65535.0f;
}

Bitmap rounded(int w, int h, float radius, const Bitmap::Paint& paint) {
    Bitmap bm(w, h);
    bm.rounded_rect(0, 0, static_cast<float>(w), static_cast<float>(h), radius, paint);
    return bm;
}

Bitmap framed(int w, int h, float radius, float line, Color fill, Color edge) {
    Bitmap bm(w, h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    bm.rounded_rect(0, 0, fw, fh, radius, edge);
    bm.rounded_rect(line, line, fw - line, fh - line, std::max(0.0f, radius - line), fill);
    return bm;
}

// A coin is painted from the outside in, each smaller shape over the one before: rim, light disc,
// groove, coloured face. The shading darkens downwards, so a face with red 0.9 has 0.9 * 0.9 =
// 0.81 at half height. An empty letter gives a star instead.
Bitmap coin(Color face, const std::string& letter, TextCache& fonts) {
    Bitmap bm(96, 96);
    bm.circle(48, 48, 47, grey(0.62f));
    bm.ellipse(48, 48, 44, 44, [](float, float y) { return grey(1.0f - 0.25f * y / 96); });
    bm.ring(48, 48, 38, 34, grey(0.7f));
    bm.ellipse(48, 48, 34, 34, [face](float, float y) { return shade(face, 1.0f - 0.2f * y / 96); });
    if (!letter.empty())
        text_onto(bm, fonts, letter, 40, true, grey(1), 48, 48);
    else
        bm.polygon({{48, 22}, {55, 40}, {74, 40}, {59, 52}, {65, 71}, {48, 59}, {31, 71}, {37, 52}, {22, 40}, {41, 40}},
                   grey(1));
    return bm;
}

} // namespace

namespace {
// The picture of the window's icon.
constexpr const char* kIcon = "Ah_hl";
// Pictures up to this many pixels may be asked for round: the seats' pictures (128 x 128), not the cards.
constexpr long kRoundable = 128 * 128;
// A card face not asked for in this many frames (about 6 s of motion) is let go; it is drawn again, from its
// blank, when it shows.
constexpr long kCardFrames = 360;
// The pictures a scene may ask for round; the others are drawn as they are.
bool roundable(const std::string& name) {
    return name.starts_with("coin") || name.starts_with("avatar");
}
} // namespace

// The members are set before generate() runs, which needs both of them. The atlas also has to be
// destroyed before the renderer, since its destructor destroys textures that belong to that
// renderer.
SpriteAtlas::SpriteAtlas(SDL_Renderer* renderer, TextCache& text) : renderer_(renderer), text_(text) {
    const Uint32 t0 = SDL_GetTicks();
    generate();
    // Drawing the pictures left tens of MiB of freed working pictures in the heap: give them back.
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    // The count is of the pictures that got a texture, because add() does not file the others.
    Log::write("sprites: " + std::to_string(sprites_.size()) + " drawn in " + std::to_string(SDL_GetTicks() - t0) +
               " ms");
}

// The textures are plain SDL handles that nothing else frees. The plain one is present in each
// entry, since entries are made only after a successful upload; the round one exists only if it
// was asked for.
SpriteAtlas::~SpriteAtlas() {
    for (auto& [name, k] : sprites_) {
        SDL_DestroyTexture(k.sprite.texture);
        if (k.round.texture)
            SDL_DestroyTexture(k.round.texture);
    }
    for (auto& [key, d] : pictures_) {
        SDL_DestroyTexture(d.sprite.texture);
        if (d.round.texture)
            SDL_DestroyTexture(d.round.texture);
    }
}

// An estimate at four bytes a pixel, for textures as well as kept bitmaps. One card face of 120 x
// 168 comes to 80640 bytes.
long SpriteAtlas::bytes() const {
    long total = 0;
    auto texture = [](const Sprite& s) { return s.texture ? 4l * s.w * s.h : 0l; };
    for (const auto& [name, k] : sprites_)
        total += (k.bitmap ? 4l * k.bitmap->width() * k.bitmap->height() : 0l) + texture(k.sprite) + texture(k.round);
    for (const auto& [key, d] : pictures_)
        total += texture(d.sprite) + texture(d.round);
    return total;
}

SDL_Texture* SpriteAtlas::upload(const Bitmap& bm) {
    // The surface only borrows the bitmap's memory, so `bm` must stay alive and unchanged until
    // the texture is made, which copies the pixels. The const_cast is there because SDL takes a
    // non-const pointer; the pixels are only read here.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(bm.rgba().data()), bm.width(),
                                                        bm.height(), 32, bm.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s)
        return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        const auto& px = bm.rgba();
        // Looks at each fourth byte, the alpha, and stops at the first that is not 255. A single
        // see-through pixel is enough to make the picture count as not opaque.
        bool opaque = true;
        for (size_t i = 3; i < px.size() && opaque; i += 4)
            opaque = px[i] == 255;
        TextureTag::tag(t, opaque);
    } else {
        // The null texture is passed on to the caller, and each caller checks it before using the
        // picture.
        Log::write(std::string("sprites: texture not made: ") + SDL_GetError());
    }
    return t;
}

// Takes the bitmap by value because it changes the pixels (bleed) and may then move them into the
// entry. Bleeding has to come before the upload, or the texture would not have the filled edge
// colours.
void SpriteAtlas::add(const std::string& name, Bitmap bm, Vec2 border, int border_px) {
    bleed(bm);
    Kept k;
    k.sprite.texture = upload(bm);
    k.sprite.w = bm.width();
    k.sprite.h = bm.height();
    k.sprite.border = border;
    // The border as a share of the picture, separately for each axis: 16 px of a 64 x 32 badge are
    // 0.25 across but 0.5 down.
    if (border_px > 0)
        k.sprite.border_uv = {static_cast<float>(border_px) / static_cast<float>(bm.width()),
                              static_cast<float>(border_px) / static_cast<float>(bm.height())};
    // The texture holds the picture; a copy is kept only where a round version may be asked for (a coin or an
    // avatar, at most the size of a seat's picture) and for the window's icon.
    if (name == kIcon || (roundable(name) && static_cast<long>(bm.width()) * bm.height() <= kRoundable))
        k.bitmap = std::make_unique<Bitmap>(std::move(bm));
    // A picture without a texture is not filed. find() then returns null for it, card() reports
    // failure, and a picture already under that name stays in use.
    if (!k.sprite.texture)
        return;
    auto old = sprites_.find(name);
    if (old != sprites_.end())
        SDL_DestroyTexture(old->second.sprite.texture);
    sprites_[name] = std::move(k);
}

// Returns null for an unknown name or a failed drawing. The pointer leads into the map's entry, so
// ask again each frame instead of keeping it: end_frame() may erase a face. Asking also counts as
// use and puts off that erasure.
const Sprite* SpriteAtlas::find(const std::string& name, bool round) {
    auto it = sprites_.find(name);
    if (it == sprites_.end()) {
        if (!card(name))
            return nullptr;
        // card() returned true, so the entry exists and the new iterator can be used unchecked.
        it = sprites_.find(name);
        // Marks the entry as one that end_frame() may drop. Start-up pictures are without the mark
        // because find() could not draw them again.
        it->second.card = true;
    }
    Kept& k = it->second;
    k.last_used = frame_;
    if (!round)
        return &k.sprite;
    // The round version is made once, from a copy, as masking changes the pixels and the kept
    // bitmap is needed unchanged for the window's icon. A name without a kept bitmap gets its
    // plain picture; so does one whose upload failed, and that upload is tried again on the next
    // request.
    if (!k.round.texture && k.bitmap) {
        Bitmap copy = *k.bitmap;
        copy.mask_round();
        k.round = {upload(copy), copy.width(), copy.height(), {}, {}};
    }
    return k.round.texture ? &k.round : &k.sprite;
}

const Sprite* SpriteAtlas::picture(const std::shared_ptr<const ImageData>& image, bool round) {
    // The sizes are multiplied as size_t, as a large image could overflow an int. A buffer shorter
    // than width * height * 4 is turned down here, before anything is copied from it.
    if (!image || image->width <= 0 || image->height <= 0 ||
        image->rgba.size() < static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4)
        return nullptr;
    auto it = pictures_.find(image.get());
    // The map's key is a bare address, which says nothing about whether the same image still lives
    // there. The weak pointer does: it gives null or another owner's image if the old one has
    // gone.
    if (it != pictures_.end() && it->second.source.lock() != image) {
        // The address was reused by another picture.
        SDL_DestroyTexture(it->second.sprite.texture);
        if (it->second.round.texture)
            SDL_DestroyTexture(it->second.round.texture);
        pictures_.erase(it);
        // Leads on into the branch below, which makes a fresh entry for the new image.
        it = pictures_.end();
    }
    if (it == pictures_.end()) {
        Bitmap bm(image->width, image->height);
        bm.rgba() = image->rgba;
        // Cuts off bytes beyond the picture, so that the bitmap holds exactly four per pixel: 16
        // for a 2 x 2 image.
        bm.rgba().resize(static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4);
        Downloaded d;
        // Held weakly, so the cache does not keep a downloaded image in memory after its owners
        // have let it go.
        d.source = image;
        d.sprite = {upload(bm), bm.width(), bm.height(), {}, {}};
        // Nothing is filed on failure, so the next call tries the upload again.
        if (!d.sprite.texture)
            return nullptr;
        it = pictures_.emplace(image.get(), std::move(d)).first;
    }
    Downloaded& d = it->second;
    if (!round)
        return &d.sprite;
    // Built from the image itself, which the caller holds during the call; no second copy of the
    // pixels has to be kept for this, unlike for the named sprites.
    if (!d.round.texture) {
        Bitmap bm(image->width, image->height);
        bm.rgba() = image->rgba;
        bm.rgba().resize(static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4);
        bm.mask_round();
        d.round = {upload(bm), bm.width(), bm.height(), {}, {}};
    }
    return d.round.texture ? &d.round : &d.sprite;
}

// To be called once per frame, after the drawing, since it may destroy textures that the frame's
// sprites still point to. The card limit is counted in these calls, not in time.
void SpriteAtlas::end_frame() {
    // The counter goes up on each call, but the sweep runs only at 120, 240, 360 and so on.
    if (++frame_ % kKeepFrames != 0)
        return;
    // A hundred and four faces take 8 MiB; a deal shows a few of them.
    bool freed = false;
    for (auto it = sprites_.begin(); it != sprites_.end();) {
        Kept& k = it->second;
        // With a sweep every 120 frames, a face goes 361 to 480 frames after its last use. One
        // last used at frame 0 is exactly 360 old at frame 360 and stays; it goes at 480.
        if (k.card && frame_ - k.last_used > kCardFrames) {
            SDL_DestroyTexture(k.sprite.texture);
            if (k.round.texture)
                SDL_DestroyTexture(k.round.texture);
            // erase() gives the next entry, so the iterator is moved on only in the other branch.
            it = sprites_.erase(it);
            freed = true;
        } else {
            ++it;
        }
    }
    if (freed)
#ifdef __GLIBC__
        malloc_trim(0); // the faces' memory goes back rather than waiting in the heap
#endif
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (it->second.source.expired()) {
            SDL_DestroyTexture(it->second.sprite.texture);
            if (it->second.round.texture)
                SDL_DestroyTexture(it->second.round.texture);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
}

// The caller gets a new surface and has to free it. Null means that the face could not be drawn or
// the surface could not be made.
SDL_Surface* SpriteAtlas::icon_surface() {
    // Called for its effect: it draws the face if it is not there, either because it was not yet
    // asked for or because a sweep dropped it.
    find(kIcon);
    auto it = sprites_.find(kIcon);
    if (it == sprites_.end() || !it->second.bitmap)
        return nullptr;
    const Bitmap& bm = *it->second.bitmap;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, bm.width(), bm.height(), 32, SDL_PIXELFORMAT_RGBA32);
    if (s) {
        SDL_LockSurface(s);
        // Copied row by row because the surface's pitch may be wider than the bitmap's row, which
        // has no padding.
        for (int y = 0; y < bm.height(); ++y)
            std::copy_n(bm.rgba().data() + static_cast<size_t>(y) * static_cast<size_t>(bm.width()) * 4, bm.width() * 4,
                        static_cast<Uint8*>(s->pixels) + y * s->pitch);
        SDL_UnlockSurface(s);
    }
    return s;
}

namespace {
// The pictures drawn at start-up, each by a painter of its own. Backgrounds and frames are drawn light and
// neutral: the scenes tint them with their colour.

Bitmap felt(TextCache&) {
    Bitmap felt(480, 270);
    felt.fill([](float x, float y) {
        const float dx = (x - 240) / 240, dy = (y - 135) / 135;
        // Grain takes off up to a tenth of the light, and the second factor darkens towards the
        // edges: 1 in the middle, 1 - 0.42 * 1.6 = 0.328 at a corner.
        const float v = (0.9f + 0.1f * grain(static_cast<int>(x), static_cast<int>(y))) *
                        (1.0f - 0.42f * (dx * dx * 0.6f + dy * dy));
        return grey(v);
    });
    return felt;
}

Bitmap home(TextCache&) {
    Bitmap home(480, 270);
    home.fill([](float x, float y) {
        const float dx = (x - 240) / 240, dy = (y - 100) / 170;
        // Two sets of diagonal bands, 24 px apart, make a chequered pattern by whether their
        // numbers add up to an even sum. The 1000 keeps x - y positive (it goes down to about
        // -270); the cast cuts towards zero, so without it the band round zero would be twice as
        // wide.
        const bool lattice = (static_cast<int>((x + y) / 24) + static_cast<int>((x - y + 1000) / 24)) % 2 == 0;
        const float v = (lattice ? 1.0f : 0.93f) * (1.0f - 0.4f * (dx * dx * 0.5f + dy * dy));
        return grey(v);
    });
    return home;
}

// The table: a wooden rail round an oval of felt, over the room's felt; see-through outside.
Bitmap table(TextCache&) {
    const float k = 0.75f; // pixels per canvas unit
    Bitmap table(960, 540);
    // From canvas units, with the origin in the middle and y upwards, to pixels with y downwards.
    // The bitmap stands for a canvas of 1280 x 720: x = -575 becomes 48.75 and y = 292 becomes 51.
    auto X = [&](float cx) { return (cx + 640) * k; };
    auto Y = [&](float cy) { return (360 - cy) * k; };
    const float x0 = X(-575), x1 = X(575), y0 = Y(292), y1 = Y(-215);
    // Half the height as the radius makes both ends full half circles. Each inset below takes the
    // same amount off the radius, which keeps the outlines parallel.
    const float r = (y1 - y0) / 2;
    // A soft shadow of eight faint layers, the widest first, reaching 8 px past the table and
    // shifted 10 px down. It must come before the rail, which covers its middle.
    for (int i = 8; i >= 1; --i)
        table.rounded_rect(x0 - static_cast<float>(i), y0 + 10 - static_cast<float>(i), x1 + static_cast<float>(i),
                           y1 + 10 + static_cast<float>(i), r + static_cast<float>(i), Color{0, 0, 0, 0.06f});
    table.rounded_rect(x0, y0, x1, y1, r, [&](float, float y) {
        const float t = (y - y0) / (y1 - y0);
        return Color{0.5f - 0.18f * t, 0.29f - 0.12f * t, 0.14f - 0.06f * t, 1};
    });
    const float rail = 22;
    // The felt starts 3 px further in than this dark shape, which leaves a thin dark line between
    // wood and felt.
    table.rounded_rect(x0 + rail, y0 + rail, x1 - rail, y1 - rail, r - rail, Color{0.2f, 0.1f, 0.04f, 1});
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    table.rounded_rect(x0 + rail + 3, y0 + rail + 3, x1 - rail - 3, y1 - rail - 3, r - rail - 3, [&](float x, float y) {
        const float dx = (x - cx) / (x1 - x0), dy = (y - cy) / (y1 - y0);
        // At the far left and right dx is 0.5, so the light falls to 1 - 0.9 * 0.25 = 0.775. The
        // grain moves it by at most 0.025 either way.
        const float v =
            1.0f - 0.9f * (dx * dx + dy * dy) + 0.05f * (grain(static_cast<int>(x), static_cast<int>(y)) - 0.5f);
        return Color{0.07f * v, 0.46f * v, 0.26f * v, 1};
    });
    // The gold line is worked out on a bitmap of its own: a gold shape with a black one 2 px
    // further in. Drawn straight on the table, the inner shape would hide the felt.
    Bitmap line(table.width(), table.height());
    line.rounded_rect(x0 + rail + 14, y0 + rail + 14, x1 - rail - 14, y1 - rail - 14, r - rail - 14,
                      Color{0.9f, 0.75f, 0.35f, 1});
    line.rounded_rect(x0 + rail + 16, y0 + rail + 16, x1 - rail - 16, y1 - rail - 16, r - rail - 16, Color{0, 0, 0, 1});
    for (int y = 0; y < table.height(); ++y)
        for (int x = 0; x < table.width(); ++x) {
            const Color c = line.get(x, y);
            // Black marks the inside and is told from the gold by its red. The gold's alpha serves
            // as coverage, so the line's soft outer edge carries over.
            if (c.a > 0 && (c.r > 0.1f))
                table.blend(x, y, Color{0.9f, 0.75f, 0.35f, 0.55f}, c.a);
        }
    return table;
}

Bitmap button(TextCache&) {
    // A bright line on top, a dark one at the bottom and a slope between them, 0.86 at y = 32. The
    // colours are neutral so that a tint keeps this relief.
    return rounded(96, 64, 18, [](float, float y) {
        if (y < 3)
            return grey(1);
        if (y > 58)
            return grey(0.62f);
        return grey(0.97f - 0.22f * y / 64);
    });
}

Bitmap slider(TextCache&) {
    return rounded(48, 24, 12, [](float, float y) { return grey(0.75f + 0.25f * y / 24); });
}

Bitmap footer(TextCache&) {
    // The columns are all alike, so 8 px of width are enough for a strip that is stretched
    // sideways.
    Bitmap footer(8, 80);
    footer.fill([](float, float y) { return y < 3 ? grey(1) : grey(0.95f - 0.25f * y / 80); });
    return footer;
}

Bitmap circle(TextCache&) {
    Bitmap disc(128, 128);
    disc.circle(64, 64, 63.5f, grey(1));
    return disc;
}

// The online mark of a friend: a coloured dot with a dark rim.
Bitmap dot(Color color) {
    Bitmap dot(32, 32);
    dot.circle(16, 16, 15.5f, Color{0, 0, 0, 0.6f});
    dot.circle(16, 16, 12.5f, color);
    return dot;
}

Bitmap ring(Color color) {
    Bitmap ring(128, 128);
    ring.ring(64, 64, 63, 54, color);
    ring.ring(64, 64, 54, 52, Color{0, 0, 0, 0.35f});
    return ring;
}

Bitmap avatar_frame(TextCache&) {
    Bitmap frame(128, 128);
    frame.ring(64, 64, 63, 56, grey(1));
    frame.ring(64, 64, 56, 54, grey(0.55f));
    return frame;
}

Bitmap spinner(TextCache&) {
    Bitmap spinner(96, 96);
    // Twelve dots clockwise from the top, from faint to solid, so the picture seems to chase its
    // tail when turned. Dot 3 sits at the right, at (82, 48), with opacity 0.15 + 0.85 * 3 / 11,
    // about 0.38.
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / 12;
        spinner.circle(48 + 34 * std::sin(a), 48 - 34 * std::cos(a), 6.5f,
                       grey(1, 0.15f + 0.85f * static_cast<float>(i) / 11));
    }
    return spinner;
}

// A simple avatar for a seat whose picture has not come: a head and shoulders on a coloured disc.
Bitmap avatar(Color back) {
    Bitmap av(128, 128);
    av.circle(64, 64, 63.5f, back);
    av.circle(64, 50, 23, grey(0.96f));
    av.ellipse(64, 120, 44, 36, [](float, float) { return grey(0.96f); });
    // The shoulders' ellipse reaches well past the disc, down to y = 156, and the mask cuts it to
    // the circle.
    av.mask_round();
    return av;
}

Bitmap invite(TextCache& text) {
    Bitmap invite(128, 128);
    invite.circle(64, 64, 62, Color{0, 0, 0, 0.35f});
    // The circle is split into 24 parts of 15 degrees and every second one is drawn, which gives
    // twelve dashes.
    for (int i = 0; i < 24; i += 2) {
        const float a0 = static_cast<float>(i) * 6.2831853f / 24, a1 = a0 + 6.2831853f / 24;
        std::vector<Vec2> arc;
        for (int s = 0; s <= 4; ++s) {
            const float a = a0 + (a1 - a0) * static_cast<float>(s) / 4;
            arc.push_back({64 + 61 * std::sin(a), 64 - 61 * std::cos(a)});
        }
        // The inner edge is walked backwards so that the outline closes without crossing itself.
        for (int s = 4; s >= 0; --s) {
            const float a = a0 + (a1 - a0) * static_cast<float>(s) / 4;
            arc.push_back({64 + 55 * std::sin(a), 64 - 55 * std::cos(a)});
        }
        invite.polygon(arc, grey(1, 0.85f));
    }
    invite.rounded_rect(58, 30, 70, 72, 3, grey(1, 0.9f));
    invite.rounded_rect(43, 45, 85, 57, 3, grey(1, 0.9f));
    text_onto(invite, text, "INVITE", 17, true, grey(1), 64, 90);
    return invite;
}

Bitmap sit_here(TextCache& text) {
    Bitmap sit(128, 128);
    sit.circle(64, 64, 62, Color{0.15f, 0.6f, 0.3f, 1}); // opaque: it covers the invite picture under it
    sit.ring(64, 64, 62, 56, grey(1));
    text_onto(sit, text, "SIT", 30, true, grey(1), 64, 52);
    text_onto(sit, text, "HERE", 20, true, grey(1), 64, 80);
    return sit;
}

Bitmap win(TextCache& text) {
    Bitmap win(180, 80);
    win.rounded_rect(0, 0, 180, 80, 20, grey(0.55f));
    win.rounded_rect(4, 4, 176, 76, 16, [](float, float y) { return grey(1.0f - 0.15f * y / 80); });
    text_onto(win, text, "WIN", 44, true, grey(0.12f), 90, 40);
    return win;
}

// A struck-through circle: red for a switch that is off, white for a mark the scenes tint.
Bitmap off(Color color) {
    Bitmap off(64, 64);
    off.ring(32, 32, 30, 24, color);
    off.polygon({{14, 18}, {18, 14}, {50, 46}, {46, 50}}, color);
    return off;
}

Bitmap coin_pile(TextCache&) {
    Bitmap pile(128, 128);
    // Coins go from the bottom up, at y = 100, 84, 68 and 52, so that each covers part of the one
    // under it. The darker ellipse 6 px lower is the coin's side.
    for (int i = 0; i < 4; ++i) {
        const float y = 100 - static_cast<float>(i) * 16;
        pile.ellipse(64, y + 6, 46, 18, [](float, float) { return grey(0.55f); });
        pile.ellipse(64, y, 46, 18, [](float, float) { return grey(0.95f); });
        pile.ellipse(64, y, 34, 12, [](float, float) { return grey(0.78f); });
    }
    return pile;
}

// The daily bonus grows through the week: day N shows N coins, stacked in up to three piles; one pile is drawn
// larger so that the first days do not look empty.
Bitmap bonus_day(int day) {
    Bitmap gift(160, 160);
    // Division by three rounded up: days 1 to 3 give one pile, 4 to 6 two, 7 three.
    const int piles = (day + 2) / 3;
    const float k = piles == 1 ? 1.5f : 1.0f;
    // The lowest coin moves down as the pile grows, so that the pile stays centred on y = 83. Day
    // 3 has k = 1.5 and base 110, with coins at 110, 83 and 56.
    const float base = 83 + 9 * k * static_cast<float>(std::min(3, day) - 1); // the tallest pile in the middle
    for (int p = 0; p < piles; ++p) {
        // The first piles are filled to three and the last takes the rest: 3, 3 and 1 on day 7.
        const int coins = std::min(3, day - 3 * p);
        // Piles stand 48 px apart round x = 80: two at 56 and 104, three at 32, 80 and 128.
        const float x = 80 + (static_cast<float>(p) - static_cast<float>(piles - 1) / 2) * 48;
        for (int i = 0; i < coins; ++i) {
            const float y = base - static_cast<float>(i) * 18 * k;
            gift.ellipse(x, y + 6 * k, 26 * k, 11 * k, [](float, float) { return grey(0.55f); });
            gift.ellipse(x, y, 26 * k, 11 * k, [](float, float) { return grey(0.95f); });
            gift.ellipse(x, y, 19 * k, 7 * k, [](float, float) { return grey(0.78f); });
        }
    }
    return gift;
}

// Facebook's own look: white on its blue, the "f" in a white square.
Bitmap facebook(TextCache& text, const std::string& caption) {
    Bitmap fb = rounded(400, 80, 20, [](float, float y) {
        const float k = 1.0f - 0.12f * y / 80;
        return Color{0.23f * k, 0.35f * k, 0.6f * k, 1};
    });
    fb.rounded_rect(14, 12, 70, 68, 10, grey(1));
    text_onto(fb, text, "f", 46, true, Color{0.23f, 0.35f, 0.6f, 1}, 44, 42);
    // The caption is centred on 240 and not on the button's middle, 200, because the white square
    // takes up the left end.
    text_onto(fb, text, caption, 24, true, grey(1), 240, 40);
    return fb;
}

Bitmap card_back(TextCache&) {
    // The same 120 x 168 as the faces made by card(), so that a card keeps its size when it is
    // turned over.
    Bitmap back(120, 168);
    back.rounded_rect(0, 0, 120, 168, 10, grey(0.97f));
    back.rounded_rect(6, 6, 114, 162, 6, Color{0.12f, 0.2f, 0.5f, 1});
    for (int y = 10; y < 160; y += 12)
        for (int x = 10; x < 112; x += 12)
            back.polygon({{static_cast<float>(x) + 6, static_cast<float>(y)},
                          {static_cast<float>(x) + 12, static_cast<float>(y) + 6},
                          {static_cast<float>(x) + 6, static_cast<float>(y) + 12},
                          {static_cast<float>(x), static_cast<float>(y) + 6}},
                         Color{0.25f, 0.38f, 0.75f, 1});
    return back;
}

// A named picture and its painter; a framed one is sliced so that its corners keep their size (`border` in
// canvas units, `border_px` in the picture's pixels).
struct Painter {
    std::string name;
    std::function<Bitmap(TextCache&)> paint;
    Vec2 border{};
    int border_px = 0;
};

// A frame of the given corner and line, white, tinted by the scenes.
Painter frame(const char* name, int w, int h, float radius, float line, Color fill, Color edge, Vec2 border,
              int border_px) {
    // The lambda copies its values, because the painter runs after this function has returned.
    return {name, [=](TextCache&) { return framed(w, h, radius, line, fill, edge); }, border, border_px};
}

// Every picture but the cards, which are drawn when first asked for (SpriteAtlas::card).
std::vector<Painter> painters() {
    // The names are the keys for find(), and a repeated one would replace the earlier picture. A
    // name that starts with "coin" or "avatar" also makes add() keep the pixels for a round
    // version, if the picture is small enough.
    std::vector<Painter> list = {
        {"felt", felt},
        {"home", home},
        {"table", table},
        {"button", button, {18, 18}, 24},
        frame("panel", 96, 96, 22, 3, grey(0.86f), grey(1), {22, 22}, 30),
        frame("banner", 104, 52, 26, 3, grey(0.82f), grey(1), {24, 24}, 26),
        frame("badge", 64, 32, 16, 2, grey(0.92f), grey(1), {12, 12}, 16),
        frame("bubble", 64, 64, 16, 2, grey(1), grey(0.7f), {14, 14}, 20),
        frame("input", 64, 64, 10, 2, grey(1), grey(0.55f), {10, 10}, 14),
        frame("lane", 64, 64, 14, 2, grey(0.9f), grey(1), {14, 14}, 18),
        frame("row", 64, 64, 12, 2, grey(0.95f), grey(1), {12, 12}, 16),
        frame("tile", 64, 64, 18, 3, grey(0.95f), grey(1), {18, 18}, 22),
        {"slider", slider, {12, 12}, 12},
        {"footer", footer},
        {"circle", circle},
        {"online",
         [](TextCache&) {
             return dot({0.25f, 0.85f, 0.3f, 1});
         }},
        {"offline", [](TextCache&) { return dot(grey(0.55f)); }},
        {"ring_green",
         [](TextCache&) {
             return ring({0.25f, 0.9f, 0.35f, 1});
         }},
        {"ring_yellow",
         [](TextCache&) {
             return ring({1.0f, 0.82f, 0.2f, 1});
         }},
        {"ring_red",
         [](TextCache&) {
             return ring({0.95f, 0.25f, 0.2f, 1});
         }},
        {"avatar_frame", avatar_frame},
        {"spinner", spinner},
        {"invite", invite},
        {"sit_here", sit_here},
        {"win", win},
        {"off",
         [](TextCache&) {
             return off({0.9f, 0.2f, 0.2f, 1});
         }},
        {"off_mark", [](TextCache&) { return off(grey(1)); }},
        {"coin", [](TextCache& text) { return coin(grey(0.9f), "", text); }},
        {"coin_andar",
         [](TextCache& text) {
             return coin({0.9f, 0.2f, 0.2f, 1}, "A", text);
         }},
        {"coin_bahar",
         [](TextCache& text) {
             return coin({0.25f, 0.45f, 0.95f, 1}, "B", text);
         }},
        {"coin_pile", coin_pile},
        {"fb_login", [](TextCache& text) { return facebook(text, "Sign in with Facebook"); }},
        {"fb_logout", [](TextCache& text) { return facebook(text, "Log out of Facebook"); }},
        {"card_back", card_back},
    };
    const Color backs[] = {{0.45f, 0.55f, 0.75f, 1}, {0.7f, 0.45f, 0.5f, 1},  {0.45f, 0.65f, 0.5f, 1},
                           {0.7f, 0.6f, 0.35f, 1},   {0.55f, 0.45f, 0.7f, 1}, {0.4f, 0.6f, 0.65f, 1}};
    // The colour is copied into each painter, as `backs` is gone by the time the painters run.
    list.push_back({"avatar_small", [back = backs[0]](TextCache&) { return avatar(back); }});
    // The first has no number: the names are "avatar", then "avatar_1" to "avatar_5".
    for (int i = 0; i < 6; ++i)
        list.push_back({i == 0 ? "avatar" : "avatar_" + std::to_string(i),
                        [back = backs[i]](TextCache&) { return avatar(back); }});
    for (int day = 1; day <= 7; ++day)
        list.push_back({"bonus_day" + std::to_string(day), [day](TextCache&) { return bonus_day(day); }});
    return list;
}
} // namespace

void SpriteAtlas::generate() {
    // Each bitmap lives only until add() has uploaded it, unless add() keeps it, so the working
    // pictures are not all in memory at once. One that fails is left out and the rest go on.
    for (const Painter& p : painters())
        add(p.name, p.paint(text_), p.border, p.border_px);
}

namespace {
// A face without its rank and suits: white, or gold for the highlighted one.
void blank_face(Bitmap& bm, bool hl) {
    const int w = bm.width(), h = bm.height();
    if (hl) {
        // The highlighted face: gold all over with a heavy frame and stars, unmistakable at a glance.
        bm.rounded_rect(0, 0, w, h, 12, Color{0.8f, 0.45f, 0.02f, 1});
        bm.rounded_rect(6, 6, w - 6, h - 6, 7, [](float, float y) {
            return Color{1.0f, 0.95f - 0.12f * y / 168, 0.62f - 0.3f * y / 168, 1};
        });
        // The stars go in the two corners that card() leaves free; the ranks are at the top left
        // and bottom right.
        for (Vec2 c : {Vec2{100, 20}, Vec2{20, 148}}) {
            std::vector<Vec2> star;
            for (int i = 0; i < 10; ++i) {
                // Ten points, 36 degrees apart, that alternate between radius 12 and 5 make a
                // five-pointed star. Point 0 is straight up.
                const float a = static_cast<float>(i) * 3.14159265f / 5;
                const float r = i % 2 ? 5.0f : 12.0f;
                star.push_back({c.x + r * std::sin(a), c.y - r * std::cos(a)});
            }
            bm.polygon(star, Color{0.85f, 0.5f, 0.02f, 1});
        }
    } else {
        // The grey shape shows as a 2 px outline round the white one, which keeps white cards
        // apart where they overlap.
        bm.rounded_rect(0, 0, w, h, 10, grey(0.62f));
        bm.rounded_rect(2, 2, w - 2, h - 2, 8, grey(0.99f));
    }
}
} // namespace

// Draws the face that a name stands for and files it under that name; false if the name is not a
// card or the texture could not be made. "10h_hl" loses its ending to become "10h", then splits
// into rank "10" and suit 'h'.
bool SpriteAtlas::card(const std::string& name) {
    const bool hl = name.ends_with("_hl");
    const std::string face = hl ? name.substr(0, name.size() - 3) : name;
    // A face needs at least one character of rank and one of suit. The check also keeps back()
    // from being called on an empty string.
    if (face.size() < 2)
        return false;
    const char s = face.back();
    const std::string rank = face.substr(0, face.size() - 1);
    if (std::find(std::begin(kSuits), std::end(kSuits), s) == std::end(kSuits) ||
        std::none_of(std::begin(kRanks), std::end(kRanks), [&](const char* r) { return rank == r; }))
        return false;
    const int w = 120, h = 168;
    const Color ink = (s == 'h' || s == 'd') ? Color{0.8f, 0.08f, 0.12f, 1} : Color{0.08f, 0.08f, 0.12f, 1};
    // The blank faces take most of a face's drawing: they are drawn once and copied for each face.
    std::unique_ptr<Bitmap>& blank = hl ? blank_hl_ : blank_;
    if (!blank) {
        blank = std::make_unique<Bitmap>(w, h);
        blank_face(*blank, hl);
    }
    Bitmap card = *blank;
    // The only rank with two characters gets smaller type, to fit the same corner.
    const bool wide = rank == "10";
    text_onto(card, text_, rank, wide ? 30 : 34, true, ink, 22, 24);
    suit_onto(card, s, 22, 52, 20, ink);
    // The lower corner repeats the upper one turned by half: (22, 24) becomes (98, 144).
    text_onto(card, text_, rank, wide ? 30 : 34, true, ink, w - 22, h - 24, true);
    suit_onto(card, s, w - 22, h - 52, 20, ink, true);
    // The large suit is a little off the middle, at (66, 88), and so further from the rank in the
    // upper corner.
    suit_onto(card, s, w / 2.0f + 6, h / 2.0f + 4, 56, ink);
    // Filed under the full name, ending included, so the plain and the highlighted face are
    // separate entries.
    add(name, std::move(card));
    // add() gives no result of its own, so success is read from the map. find() relies on this
    // answer when it uses the entry without a further check.
    return sprites_.count(name) > 0;
}

} // namespace eng::sdl
