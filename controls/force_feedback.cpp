#include "controls/force_feedback.h"

#include <algorithm>

namespace {

int ForceLimit(int64_t v, int hi = 100) { return static_cast<int>(std::min<int64_t>(v, hi)); }

// speed x base / limit, with no force for a limit the type does not give.
int64_t ForceShare(const ForceInputs& in, int base, int limit) {
    if (!in.typeKnown || limit <= 0) return 0;
    return int64_t(in.speed) * base / limit;
}

}  // namespace

ForceOutputs ComputeForces(const ForceInputs& in, const ForceStrengths& feel) {
    ForceOutputs o;
    // Engine.
    if (feel[kFeelEngine] != 0 && in.engineCount > 0) {
        const int factor = in.groundVehicle ? 100 : (in.lightEngine ? 25 : 75);
        const int64_t k = int64_t(feel[kFeelEngine]) * factor / 100;
        int64_t share = 0;
        for (int i = 0; i < in.engineCount && i < 32; ++i)
            if (in.runningEngines & (1u << i)) share += 100 / in.engineCount;
        o.engine = ForceLimit((in.throttleLever / 2) * k * share / 10000);
    }
    // Gun and stall shake.
    if (in.gunsFiring && feel[kFeelGuns] != 0) {
        o.shake += feel[kFeelGuns];
        o.shakeHalf += feel[kFeelGuns] / 2;
    }
    if (in.buffetLevel != 0 && feel[kFeelStall] != 0) {
        o.shake += in.buffetLevel * feel[kFeelStall] / 5;
        o.shakeHalf += in.buffetLevel * feel[kFeelStall] / 5;
    }
    o.shake = ForceLimit(o.shake);
    o.shakeHalf = ForceLimit(o.shakeHalf);
    // Buffet.
    int64_t r = 0;
    const int gear = feel[kFeelGear];
    if (in.crashing && feel[kFeelCrash] != 0) {
        r = feel[kFeelCrash];
    } else if (in.spinning && in.spinOption && feel[kFeelSpin] != 0) {
        r = feel[kFeelSpin];
    } else if (in.groundVehicle && gear != 0) {
        int base = 100;
        if (in.overRoughObject) base = 40 + (in.damagePercent > 0 ? std::min(60, in.damagePercent * 60 / 100) : 0);
        r = std::min<int64_t>(100, ForceShare(in, base, in.speedLimit) * gear / 100);
    } else if (in.onGround && gear != 0) {
        int base = 50;
        if (in.overRoughObject) base = 20 + (in.damagePercent > 0 ? std::min(30, in.damagePercent * 30 / 100) : 0);
        r = std::min<int64_t>(100, ForceShare(in, base, in.lowReferenceSpeed) * gear / 100);
    } else if (in.gearOrFlapsOut && in.vehicleClass != 4 && in.vehicleClass != 5 && gear != 0) {
        const int64_t s = in.typeKnown && in.gearFlapLimit > 0 ? int64_t(in.gearFlapSpeed) * 50 / in.gearFlapLimit : 0;
        r = std::min<int64_t>(100, s * gear / 100);
    }
    if (in.ticksSinceHit >= 0 && in.ticksSinceHit <= 120 && feel[kFeelHits] != 0)
        r = std::min<int64_t>(100, r + feel[kFeelHits] / 2);
    o.buffet = static_cast<int>(r);
    // Stick load.
    const int gs = feel[kFeelGs];
    if (gs != 0) {
        int64_t cx = 10, cy = 10;
        if (!in.atPilot) {
            cx = gs / 3;
            cy = gs / 2;
        } else if (in.groundVehicle) {
            cx = ForceShare(in, gs * 2, in.speedLimit);
            cy = 200;
        } else if (!in.hold) {
            cx = ForceShare(in, gs, in.speedLimit);
            cy = 2 * cx;
            if (in.gLoad > 10) cy += int64_t(in.gLoad - 10) * gs / (in.agileType ? 30 : 50);
            else if (in.gLoad < 10) cy += int64_t(10 - in.gLoad) * gs / (in.agileType ? 25 : 45);
        }
        o.forceX = static_cast<int>(std::clamp<int64_t>(cx * in.deflectionX / 100, -100, 100));
        o.forceY = static_cast<int>(std::clamp<int64_t>(cy * in.deflectionY / 100, -100, 100));
        o.springX = static_cast<int>(std::clamp<int64_t>(cx, 1, 200));
        o.springY = static_cast<int>(std::clamp<int64_t>(cy, 1, 200));
    }
    return o;
}

// ---- the recording device ----

bool RecordingForceDevice::Open() {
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

// ---- the controller ----

bool CForceFeedback::Start(ForceDevice* device, const ForceStrengths& feel) {
    Stop();
    feel_ = feel;
    if (device == nullptr || !device->Open()) return false;
    device_ = device;
    return true;
}

void CForceFeedback::Stop() {
    if (!device_) return;
    EnableForces(false);
    device_->Close();
    device_ = nullptr;
}

void CForceFeedback::EnableForces(bool on) {
    if (!device_) return;
    crashing_ = false;
    if (!on) {
        // Everything off, so that the next frame sends its forces again.
        last_ = ForceOutputs{};
        device_->Vibration(0);
        device_->Shake(0, 0);
        device_->Buffet(0);
        device_->StickLoad(10, 10, 0, 0);
    }
    device_->Enable(on);
}

void CForceFeedback::UpdateForces(const ForceInputs& input) {
    if (!device_) return;
    ForceInputs in = input;
    in.crashing = crashing_;
    const ForceOutputs o = ComputeForces(in, feel_);
    if (o.engine != last_.engine) device_->Vibration(o.engine / 3);
    if (o.shake != last_.shake || o.shakeHalf != last_.shakeHalf)
        device_->Shake(o.shake && o.shakeHalf ? o.shakeHalf : 0, o.shake && o.shakeHalf ? o.shake : 0);
    if (o.buffet != last_.buffet) device_->Buffet(o.buffet);
    if (o.springX != last_.springX || o.springY != last_.springY || o.forceX != last_.forceX ||
        o.forceY != last_.forceY)
        device_->StickLoad(o.springX, o.springY, -o.forceX, o.forceY);
    last_ = o;
}

void CForceFeedback::TestForces() {
    if (!device_) return;
    device_->Jolt(100, 0, 150);
    device_->StickLoad(10, 10, 0, 100);
}

void CForceFeedback::Crash() {
    if (!device_ || feel_[kFeelCrash] == 0) return;
    crashing_ = true;
    device_->Buffet(feel_[kFeelCrash]);
    last_.buffet = feel_[kFeelCrash];
}

void CForceFeedback::Touchdown(int c) {
    if (device_ && feel_[kFeelGear] != 0) device_->Jolt(feel_[kFeelGear], 0, 6 * c);
}

void CForceFeedback::Hit(int direction) {
    if (device_ && feel_[kFeelHits] != 0) device_->Jolt(feel_[kFeelHits], direction, 300);
}

void CForceFeedback::BombAway() {
    if (device_ && feel_[kFeelGuns] != 0) device_->Jolt(feel_[kFeelGuns], 180, 20);
}

void CForceFeedback::GunFire() {
    if (device_ && feel_[kFeelGuns] != 0) device_->Jolt(feel_[kFeelGuns], 0, 600);
}

void CForceFeedback::GearLock() {
    if (device_ && feel_[kFeelGear] != 0) device_->Jolt(feel_[kFeelGear], 180, 60);
}
