// Ground vehicles (forces step of class 3) and bailed-out pilots (attitude step).
#include <cstdlib>

#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/flight_model.h"

namespace {

// For vehicles the powerByAltitude table is indexed by gear. Gears outside 0..9 use the nearest
// end entry, so 12 reads entry 9.
int32_t GearFactor(const PlaneData& t, int gear) {
    if (gear < 0) gear = 0;
    if (gear > 9) gear = 9;
    return Max1(t.powerByAltitude[gear]);
}

// One pass of the roll-over animation; returns 1 once it has ended the flight.
int RollOverPass(uint32_t now, Aircraft& a) {
    const int32_t n32 = static_cast<int32_t>(now);
    if (a.rollOverStart == 0) {
        // Zero in rollOverStart means no roll-over is running, so a start at tick 0 is stored as
        // 1.
        a.rollOverStart = n32 ? n32 : 1;
        a.rollOverLast = n32;
        a.bank = static_cast<int16_t>(a.bank + (a.tiltAngle > 0 ? -45 : 45));
    } else {
        const int32_t elapsed = n32 - a.rollOverLast;
        a.rollOverLast = n32;
        const int16_t step = static_cast<int16_t>(elapsed * (a.tiltAngle >= 0 ? -15 : 15));
        // The mask, the factor 4 and the cast back to 16 bits together give four times the signed
        // step. With 2 ticks elapsed and a positive tilt, step is -30, the masked value 16354,
        // times 4 is 65416, which wraps to -120: 6 degrees a tick.
        a.bank = static_cast<int16_t>(a.bank + static_cast<int16_t>(4 * (step & 0x3FFF)));
    }
    SinCosTenths(a.bank, &a.sinBank, &a.cosBank);
    BuildOrientation(a);
    for (int i = 0; i < 9; ++i) a.viewOrient[i] = a.pathOrient[i] = a.orient[i];
    a.motionTick = n32 + 90;
    // The animation lasts 90 ticks. Clearing the start before the flight ends keeps a later
    // ComputeVehicleForces call from resuming it.
    if (n32 - a.rollOverStart >= 90) {
        a.rollOverStart = 0;
        Hooks().EndAircraftFlight(a, 4);
        return 1;
    }
    return 0;
}
}  // namespace

// Gear 1 is neutral, where the engine follows the throttle: setting 200 gives 6000 and 20 gives
// 600, raised to 750. In other gears the wheels set the speed as factor times airspeed over 16,
// and the floor of 600 lies below the 750 stall limit of ComputeVehicleForces, so a high gear can
// stall the engine at low speed.
int VehicleEngineRpm(int gear, const PlaneData& t, const Aircraft& a) {
    if (a.enginesRunning == 0) return 0;
    if (gear == 1) {
        const int r = a.throttleSetting * 6000 / 200;
        return r < 750 ? 750 : r;
    }
    const int r = GearFactor(t, gear) * a.airspeed >> 4;
    return r < 600 ? 600 : r;
}

