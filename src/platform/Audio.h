#pragma once

namespace eng {

// One sound source: plays one numbered effect at a time.
class Audio {
public:
    virtual ~Audio() = default;
    virtual void play(int clip) = 0;
    virtual void stop() = 0;
    virtual void set_mute(bool mute) = 0;
    virtual bool muted() const = 0;
};

} // namespace eng
