// The sound card check, run each time the Main Airfield is entered: it names the sound device,
// remembers it in the profile ("Sound", "Card") and warns once per change of device when its
// description names an AWE card.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct SoundDevice {
    std::string description;
    std::string module;
};

// The installed sound devices (false: the enumeration failed). The default lists the
// platform's audio output devices.
using SoundDeviceEnumerator = std::function<bool(std::vector<SoundDevice>*)>;
void SetSoundDeviceEnumerator(SoundDeviceEnumerator enumerator);

// The warning shown for an AWE card (message 6213; default: a message box).
using SoundCardWarning = std::function<void(int id)>;
void SetSoundCardWarning(SoundCardWarning warning);

void CheckSoundCard();
