#pragma once
#include <cstdint>

#include <SDL.h>

namespace eng::sdl {

// A number for every texture the window makes, never reused: a cache keyed by it cannot mistake a new texture for
// a freed one at the same address. Its lowest bit says the texture has no transparent pixel, so that a software
// renderer can copy it plainly instead of blending every pixel.
class TextureTag {
public:
    static void tag(SDL_Texture* texture, bool opaque = false) {
        static std::uintptr_t next = 0;
        if (texture)
            SDL_SetTextureUserData(texture, reinterpret_cast<void*>((++next << 1) | (opaque ? 1u : 0u)));
    }
    // 0 for a texture that was never tagged.
    static std::uintptr_t of(SDL_Texture* texture) {
        return texture ? reinterpret_cast<std::uintptr_t>(SDL_GetTextureUserData(texture)) : 0;
    }
    static bool opaque(SDL_Texture* texture) { return (of(texture) & 1u) != 0; }
};

} // namespace eng::sdl
