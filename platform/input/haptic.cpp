/*
 * Turns force values into SDL haptic effects and plays them on one device. An operation on the
 * stick builds a wave, Play converts it to SDL's form and runs it in that operation's slot, and
 * the slot keeps the effect's id so that later calls update it instead of uploading another.
 * Nothing plays until Open has succeeded; Close releases the effects, the device and the subsystem
 * in that order.
 */
#include "platform/input/haptic.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace platform {

// Multiplies before the integer division to keep precision: 50 gives 50 * 32767 / 100 = 16383.
int HapticLevel(int percent) { return std::clamp(percent, -100, 100) * 32767 / 100; }

HapticWave VibrationWave(int strength) {
    HapticWave w;
    w.kind = HapticWave::Triangle;
    w.level = HapticLevel(strength);
    w.centidegrees = 9000;  // across the stick
    w.periodMs = 25;
    w.attackMs = w.fadeMs = 10;
    return w;
}

HapticWave ShakeWave(int half, int full) {
    HapticWave w;
    w.kind = HapticWave::Sine;
    w.level = HapticLevel(full);
    w.periodMs = 100;
    // The envelope starts at the half level and reaches the full level after attackMs.
    w.attackLevel = HapticLevel(half);
    w.attackMs = 10;
    return w;
}

HapticWave BuffetWave(int strength, int degrees) {
    HapticWave w;
    w.kind = HapticWave::Constant;
    w.level = HapticLevel(strength);
    // The double remainder brings negative angles into 0..359: -90 becomes 270, which gives dirX
    // -10000 and dirY 0.
    const double a = ((degrees % 360 + 360) % 360) * 3.14159265358979 / 180.0;
    w.dirX = static_cast<int>(std::lround(std::sin(a) * 10000));
    w.dirY = static_cast<int>(std::lround(std::cos(a) * 10000));
    w.lengthMs = 100;
    w.fadeMs = 50;
    return w;
}

HapticWave StickForceWave(int forceX, int forceY) {
    HapticWave w;
    w.kind = HapticWave::Constant;
    forceX = std::clamp(forceX, -100, 100);
    forceY = std::clamp(forceY, -100, 100);
    // The length of the vector is the strength, capped because a diagonal can exceed one axis:
    // (60, 80) gives 100, and (100, 100) gives 141 cut to 100.
    const double m = std::min(100.0, std::hypot(forceX, forceY));
    w.level = HapticLevel(static_cast<int>(std::lround(m)));
    // Only the ratio of the two matters for the direction, so they need no scaling to the 10000
    // that BuffetWave uses.
    w.dirX = forceX;
    w.dirY = forceY;
    return w;
}

HapticWave SpringWave(int springX, int springY) {
    HapticWave w;
    w.kind = HapticWave::Spring;
    // The scale is 200 here, not 100, so HapticLevel does not fit: 100 gives 16383. A value of 0
    // is raised to 1, which leaves a weak spring of 163.
    w.level = std::clamp(springX, 1, 200) * 32767 / 200;
    w.levelY = std::clamp(springY, 1, 200) * 32767 / 200;
    return w;
}

HapticWave JoltWave(int strength, int degrees, int milliseconds) {
    HapticWave w = BuffetWave(strength, degrees);
    // At least 1, because a length of 0 would mean an endless effect.
    w.lengthMs = static_cast<uint32_t>(std::max(milliseconds, 1));
    w.fadeMs = 0;
    return w;
}

namespace {

// SDL's envelope levels are unsigned, so a negative level becomes 0 instead of wrapping to a large
// one.
Uint16 HapticU16(int v) { return static_cast<Uint16>(std::clamp(v, 0, 32767)); }

// The SDL form of a wave.
SDL_HapticEffect HapticEffectOf(const HapticWave& w) {
    SDL_HapticEffect e{};
    const Uint32 length = w.lengthMs == 0 ? SDL_HAPTIC_INFINITY : w.lengthMs;
    switch (w.kind) {
        case HapticWave::Constant:
            e.type = SDL_HAPTIC_CONSTANT;
            e.constant.direction.type = SDL_HAPTIC_CARTESIAN;
            e.constant.direction.dir[0] = w.dirX;
            e.constant.direction.dir[1] = -w.dirY;  // SDL's y grows towards the player
            e.constant.length = length;
            e.constant.level = static_cast<Sint16>(w.level);
            e.constant.attack_length = w.attackMs;
            e.constant.attack_level = HapticU16(w.attackLevel);
            e.constant.fade_length = w.fadeMs;
            e.constant.fade_level = HapticU16(w.fadeLevel);
            break;
        case HapticWave::Triangle:
        case HapticWave::Sine:
            e.type = w.kind == HapticWave::Triangle ? SDL_HAPTIC_TRIANGLE : SDL_HAPTIC_SINE;
            e.periodic.direction.type = SDL_HAPTIC_POLAR;
            e.periodic.direction.dir[0] = w.centidegrees;
            e.periodic.length = length;
            e.periodic.period = w.periodMs;
            e.periodic.magnitude = static_cast<Sint16>(w.level);
            e.periodic.attack_length = w.attackMs;
            e.periodic.attack_level = HapticU16(w.attackLevel);
            e.periodic.fade_length = w.fadeMs;
            e.periodic.fade_level = HapticU16(w.fadeLevel);
            break;
        case HapticWave::Spring:
            e.type = SDL_HAPTIC_SPRING;
            e.condition.direction.type = SDL_HAPTIC_CARTESIAN;
            e.condition.length = length;
            for (int axis = 0; axis < 2; ++axis) {
                const Sint16 k = static_cast<Sint16>(axis == 0 ? w.level : w.levelY);
                // Equal coefficients on both sides pull the stick back alike from either
                // direction, and full saturation leaves the force uncapped.
                e.condition.right_coeff[axis] = e.condition.left_coeff[axis] = k;
                e.condition.right_sat[axis] = e.condition.left_sat[axis] = 0xFFFF;
            }
            break;
    }
    return e;
}

}  // namespace

