// Force feedback: the eight strengths ("feel" values 0..100), the continuous forces of a
// flight frame (engine vibration, gun and stall shake, buffet, the stick load) computed from
// the player's aircraft, sent to the device only when they change, and the one-shot jolts
// of events. The device is reached through ForceDevice; RecordingForceDevice keeps what
// was sent.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Aircraft;
struct StickCalibration;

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
    // Why the last Open failed (0 when it did not).
    virtual int LastError() const { return 0; }
};

// Back ends ("ForceAPI" of section "FlightControls"). The I-FORCE libraries are not on this
// system, so back ends 1 and 3 fail as on a machine without them; DirectInput (2) is the
// force-feedback stick.
enum ForceApi : int { kForceNone = 0, kForceIForce = 1, kForceDirect = 2, kForceIForce2 = 3 };
// "IForce" 1, "Direct" 2, "IForce2" 3 (in any case), anything else 0.
int ForceApiOfName(const std::string& name);
// The profile text of a back end: "IForce", "Direct", "IForce2" or "None".
const char* ForceApiName(int api);

// Message numbers of the controller.
inline constexpr int kMsgForceLibraryLoad = 6006, kMsgForceLibraryLink = 6007, kMsgForceInitFailed = 6008,
                     kMsgForceTest = 6013, kMsgForceDeviceFailed = 6192, kMsgForceResourceFile = 6208;

// What the program installs: the force-feedback stick (back ends 2 and 3; nullptr when there
// is none) and the message box the controller's failures are shown in (the text as shown).
struct ForceBackEnds {
    std::function<ForceDevice*()> stick;
    std::function<void(const std::string& text)> show;
    std::string projectPath;  // the effect project of back end 3, as its message names it
};

class CForceFeedback {
public:
    // Opens the device with the strengths; false (inactive) when it cannot be opened.
    bool Start(ForceDevice* device, const ForceStrengths& feel);
    // Stops, then opens the back end the profile names with the profile's strengths and port
    // settings. A back end that cannot be opened shows its message once and leaves the
    // controller inactive. Returns the active flag. (The program's FF_Start.)
    bool Start(const ForceBackEnds& backEnds);

    // ---- the profile ("FlightControls") ----
    int Api() const { return api_; }
    void LoadApi();                           // "ForceAPI"
    void SetApi(int api);                     // sets it and writes its name
    void SetApiByName(const std::string& name);  // sets it and writes the text unchanged
    void LoadStrengths();                     // "FeelGuns" .. "FeelEngine", default 50
    void SaveStrengths() const;
    int GetComPort() const { return comPort_; }
    int GetComAddr() const { return comAddr_; }
    int GetComIRQ() const { return comIRQ_; }
    void SetComPort(int port);  // each setter writes its key at once
    void SetComAddr(int addr);
    void SetComIRQ(int irq);
    void LoadPortSettings();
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
    int api_ = kForceNone;
    int comPort_ = 1, comAddr_ = 0, comIRQ_ = 0;
    ForceStrengths feel_{50, 50, 50, 50, 50, 50, 50, 50};
    ForceOutputs last_;
    bool crashing_ = false;
};

// The program's controller, and the entry points the flight calls: each does nothing while
// the controller is inactive.
CForceFeedback& TheForceFeedback();
void FF_EnableForces(bool on);
// One flight frame of the own aircraft: `ticksSinceHit` -1 when it was not hit;
// `calibration` and the stick reading give the deflection (nullptr: centred).
void FF_UpdateForces(const Aircraft& a, int ticksSinceHit, const StickCalibration* calibration, int32_t stickX,
                     int32_t stickY);
void FF_Touchdown(int c);
void FF_Crash();
void FF_Hit(int direction);
void FF_BombAway();
void FF_GunFire();
void FF_GearLock();

// What a frame's forces read of an aircraft (the flight's guns, buffet and options from the
// flight's globals).
ForceInputs ForceInputsOf(const Aircraft& a, int ticksSinceHit, const StickCalibration* calibration, int32_t stickX,
                          int32_t stickY);
// Touchdown's jolt c (0..200): 200 on a special surface, else the sink rate against the
// type's landing limit (100 without one), doubled off any object (rough ground).
int TouchdownJoltOf(const Aircraft& a, bool specialSurface);
// The stick deflection in percent of one axis: below the centre against the low end, above
// it against the high end (0 for an empty side).
int StickDeflectionPercent(int32_t reading, int32_t low, int32_t centre, int32_t high);
