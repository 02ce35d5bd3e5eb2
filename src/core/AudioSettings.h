#pragma once

// The player's two switches, kept in the settings store under "Sound" and "Vibration": 1 on, 0 off. Another
// stored value shows as off and stays until the player flips the switch, which then turns it on.
enum class AudioSwitch { Sound, Vibration };

namespace AudioSettings {
// The settings key of a switch.
const char* key(AudioSwitch which);
// The stored value; 1 when there is none.
int stored(AudioSwitch which);
bool is_on(AudioSwitch which);
// A first start turns both on.
void set_defaults();
// Flips a switch, saves the store and tells the sound manager, when there is one.
void flip(AudioSwitch which);
} // namespace AudioSettings
