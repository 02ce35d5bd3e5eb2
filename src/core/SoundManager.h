#pragma once
#include "platform/Behaviour.h"

// The single sound-effect player, on the connection object so that every scene reaches it. Also holds the
// vibration setting.
class SoundManager : public eng::Behaviour {
public:
    static inline SoundManager* Inst = nullptr;
    static constexpr int kClipCount = 11; // SFX: clips 0..10

    bool isStopSFX = true;
    bool is_Vibration = true;
    bool isON = true;
    bool playtime = true;

    void awake() override { bind_instance(Inst); }
    void start() override;

    void PlaySFX(int clipID);
    void StopSFX();
    void MuteUnmuteAudio(bool tag);

    // The click of every button, when the sound manager is there.
    static void Click();
};
