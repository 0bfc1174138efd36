/*
 * Turns the state of the own aircraft into forces on a force-feedback stick. FF_UpdateForces
 * gathers a frame's state with ForceInputsOf; UpdateForces adds the latched crash flag, runs
 * ComputeForces with the strengths in feel_ and sends the device what differs from last_. Event
 * calls such as Hit bypass that path and send a timed jolt directly. Start has to open a device
 * before anything reaches it, EnableForces switches the forces on separately, and Stop silences,
 * disables and closes the device. The back-end choice, strengths and port settings live in the
 * profile.
 */
#include "controls/force_feedback.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "aircraft/aircraft_types.h"
#include "controls/calibration.h"
#include "controls/stick_conditioning.h"
#include "core/system.h"
#include "platform/base/string_table.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"
#include "sim/weapons/weapons.h"

namespace {

// Caps the upper side only; a negative value passes through unchanged.
int ForceLimit(int64_t v, int hi = 100) { return static_cast<int>(std::min<int64_t>(v, hi)); }

// speed x base / limit, with no force for a limit the type does not give.
int64_t ForceShare(const ForceInputs& in, int base, int limit) {
    if (!in.typeKnown || limit <= 0) return 0;
    return int64_t(in.speed) * base / limit;
}

}  // namespace

// Works from its arguments alone and keeps no state, so equal inputs give equal outputs and
// UpdateForces can compare frames. A strength of 0 leaves that force at its ForceOutputs default.
ForceOutputs ComputeForces(const ForceInputs& in, const ForceStrengths& feel) {
    ForceOutputs o;
    // Engine.
    if (feel[kFeelEngine] != 0 && in.engineCount > 0) {
        const int factor = in.groundVehicle ? 100 : (in.lightEngine ? 25 : 75);
        // Integer division truncates: strength 50 with factor 75 gives 37, not 37.5.
        const int64_t k = int64_t(feel[kFeelEngine]) * factor / 100;
        int64_t share = 0;
        // Each running engine adds an equal part of 100: two of four running give 50, and three of
        // three give 99 through truncation. The bound of 32 keeps the shift inside the 32-bit
        // mask.
        for (int i = 0; i < in.engineCount && i < 32; ++i)
            if (in.runningEngines & (1u << i)) share += 100 / in.engineCount;
        // The lever's 0..200 is halved to a percentage first. Full lever, k 37 and share 100 give
        // 100 * 37 * 100 / 10000 = 37.
        o.engine = ForceLimit((in.throttleLever / 2) * k * share / 10000);
    }
    // Gun and stall shake.
    if (in.gunsFiring && feel[kFeelGuns] != 0) {
        o.shake += feel[kFeelGuns];
        o.shakeHalf += feel[kFeelGuns] / 2;
    }
    if (in.buffetLevel != 0 && feel[kFeelStall] != 0) {
        // Level 5 stands for the full stall strength. With guns 50, stall 50 and level 3, shake is
        // 50 + 30 = 80 and shakeHalf is 25 + 30 = 55; the sums can pass 100, hence the limits
        // below.
        o.shake += in.buffetLevel * feel[kFeelStall] / 5;
        o.shakeHalf += in.buffetLevel * feel[kFeelStall] / 5;
    }
    o.shake = ForceLimit(o.shake);
    o.shakeHalf = ForceLimit(o.shakeHalf);
    // Buffet.
    int64_t r = 0;
    const int gear = feel[kFeelGear];
    // The first matching case wins, so the order is the priority: crash, spin, ground vehicle,
    // ground roll, then lowered gear or flaps. A case whose strength is 0 does not match, and the
    // later ones still get their turn.
    if (in.crashing && feel[kFeelCrash] != 0) {
        r = feel[kFeelCrash];
    } else if (in.spinning && in.spinOption && feel[kFeelSpin] != 0) {
        r = feel[kFeelSpin];
    } else if (in.groundVehicle && gear != 0) {
        int base = 100;
        // Over a rough object the base runs from 40 to 100 with its damage: 50 percent gives 40 +
        // 30 = 70.
        if (in.overRoughObject) base = 40 + (in.damagePercent > 0 ? std::min(60, in.damagePercent * 60 / 100) : 0);
        r = std::min<int64_t>(100, ForceShare(in, base, in.speedLimit) * gear / 100);
    } else if (in.onGround && gear != 0) {
        int base = 50;
        if (in.overRoughObject) base = 20 + (in.damagePercent > 0 ? std::min(30, in.damagePercent * 30 / 100) : 0);
        // With base 50, speed 60 against a reference of 120 gives 25, and gear strength 50 brings
        // that to 12. Above the reference speed the share keeps growing until the cap of 100.
        r = std::min<int64_t>(100, ForceShare(in, base, in.lowReferenceSpeed) * gear / 100);
    } else if (in.gearOrFlapsOut && in.vehicleClass != 4 && in.vehicleClass != 5 && gear != 0) {
        // At exactly the permitted pressure the share is 50, so full gear strength reaches 100 at
        // twice the limit.
        const int64_t s = in.typeKnown && in.gearFlapLimit > 0 ? int64_t(in.gearFlapSpeed) * 50 / in.gearFlapLimit : 0;
        r = std::min<int64_t>(100, s * gear / 100);
    }
    // A hit is added to whichever buffet was chosen above, for ticks 0 to 120 inclusive; -1 fails
    // the first test. A buffet of 40 with hit strength 50 becomes 65.
    if (in.ticksSinceHit >= 0 && in.ticksSinceHit <= 120 && feel[kFeelHits] != 0)
        r = std::min<int64_t>(100, r + feel[kFeelHits] / 2);
    o.buffet = static_cast<int>(r);
    // Stick load.
    const int gs = feel[kFeelGs];
    if (gs != 0) {
        // These defaults remain for a pilot in an aircraft while hold is set. The hold flag is not
        // consulted at another crew station or in a ground vehicle.
        int64_t cx = 10, cy = 10;
        if (!in.atPilot) {
            cx = gs / 3;
            cy = gs / 2;
        } else if (in.groundVehicle) {
            cx = ForceShare(in, gs * 2, in.speedLimit);
            cy = 200;
        } else if (!in.hold) {
            // The X load grows with airspeed and Y starts at twice that. At half the speed limit
            // with strength 50, cx is 25 and cy is 50.
            cx = ForceShare(in, gs, in.speedLimit);
            cy = 2 * cx;
            // A load of 10 tenths is the neutral point, and a departure either way stiffens Y.
            // Continuing with gLoad 40, 30 * 50 / 50 adds 30 for a cy of 80; an agile type divides
            // by 30 and adds 50.
            if (in.gLoad > 10) cy += int64_t(in.gLoad - 10) * gs / (in.agileType ? 30 : 50);
            else if (in.gLoad < 10) cy += int64_t(10 - in.gLoad) * gs / (in.agileType ? 25 : 45);
        }
        // Force is the load scaled by signed deflection: cy 80 at 50 percent gives 40. It is
        // limited to 100 in both directions, whereas the springs below stay within 1..200 and so
        // keep a minimum of 1 at zero speed.
        o.forceX = static_cast<int>(std::clamp<int64_t>(cx * in.deflectionX / 100, -100, 100));
        o.forceY = static_cast<int>(std::clamp<int64_t>(cy * in.deflectionY / 100, -100, 100));
        o.springX = static_cast<int>(std::clamp<int64_t>(cx, 1, 200));
        o.springY = static_cast<int>(std::clamp<int64_t>(cy, 1, 200));
    }
    return o;
}

