// The force-feedback stick: the first device SDL's haptic subsystem lists, driven with the
// effects the game's forces need (engine vibration, gun shake, buffet, the stick load and
// one-shot jolts). Strengths are percentages (0..100), directions degrees clockwise from
// forward (the way the stick is pushed), durations milliseconds; each operation replaces what its effect played before,
// and a strength of 0 stops it. Operations on a stick that is not open do nothing.
//
// The effect each operation plays is built by a plain function (below), so that what the
// device is asked to do can be checked without a device.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// One effect as the device plays it. Levels are the device's -32767..32767.
struct HapticWave {
    enum Kind { Constant, Triangle, Sine, Spring };
    Kind kind = Constant;
    int level = 0;             // magnitude; the x coefficient of a spring
    int levelY = 0;            // the y coefficient of a spring
    int dirX = 0, dirY = 0;    // constant forces: the direction as x (right) and y (forward)
    int centidegrees = 0;      // the other effects: the direction in hundredths of a degree
    uint32_t lengthMs = 0;     // 0: plays until stopped
    uint16_t periodMs = 0;     // periodic effects
    int attackLevel = 0, fadeLevel = 0;
    uint16_t attackMs = 0, fadeMs = 0;
    bool operator==(const HapticWave&) const = default;
};

// A percentage as a device level (clamped to -100..100).
int HapticLevel(int percent);
HapticWave VibrationWave(int strength);              // triangle, 25 ms period, endless
HapticWave ShakeWave(int half, int full);            // sine, 100 ms period, rising from half to full
HapticWave BuffetWave(int strength, int degrees);    // a 100 ms push from a direction
HapticWave StickForceWave(int forceX, int forceY);   // constant push, -100..100 on each axis
HapticWave SpringWave(int springX, int springY);     // centring spring, coefficients 1..200
HapticWave JoltWave(int strength, int degrees, int milliseconds);

// Why Open failed.
enum HapticError : int {
    kHapticOk = 0,
    kHapticNoSubsystem = 1,  // SDL's haptic subsystem does not start
    kHapticNoDevice = 2,     // no force-feedback device attached
    kHapticOpenFailed = 3,   // the device does not open
    kHapticNoEffects = 4,    // the device plays none of the effects used
};

class HapticStick {
public:
    HapticStick() = default;
    ~HapticStick();
    HapticStick(const HapticStick&) = delete;
    HapticStick& operator=(const HapticStick&) = delete;

    // Opens the first device SDL lists; kHapticOk or why not.
    int Open();
    void Close();
    bool IsOpen() const { return device_ != nullptr; }
    const std::string& Name() const { return name_; }

    // Off pauses the device and stops every effect; on lets it play again.
    void Enable(bool on);
    void Vibration(int strength);
    void Shake(int half, int full);
    void Buffet(int strength, int degrees);
    // The stick load: a constant push where the device has one, else its centring spring.
    void StickLoad(int springX, int springY, int forceX, int forceY);
    void Jolt(int strength, int degrees, int milliseconds);

private:
    enum Slot { kVibration, kShake, kBuffet, kPush, kSpring, kJolt, kSlots };
    // Uploads (or updates) the slot's effect and plays it once; false when the device cannot.
    bool Play(Slot slot, const HapticWave& wave);
    void StopSlot(Slot slot);

    void* device_ = nullptr;  // SDL_Haptic
    unsigned supported_ = 0;
    int ids_[kSlots] = {-1, -1, -1, -1, -1, -1};
    std::string name_;
    bool started_ = false;    // the subsystem was started by Open
};

}  // namespace platform