// Runs one step of n ticks and returns 1 when the flight has ended, whether by roll-over or by
// IntegrateFlight. Without plane data it returns 0 and changes nothing.
int ComputeVehicleForces(uint32_t now, int n, Aircraft& a) {
    const PlaneData* tp = GetPlaneData(a.type);
    if (!tp) return 0;
    const PlaneData& T = *tp;
    const bool own = IsOwn(a);
    // Once tipping has begun the animation replaces the whole step: no fuel is burnt and no drive
    // or motion is computed.
    if (a.rollOverStart != 0) return RollOverPass(now, a);
    // 1. At standstill the vehicle faces the way its gear drives it.
    ResetBuffet();
    a.enginesWorking = 0;
    // Gear 0 is reverse, a sideslip of 180 degrees. It is set only at zero speed, so shifting
    // while rolling does not flip the direction of travel.
    if (a.airspeed == 0) {
        const int16_t s = a.vehicleGear == 0 ? 1800 : 0;
        a.sideslip = a.sideslipTarget = s;
    }
    // 2. Water.
    if (a.surfaceObject == 0) a.inWater = Hooks().WaterFlag();
    else if (Hooks().ObjectType(a.surfaceObject) == 26) a.inWater = 1;
    if (a.inWater) {
        if (own && a.enginesRunning) ShowFlightMessage(10090);
        StopAllEngines(a);
    }
    // 3. Systems, fuel, weight, floor.
    DamageAircraftSystems(n, T, a);
    BurnFuel(n, T, a);
    // A load of 84 rounds weighs the full ammoWeight, so 42 rounds add half of it.
    a.grossWeight = static_cast<int16_t>(T.emptyWeight + a.storeWeight * a.ordnanceCount +
                                         a.fuel / 1000 + T.ammoWeight * a.ammoRounds / 84 + 80);
    a.floorAltitude = a.wheelHeight + a.terrainHeight;
    // 4. Drive.
    int32_t e = T.thrustScale * a.throttleSetting * a.enginesWorking * 5 / Max1(a.engineCount);
    const bool allSound = (a.enginesDead & ((1 << a.engineCount) - 1)) == 0;
    // engineRpm is still the value from the end of the previous step. Neutral gives no drive,
    // gears above 2 stall below 750, and more than 6000 stops the engines if none is dead.
    if (a.vehicleGear == 1) {
        e = 0;
    } else if (a.engineRpm < 750 && a.enginesRunning && a.vehicleGear > 2) {
        CutEngines(a);
        ShowFlightMessage(10077);
    } else if (a.engineRpm <= 6000 || !allSound) {
        // Low revolutions cap the drive at thrustScale times a quarter of the rpm. At full
        // setting, 1000 times thrustScale, the cap bites below 4000 rpm.
        const int32_t lim = T.thrustScale * a.engineRpm >> 2;
        if (e > lim) e = lim;
    } else {
        StopAllEngines(a);
        ShowFlightMessage(10090);
    }
    // 5. Energy and friction.
    {
        // vehicleEnergy is the square of the speed, so 900 means speed 30. The product is taken in
        // 64 bits, and the 26-bit mask keeps the scaled gain below 2^32 before the division by 60.
        const int64_t drive = static_cast<int64_t>(n) * (static_cast<int64_t>(e) * 128 / Max1(a.grossWeight));
        a.vehicleEnergy += static_cast<int32_t>(((drive & 0x3FFFFFF) * 64) / 60);
        // Out of gear the vehicle coasts with a tenth of the friction.
        const int32_t div = a.vehicleGear == 1 ? 600 : 60;
        a.vehicleEnergy -= static_cast<int32_t>(static_cast<int64_t>(n) * a.airspeed * T.baseDrag / div);
        if (a.vehicleEnergy < 0) a.vehicleEnergy = 0;
        a.airspeed = static_cast<int16_t>(IntRoot(a.vehicleEnergy) > 32767 ? 32767 : IntRoot(a.vehicleEnergy));
        a.liftAccel = 0;
        a.pathAccel = 0;
    }
    // 6. Tipping over (light vehicles).
    if (a.handling & kHandlingLightVehicle) {
        if (std::abs(a.tiltAngle) > 768) {
            // Only the player's own vehicle plays the roll-over animation; others end their flight
            // at once.
            if (own) return RollOverPass(now, a);
            Hooks().EndAircraftFlight(a, 4);
            return 1;
        }
        if (std::abs(a.tiltAngle) > 384) {
            // tipWarned lets the sound play once per tilt beyond 384 and is re-armed when the tilt
            // drops back to 384 or less.
            if (!a.tipWarned && own) Hooks().PlaySound(FlightSound::Touchdown1, 0);
            a.tipWarned = 1;
        } else {
            a.tipWarned = 0;
        }
    }
    // 7-8. Ground forces.
    a.gLoad = 10;
    a.stalled = 0;
    a.spinEntry = 0;
    a.spinPitchRate = 0;
    int32_t u = -(n * 627) / 60;
    if (u < 1 && a.altitude <= a.floorAltitude) {
        a.groundContact = 1;
        u = 0;
    } else if (u >= 1) {
        a.groundContact = 0;
    }
    if (u < 1) u = 0;
    a.climbCorrection = static_cast<int16_t>(a.climbCorrection + u);
    // 9. Slopes.
    if (a.altitude > a.floorAltitude || a.restPitch != 0) {
        // The pull of the slope is measured along the nose, so it changes sign when the vehicle is
        // rolling backwards.
        if (a.sideslip == 1800) a.pathAccel += a.orient[6] * 8 / 26;
        else a.pathAccel -= a.orient[6] * 8 / 26;
    }
    // 10. Motion.
    if (IntegrateFlight(n, a.climbRate, a.orient[0], a.orient[3], a.orient[6], a)) return 1;
    // 11. Gear limit and readouts.
    if (a.vehicleGear != 1) {
        // This is the speed at which VehicleEngineRpm reaches 6000. A factor of 400 gives 240, and
        // 400 * 240 / 16 is 6000. Neutral has no such limit.
        const int32_t top = 96000 / GearFactor(T, a.vehicleGear);
        if (a.airspeed > top) a.airspeed = static_cast<int16_t>(top);
    }
    a.indicatedAirspeed = a.speedShown = a.airspeed;
    a.engineRpm = static_cast<int16_t>(VehicleEngineRpm(a.vehicleGear, T, a));
    // The energy keeps what the whole speed cannot show; it is set back from the speed only
    // when the speed was changed besides it (slopes, braking, the gear's limit). Squaring
    // the truncated root every step would lose up to 2v units a step, and a vehicle whose
    // net drive per step is smaller than that would never pass that speed.
    if (a.airspeed != IntRoot(a.vehicleEnergy)) a.vehicleEnergy = a.airspeed * a.airspeed;
    return 0;
}

