#pragma once
#include <memory>
#include <vector>

#include "platform/Audio.h"

struct Mix_Chunk;

namespace eng::sdl {

// The one sound source through SDL_mixer, playing the generated effects. A new effect replaces the one playing.
class SdlAudio : public Audio {
public:
    // Null, with a log line, when there is no audio device: the game then runs silent.
    static std::unique_ptr<SdlAudio> open();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void play(int clip) override;
    void stop() override;
    void set_mute(bool mute) override;
    bool muted() const override { return muted_; }

private:
    SdlAudio() = default;
    std::vector<Mix_Chunk*> chunks_;
    bool muted_ = false;
};

} // namespace eng::sdl
