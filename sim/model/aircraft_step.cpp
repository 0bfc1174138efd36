// One step of the current aircraft and the judgement of its ground contacts.
#include <cstdlib>

#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "core/game_random.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/flight_model.h"

namespace {

void SmokePuff(Aircraft& a, uint32_t now) {
    Hooks().SpawnSmokePuff(a.posX, a.posY, a.altitudeCoarse, now);
    a.smokeTick = static_cast<int32_t>(now);
}

}  // namespace

void JudgeTouchdown(Aircraft& a, int n, uint32_t now) {
    const PlaneData* tp = GetPlaneData(a.type);
    if (!tp) return;
    const PlaneData& t = *tp;
    FlightHooks& hooks = Hooks();
    const bool own = IsOwn(a);
    // 1. Forgiveness.
    int f;
    if (g_offlineSim) {
        f = 1;
        if (a.slot == 0) {
            if (g_flightSettings.missionLoaded) f = g_flightSettings.easyLandings ? 1 : 0;
            else f = (g_flightOptions & kOptBlackouts) ? 0 : 1;
        }
    } else {
        f = 0;
    }
    // 2. Gear caught moving.
    if (a.gearState & 0x1) {
        if (own) ShowFlightMessage(10086);
        a.gearState = 4;
        if (own) hooks.SendOwnStateRecord();
    }
    // 3. Water.
    if (a.surfaceObject == 0) a.inWater = hooks.WaterFlag();
    else if (hooks.ObjectType(a.surfaceObject) == 26) a.inWater = 1;
    if (a.inWater) {
        if (own && a.enginesRunning) ShowFlightMessage(10090);
        StopAllEngines(a);
    }
    // 4-6. Surface, bank, sink rate and speed.
    const int32_t objType = a.surfaceObject ? hooks.ObjectType(a.surfaceObject) : -1;
    const bool runway = objType == 28;
    const bool hard = objType == 15 || objType == 18;
    const int32_t bank = WrapTenthsClosed(a.bank);
    const int32_t s = std::abs(a.climbRate);
    // Forgiveness (offline computer aircraft, easy landings) covers a landing that is only
    // rough: an aircraft's contact at less than three times its stall speed (the runway's own
    // limit) on a path of less than about 14 degrees (sinking at less than a quarter of its
    // airspeed). Faster or steeper it is a crash, whoever flies. People and parachutes come
    // down as they come down.
    const bool personOrChute = a.isPerson || a.type == 19 || a.type == 20 || a.vehicleClass == kClassPerson ||
                               a.vehicleClass == kClassParachute;
    const bool roughLanding = personOrChute || t.stallSpeed <= 0 ||
                              (a.airspeed < 3 * t.stallSpeed && 4 * s < a.airspeed);
    bool ok = f != 0 && roughLanding;
    const bool first = a.crashHandled == 0;
    if (runway || hard) {
        // A computer aircraft on its final approach that touches a carrier's deck (the
        // runway surface) is caught by the arresting wires: its brakes go on, and the
        // runway's stop below holds it to the deck.
        if (runway && a.slot != 0 && a.finalApproach) a.brakes = 1;
        if (runway && (a.slot == 0 ? g_ownTouchedDown != 0 : a.brakes != 0)) a.onRunway = 1;
        if (!(bank > -400 && bank < 400)) {
            ok = false;
        } else {
            if (!(a.gearState & 0x2)) StopAllEngines(a);
            if (s < t.landingSinkLimit) {
                if (a.airspeed < 2 * t.stallSpeed) {
                    if (first && own) ShowFlightMessage(10087);
                    ok = true;
                } else if (a.airspeed < 3 * t.stallSpeed) {
                    if (first && own) ShowFlightMessage(10088);
                    ok = true;
                }
            }
        }
    } else {
        if (a.throttleSetting == 0) a.airspeed = static_cast<int16_t>(a.airspeed - 2 * n > 0 ? a.airspeed - 2 * n : 0);
        if (!(bank > -400 && bank < 400)) {
            ok = false;
        } else {
            if (!(a.gearState & 0x2)) StopAllEngines(a);
            if (s < t.landingSinkLimit) {
                if (2 * a.airspeed < 3 * t.stallSpeed) {
                    if (first && own && !a.inWater) ShowFlightMessage(10089);
                    ok = true;
                } else if (a.airspeed < 2 * t.stallSpeed) {
                    if (first && own) ShowFlightMessage(10088);
                    ok = true;
                }
            }
        }
    }
    // 7. A crash.
    if (!ok) {
        hooks.EndAircraftFlight(a, 4);
        return;
    }
    // 8. First contact.
    if (first) {
        bool audible = own;
        const bool person = a.isPerson || a.type == 19;
        if (!own && g_pOwnAircraft) {
            const Aircraft& o = *g_pOwnAircraft;
            const int32_t d = ApproxDistance3(a.posX - o.posX, a.posY - o.posY,
                                              a.altitudeCoarse - o.altitudeCoarse) * 2 / 3;
            audible = d < (person ? 100 : 500);
        }
        if (own) g_ownTouchedDown = 1;
        if (person) {
            int32_t r = static_cast<int32_t>(GameRandom(4001));
            if (f) r = 0;
            const bool soft = !a.isPerson || a.inWater || r < 3000;
            if (soft) {
                if (audible) hooks.PlaySound(FlightSound::PersonLand1, 0);
                if (hooks.FilmRecording()) hooks.FilmState(35, 8);
            } else {
                if (audible) hooks.PlaySound(FlightSound::PersonLand2, 0);
                if (hooks.FilmRecording()) hooks.FilmState(35, 9);
            }
            a.crashHandled = 1;
            if (g_headToHead) {
                hooks.EndAircraftFlight(a, 12);
            } else if (!g_offlineSim || !g_flightSettings.missionLoaded) {
                hooks.EndAircraftFlight(a, 0);
            } else {
                const int32_t c = hooks.NearestSiteCountry(a.fineX, a.fineY);
                if (own) {
                    g_ownCaptured = c != g_flightSettings.missionCountry;
                    if (g_ownCaptured && GameRandom(2) == 1) hooks.EndAircraftFlight(a, 13);
                    else hooks.EndAircraftFlight(a, 6);
                } else {
                    hooks.EndAircraftFlight(a, c == a.country ? 6 : 13);
                }
            }
            return;
        }
        if (audible) {
            const bool down = a.gearState & 0x2;
            FlightSound sound;
            if (a.inWater) sound = FlightSound::Touchdown5;
            else if (a.surfaceObject == 0) sound = down ? FlightSound::Touchdown2 : FlightSound::Touchdown4;
            else if (down) sound = (runway || hard) ? FlightSound::Touchdown1 : FlightSound::Touchdown2;
            else sound = (runway || hard) ? FlightSound::Touchdown3 : FlightSound::Touchdown4;
            hooks.PlaySound(sound, 0);
        }
        if (own) {
            hooks.Force(ForceEffect::Touchdown);
            g_ownLanded = 1;
        }
        a.airspeed = a.groundSpeed;
        if (a.inWater) a.pitch = a.restPitch;
        else ClampGroundPitch(a);
        BuildOrientation(a);
        if (a.slot == 0 && (g_flightOptions & kOptComplexModel))
            for (int i = 0; i < 9; ++i) a.pathOrient[i] = a.orient[i];
    }
    // 9. On the ground.
    a.crashHandled = 1;
    a.climbRate = 0;
    a.climbCorrection = 0;
    a.groundContact = 1;
    (void)now;
}

