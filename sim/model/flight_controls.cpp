// Controls, attitude and horizontal motion: the first half of an aircraft's step.
#include <algorithm>
#include <cstdlib>

#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "core/game_random.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/flight_model.h"

namespace {


// Taking 64 bits lets a caller limit a product before it is narrowed.
int32_t Clamp(int64_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : static_cast<int32_t>(v));
}

// The whole part of an accumulator of 1/128 tenths; the accumulator keeps the rest.
int32_t WholePart(int32_t& acc) {
    // Rounds to the nearest whole, alike for both signs: 200 gives 2 and leaves -56, -200 gives -2
    // and leaves 56. The rest must be kept, or a slow turn of less than half a tenth per step
    // would never show.
    const int32_t w = acc >= 0 ? (acc + 64) >> 7 : -((64 - acc) >> 7);
    acc -= 128 * w;
    return w;
}

void Pair(int32_t angle, int16_t* s, int16_t* c) {
    SinCosTenths(static_cast<int16_t>(angle), s, c);
}

// The share (1/1024) of the wing-levelling roll that acts on a banked aircraft. The term
// stands for the slip of a bank the lift does not hold: in full at one g or less (a bank
// without a pull slips toward the low wing and comes level), none once the lift's upward part
// carries the weight (a pulled level turn does not slip, so full aileron holds any bank the
// wing can lift), and in between in proportion; past 55 degrees of bank, fully from 65 (a
// gentler bank levels as it always did). In full at every load the aileron held no more
// than about 66 degrees, and no sustained turn could be flown at the bank it needs.
int32_t HeldBankLevelling(const Aircraft& a) {
    // Computer pilots keep the term in full: their programs and the autopilot gains they fly
    // by are set for aircraft that hold no more than about 66 degrees of bank.
    if (a.flags & kAircraftComputer) return 1024;
    constexpr int64_t kOneG = 627;  // liftAccel of one g
    const int64_t up = a.orient[8];  // the lift axis's upward part, 1/16384
    // The part of the weight that a lift of one g leaves uncarried at this bank; it is the measure
    // for the shortfall below.
    const int64_t room = kOneG * (16384 - up);
    // Wings level (or nearly): there is nothing to level.
    if (room < kOneG * 16) return 1024;
    // At 60 degrees of bank with the nose level, up is 8192: a lift of 627 leaves the full share
    // of 1024, 940 leaves 512 and 1254 leaves none.
    const int64_t shortfall = kOneG * 16384 - static_cast<int64_t>(a.liftAccel) * up;
    const int64_t held = shortfall <= 0 ? 0 : (shortfall >= room ? 1024 : shortfall * 1024 / room);
    // Past 90 degrees the bank is measured from the inverted position, so 1200 counts as 600.
    int32_t bank = std::abs(WrapTenths(a.bank));
    if (bank > 900) bank = 1800 - bank;
    // Fades the reduction in between 55 and 65 degrees: at 60 with nothing held, the share is 512
    // instead of 0.
    const int64_t steep = std::clamp(bank - 550, 0, 100);
    return static_cast<int32_t>(1024 - (1024 - held) * steep / 100);
}
}  // namespace

namespace {
// The windmilling propeller's drag term at a throttle setting (0 at full throttle).
int16_t WindmillDrag(int32_t setting) { return static_cast<int16_t>((205 - IntRoot(setting * 200) * 205 / 200) * 2); }
}  // namespace

// Setting lever and throttle together leaves UpdateThrottle no gap to work off. The drag term runs
// from 410 at setting 0 through 206 at 50 to 0 at 200.
void SetThrottleSetting(Aircraft& a, int16_t setting) {
    a.throttleLever = a.throttleSetting = setting;
    a.engineSoundPitch = WindmillDrag(setting);
}