// Turns the person, or the parachute once open, by the commands and rebuilds the orientation;
// position is not touched here.
void PersonStep(uint32_t now, int n, Aircraft& a) {
    const int32_t n32 = static_cast<int32_t>(now);
    a.pitch = WrapTenthsClosed(a.pitch);
    // The class is tested again below because opening the parachute can change it, and anything
    // but a falling person is held at pitch 0.
    if (a.vehicleClass == kClassPerson && a.ripcordTick != 0 && n32 >= a.ripcordTick) {
        OpenParachute(a);
    }
    if (a.vehicleClass != kClassPerson) {
        a.pitch = 0;
    } else {
        const int32_t since = n32 - a.bailTick;
        if (since < 60) {
            // For the first 60 ticks after the bail-out the commands do not affect pitch, which
            // goes from -120 degrees to -90.5 at tick 59.
            a.pitch = static_cast<int16_t>(5 * since - 1200);
        } else {
            // The response grows with airspeed and vanishes at rest. Command 100 over 6 ticks at
            // airspeed 256 gives 200 * 128 / 12800, or 2 tenths of a degree.
            a.pitch = static_cast<int16_t>(a.pitch + (a.pitchCommand * n / 3 * (a.airspeed >> 1)) / 12800);
        }
        if (a.ripcordTick != 0) {
            const int32_t left = a.ripcordTick - n32;
            // Levels the body during the last 120 ticks before the ripcord. The factor is applied
            // to the already reduced pitch each step, so it fades faster than linearly.
            if (left >= 0 && left < 120) a.pitch = static_cast<int16_t>(left * a.pitch / 120);
        }
    }
    // A positive roll command lowers the heading. One correction by 3600 is enough for turns of
    // less than a full circle: heading 2 less 6 becomes 3596.
    a.heading = static_cast<int16_t>(a.heading - n * a.rollCommand * a.airspeed / 12800);
    if (a.heading < 0) a.heading = static_cast<int16_t>(a.heading + 3600);
    if (a.heading >= 3600) a.heading = static_cast<int16_t>(a.heading - 3600);
    BuildOrientation(a);
}