// ---- the own aircraft ----

int StickDeflectionPercent(int32_t reading, int32_t low, int32_t centre, int32_t high) {
    // Widened to 64 bits so that readings far apart cannot overflow the subtraction. With low 0,
    // centre 500 and high 1000, a reading of 250 gives -250 * 100 / 500 = -50.
    const int64_t d = int64_t(reading) - centre;
    const int64_t span = d < 0 ? int64_t(centre) - low : int64_t(high) - centre;
    // Covers both an empty side, which would divide by zero, and an end that lies on the wrong
    // side of the centre.
    if (span <= 0) return 0;
    return static_cast<int>(std::clamp<int64_t>(d * 100 / span, -100, 100));
}

// Leaves crashing at its default, because that flag belongs to the controller and UpdateForces
// fills it in. Guns, buffet level, spin option and hold come from flight globals, so they must be
// current when this is called.
ForceInputs ForceInputsOf(const Aircraft& a, int ticksSinceHit, const StickCalibration* calibration, int32_t stickX,
                          int32_t stickY) {
    ForceInputs in;
    const uint32_t caps = GetPlaneCapabilities(a.type);
    in.groundVehicle = a.vehicleClass == 3;
    in.engineCount = std::max<int>(a.engineCount, 0);
    in.runningEngines = static_cast<uint16_t>(a.enginesRunning);
    in.throttleLever = std::clamp<int>(a.throttleLever, 0, 200);
    in.gunsFiring = g_gunsFiring != 0;
    in.buffetLevel = g_buffetLevel;
    in.spinning = a.spinEntry != 0;
    in.spinOption = (g_flightOptions & kOptSpins) != 0;
    in.onGround = a.altitude <= a.floorAltitude;
    in.speed = std::max<int>(a.airspeed, 0);
    const bool gearOut = (a.gearState & 3) != 0;
    in.gearOrFlapsOut = gearOut || a.flapPos > 0;
    in.vehicleClass = a.vehicleClass;
    in.gearFlapSpeed = a.dynPressure;
    in.ticksSinceHit = ticksSinceHit;
    in.atPilot = a.crewStation == 0;
    in.hold = g_controlHold != 0;
    in.agileType = (caps & 0x10) != 0;
    in.gLoad = a.gLoad;
    // Without a calibration both deflections stay 0: the springs are still computed, but forceX
    // and forceY come out as 0.
    if (calibration != nullptr) {
        in.deflectionX = StickDeflectionPercent(stickX, calibration->leftX, calibration->centreX, calibration->rightX);
        in.deflectionY = StickDeflectionPercent(stickY, calibration->topY, calibration->centreY, calibration->bottomY);
    }
    // The limits: the type's top speed for the airspeed load and a vehicle's rumble, its
    // stall speed for the take-off and landing roll, and the dynamic pressure the lowered gear
    // (else the flaps) may take against the aircraft's own.
    const PlaneData* data = GetPlaneData(a.type);
    in.typeKnown = data != nullptr;
    if (data != nullptr) {
        in.speedLimit = data->topSpeed;
        in.lowReferenceSpeed = data->stallSpeed;
        // Lowered gear takes precedence over flaps when both are out. With neither out the flap
        // limit is stored but has no effect, since gearOrFlapsOut is false.
        in.gearFlapLimit = gearOut ? data->gearMaxPressure : data->flapMaxPressure1;
    }
    return in;
}

