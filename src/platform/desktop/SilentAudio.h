#pragma once
#include "platform/Audio.h"

namespace eng {

// The sound source when there is no audio device: remembers what would have played.
class SilentAudio : public Audio {
public:
    void play(int clip) override {
        last_clip = clip;
        ++plays;
    }
    void stop() override {}
    void set_mute(bool mute) override { muted_ = mute; }
    bool muted() const override { return muted_; }
    int last_clip = -1;
    int plays = 0;

private:
    bool muted_ = false;
};

} // namespace eng
