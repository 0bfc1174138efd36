// The instrument readouts: the coarse altitude of every aircraft, and the cockpit gauges of
// the player's aircraft redrawn when their value has moved far enough.
#include <cstdlib>

#include "core/game_random.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/flight_model.h"

namespace {
// Holds the value last sent to each gauge, not the value of the last frame, so slow drift adds up
// until it passes the threshold.
struct ReadoutMemory {
    int32_t altitude, speed, rpm, heading, climb, fuel, health, gLoad;
    int32_t ammo, gaugeSix, throttle, boost, rudder, vehicleGear, mach, flapTarget, gear, warn;
};
ReadoutMemory g_shown;
}  // namespace

void ResetReadoutMemory() { g_shown = ReadoutMemory{}; }

// Each gauge is sent only when its value differs enough from g_shown, while the head-up numbers
// are sent on every call in cockpit mode 2.
void UpdateInstrumentReadouts(Aircraft& a) {
    a.altitudeCoarse = a.altitude * 4 / 312;
    // Leaving here keeps g_readoutsForce set, so a forced redraw waits until the own aircraft is
    // updated with the readouts on.
    if (&a != g_pOwnAircraft || g_readoutsOff) return;
    FlightHooks& h = Hooks();
    const bool force = g_readoutsForce != 0;
    const bool hud = h.CockpitMode() == 2;
    const bool pilotSeat = g_curStation == 0;
    // The threshold itself counts as far enough: from 100 with threshold 4, 103 is held back and
    // 104 is sent. The remembered value moves only when the gauge is sent.
    auto far = [force](int32_t& last, int32_t value, int32_t threshold) {
        if (!force && std::abs(value - last) < threshold) return false;
        last = value;
        return true;
    };
    auto changed = [force](int32_t& last, int32_t value) {
        if (!force && value == last) return false;
        last = value;
        return true;
    };
    // 2-3. Altimeter and airspeed.
    if (far(g_shown.altitude, a.altitude, 4)) h.UpdateGauge(0, a.altitude);
    if (hud && pilotSeat) h.ShowReadout(HudReadout::Altitude, a.altitude);
    if (far(g_shown.speed, a.speedShown, 17)) h.UpdateGauge(1, a.speedShown);
    if (hud && pilotSeat) h.ShowReadout(HudReadout::Speed, a.speedShown);
    // 4. The other gauges in order.
    if (far(g_shown.rpm, a.engineRpm, 51)) h.UpdateGauge(17, a.engineRpm);
    if (far(g_shown.heading, a.heading, 5)) h.UpdateGauge(2, a.heading);
    if (far(g_shown.climb, a.climbRate, 9)) h.UpdateGauge(3, a.climbRate);
    const PlaneData* t = GetPlaneData(a.type);
    const int64_t capacity = t ? t->fuelCapacity : 0;
    // Fuel is redrawn once it has moved by more than 1/256 of the capacity; for 256000 that is
    // more than 1000. With no plane data the capacity is 0 and every change is drawn.
    if (force || static_cast<int64_t>(std::abs(a.fuel - g_shown.fuel)) * 256 > capacity) {
        g_shown.fuel = a.fuel;
        h.UpdateGauge(4, a.fuel);
    }
    // The gauge shows health after the offset of UpdateEngineHeat, so it sinks without real
    // damage: 5000 with offset 6000 shows 0.
    int32_t health = a.engineHealthAvg - g_engineHealthOffset;
    if (health < 0) health = 0;
    if (far(g_shown.health, health, 10)) h.UpdateGauge(7, health);
    if (far(g_shown.gLoad, a.gLoad, 2)) h.UpdateGauge(14, a.gLoad);
    if (changed(g_shown.ammo, a.ammoRounds)) h.UpdateGauge(5, a.ammoRounds);
    if (changed(g_shown.gaugeSix, a.gaugeSix)) h.UpdateGauge(6, a.gaugeSix);
    if (changed(g_shown.throttle, a.throttleLever)) h.UpdateGauge(9, a.throttleLever);
    // Gauge 9 is sent again because its lever value may not have changed and would otherwise not
    // be redrawn.
    if (changed(g_shown.boost, a.boostOn)) {
        h.UpdateGauge(16, a.boostOn);
        h.UpdateGauge(9, a.throttleLever);
    }
    if (changed(g_shown.rudder, a.rudder)) h.UpdateGauge(13, a.rudder);
    if (changed(g_shown.vehicleGear, a.vehicleGear)) h.UpdateGauge(18, a.vehicleGear);
    if (changed(g_shown.mach, a.mach)) h.UpdateGauge(19, a.mach);
    if (changed(g_shown.flapTarget, a.flapTarget)) h.UpdateGauge(11, a.flapTarget);
    // 5. Gear and its sounds.
    const int32_t gearBefore = g_shown.gear;
    if (changed(g_shown.gear, a.gearState)) {
        h.UpdateGauge(10, a.gearState);
        if (gearBefore != a.gearState || force) {
            // The low two bits are the motion state. States 1 and 3 start the motor sound and 2
            // stops it.
            switch (a.gearState & 3) {
            case 0:
                // The lock sound and jolt come only when state 0 follows state 3. A forced redraw
                // after a reset, with the gear in state 0, stays silent.
                if (g_gearMotorDown) {
                    h.PlaySound(FlightSound::GearLock, 0);
                    h.Force(ForceEffect::GearLock);
                    h.PlaySound(FlightSound::GearMotorStop, 0);
                }
                g_gearMotorDown = 0;
                break;
            case 1:
                g_gearMotorDown = 0;
                h.PlaySound(FlightSound::GearMotorStart, 0);
                break;
            case 2:
                h.PlaySound(FlightSound::GearMotorStop, 0);
                break;
            case 3:
                g_gearMotorDown = 1;
                h.PlaySound(FlightSound::GearMotorStart, 0);
                break;
            }
        }
    }
    if (changed(g_shown.warn, a.warnLights | a.stalled)) h.UpdateGauge(8, a.warnLights | a.stalled);
    // 6. The numeric head-up readouts.
    if (hud) {
        if (!pilotSeat) {
            // 84 rounds count as 100 percent, so 42 show 50.
            h.ShowReadout(HudReadout::Ammunition, a.ammoRounds * 100 / 84);
        } else if (h.ReadoutKeyHeld()) {
            h.ShowReadout(HudReadout::Fuel,
                          capacity > 0 ? static_cast<int>(static_cast<int64_t>(a.fuel) * 100 / capacity) : 0);
            h.ShowReadout(HudReadout::Ammunition, a.ammoRounds * 100 / 84);
            // Lever 200 shows 100, so 101 sets boost apart from full throttle.
            h.ShowReadout(HudReadout::Throttle, a.boostOn ? 101 : a.throttleLever / 2);
            h.ShowReadout(HudReadout::Climb, a.altitude <= a.floorAltitude ? 0 : a.climbRate);
        } else {
            // Reverses the sense of the angle: heading 0 is shown as 900 and 900 as 0. Headings
            // above 900 give negative numbers, passed on unwrapped.
            h.ShowReadout(HudReadout::Heading, 900 - a.heading);
            int32_t speed = a.speedShown;
            // In a spin the number flickers around the true speed by the difference of two draws.
            // The value replaces the one sent earlier in this call, and a speed of 0 is left out
            // of the drawing.
            if (a.spinEntry && speed > 0)
                speed += static_cast<int32_t>(GameRandom(speed)) - static_cast<int32_t>(GameRandom(speed));
            h.ShowReadout(HudReadout::Speed, speed);
            h.ShowReadout(HudReadout::GLoad, a.gLoad);
        }
    }
    // Cleared last, after every gauge has seen the forced redraw.
    g_readoutsForce = 0;
}