HapticStick::~HapticStick() { Close(); }

int HapticStick::Open() {
    // Reopening first releases the earlier device, so the subsystem start is not counted twice.
    Close();
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return kHapticNoSubsystem;
    // Set before the checks below, so that Close on their failure paths also shuts the subsystem
    // down.
    started_ = true;
    if (SDL_NumHaptics() < 1) {
        Close();
        return kHapticNoDevice;
    }
    SDL_Haptic* h = SDL_HapticOpen(0);
    if (h == nullptr) {
        Close();
        return kHapticOpenFailed;
    }
    device_ = h;
    supported_ = SDL_HapticQuery(h);
    const char* name = SDL_HapticName(0);
    name_ = name ? name : "";
    const unsigned used = SDL_HAPTIC_CONSTANT | SDL_HAPTIC_TRIANGLE | SDL_HAPTIC_SINE | SDL_HAPTIC_SPRING;
    // One supported effect is enough to keep the device open; Play refuses the others one by one.
    if ((supported_ & used) == 0) {
        Close();
        return kHapticNoEffects;
    }
    if (supported_ & SDL_HAPTIC_GAIN) SDL_HapticSetGain(h, 100);
    return kHapticOk;
}

void HapticStick::Close() {
    if (device_ != nullptr) {
        auto* h = static_cast<SDL_Haptic*>(device_);
        SDL_HapticStopAll(h);
        // Effects belong to the open device, so they are destroyed before it is closed. Resetting
        // the ids makes Play upload anew after the next Open.
        for (int& id : ids_) {
            if (id >= 0) SDL_HapticDestroyEffect(h, id);
            id = -1;
        }
        SDL_HapticClose(h);
        device_ = nullptr;
    }
    supported_ = 0;
    name_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    started_ = false;
}

void HapticStick::Enable(bool on) {
    if (device_ == nullptr) return;
    auto* h = static_cast<SDL_Haptic*>(device_);
    if (on) {
        if (supported_ & SDL_HAPTIC_PAUSE) SDL_HapticUnpause(h);
    } else {
        // Stopping comes first so that a later unpause does not resume old forces; they return
        // only when an operation plays them again. The uploaded effects keep their slots.
        SDL_HapticStopAll(h);
        if (supported_ & SDL_HAPTIC_PAUSE) SDL_HapticPause(h);
    }
}

bool HapticStick::Play(Slot slot, const HapticWave& wave) {
    if (device_ == nullptr) return false;
    auto* h = static_cast<SDL_Haptic*>(device_);
    SDL_HapticEffect e = HapticEffectOf(wave);
    if ((supported_ & e.type) == 0) return false;
    int& id = ids_[slot];
    // A slot always holds the same kind of effect, so it can normally be updated in place. If the
    // device refuses the update, the old effect is destroyed and a new one uploaded below.
    if (id >= 0 && SDL_HapticUpdateEffect(h, id, &e) != 0) {
        SDL_HapticDestroyEffect(h, id);
        id = -1;
    }
    if (id < 0) id = SDL_HapticNewEffect(h, &e);
    // One run is enough for the endless waves too, since their length is infinite; they last until
    // StopSlot or a replacement.
    return id >= 0 && SDL_HapticRunEffect(h, id, 1) == 0;
}

void HapticStick::StopSlot(Slot slot) {
    // The effect stays uploaded, so the next Play on this slot can reuse it.
    if (device_ != nullptr && ids_[slot] >= 0) SDL_HapticStopEffect(static_cast<SDL_Haptic*>(device_), ids_[slot]);
}

void HapticStick::Vibration(int strength) {
    if (strength < 1) StopSlot(kVibration);
    else Play(kVibration, VibrationWave(strength));
}

void HapticStick::Shake(int half, int full) {
    if (full < 1) StopSlot(kShake);
    else Play(kShake, ShakeWave(half, full));
}

void HapticStick::Buffet(int strength, int degrees) {
    if (strength < 1) StopSlot(kBuffet);
    else Play(kBuffet, BuffetWave(strength, degrees));
}

void HapticStick::StickLoad(int springX, int springY, int forceX, int forceY) {
    if (device_ == nullptr) return;
    // The spring arguments count only on a device without constant forces. A zero push is stopped
    // instead of played, as it has no direction.
    if (supported_ & SDL_HAPTIC_CONSTANT) {
        if (forceX == 0 && forceY == 0) StopSlot(kPush);
        else Play(kPush, StickForceWave(forceX, forceY));
    } else {
        Play(kSpring, SpringWave(springX, springY));
    }
}

void HapticStick::Jolt(int strength, int degrees, int milliseconds) {
    // Jolts have their own slot, so one can play without replacing a buffet, though both are
    // constant forces.
    if (strength > 0 && milliseconds > 0) Play(kJolt, JoltWave(strength, degrees, milliseconds));
}

}  // namespace platform
