#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/Vec.h"
#include "platform/Widgets.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace eng::sdl {

// A text drawn once into a texture.
struct TextImage {
    SDL_Texture* texture = nullptr;
    int w = 0;
    int h = 0;
    long last_used = 0;
};

// The fonts, and the textures of the texts drawn lately. A text's texture is kept while it is drawn and let go a
// few seconds after it was last needed.
class TextCache {
public:
    explicit TextCache(SDL_Renderer* renderer);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // False when no font could be opened: texts are then not drawn (logged once).
    bool ready() const { return !regular_path_.empty(); }

    // `text` with its rich-text tags (or taken literally when `rich` is false: typed text), `px` pixels high,
    // wrapped at `wrap_px` (0: no wrapping), lines aligned; with `one_line`, kept to one line of at most wrap_px,
    // shrunk to at least 3/4 of px and then cut with an ellipsis. The colours are drawn into the texture; alpha is
    // left to the caller. Null for an empty text.
    const TextImage* get(const std::string& text, int px, bool bold, Color base, int wrap_px, Align align,
                         bool rich = true, bool one_line = false);

    // A surface with one line in one colour (card faces); the caller frees it.
    SDL_Surface* render_line(const std::string& text, int px, bool bold, Color color);

    // Lets go of texts unused for a while; call once a frame.
    void end_frame();
    size_t size() const { return images_.size(); }
    long bytes() const;

private:
    TTF_Font* font(int px, bool bold);
    SDL_Surface* layout(const std::string& text, int px, bool bold, Color base, int wrap_px, Align align, bool rich,
                        bool one_line);

    SDL_Renderer* renderer_;
    std::string regular_path_;
    std::string bold_path_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::unordered_map<std::string, TextImage> images_;
    std::string key_;
    long frame_ = 0;
};

} // namespace eng::sdl