// ---- the recording device ----

// ---- the controller ----

namespace {

const char kForceSection[] = "FlightControls";
// The strengths' keys in feel order.
const char* const kFeelKeys[8] = {"FeelGuns", "FeelStall", "FeelGear", "FeelHits",
                                  "FeelGs",   "FeelSpin",  "FeelCrash", "FeelEngine"};

// A message with its one value put in place of the text's first %d, %x or %s (a translated
// text is never used as a format).
std::string ForceMessage(int id, long long value, const char* text = nullptr) {
    RegisterControlsStrings();
    std::string out = ::LoadString(static_cast<uint32_t>(id));
    // Testing i + 1 keeps an empty text from wrapping the unsigned size and a final % from being
    // read past the end.
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        if (out[i] != '%') continue;
        const char kind = out[i + 1];
        if (kind != 'd' && kind != 'x' && kind != 's') continue;
        char buf[32];
        std::snprintf(buf, sizeof buf, kind == 'x' ? "%llx" : "%lld", value);
        out.replace(i, 2, kind == 's' ? std::string(text ? text : "") : std::string(buf));
        // Stopping after one replacement also means that a % inside the inserted text is not
        // expanded.
        break;
    }
    return out;
}

// The system error of a library that is not there (module not found).
constexpr int kForceLibraryMissing = 126;

}  // namespace

int ForceApiOfName(const std::string& name) {
    if (strcasecmp(name.c_str(), "IForce") == 0) return kForceIForce;
    if (strcasecmp(name.c_str(), "Direct") == 0) return kForceDirect;
    if (strcasecmp(name.c_str(), "IForce2") == 0) return kForceIForce2;
    return kForceNone;
}

const char* ForceApiName(int api) {
    switch (api) {
        case kForceIForce: return "IForce";
        case kForceDirect: return "Direct";
        case kForceIForce2: return "IForce2";
        default: return "None";
    }
}

void CForceFeedback::LoadApi() {
    api_ = ForceApiOfName(g_System.GetProfile().GetProfileString(kForceSection, "ForceAPI", ""));
}

void CForceFeedback::SetApi(int api) {
    // An out-of-range number becomes kForceNone before it is written, so the member and the stored
    // name agree.
    api_ = api >= kForceNone && api <= kForceIForce2 ? api : kForceNone;
    g_System.GetProfile().WriteProfileString(kForceSection, "ForceAPI", std::string(ForceApiName(api_)));
}

void CForceFeedback::SetApiByName(const std::string& name) {
    // An unknown name sets api_ to kForceNone while the profile keeps the text as given; LoadApi
    // then maps it to kForceNone again.
    api_ = ForceApiOfName(name);
    g_System.GetProfile().WriteProfileString(kForceSection, "ForceAPI", name);
}