void StepAircraft(uint32_t now) {
    Aircraft* ap = g_pCurAircraft;
    if (!ap) return;
    Aircraft& a = *ap;
    const PlaneData* tp = GetPlaneData(a.type);
    if (!tp) return;
    const bool own = IsOwn(a);
    // 1-2.
    g_curIsSlot0 = a.slot == 0 && g_aircraft[0] == &a;
    // The ground bail-out tumble runs frame by frame, in place of the step, until it is over.
    if (a.tumbleStart != 0) {
        StepBailOutTumble(a, now);
        return;
    }
    UpdateAircraftSystems(a, now);
    if (g_pendingGunSound && own) {
        g_pendingGunSound = 0;
        Hooks().PlaySound(FlightSound::Guns, 0);
    }
    // 3. Following another player's aircraft.
    if (g_followPlayerSlot != -1) {
        UpdateInstrumentReadouts(a);
        if (a.slot == 0) ResetBuffet();
        if (own && a.smoking && static_cast<int32_t>(now) - a.smokeTick > 6) SmokePuff(a, now);
        return;
    }
    // 4. Steps.
    int32_t n = static_cast<int16_t>(now - static_cast<uint32_t>(a.stepTick));
    if (n <= 0) return;
    if (n > 60) n = 60;
    a.stepTick = static_cast<int32_t>(now) - (n & ((1 << g_stepShift) - 1));
    n >>= g_stepShift;
    // 5. Forces.
    const int ended = a.vehicleClass == kClassGroundVehicle ? ComputeVehicleForces(now, n, a)
                                                            : ComputePlaneForces(now, n, a);
    if (ended == 1) return;
    // 6. Shot down.
    if ((g_offlineSim || g_headToHead) && a.hitPoints <= 0) {
        Hooks().EndAircraftFlight(a, 2);
        return;
    }
    // 7. Smoke trail.
    if (own && a.smoking) SmokePuff(a, now);
    // 8. Readouts, blackout and engine heat.
    UpdateInstrumentReadouts(a);
    if (a.slot == 0) {
        if (g_flightOptions & kOptBlackouts) Hooks().UpdateBlackout(a, n);
        UpdateEngineHeat(a, n);
    }
    // 9. The ground under other aircraft.
    if (!own) g_pWorkAircraft = &a;
    if (a.groundContact == 0) {
        g_pWorkAircraft = &a;
        ProbeGround();
    }
    // 10-11.
    if (a.floorAltitude < a.altitude) {
        a.rolledToStop = 0;
        a.onRunway = 0;
        a.crashHandled = 0;
        return;
    }
    JudgeTouchdown(a, n, now);
}
