/*
 * Turns strings into SDL textures and keeps them from frame to frame. get() makes a key of the
 * text and its look and returns the stored image if there is one; otherwise layout() fits, wraps
 * and paints the lines into one surface, which becomes the texture. Both layout() and
 * render_line() take their fonts from font(), which keeps them by size and weight. end_frame()
 * moves on the counter that get() stamps on images and destroys the stale ones, so a pointer from
 * get() should not be held across frames.
 */
#include "platform/sdl/TextCache.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/Log.h"
#include "platform/Utf8.h"
#include "platform/sdl/RichText.h"
#include "platform/sdl/TextureTag.h"

namespace eng::sdl {
namespace {

// Compared only at every 30th frame, so a text goes 181 to 210 frames after its last use.
constexpr long kKeepFrames = 180;
constexpr const char* kDefaultRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDefaultBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::string pick(const char* env, const char* fallback) {
    const char* v = std::getenv(env);
    // A variable set to nothing counts as unset. A path that does not exist is logged and the
    // fallback is tried instead.
    if (v && *v) {
        if (std::filesystem::exists(v))
            return v;
        Log::write(std::string(env) + " names no file: " + v);
    }
    // Empty means no font at all, which is what ready() tests.
    return std::filesystem::exists(fallback) ? fallback : std::string();
}

// Clamped before the cast, as a float outside the range of Uint8 has no defined conversion. The
// added half rounds to nearest: 0.5 gives 127.5, then 128.
Uint8 byte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

SDL_Color sdl_color(const Color& c) {
    return {byte(c.r), byte(c.g), byte(c.b), 255};
}

// One line of one style, ready to render.
struct Segment {
    // Points into the runs of layout(), which must not grow or shrink once segments exist.
    const TextRun* run;
    std::string text;
};

} // namespace

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {
    if (!TTF_WasInit() && TTF_Init() != 0)
        Log::write(std::string("fonts: SDL_ttf did not start: ") + TTF_GetError());
    // A font path setting wins over the packaged DejaVu.
    regular_path_ = pick("KT_FONT", kDefaultRegular);
    bold_path_ = pick("KT_FONT_BOLD", kDefaultBold);
    if (regular_path_.empty())
        Log::write("fonts: no font found (install fonts-dejavu-core or set KT_FONT): texts are not drawn");
    // Equal paths are also the mark by which font() and layout() know that bold has to be made by
    // style.
    if (bold_path_.empty())
        bold_path_ = regular_path_;
}

TextCache::~TextCache() {
    for (auto& [key, image] : images_)
        SDL_DestroyTexture(image.texture);
    for (auto& [key, f] : fonts_)
        if (f)
            TTF_CloseFont(f);
}

TTF_Font* TextCache::font(int px, bool bold) {
    // Clamped before the key is made, so sizes 2 and 4 share one font.
    px = std::clamp(px, 4, 400);
    auto key = std::make_pair(px, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end())
        return it->second;
    TTF_Font* f = nullptr;
    if (ready()) {
        f = TTF_OpenFont((bold ? bold_path_ : regular_path_).c_str(), px);
        if (!f)
            Log::write(std::string("fonts: cannot open: ") + TTF_GetError());
        else if (bold && bold_path_ == regular_path_)
            TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    }
    // A failed open is stored as null too, so it is neither retried nor logged again for this size
    // and weight.
    fonts_[key] = f;
    return f;
}

SDL_Surface* TextCache::render_line(const std::string& text, int px, bool bold, Color color) {
    TTF_Font* f = font(px, bold);
    if (!f || text.empty())
        return nullptr;
    return TTF_RenderUTF8_Blended(f, text.c_str(), sdl_color(color));
}

namespace {
// Keeps the runs to one line of at most `width` pixels: a smaller size first, then characters cut for an ellipsis.
template <class Width> void fit_line(std::vector<TextRun>& runs, int& px, int width, Width&& width_of) {
    for (auto& r : runs)
        std::replace(r.text.begin(), r.text.end(), '\n', ' ');
    auto total = [&] {
        int w = 0;
        for (const auto& r : runs)
            w += width_of(r, r.text);
        return w;
    };
    const int natural = total();
    if (natural <= width)
        return;
    // The larger of three quarters (rounded up) and the proportional size. At px 20 and natural
    // 300, a width of 270 gives max(15, 18) = 18, and a width of 100 gives max(15, 6) = 15. px is
    // the caller's own variable, which width_of reads, so the next total() measures at the new
    // size.
    px = std::max((px * 3 + 3) / 4, px * width / natural);
    if (total() <= width)
        return;
    // Characters off the end until the rest and an ellipsis fit.
    constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
    while (!runs.empty()) {
        std::string& last = runs.back().text;
        // The ellipsis of the previous pass comes off first, or each pass would cut only that and
        // never the text.
        if (last.ends_with(kEllipsis))
            last.resize(last.size() - kEllipsis.size());
        const auto starts = utf8::starts(last);
        if (starts.size() < 2) {
            // Nothing left to cut here: the run before takes the ellipsis. If every run goes,
            // layout() ends with zero width and returns null.
            runs.pop_back();
            continue;
        }
        last.resize(starts[starts.size() - 2]);
        while (!last.empty() && last.back() == ' ')
            last.pop_back();
        last += kEllipsis;
        if (total() <= width)
            return;
    }
}
} // namespace

SDL_Surface* TextCache::layout(const std::string& text, int px, bool bold, Color base, int wrap_px, Align align,
                               bool rich, bool one_line) {
    const Color opaque{base.r, base.g, base.b, 1};
    std::vector<TextRun> runs =
        rich ? RichText::parse(text, opaque, bold) : std::vector<TextRun>{TextRun{text, opaque, bold, false}};
    auto font_of = [&](const TextRun& r) {
        TTF_Font* f = font(px, r.bold);
        if (f) {
            const int style =
                (r.bold && bold_path_ == regular_path_ ? TTF_STYLE_BOLD : 0) | (r.italic ? TTF_STYLE_ITALIC : 0);
            // Runs of one size and weight share a font object, so the style an earlier run left is
            // replaced before measuring or rendering.
            if (TTF_GetFontStyle(f) != style)
                TTF_SetFontStyle(f, style);
        }
        return f;
    };
    auto width_of = [&](const TextRun& r, const std::string& s) {
        int w = 0, h = 0;
        TTF_Font* f = font_of(r);
        if (f && !s.empty())
            TTF_SizeUTF8(f, s.c_str(), &w, &h);
        return w;
    };
    if (one_line && wrap_px > 0) {
        fit_line(runs, px, wrap_px, width_of);
        // The line is already fitted, so the wrapping below is switched off.
        wrap_px = 0;
    }

    // Greedy word wrap over the runs; a word wider than the line keeps a line of its own.
    std::vector<std::vector<Segment>> lines(1);
    int line_w = 0;
    bool line_has_word = false;
    auto add = [&](const TextRun& r, const std::string& piece, int w) {
        auto& line = lines.back();
        // Neighbouring pieces of one run join into one segment and are rendered by a single call.
        if (!line.empty() && line.back().run == &r)
            line.back().text += piece;
        else
            line.push_back({&r, piece});
        line_w += w;
    };
    auto trim_trailing_spaces = [](std::vector<Segment>& line) {
        while (!line.empty()) {
            std::string& t = line.back().text;
            while (!t.empty() && t.back() == ' ')
                t.pop_back();
            if (!t.empty())
                break;
            line.pop_back();
        }
    };
    for (const TextRun& r : runs) {
        size_t i = 0;
        const std::string& s = r.text;
        while (i < s.size()) {
            // A line is begun even when the last one is empty: "a\n\nb" takes three lines, the
            // middle one blank.
            if (s[i] == '\n') {
                lines.emplace_back();
                line_w = 0;
                line_has_word = false;
                ++i;
                continue;
            }
            const bool space = s[i] == ' ';
            size_t j = i;
            while (j < s.size() && s[j] != '\n' && (s[j] == ' ') == space)
                ++j;
            const std::string piece = s.substr(i, j - i);
            i = j;
            // Spaces before the first word of a line are dropped, so text starts flush.
            if (space) {
                if (line_has_word)
                    add(r, piece, width_of(r, piece));
                continue;
            }
            const int w = width_of(r, piece);
            // With wrap_px 100 and 80 used, a word of 30 moves to the next line. Without
            // line_has_word, an overlong first word would leave an empty line above it.
            if (wrap_px > 0 && line_has_word && line_w + w > wrap_px) {
                trim_trailing_spaces(lines.back());
                lines.emplace_back();
                line_w = 0;
            }
            add(r, piece, w);
            line_has_word = true;
        }
    }
    for (auto& line : lines)
        trim_trailing_spaces(line);

    TTF_Font* plain = font(px, false);
    if (!plain)
        return nullptr;
    // The regular font sets the spacing for bold lines too, so all lines are equally high.
    const int skip = std::max(1, TTF_FontLineSkip(plain));
    std::vector<int> widths;
    int max_w = 0;
    // Measured afresh, because line_w still counts trimmed spaces and adds up pieces measured
    // apart.
    for (auto& line : lines) {
        int w = 0;
        for (auto& seg : line)
            w += width_of(*seg.run, seg.text);
        widths.push_back(w);
        max_w = std::max(max_w, w);
    }
    if (max_w == 0)
        return nullptr;
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, max_w, skip * static_cast<int>(lines.size()), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out)
        return nullptr;
    SDL_FillRect(out, nullptr, 0);
    for (size_t li = 0; li < lines.size(); ++li) {
        // In a width of 100, a line of 60 starts at 0, 40 or 20 for left, right or centre.
        int x = align == Align::Left ? 0 : align == Align::Right ? max_w - widths[li] : (max_w - widths[li]) / 2;
        for (auto& seg : lines[li]) {
            TTF_Font* f = font_of(*seg.run);
            if (!f || seg.text.empty())
                continue;
            SDL_Surface* piece = TTF_RenderUTF8_Blended(f, seg.text.c_str(), sdl_color(seg.run->color));
            if (!piece)
                continue;
            // Copied, not blended: blending onto the transparent surface would darken the glyph edges.
            SDL_SetSurfaceBlendMode(piece, SDL_BLENDMODE_NONE);
            SDL_Rect dst{x, static_cast<int>(li) * skip, piece->w, piece->h};
            SDL_BlitSurface(piece, nullptr, out, &dst);
            x += piece->w;
            SDL_FreeSurface(piece);
        }
    }
    return out;
}