void UpdateThrottle(const PlaneData& t, uint32_t now, Aircraft& a) {
    // The old tick must be read before it is overwritten, since the elapsed time is measured from
    // it.
    const uint32_t t0 = static_cast<uint32_t>(a.throttleTick);
    a.throttleTick = static_cast<int32_t>(now);
    if (a.throttleLever < 0) a.throttleLever = 0;
    if (a.throttleLever > 200) a.throttleLever = 200;
    if (a.enginesRunning == 0) {
        a.throttleSetting = 0;
        a.engineSoundPitch = 0;
    } else if (!(a.slot == 0 && static_cast<int32_t>(now) < g_engineStartHold)) {
        if (a.vehicleClass == kClassGroundVehicle) {
            a.throttleSetting = a.throttleLever;
        } else {
            int shift = g_stepShift;
            // Jets answer more slowly, and slowest below half throttle: with a g_stepShift of 2,
            // one unit takes 8 ticks from 100 upward and 16 below, against 4 for the others.
            if (t.handling & kHandlingJet) shift += 1 + (a.throttleSetting < 100 ? 1 : 0);
            const uint32_t elapsed = now - t0;
            int32_t r = static_cast<int32_t>(elapsed >> shift);
            // Ticks that do not fill a unit are given back: 21 ticks at shift 3 move two units and
            // leave 5 for the next call.
            a.throttleTick -= static_cast<int32_t>(elapsed & ((1u << shift) - 1));
            const int32_t dist = a.throttleLever - a.throttleSetting;
            // Limiting the move to the remaining gap keeps the setting from running past the
            // lever.
            if (r > std::abs(dist)) r = std::abs(dist);
            if (r > 0) {
                a.throttleSetting = static_cast<int16_t>(a.throttleSetting + (dist > 0 ? r : -r));
                a.engineSoundPitch = WindmillDrag(a.throttleSetting);
            }
        }
        if (a.throttleLever < 200 && t.boostKind != 2) a.boostOn = 0;
    }
    if (IsOwn(a)) Hooks().PlaySound(FlightSound::EngineMix, a.throttleSetting);
}

