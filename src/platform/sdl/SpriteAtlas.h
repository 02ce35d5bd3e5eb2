#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/Http.h"
#include "platform/Vec.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace eng::sdl {

class Bitmap;
class TextCache;

// A picture ready to draw. `border` is the corner size of a nine-sliced picture in canvas units (0: stretched
// whole) and `border_uv` the same as a fraction of the picture.
struct Sprite {
    SDL_Texture* texture = nullptr;
    int w = 0;
    int h = 0;
    Vec2 border;
    Vec2 border_uv;
};

// Every named picture of the game, drawn in code at start-up (card faces, coins, seats, frames and backgrounds),
// and the textures of downloaded pictures.
class SpriteAtlas {
public:
    SpriteAtlas(SDL_Renderer* renderer, TextCache& text);
    ~SpriteAtlas();
    SpriteAtlas(const SpriteAtlas&) = delete;
    SpriteAtlas& operator=(const SpriteAtlas&) = delete;

    // Null for a name the atlas does not have.
    const Sprite* find(const std::string& name, bool round = false);
    // A downloaded picture; null when it cannot be made into a texture (logged).
    const Sprite* picture(const std::shared_ptr<const ImageData>& image, bool round);
    // Lets go of the textures of downloaded pictures that nobody holds any more.
    void end_frame();
    size_t size() const { return sprites_.size(); }
    // Bytes held in pictures and their textures (the drawing figures of KT_DRAW_STATS).
    long bytes() const;
    // The picture of the window's icon; the caller frees it.
    SDL_Surface* icon_surface();

private:
    struct Kept {
        std::unique_ptr<Bitmap> bitmap;
        Sprite sprite;
        Sprite round;
        bool card = false;  // drawn when first asked for, and let go when not asked for a while
        long last_used = 0; // frame
    };
    struct Downloaded {
        std::weak_ptr<const ImageData> source;
        Sprite sprite;
        Sprite round;
    };
    void add(const std::string& name, Bitmap bitmap, Vec2 border = {}, int border_px = 0);
    void generate();
    // Draws the card of this name ("Ks", "10h_hl") into the atlas; false when the name is no card.
    bool card(const std::string& name);
    SDL_Texture* upload(const Bitmap& bitmap);

    SDL_Renderer* renderer_;
    TextCache& text_;
    std::unordered_map<std::string, Kept> sprites_;
    std::map<const ImageData*, Downloaded> pictures_;
    std::unique_ptr<Bitmap> blank_, blank_hl_;
    long frame_ = 0;
};

} // namespace eng::sdl