const TextImage* TextCache::get(const std::string& text, int px, bool bold, Color base, int wrap_px, Align align,
                                bool rich, bool one_line) {
    if (text.empty() || !ready())
        return nullptr;
    // The text and then how it is drawn, in bytes of fixed size; the key's room is kept from text to text, so
    // that finding a text drawn before makes nothing new.
    std::string& key = key_;
    key.assign(text);
    const std::int32_t sizes[2] = {px, wrap_px};
    // The tail has a fixed length, so different texts cannot run into the same key. Alpha is left
    // out: a fading text keeps its texture.
    const char look[6] = {'\x1f',
                          bold ? 'b' : 'r',
                          static_cast<char>(byte(base.r)),
                          static_cast<char>(byte(base.g)),
                          static_cast<char>(byte(base.b)),
                          static_cast<char>(static_cast<int>(align) * 4 + rich * 2 + one_line)};
    key.append(look, sizeof look);
    key.append(reinterpret_cast<const char*>(sizes), sizeof sizes);
    auto it = images_.find(key);
    if (it != images_.end()) {
        it->second.last_used = frame_;
        // A text that could not be drawn is remembered as well, which spares a new layout every
        // frame.
        return it->second.texture ? &it->second : nullptr;
    }
    TextImage image;
    image.last_used = frame_;
    if (SDL_Surface* s = layout(text, px, bold, base, wrap_px, align, rich, one_line)) {
        image.texture = SDL_CreateTextureFromSurface(renderer_, s);
        image.w = s->w;
        image.h = s->h;
        SDL_FreeSurface(s);
        if (image.texture) {
            SDL_SetTextureBlendMode(image.texture, SDL_BLENDMODE_BLEND);
            TextureTag::tag(image.texture);
        }
    }
    // References into an unordered_map survive its growth, so the pointer holds until the entry is
    // erased.
    auto& stored = images_[key] = image;
    return stored.texture ? &stored : nullptr;
}

void TextCache::end_frame() {
    ++frame_;
    if (frame_ % 30 != 0)
        return;
    for (auto it = images_.begin(); it != images_.end();) {
        if (frame_ - it->second.last_used > kKeepFrames) {
            if (it->second.texture)
                SDL_DestroyTexture(it->second.texture);
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
}

long TextCache::bytes() const {
    long total = 0;
    // Four bytes a pixel; the long factor comes first so that the product is not computed in int.
    for (const auto& [key, image] : images_)
        total += 4l * image.w * image.h;
    return total;
}

} // namespace eng::sdl
