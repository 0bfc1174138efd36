/*
 * Finds the first usable sound device, compares it with the one stored in the profile and, when it
 * has changed, stores it and may warn about it. The enumerator and the warning can both be
 * replaced through the setters; an empty function selects the built-in behaviour.
 */
#include "gamesound/sound_card.h"

#include "core/report_display.h"
#include "core/system.h"
#include "platform/base/sysinfo.h"

namespace {

constexpr int kAweWarning = 6213;
constexpr const char* kAweWarningText =
    "Warning!  Your AWE sound card will probably conflict with Skyrend III\nunless you disable one of its "
    "features.  You can do this from the\nWindows Control Panel, and the change is not permanent.\nRead "
    "FAQ.TXT, in your main Skyrend III directory, for detailed instructions.";

// The first sound card the system names, its driver family as the module.
bool CardListDevices(std::vector<SoundDevice>* out) {
    const std::string name = platform::SoundDeviceName();
    // Without a device name the list stays empty but the call still succeeds, so CheckSoundCard
    // goes on with an empty description.
    if (!name.empty()) out->push_back({name, "alsa"});
    return true;
}

SoundDeviceEnumerator g_cardEnumerator;
SoundCardWarning g_cardWarning;

}  // namespace

void SetSoundDeviceEnumerator(SoundDeviceEnumerator enumerator) { g_cardEnumerator = std::move(enumerator); }
void SetSoundCardWarning(SoundCardWarning warning) { g_cardWarning = std::move(warning); }

void CheckSoundCard() {
    std::vector<SoundDevice> devices;
    const bool ok = g_cardEnumerator ? g_cardEnumerator(&devices) : CardListDevices(&devices);
    if (!ok) return;
    // The first device with both a description and a module name.
    std::string description;
    for (const SoundDevice& d : devices) {
        if (!d.description.empty() && !d.module.empty()) {
            description = d.description;
            break;
        }
    }
    const CWinAppProfile& profile = g_System.GetProfile();
    // An unchanged device ends the check here, which keeps the warning from repeating. With
    // nothing stored, the fallback "none" differs from an empty description, so that is stored
    // too.
    if (profile.GetProfileString("Sound", "Card", "none") == description) return;
    profile.WriteProfileString("Sound", std::string("Card"), description);
    // The match is case-sensitive and may lie anywhere in the description.
    if (description.find("AWE") == std::string::npos) return;
    if (g_cardWarning) g_cardWarning(kAweWarning);
    else ShowPrompt({kAweWarningText, kPromptOk});
}