void CForceFeedback::LoadStrengths() {
    // A missing key gives 50. The value is clamped before it is narrowed to 16 bits, so 70000
    // becomes 100 instead of wrapping.
    for (int i = 0; i < 8; ++i)
        feel_[i] = static_cast<int16_t>(
            std::clamp(g_System.GetProfile().GetProfileInt(kForceSection, kFeelKeys[i], 50), 0, 100));
}

void CForceFeedback::SaveStrengths() const {
    for (int i = 0; i < 8; ++i) g_System.GetProfile().WriteProfileInt(kForceSection, kFeelKeys[i], feel_[i]);
}

void CForceFeedback::LoadPortSettings() {
    const CWinAppProfile& p = g_System.GetProfile();
    comPort_ = p.GetProfileInt(kForceSection, "ComPort", 1);
    comAddr_ = p.GetProfileInt(kForceSection, "ComAddr", 0);
    comIRQ_ = p.GetProfileInt(kForceSection, "ComIRQ", 0);
}

void CForceFeedback::SetComPort(int port) {
    comPort_ = port;
    g_System.GetProfile().WriteProfileInt(kForceSection, "ComPort", port);
}
void CForceFeedback::SetComAddr(int addr) {
    comAddr_ = addr;
    g_System.GetProfile().WriteProfileInt(kForceSection, "ComAddr", addr);
}
void CForceFeedback::SetComIRQ(int irq) {
    comIRQ_ = irq;
    g_System.GetProfile().WriteProfileInt(kForceSection, "ComIRQ", irq);
}

bool CForceFeedback::Start(const ForceBackEnds& backEnds) {
    // Runs before the settings are reloaded, so an already open device is silenced and closed
    // whichever way this call ends.
    Stop();
    LoadApi();
    LoadPortSettings();
    LoadStrengths();
    // An empty std::function throws when called, so a missing callback has to be tested for.
    const auto show = [&](const std::string& text) {
        if (backEnds.show) backEnds.show(text);
    };
    switch (api_) {
        case kForceIForce:
            // The I-FORCE library is not on this system: it fails to load.
            show(ForceMessage(kMsgForceLibraryLoad, kForceLibraryMissing));
            return false;
        case kForceDirect:
        case kForceIForce2: {
            ForceDevice* stick = backEnds.stick ? backEnds.stick() : nullptr;
            // With no stick the message carries 0, as there is no device to ask for an error.
            // Passing feel_ to the other Start is harmless: it merely assigns the array to itself.
            if (stick == nullptr || !Start(stick, feel_)) {
                show(ForceMessage(kMsgForceDeviceFailed, stick ? stick->LastError() : 0));
                return false;
            }
            // Tested after the stick has opened, so for this back end a stick failure is reported
            // in preference to the project message.
            if (api_ == kForceIForce2) {
                // The I-FORCE 2 effect project needs its library, which this system has not.
                Stop();
                show(ForceMessage(kMsgForceResourceFile, 0, backEnds.projectPath.c_str()));
                return false;
            }
            return true;
        }
        default:
            return false;
    }
}

// device_ is set only after Open succeeds, which lets Active rely on the pointer alone. The device
// is borrowed: it is closed here but not deleted, so it must outlive its use. The new strengths
// are kept even if opening fails.
bool CForceFeedback::Start(ForceDevice* device, const ForceStrengths& feel) {
    Stop();
    feel_ = feel;
    if (device == nullptr || !device->Open()) return false;
    device_ = device;
    return true;
}

void CForceFeedback::Stop() {
    if (!device_) return;
    // Must precede Close and the clearing of device_, because EnableForces does nothing without a
    // device.
    EnableForces(false);
    device_->Close();
    device_ = nullptr;
}

// ---- the program's controller ----

CForceFeedback& TheForceFeedback() {
    static CForceFeedback controller;
    return controller;
}

void FF_EnableForces(bool on) { TheForceFeedback().EnableForces(on); }

void FF_UpdateForces(const Aircraft& a, int ticksSinceHit, const StickCalibration* calibration, int32_t stickX,
                     int32_t stickY) {
    // Skips gathering the inputs when no device would receive them.
    if (!TheForceFeedback().Active()) return;
    TheForceFeedback().UpdateForces(ForceInputsOf(a, ticksSinceHit, calibration, stickX, stickY));
}

