#pragma once
#include "platform/Behaviour.h"

// The sound effects by clip number.
enum class SoundClip : int {
    Click = 0,
    Card_Thrown = 2,
    Betting_Opens = 3,
    Bid_Card_Shown = 4,
    Bet_Coins_Fly = 7,
    Winning_Card = 10,
};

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

    void PlaySFX(SoundClip clip);
    // Kept on purpose, a given operation: nothing stops a clip early today.
    void StopSFX();
    void MuteUnmuteAudio(bool tag);

    // Plays a clip when the sound manager is there.
    static void Play(SoundClip clip);
    // The click of every button.
    static void Click() { Play(SoundClip::Click); }
};
