/* The window benchmark's peers: a bare SDL2 window of the same size that shows a new picture 60 times a second
   through the window system's buffer, as the client's software path does, and does nothing else; with "idle" as
   the third argument it shows one picture and then only takes its events 60 times a second (a loop that draws
   nothing). */
#include <SDL.h>

int main(int argc, char** argv) {
    int w = 1280, h = 720;
    if (argc > 2) {
        w = SDL_atoi(argv[1]);
        h = SDL_atoi(argv[2]);
    }
    const int idle = argc > 3 && SDL_strcmp(argv[3], "idle") == 0;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    if (!window)
        return 1;
    Uint32 next = SDL_GetTicks();
    for (Uint32 frame = 0;; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT)
                return 0;
        if (!idle || frame == 0) {
            SDL_Surface* s = SDL_GetWindowSurface(window);
            SDL_FillRect(s, NULL, SDL_MapRGB(s->format, frame & 0xFF, 40, 60));
            SDL_UpdateWindowSurface(window);
        }
        next += 1000 / 60;
        const Uint32 now = SDL_GetTicks();
        if (next > now)
            SDL_Delay(next - now);
    }
}