int TouchdownJoltOf(const Aircraft& a, bool specialSurface) {
    if (specialSurface) return 200;
    const PlaneData* data = GetPlaneData(a.type);
    const int limit = data ? data->landingSinkLimit : 0;
    // The sink share is capped at 100 before the doubling, which bounds the result at 200. A climb
    // rate of -600 against a limit of 1200 gives 50, or 100 with no surface object.
    int c = limit > 0 ? static_cast<int>(std::min<int64_t>(100, int64_t(std::abs(a.climbRate)) * 100 / limit)) : 100;
    if (a.surfaceObject == 0) c *= 2;  // rough ground
    return c;
}

void FF_Touchdown(int c) { TheForceFeedback().Touchdown(c); }
void FF_Crash() { TheForceFeedback().Crash(); }
void FF_Hit(int direction) { TheForceFeedback().Hit(direction); }
void FF_BombAway() { TheForceFeedback().BombAway(); }
void FF_GunFire() { TheForceFeedback().GunFire(); }
void FF_GearLock() { TheForceFeedback().GearLock(); }

void CForceFeedback::EnableForces(bool on) {
    if (!device_) return;
    // Cleared on enabling as well as disabling, so a crash buffet does not carry over into the
    // next enabled period.
    crashing_ = false;
    if (!on) {
        // Everything off, so that the next frame sends its forces again.
        last_ = ForceOutputs{};
        // Sent directly, since last_ now holds the defaults and a comparison would find nothing to
        // send. The stick load of 10, 10, 0, 0 matches those defaults.
        device_->Vibration(0);
        device_->Shake(0, 0);
        device_->Buffet(0);
        device_->StickLoad(10, 10, 0, 0);
    }
    device_->Enable(on);
}

void CForceFeedback::UpdateForces(const ForceInputs& input) {
    if (!device_) return;
    // Copied because the input is const and the crash flag is the controller's own.
    ForceInputs in = input;
    in.crashing = crashing_;
    const ForceOutputs o = ComputeForces(in, feel_);
    // The comparison uses the unscaled value, so 37 and 38 count as a change though both send 12.
    if (o.engine != last_.engine) device_->Vibration(o.engine / 3);
    // The shake needs both parts: a gun strength of 1 alone gives shake 1 and shakeHalf 0, which
    // is sent as a stop.
    if (o.shake != last_.shake || o.shakeHalf != last_.shakeHalf)
        device_->Shake(o.shake && o.shakeHalf ? o.shakeHalf : 0, o.shake && o.shakeHalf ? o.shake : 0);
    if (o.buffet != last_.buffet) device_->Buffet(o.buffet);
    // The device takes the four values together, so a change in one resends them as a set. X goes
    // out with its sign reversed, Y as computed.
    if (o.springX != last_.springX || o.springY != last_.springY || o.forceX != last_.forceX ||
        o.forceY != last_.forceY)
        device_->StickLoad(o.springX, o.springY, -o.forceX, o.forceY);
    last_ = o;
}

void CForceFeedback::TestForces() {
    // Uses fixed values instead of feel_, so the test works with every strength at 0. The jolt
    // lasts 150 ms, while the stick load carries no duration.
    if (!device_) return;
    device_->Jolt(100, 0, 150);
    device_->StickLoad(10, 10, 0, 100);
}

void CForceFeedback::Crash() {
    if (!device_ || feel_[kFeelCrash] == 0) return;
    // Latched until EnableForces runs, so later frames keep choosing the crash buffet. Recording
    // the value in last_ spares the next frame from sending the same strength again.
    crashing_ = true;
    device_->Buffet(feel_[kFeelCrash]);
    last_.buffet = feel_[kFeelCrash];
}

void CForceFeedback::Touchdown(int c) {
    // The landing value sets the duration, not the strength: c 100 lasts 600 ms and c 200 lasts
    // 1200 ms.
    if (device_ && feel_[kFeelGear] != 0) device_->Jolt(feel_[kFeelGear], 0, 6 * c);
}

void CForceFeedback::Hit(int direction) {
    if (device_ && feel_[kFeelHits] != 0) device_->Jolt(feel_[kFeelHits], direction, 300);
}

void CForceFeedback::BombAway() {
    // A bomb release has no strength of its own and follows the gun setting.
    if (device_ && feel_[kFeelGuns] != 0) device_->Jolt(feel_[kFeelGuns], 180, 20);
}

void CForceFeedback::GunFire() {
    if (device_ && feel_[kFeelGuns] != 0) device_->Jolt(feel_[kFeelGuns], 0, 600);
}

void CForceFeedback::GearLock() {
    // Shares the gear strength with Touchdown, but with a fixed 60 ms from direction 180.
    if (device_ && feel_[kFeelGear] != 0) device_->Jolt(feel_[kFeelGear], 180, 60);
}
