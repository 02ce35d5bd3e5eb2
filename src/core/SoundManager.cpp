/*
 * Applies the stored sound and vibration switches at start, then plays clips by number through the
 * audio service. The static Play does nothing while there is no instance. The mute state is held
 * by the service and mirrored in isON.
 */
#include "core/SoundManager.h"

#include "core/AudioSettings.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/World.h"

void SoundManager::start() {
    AudioSettings::set_defaults();
    const int sound = AudioSettings::stored(AudioSwitch::Sound);
    // Any stored value other than 0 or 1 leaves the mute state as it was.
    if (sound == 0)
        MuteUnmuteAudio(true);
    else if (sound == 1)
        MuteUnmuteAudio(false);
    const int vibration = AudioSettings::stored(AudioSwitch::Vibration);
    if (vibration == 0)
        is_Vibration = false;
    else if (vibration == 1)
        is_Vibration = true;
}

void SoundManager::PlaySFX(SoundClip clip) {
    const int clipID = static_cast<int>(clip);
    if (clipID < 0 || clipID >= kClipCount) {
        eng::Log::write("PlaySFX: no clip " + std::to_string(clipID));
        return;
    }
    isStopSFX = false;
    eng::world().services().audio->play(clipID);
    isStopSFX = true;
}

void SoundManager::StopSFX() {
    eng::world().services().audio->stop();
}

void SoundManager::MuteUnmuteAudio(bool tag) {
    eng::world().services().audio->set_mute(tag);
    isON = !tag;
}

void SoundManager::Play(SoundClip clip) {
    if (Inst)
        Inst->PlaySFX(clip);
}
