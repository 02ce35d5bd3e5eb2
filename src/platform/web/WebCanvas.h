#pragma once

struct SDL_Surface;
struct SDL_Rect;

namespace eng {

// The window's software picture put to the page's canvas, only where it was drawn again: SDL's own page code
// copies and puts the whole picture in every frame, whatever rectangles it is given.
class WebCanvas {
public:
    // False when there is no picture to put.
    static bool put(const SDL_Surface* picture, const SDL_Rect* rects, int count);
};

} // namespace eng
