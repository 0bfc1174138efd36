/*
 * Turns each force-feedback request into one line of text in calls, so a test can compare what was
 * asked for and in which order. Requests do not depend on each other: Vibration after Close is
 * logged like any other.
 */
#include "testsupport/recording_force_device.h"

bool RecordingForceDevice::Open() {
    // A refused Open is logged too; opens decides the result.
    calls.push_back(opens ? "Open" : "Open failed");
    return opens;
}
void RecordingForceDevice::Close() { calls.push_back("Close"); }
void RecordingForceDevice::Enable(bool on) { calls.push_back(on ? "Enable" : "Disable"); }
void RecordingForceDevice::Vibration(int s) { calls.push_back("Vibration " + std::to_string(s)); }
void RecordingForceDevice::Shake(int h, int f) {
    calls.push_back("Shake " + std::to_string(h) + " " + std::to_string(f));
}
void RecordingForceDevice::Buffet(int s) { calls.push_back("Buffet " + std::to_string(s)); }
void RecordingForceDevice::StickLoad(int sx, int sy, int fx, int fy) {
    calls.push_back("StickLoad " + std::to_string(sx) + " " + std::to_string(sy) + " " + std::to_string(fx) + " " +
                    std::to_string(fy));
}
void RecordingForceDevice::Jolt(int s, int d, int ms) {
    calls.push_back("Jolt " + std::to_string(s) + " " + std::to_string(d) + " " + std::to_string(ms));
}
