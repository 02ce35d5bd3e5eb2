/*
 * Each query reads the settings store afresh, with no copy kept here. A flip derives the new state
 * from the stored one, saves it, and only then passes it on to the sound manager.
 */
#include "core/AudioSettings.h"

#include "core/SoundManager.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/World.h"

namespace {

eng::Settings& store() {
    return *eng::world().services().settings;
}

} // namespace

namespace AudioSettings {

const char* key(AudioSwitch which) {
    return which == AudioSwitch::Sound ? "Sound" : "Vibration";
}

int stored(AudioSwitch which) {
    return store().get_int(key(which), 1);
}

bool is_on(AudioSwitch which) {
    return stored(which) == 1;
}

void set_defaults() {
    for (AudioSwitch which : {AudioSwitch::Sound, AudioSwitch::Vibration})
        if (!store().has(key(which)))
            store().set_int(key(which), 1);
}

void flip(AudioSwitch which) {
    const bool now_on = !is_on(which);
    store().set_int(key(which), now_on ? 1 : 0);
    store().save();
    // The choice is already saved at this point, so it lasts even without a sound manager.
    if (!SoundManager::Inst)
        return;
    // The sound call is given the opposite of the new state, the vibration flag the state itself.
    if (which == AudioSwitch::Sound)
        SoundManager::Inst->MuteUnmuteAudio(!now_on);
    else
        SoundManager::Inst->is_Vibration = now_on;
}

} // namespace AudioSettings
