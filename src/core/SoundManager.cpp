#include "core/SoundManager.h"

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/desktop/SettingsStore.h"
#include "platform/World.h"

void SoundManager::start() {
    auto& s = *eng::world().services().settings;
    if (!s.has("Sound"))
        s.set_int("Sound", 1);
    if (!s.has("Vibration"))
        s.set_int("Vibration", 1);
    const int sound = s.get_int("Sound", 1);
    if (sound == 0)
        MuteUnmuteAudio(true);
    else if (sound == 1)
        MuteUnmuteAudio(false);
    const int vibration = s.get_int("Vibration", 1);
    if (vibration == 0)
        is_Vibration = false;
    else if (vibration == 1)
        is_Vibration = true;
}

void SoundManager::PlaySFX(int clipID) {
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

void SoundManager::Click() {
    if (Inst)
        Inst->PlaySFX(0);
}
