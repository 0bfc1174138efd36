/*
 * Turns the weapons' calls into lines of text, a word followed by the arguments in order, so that
 * tests can check what happened and in which sequence. Lines go through Add, which drops them
 * while record is false; CountOf and Has then search what was kept.
 */
#include "testsupport/weapon_fakes.h"

#include <algorithm>

// Compares the start of the line, not whole words: "kind 1" also counts "kind 12", and an empty
// prefix counts every line.
int RecordingWeaponHooks::CountOf(const std::string& prefix) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
        return c.compare(0, prefix.size(), prefix) == 0;
    }));
}

// The whole line must match, arguments included.
bool RecordingWeaponHooks::Has(const std::string& line) const {
    return std::find(calls.begin(), calls.end(), line) != calls.end();
}

void RecordingWeaponHooks::PutKind(int kind) { Add("kind " + std::to_string(kind)); }
void RecordingWeaponHooks::PutValue(int32_t value, int sizeCode) {
    Add("value " + std::to_string(value) + " " + std::to_string(sizeCode));
}
void RecordingWeaponHooks::PutPackedPoint(int32_t dx, int32_t dy) {
    Add("point " + std::to_string(dx) + " " + std::to_string(dy));
}
void RecordingWeaponHooks::PutPackedPoint3(int32_t dx, int32_t dy, int32_t dz) {
    Add("point3 " + std::to_string(dx) + " " + std::to_string(dy) + " " + std::to_string(dz));
}
void RecordingWeaponHooks::PutDestroyRecord(int health, int reason, int propeller, int controls,
                                            int engineDamage, int fuelLeak, int failures) {
    Add("destroy " + std::to_string(health) + " " + std::to_string(reason) + " " +
        std::to_string(propeller) + " " + std::to_string(controls) + " " +
        std::to_string(engineDamage) + " " + std::to_string(fuelLeak) + " " +
        std::to_string(failures));
}
void RecordingWeaponHooks::SendDroneRadio(int slot, const char* text) {
    Add("radio " + std::to_string(slot) + " " + text);
}
// Answers from the fields the test sets and leaves no line in calls; a phrase other than 3 or 5
// gives null.
const char* RecordingWeaponHooks::MissionSpeech(int phrase) {
    return phrase == 3 ? speech3 : phrase == 5 ? speech5 : nullptr;
}
void RecordingWeaponHooks::ScoreBombImpact(int slot, int32_t x, int32_t y) {
    Add("score " + std::to_string(slot) + " " + std::to_string(x) + " " + std::to_string(y));
}
void RecordingWeaponHooks::PlayCrash(int volume) { Add("crash " + std::to_string(volume)); }
void RecordingWeaponHooks::HitFlash(int playerSlot, uint32_t until) {
    Add("flash " + std::to_string(playerSlot) + " " + std::to_string(until));
}