// One step of an aircraft: sounds, input, weapons, controls, throttle, attitude, velocity and
// position, in that order. Later parts read what earlier ones wrote: the commands drive the roll
// and pitch, and the new matrix gives the direction of the velocity. An unknown type does nothing;
// film playback and following another player leave early.
void UpdateAircraftSystems(Aircraft& a, uint32_t now) {
    const PlaneData* tp = GetPlaneData(a.type);
    if (!tp) return;
    const PlaneData& t = *tp;
    const bool own = IsOwn(a);
    FlightHooks& hooks = Hooks();
    WeaponState& ws = a.weaponState;

    // 1-2. Moving parts and sounds of the player's aircraft.
    if (a.slot == 0) hooks.StartPartAnimations(a, now);
    if (own) {
        if (a.engineStopTick == 0 && a.enginesRunning != a.enginesStarted) {
            // An engine is due when its bit is set in enginesRunning but not in enginesStarted and
            // its start tick has come.
            for (int i = 0; i < a.engineCount && i < 6; ++i) {
                const int bit = 1 << i;
                if ((a.enginesRunning & bit) && !(a.enginesStarted & bit) &&
                    static_cast<int32_t>(now) >= g_engineStartTicks[i])
                    StartEngineSounds(a, bit);
            }
        }
        // The level moves by a quarter of the effects volume per call and stops exactly on its
        // target.
        const int32_t step = g_effectsVolume / 4;
        if (g_engineLevel < g_engineLevelTarget) {
            g_engineLevel = g_engineLevel + step < g_engineLevelTarget ? g_engineLevel + step
                                                                        : g_engineLevelTarget;
        } else if (g_engineLevel > g_engineLevelTarget) {
            g_engineLevel = g_engineLevel - step > g_engineLevelTarget ? g_engineLevel - step
                                                                        : g_engineLevelTarget;
        }
        hooks.PlaySound(FlightSound::EngineLevel, g_engineLevel);
        if (static_cast<int32_t>(now) > g_engineStartHold && g_engineStartVolume > 0) {
            g_engineStartVolume -= (g_effectsVolume / 2) / 4;
            if (g_engineStartVolume < 0) g_engineStartVolume = 0;
            hooks.PlaySound(FlightSound::EngineStartVolume, g_engineStartVolume);
        }
        if (ws.firingUntil != 0 && static_cast<int32_t>(now) > ws.firingUntil) {
            hooks.PlaySound(FlightSound::StopGuns, 0);
            // Zero marks the guns as silent, so the stop is sent once and not at every step.
            ws.firingUntil = 0;
        }
        hooks.PlaySound(FlightSound::Wind, a.airspeed);
        const int32_t e = a.gLoad * g_effectsVolume / 80;
        // The sound begins at a gLoad just above 20, whatever the volume, since e is gLoad / 80 of
        // it. The flag makes sure the stop is sent once.
        if (e > g_effectsVolume / 4) {
            hooks.PlaySound(FlightSound::GStress, e);
            g_gStressSound = 1;
        } else if (g_gStressSound) {
            hooks.PlaySound(FlightSound::StopGStress, 0);
            g_gStressSound = 0;
        }
        // In playback the player's own aircraft gets its sounds but no input, weapons or motion
        // from here.
        if (g_filmPlayback) return;
        if (a.slot == 0 && hooks.FilmRecording()) hooks.UpdateRecordReadout();
    }
    // 3-4. Mouse, then the ticks of this motion step.
    if (a.slot == 0) hooks.ReadMouseFlightControls(a);
    // The unsigned difference survives a wrap of the clock; a negative result counts as no time.
    int32_t k = static_cast<int16_t>(now - static_cast<uint32_t>(a.motionTick));
    if (k > 0) {
        a.motionTick = static_cast<int32_t>(now);
        // Time beyond 60 ticks is dropped, not caught up, because motionTick has already been set
        // to now.
        if (k > 60) k = 60;
        a.yawRateShown = a.rollRateShown = 0;
    } else {
        k = 0;
    }
    // 5. Joystick and throttle axis.
    if (a.slot == 0) {
        hooks.ReadFlightJoystick(a);
        int32_t reading = 0, idle = 0, range = 0;
        if (hooks.ReadThrottleAxis(&reading, &idle, &range) && g_followPlayerSlot == -1 &&
            g_curStation == 0 && range != 0) {
            // The lever is the distance from idle as a share of 200: a reading of 150 with idle 50
            // and range 200 gives 100. The test of range above protects this division.
            const int64_t lever = static_cast<int64_t>(std::abs(reading - idle)) * 200 / std::abs(range);
            a.throttleLever = static_cast<int16_t>(lever > 200 ? 200 : lever);
        }
    }
    // 6. Weapons timing.
    if (ws.playerStarted || g_localHits) {
        const int32_t n32 = static_cast<int32_t>(now);
        if (ws.firingUntil > n32 && n32 > ws.nextHeavyShot) {
            hooks.TriggerWeapons(now, a);
            // firingUntil is tested again because the trigger call may have ended the firing.
            if (ws.firingUntil != 0) ws.nextHeavyShot = n32 + ws.heavyInterval;
        }
        if (g_localHits && n32 > ws.nextJamCheck) {
            const PlaneTypeEntry& entry = GetPlaneTypeEntry(a.type);
            if (entry.crewStations.size() > 1 && entry.crewStations[1] != kCrewObserver) {
                if (a.pilot && static_cast<int32_t>(GameRandom(100)) < a.pilot->gunneryChance)
                    hooks.CrewGunnersFire(a);
                // The wait of 15 ticks starts whether or not the gunners fired, so the chance is
                // drawn at most once in that time.
                ws.nextJamCheck = n32 + 15;
            }
        }
        if (ws.hasGuns && ws.firingUntil > n32 && n32 > ws.nextBurst) {
            hooks.FireGuns(now, a);
            ws.nextBurst = n32 + 15;
            // One's own fixed guns are heard as the gunners' are (the gun sound asked for at
            // the aircraft's next step), and each burst kicks the stick.
            if (own) {
                g_pendingGunSound = n32 + 90;
                hooks.Force(ForceEffect::GunFire);
            }
        }
        // While hitThisTest is set no further update runs from here; with g_localHits it is
        // cleared straight after the update, so the tests go on at their fixed interval.
        if (ws.bulletsInFlight && n32 > ws.nextHitTest && !a.bulletState.hitThisTest) {
            hooks.UpdateBullets(now, a);
            if (g_localHits) {
                ws.nextHitTest = n32 + (15 << g_stepShift);
                a.bulletState.hitThisTest = 0;
            } else if (a.bulletState.hitThisTest && !(g_flightOptions & kOptHitTestTiming)) {
                ws.nextHitTest = n32 + 60;
            } else {
                ws.nextHitTest = n32 + hooks.HitTestInterval();
            }
        }
    }
    // 7-8. Bombs of others, turret and salvo.
    if (!g_offlineSim) hooks.ExplodeDueBombs(now);
    if (a.turretKeys != 0) hooks.StepTurret(a);
    if (a.salvoLeft != 0 && static_cast<int32_t>(now) >= a.salvoTick) {
        // Counts down before releasing, one bomb at a time, with 30 or 60 ticks to the next.
        --a.salvoLeft;
        a.salvoTick = static_cast<int32_t>(now) + ((g_flightOptions & kOptOneTickSteps) ? 30 : 60);
        if (own) hooks.Force(ForceEffect::BombAway);
        hooks.ReleaseBombs(a, 1);
    }
    // 9. Steps of 2^shift ticks.
    a.motionTick -= k & ((1 << g_stepShift) - 1);
    k >>= g_stepShift;

    // 10. Following another player's aircraft: its motion drives this one.
    if (own && g_followPlayerSlot != -1) {
        // The bank sines come first because BuildOrientation uses them as stored.
        SinCosTenths(a.bank, &a.sinBank, &a.cosBank);
        BuildOrientation(a);
        if (hooks.FilmRecording()) hooks.FilmPosition(a);
        return;
    }
    const bool complex = Complex(a);
    const bool vehicle = a.vehicleClass == kClassGroundVehicle;
    // a. Controls.
    if (a.autopilotMode != 0) {
        if (a.slot == 0 && g_keyStickMode) {
            // Under the autopilot the key stick sets the orders, and AutopilotStep turns them into
            // commands.
            a.stickRoll = static_cast<int16_t>(g_keyStickRoll);
            a.stickPitch = static_cast<int16_t>(g_keyStickPitch);
        }
        AutopilotStep(k, a);
    } else if (a.slot == 0 && g_keyStickMode) {
        a.rollCommand = static_cast<int16_t>(g_keyStickRoll);
        a.pitchCommand = static_cast<int16_t>(g_keyStickPitch);
        // In mode 2 a real stick moved by more than 20 ends the key control, which takes effect
        // from the next step.
        if (g_keyStickMode == 2 && (std::abs(a.stickRoll) > 20 || std::abs(a.stickPitch) > 20))
            g_keyStickMode = 0;
    } else if (a.slot == 0 && g_controlHold) {
        // An unconscious (or just woken) pilot: the stick stays where it was held.
        a.rollCommand = static_cast<int16_t>(g_heldStickRoll);
        a.pitchCommand = static_cast<int16_t>(g_heldStickPitch);
    } else {
        a.rollCommand = a.stickRoll;
        a.pitchCommand = a.stickPitch;
    }
    // A large flapMoment narrows the pull: 6400 lowers the limit from 200 to 100. Only the
    // positive side is limited.
    const int32_t pitchMax = 200 - (a.flapMoment >> 6);
    if (a.pitchCommand > pitchMax) a.pitchCommand = static_cast<int16_t>(pitchMax);
    // b. Throttle.
    if (static_cast<int32_t>(now - static_cast<uint32_t>(a.throttleTick)) > 9)
        UpdateThrottle(t, now, a);
    // Must be saved before the attitude step changes the heading.
    a.prevHeading = a.heading;

    if (a.isPerson) {
        // c. A bailed-out pilot or his parachute.
        PersonStep(now, k, a);
        // Scales the step count for the position update, which persons share with aircraft.
        k <<= g_personShift;
    } else {
        // d. Sideslip follows its target.
        const int32_t ds = a.sideslipTarget - a.sideslip;
        if (std::abs(ds) <= 2 * k) a.sideslip = a.sideslipTarget;
        else a.sideslip = static_cast<int16_t>(a.sideslip + (ds > 0 ? 2 * k : -2 * k));
        // e. Roll.
        if (a.airspeed != 0) {
            // The torque term is subtracted for one direction of roll and added for the other, so
            // the same stick rolls the aircraft at two different rates.
            const int32_t i = a.rollCommand < 0 ? a.propThrust - a.torqueRoll
                                                : a.propThrust + a.torqueRoll;
            if (complex) {
                a.rollAccum += a.rollCommand * i * k / 70;
                if (k > 0) a.rollRateShown = static_cast<int16_t>(a.rollAccum * 60 / k);
            } else {
                a.rollAccum += (a.rollCommand * i + a.rudder * 4) * k / 70;
            }
        }
        const bool airborne = a.altitude > a.floorAltitude;
        // f. Turn rate from the normal acceleration.
        a.sightLoad = a.sightSlip = 0;
        if (a.airspeed == 0) {
            a.turnRate = 0;
        } else if (airborne) {
            // The share of one g along the lift axis. In level flight at one g it cancels
            // liftAccel, so the turn rate is zero.
            const int32_t g8 = Rnd14(static_cast<int32_t>(a.orient[8]) * 627);
            a.sightLoad = static_cast<int16_t>((vehicle && a.sideslip) ? g8 : a.liftAccel - g8);
            const int64_t load = static_cast<int64_t>(a.sightLoad) * 573;
            // Beyond this the quotient would pass 32767; the limit is exactly 32767 shifted by 7,
            // so the result stays within 32 bits.
            if (std::llabs(load) >= (static_cast<int64_t>(a.airspeed) << 15))
                a.turnRate = load < 0 ? -4194176 : 4194176;
            else
                a.turnRate = static_cast<int32_t>(load / a.airspeed) << 7;
        } else {
            // On the ground the stick turns the nose directly, in proportion to the airspeed.
            a.turnRate = a.pitchCommand * a.airspeed / 10;
        }
        // g. Pitch.
        int32_t p = a.spinPitchRate ? Rnd14(static_cast<int32_t>(a.spinPitchRate) * a.orient[8]) : 0;
        {
            // pitchTrim follows flapMoment by 15 a step, or 150 while the gap exceeds 1800. The
            // gap that remains acts on the pitch below, so a change of flaps pushes the nose at
            // first and fades as the trim catches up: a gap of 900 lasts 60 steps.
            const int32_t diff = a.flapMoment - a.pitchTrim;
            const int32_t lim = (std::abs(diff) >= 1801 ? 150 : 15) * k;
            a.pitchTrim = static_cast<int16_t>(a.pitchTrim + Clamp(diff, -lim, lim));
        }
        p -= (a.flapMoment - a.pitchTrim) * 4;
        // The limit is one degree per step: 76800 / 60 is 1280, or ten tenths in units of 1/128.
        const int64_t rate = Clamp(static_cast<int64_t>(a.turnRate) + p, -76800, 76800);
        if (complex && a.stalled) {
            int32_t s = t.stickSteps + Rnd14(static_cast<int32_t>(a.pitchCommand) * a.cosBank) * 8 / 200;
            s = Clamp(s, 1, 8);
            const int32_t v = static_cast<int32_t>(k * rate / 60);
            // In a stall the nose gets only a part of the turn and the rest goes to yawSkid: with
            // v at 1280 and s at 4, 320 reaches the pitch and 960 becomes 7 tenths. s is at least
            // 1, so the division holds.
            a.pitchAccum += v / s;
            a.yawSkid = static_cast<int16_t>(Clamp(a.yawSkid + ((v - v / s) >> 7), -600, 600));
        } else {
            a.pitchAccum += static_cast<int32_t>(k * rate / 60);
        }

        if (airborne && a.airspeed != 0 && !a.groundContact) {
            // h. Attitude in the air.
            const int32_t R = Rnd14(static_cast<int32_t>(a.sinBank) * 627);
            // Gravity's sideways part divided by the speed gives the turn of a banked aircraft.
            // The limit matters for the 16-bit casts below: k is at most 60, so u * k / 60 still
            // fits.
            const int32_t u = Clamp(static_cast<int64_t>(R) * 73344 / a.airspeed, -32767, 32767);
            a.sightSlip = static_cast<int16_t>(-R);
            // The path takes this turn without the rudder's share, so in a stall the rudder moves
            // the nose away from it.
            if (complex && a.stalled) a.yawAccum2 -= static_cast<int16_t>(u * k / 60);
            a.yawAccum -= static_cast<int16_t>(u * k / 60);
            int32_t U = (a.controlWork * a.rudder + a.torqueWork) / 1024;
            if (U != 0) {
                const int32_t w = a.sideThrust * 9168 / 30 / a.airspeed;
                // The roll caused by the rudder falls with the square of C; holding C at stall
                // speed or more keeps it from growing without bound in slow flight.
                const int32_t C = a.indicatedAirspeed > t.stallSpeed ? a.indicatedAirspeed
                                                                      : t.stallSpeed;
                const int32_t Z = (a.liftRatio * U * k * 8) >> 8;
                if (C > 0) a.rollAccum += t.rudderPower * (t.rudderPower * Z / C) / C;
                a.yawAccum += w * k;
                // The yaw limit falls with speed, 99 at an airspeed of 240. It is applied after
                // the roll term, which uses the uncut value.
                const int32_t ulim = 23951 / a.airspeed;
                U = Clamp(U, -ulim, ulim);
                a.yawAccum -= 8 * U * k;
            }
            if (!g_mouseSteering && t.yawDamping != 0)
                a.rollAccum -= static_cast<int32_t>(static_cast<int64_t>(u) * k * HeldBankLevelling(a) / 1024 /
                                                    t.yawDamping);
            // All three are taken before the matrix is touched, and each accumulator carries its
            // fraction into the next step.
            const int32_t y = WholePart(a.yawAccum);
            const int32_t r = WholePart(a.rollAccum);
            const int32_t pp = WholePart(a.pitchAccum);
            if (complex && k > 0) {
                a.yawRateShown = static_cast<int16_t>(y * 60 / k);
                a.rollRateShown = static_cast<int16_t>(r * 60 / k);
            }
            int16_t sr, cr, sp, cp, sy, cy;
            Pair(-r, &sr, &cr);
            Pair(-pp, &sp, &cp);
            Pair(-y, &sy, &cy);
            ApplyAttitudeIncrements(a, sr, cr, sp, cp, sy, cy);
            if (complex) {
                if (a.stalled) {
                    // The path turns by its own yaw and pitch accumulators but shares the roll
                    // pair with the body.
                    const int32_t py = WholePart(a.yawAccum2);
                    const int32_t pq = WholePart(a.pitchAccum2);
                    Pair(-pq, &sp, &cp);
                    Pair(-py, &sy, &cy);
                    BuildPathMatrix(a, sr, cr, sp, cp, sy, cy);
                } else {
                    // Cleared outside a stall so that the next one does not start with an old
                    // remainder.
                    a.pitchAccum2 = a.yawAccum2 = 0;
                }
            }
            // In the air the matrix is the source and the angles are read back from it; on the
            // ground it is the other way round.
            a.bank = BankFromAttitude(a);
            SinCosTenths(a.bank, &a.sinBank, &a.cosBank);
            ComputeAttitudeAngles(a);
            // The view starts from the body and is then turned by the sideslip, which a ground
            // vehicle's is not.
            for (int i = 0; i < 9; ++i) a.viewOrient[i] = a.orient[i];
            if (a.sideslip != 0 && !vehicle) {
                int16_t s, c;
                Pair(-a.sideslip, &s, &c);
                RotateViewMatrix(a, s, c);
            }
            if (static_cast<int32_t>(now) - a.spinTick > 60) {
                // spinTick serves here as the timer of the renormalizing, which needs the angles
                // just computed above.
                a.spinTick = static_cast<int32_t>(now);
                RenormalizeOrientation(a);
            }
        } else {
            // i. On the ground, stopped or in ground contact.
            const int32_t pitchNow = WrapTenths(a.pitch);
            if (a.inWater) {
                a.pitch = a.restPitch;
            } else {
                if (vehicle) {
                    a.pitchAccum = 0;
                    a.pitch = static_cast<int16_t>(a.restPitch + a.groundPitch);
                } else if ((a.gearState & 0x2) && a.airspeed < t.stallSpeed / 3 && a.cosBank > 0) {
                    // Only downward motion is discarded; a pull already gathered is kept and can
                    // still raise the nose.
                    if (a.pitchAccum < 0) a.pitchAccum = 0;
                    a.pitch = static_cast<int16_t>(a.restPitch + a.groundPitch);
                } else if (a.sinPitch < 0) {
                    if (a.pitchAccum < 0) a.pitchAccum = 0;
                    a.pitch = a.restPitch;
                } else if (a.pitchAccum < -(pitchNow << 7)) {
                    // Lets the nose come down to level and no further: at a pitch of 30 the
                    // accumulator stops at -3840, which is 30 tenths.
                    a.pitchAccum = -(pitchNow << 7);
                }
                ClampGroundPitch(a);
            }
            // The ground dictates the bank, and its sines must be ready before BuildOrientation
            // below.
            a.bank = a.restBank;
            a.rollAccum = a.restBank;
            a.rollRateShown = 0;
            SinCosTenths(a.bank, &a.sinBank, &a.cosBank);
            // Ground vehicles steer with the roll command and aircraft with the rudder; at zero
            // airspeed neither turns.
            int32_t r = vehicle ? a.rollCommand * a.airspeed / 200 : a.rudder * a.airspeed / 80;
            if (a.airspeed > 20 && r != 0 && !((t.handling & kHandlingLightVehicle) && a.slot == 0)) {
                // The largest turn falls as speed rises, 638 at an airspeed of 600.
                const int32_t lim = 383222 / a.airspeed;
                r = Clamp(r, -lim, lim);
            }
            // A sideslip of 1800 points the velocity opposite to the nose, so the steering is
            // reversed.
            if (vehicle && a.sideslip == 1800) a.yawAccum += r * k;
            else a.yawAccum -= r * k;
            a.heading = static_cast<int16_t>(a.heading + WholePart(a.yawAccum));
            if (a.heading < 0) a.heading = static_cast<int16_t>(a.heading + 3600);
            if (a.heading >= 3600) a.heading = static_cast<int16_t>(a.heading - 3600);
            a.pitch = static_cast<int16_t>(a.pitch + WholePart(a.pitchAccum));
            if (vehicle) {
                // The tilt grows with the square of the speed and takes the sign of the roll
                // command.
                const int32_t v = (a.rollCommand * a.airspeed / 3800) * a.airspeed;
                a.tiltAngle = static_cast<int16_t>(v >= 0 ? (v + 32) >> 6 : -((32 - v) >> 6));
            } else {
                a.sideslip = 0;
            }
            BuildOrientation(a);
            // On the ground nose, path and view coincide, so no difference from an earlier stall
            // is left.
            for (int i = 0; i < 9; ++i) a.pathOrient[i] = a.viewOrient[i] = a.orient[i];
        }
        // j. Horizontal velocity.
        if (!complex || vehicle || !a.stalled) {
            int16_t x, y;
            // The direction is a unit vector turned off the nose by the sideslip and brought into
            // world axes by the matrix. Without sideslip the first column of the matrix is that
            // direction already.
            if (a.sideslip != 0) {
                int16_t s, c;
                Pair(a.sideslip, &s, &c);
                int16_t z = 0;
                x = c;
                y = s;
                RotateShortVector(&x, &y, &z, a.orient);
            } else if (complex) {
                x = a.pathOrient[0];
                y = a.pathOrient[3];
            } else {
                x = a.orient[0];
                y = a.orient[3];
            }
            a.velX = static_cast<int16_t>(Rnd14(static_cast<int32_t>(a.airspeed) * x));
            a.velY = static_cast<int16_t>(Rnd14(static_cast<int32_t>(a.airspeed) * y));
        }
    }
    // 11. Position.
    a.velXOut = a.velX;
    a.velYOut = a.velY;
    // The division's rest is carried so that slow motion is not lost: a velocity of 100 over 4
    // steps gives 51200, which moves 2 units and keeps 13760. The remainder has the sign of the
    // motion, so both directions work alike.
    a.fineXRem += a.velX * k * 128;
    a.fineX += a.fineXRem / 18720;
    a.fineXRem %= 18720;
    a.fineYRem += a.velY * k * 128;
    a.fineY += a.fineYRem / 18720;
    a.fineYRem %= 18720;
    // The position is derived anew from the fine one each time, so its rounding does not build up.
    a.posX = (a.fineX + 8) / 16;
    a.posY = (a.fineY + 8) / 16;
    // 12. The ground under the aircraft.
    if (a.groundContact || a.surfaceObject) {
        // ProbeGround is called without arguments, so the aircraft has to be set here first.
        g_pWorkAircraft = &a;
        ProbeGround();
        a.floorAltitude = a.wheelHeight + a.terrainHeight;
        if (a.groundContact) {
            // If the ground lies more than 383 above or below, contact ends and the altitude
            // stays; otherwise the aircraft is put on the surface and follows the terrain.
            if (std::abs(a.floorAltitude - a.altitude) > 383) a.groundContact = 0;
            else a.altitude = a.floorAltitude;
        }
    }
    if (own && hooks.FilmRecording()) hooks.FilmPosition(a);
}
