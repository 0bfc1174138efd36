// Force feedback: the eight strengths ("feel" values 0..100), the continuous forces of a
// flight frame (engine vibration, gun and stall shake, buffet, the stick load) computed from
// the player's aircraft, sent to the device only when they change, and the one-shot jolts
// of events. The device is reached through ForceDevice; RecordingForceDevice keeps what
// was sent.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Strength order.
enum ForceFeel : int { kFeelGuns, kFeelStall, kFeelGear, kFeelHits, kFeelGs, kFeelSpin, kFeelCrash, kFeelEngine };
using ForceStrengths = std::array<int16_t, 8>;

// What a frame's forces read of the player's aircraft and its type.
struct ForceInputs {
    bool groundVehicle = false;
    bool lightEngine = false;  // the type's engine flag 0x02
    int engineCount = 0;
    uint32_t runningEngines = 0;  // bit i: engine i runs
    int throttleLever = 0;        // 0..200
    bool gunsFiring = false;
    int buffetLevel = 0;
    bool crashing = false;
    bool spinning = false, spinOption = false;  // the spin flag, flight option 0x08
    bool onGround = false;
    bool overRoughObject = false;  // over an object of type 15 or 18
    int damagePercent = 0;         // that object's damage against its first threshold
    int speed = 0;
    bool gearOrFlapsOut = false;
    int vehicleClass = 0;
    int gearFlapSpeed = 0;
    int ticksSinceHit = -1;  // -1: no hit
    bool atPilot = true, hold = false, agileType = false;
    int gLoad = 10;  // tenths of a g
    int deflectionX = 0, deflectionY = 0;  // stick deflection in percent
    // The type's limits; absent when the aircraft's type record is not there.
    bool typeKnown = true;
    int speedLimit = 0, lowReferenceSpeed = 0, gearFlapLimit = 0;
};

struct ForceOutputs {
    int engine = 0, shake = 0, shakeHalf = 0, buffet = 0;
    int springX = 10, springY = 10, forceX = 0, forceY = 0;
    bool operator==(const ForceOutputs&) const = default;
};

// The continuous forces of one frame. A limit the type record does not give (or gives as 0)
// contributes no force instead of dividing by it.
ForceOutputs ComputeForces(const ForceInputs& in, const ForceStrengths& feel);

// The device operations.
class ForceDevice {
public:
    virtual ~ForceDevice() = default;
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual void Enable(bool on) = 0;
    virtual void Vibration(int strength) = 0;      // 0 stops it
    virtual void Shake(int half, int full) = 0;    // 0, 0 stops it
    virtual void Buffet(int strength) = 0;         // 0 stops it
    virtual void StickLoad(int springX, int springY, int forceX, int forceY) = 0;
    virtual void Jolt(int strength, int direction, int milliseconds) = 0;
};

// Keeps every operation as a line of text ("Vibration 12", "Jolt 50 180 20" ...).
class RecordingForceDevice : public ForceDevice {
public:
    bool Open() override;
    void Close() override;
    void Enable(bool on) override;
    void Vibration(int strength) override;
    void Shake(int half, int full) override;
    void Buffet(int strength) override;
    void StickLoad(int springX, int springY, int forceX, int forceY) override;
    void Jolt(int strength, int direction, int milliseconds) override;
    std::vector<std::string> calls;
    bool opens = true;
};

class CForceFeedback {
public:
    // Opens the device with the strengths; false (inactive) when it cannot be opened.
    bool Start(ForceDevice* device, const ForceStrengths& feel);
    void Stop();
    bool Active() const { return device_ != nullptr; }
    void EnableForces(bool on);
    // One frame: only the forces that changed since the last frame are sent.
    void UpdateForces(const ForceInputs& in);
    const ForceStrengths& Strengths() const { return feel_; }
    void SetStrengths(const ForceStrengths& feel) { feel_ = feel; }

    // Events; each does nothing while its strength is 0. Touchdown: c as computed by the
    // landing (0..200); Hit: direction in degrees.
    void TestForces();
    void Crash();
    void Touchdown(int c);
    void Hit(int direction);
    void BombAway();
    void GunFire();
    void GearLock();

private:
    ForceDevice* device_ = nullptr;
    ForceStrengths feel_{50, 50, 50, 50, 50, 50, 50, 50};
    ForceOutputs last_;
    bool crashing_ = false;
};
