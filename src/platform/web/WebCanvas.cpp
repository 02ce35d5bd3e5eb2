#include "platform/web/WebCanvas.h"

#include <SDL.h>
#include <emscripten/emscripten.h>

namespace eng {
namespace {

// One picture of the canvas's size is kept in the page and only the rectangles are copied into it; each is put
// on its own (a dirty rectangle of putImageData), so the browser uploads only those pixels. The window's pixels
// have no alpha of their own: every copied one is made opaque.
// clang-format off
EM_JS(void, canvas_put, (const void* pixels, int w, int h, int pitch, const int* rects, int count), {
    const canvas = Module.canvas;
    let s = Module.ktCanvas;
    if (!s || s.canvas !== canvas || s.w !== w || s.h !== h) {
        const ctx = canvas.getContext("2d");
        const image = ctx.createImageData(w, h);
        s = Module.ktCanvas = {canvas : canvas, ctx : ctx, w : w, h : h, image : image,
                               data : new Int32Array(image.data.buffer)};
    }
    const data = s.data;
    const stride = pitch >> 2;
    for (let i = 0; i < count; i++) {
        const r = (rects >> 2) + 4 * i;
        const x = Math.max(0, HEAP32[r]), y = Math.max(0, HEAP32[r + 1]);
        const x1 = Math.min(w, HEAP32[r] + HEAP32[r + 2]), y1 = Math.min(h, HEAP32[r + 1] + HEAP32[r + 3]);
        if (x1 <= x || y1 <= y)
            continue;
        for (let row = y; row < y1; row++) {
            let src = (pixels >> 2) + row * stride + x;
            const end = row * w + x1;
            for (let dst = row * w + x; dst < end; dst++)
                data[dst] = HEAP32[src++] | 0xff000000;
        }
        s.ctx.putImageData(s.image, 0, 0, x, y, x1 - x, y1 - y);
    }
});
// clang-format on

} // namespace

bool WebCanvas::put(const SDL_Surface* picture, const SDL_Rect* rects, int count) {
    // Bytes in the page's order (red, green, blue, then one unused): the only window picture SDL makes here.
    if (!picture || !picture->pixels || !picture->format ||
        (picture->format->format != SDL_PIXELFORMAT_XBGR8888 && picture->format->format != SDL_PIXELFORMAT_ABGR8888))
        return false;
    if (count > 0)
        canvas_put(picture->pixels, picture->w, picture->h, picture->pitch, &rects->x, count);
    return true;
}

} // namespace eng
