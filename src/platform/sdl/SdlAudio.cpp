/*
 * Effects are synthesised once at start-up as in-memory WAV data, decoded into mixer chunks, and
 * from then on only started or halted by index. The object is created only after the device has
 * opened, so its destructor can close everything unconditionally. Muting changes channel volume
 * and leaves playback running.
 */
#include "platform/sdl/SdlAudio.h"

#include <cstdlib>
#include <filesystem>

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/Log.h"
#include "platform/sdl/SoundSynth.h"

namespace eng::sdl {
namespace {

// Whether this machine has anything to play sound on; probing a missing device makes the sound libraries write
// pages of complaints to the terminal.
bool audio_present() {
    namespace fs = std::filesystem;
    // Passed to exists() so that a failed lookup counts as absent instead of throwing.
    std::error_code ec;
    if (const char* d = std::getenv("SDL_AUDIODRIVER"); d && *d)
        return true;
    if (const char* p = std::getenv("PULSE_SERVER"); p && *p)
        return true;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run)
        for (const char* socket : {"pulse/native", "pipewire-0"})
            if (fs::exists(fs::path(run) / socket, ec))
                return true;
    return fs::exists("/dev/snd", ec);
}

} // namespace

std::unique_ptr<SdlAudio> SdlAudio::open() {
    if (!audio_present()) {
        Log::write("sound off: no audio device found");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::write(std::string("sound off: no audio (") + SDL_GetError() + ")");
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::write(std::string("sound off: no audio device (") + Mix_GetError() + ")");
        // No object exists yet whose destructor would balance the init.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(1);
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    for (int n = 0; n < SoundSynth::kClipCount; ++n) {
        const std::string file = SoundSynth::wav(SoundSynth::clip(n));
        // The final 1 frees the stream; the chunk holds its own samples, so file may go out of
        // scope.
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
        if (!chunk)
            Log::write("sound " + std::to_string(n) + " could not be made: " + Mix_GetError());
        // Null is kept too, so indexes match clip numbers: if clip 2 fails, clip 3 is still
        // chunks_[3].
        audio->chunks_.push_back(chunk);
    }
    Log::write(std::string("sound on: ") + SDL_GetCurrentAudioDriver());
    return audio;
}

SdlAudio::~SdlAudio() {
    Mix_HaltChannel(-1);
    for (Mix_Chunk* c : chunks_)
        if (c)
            Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::play(int clip) {
    if (clip < 0 || clip >= static_cast<int>(chunks_.size()) || !chunks_[static_cast<size_t>(clip)])
        return;
    // Naming channel 0 replaces a running effect; -1 would find no free channel and fail.
    Mix_PlayChannel(0, chunks_[static_cast<size_t>(clip)], 0);
}

void SdlAudio::stop() {
    Mix_HaltChannel(-1);
}

void SdlAudio::set_mute(bool mute) {
    muted_ = mute;
    // Volume stays with the channel, so effects started later are muted too.
    Mix_Volume(-1, mute ? 0 : MIX_MAX_VOLUME);
}

} // namespace eng::sdl
