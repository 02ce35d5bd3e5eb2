#pragma once
#include <cstdint>

#include <SDL.h>

namespace eng::sdl {

// A number for every texture the window makes, never reused: a cache keyed by it cannot mistake a new texture for
// a freed one at the same address.
class TextureTag {
public:
    static void tag(SDL_Texture* texture) {
        static std::uintptr_t next = 0;
        if (texture)
            SDL_SetTextureUserData(texture, reinterpret_cast<void*>(++next));
    }
    // 0 for a texture that was never tagged.
    static std::uintptr_t of(SDL_Texture* texture) {
        return texture ? reinterpret_cast<std::uintptr_t>(SDL_GetTextureUserData(texture)) : 0;
    }
};

} // namespace eng::sdl
