// Flight set-up: the aircraft records, the creation of an aircraft in a slot, the
// application of a type, and the bailed-out pilot with his parachute.
#include <cstdlib>
#include <new>

#include "core/error_state.h"
#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/flight_model.h"

namespace {
// Where the tail wheel sits against the main wheels along the body (inches, negative:
// behind them), for the resting pitch of a tail-dragger: 26 inches of gear height then rest
// the P-51D at about 12 degrees nose up, as the real one sat. The installed shapes carry
// sizes but no wheel base, so every type uses this one figure.
constexpr int32_t kTailWheelBase = -120;


// Both callers use this to make pathOrient and viewOrient equal to a freshly built orient, so the
// flight path and the view start out along the nose.
void CopyMatrix(const int16_t* from, int16_t* to) {
    for (int i = 0; i < 9; ++i) to[i] = from[i];
}

// Moves a vehicle back along its heading by `units` (products rounded to nearest).
void MoveBack(Aircraft& a, int32_t units) {
    // Sine goes with x and cosine with y, so heading 0 faces along +y. At heading 900 (90 degrees)
    // a move of 100 takes 100 off posX and leaves posY alone. Only the coarse position changes, so
    // the caller has to derive fineX and fineY afterwards.
    int16_t s, c;
    SinCosTenths(a.heading, &s, &c);
    a.posX -= Rnd14(units * static_cast<int32_t>(s));
    a.posY -= Rnd14(units * static_cast<int32_t>(c));
}
}  // namespace

// Records that already exist are reused and reset to their defaults, so a repeated call allocates
// only what is absent. After a failure the records already allocated stay in their arrays.
int LoadFlightData() {
    for (int i = 0; i < kAircraftSlots; ++i) {
        if (!g_aircraft[i]) g_aircraft[i] = new (std::nothrow) Aircraft();
        if (!g_aircraft[i]) {
            SetErrorState(kStatusFatal, 5475);
            return 1;
        }
        *g_aircraft[i] = Aircraft{};
    }
    for (int i = 0; i < kAircraftSlots; ++i) {
        if (!g_pilotData[i]) g_pilotData[i] = new (std::nothrow) PilotData();
        if (!g_pilotData[i]) {
            SetErrorState(kStatusFatal, 5476);
            return 1;
        }
        *g_pilotData[i] = PilotData{};
    }
    g_pOwnAircraft = g_pCurAircraft = g_aircraft[0];
    g_numAircraft = 0;
    Hooks().LoadPilotPrograms();
    // The hook gives no result of its own, so its failure is read from the start-up status. An
    // error state that was already standing ends the load here too.
    if (g_StartupStatus != kStatusOk) return 1;
    if (!Hooks().AllocPartStates()) {
        SetErrorState(kStatusFatal, 5477);
        return 1;
    }
    return 0;
}

void FreeAircraftRecords() {
    // The loop variable is a reference to the pointer, so the null lands in the array itself.
    // AllocAircraftRecords relies on that null to know that a slot needs a new record. The pilot
    // records are not freed here.
    for (Aircraft*& a : g_aircraft) {
        delete a;
        a = nullptr;
    }
    g_pOwnAircraft = g_pCurAircraft = nullptr;
}

int AllocAircraftRecords() {
    for (int i = 0; i < kAircraftSlots; ++i) {
        if (!g_aircraft[i]) g_aircraft[i] = new (std::nothrow) Aircraft();
        if (!g_aircraft[i]) {
            SetErrorState(kStatusFatal, 5475);
            return 1;
        }
        *g_aircraft[i] = Aircraft{};
    }
    g_pOwnAircraft = g_pCurAircraft = g_aircraft[0];
    g_numAircraft = 0;
    return 0;
}

void ClearSurfaceObject(Aircraft& a) {
    a.surfaceObject = 0;
    a.surfaceObject2 = 0;
    // The slot is range-checked because it indexes g_groundProbe. Only the probe's object is
    // forgotten; its distance, point and normal keep their last values.
    if (a.slot >= 0 && a.slot < kAircraftSlots) g_groundProbe[a.slot].object = 0;
}

// The type and station come from g_curPlaneType and g_curStation, not from the record, so a caller
// sets those globals first. A fallback is written back to g_curPlaneType, which keeps the global
// and a.type equal.
void ApplyAircraftType(Aircraft& a) {
    // 1. The type, falling back to the P-51D.
    if (g_curPlaneType < 0 || g_curPlaneType >= kPlaneTypeCount) {
        g_curPlaneType = kFallbackPlaneType;
        ShowFlightMessage(10101);
    }
    const PlaneData* t = GetPlaneData(g_curPlaneType);
    // A table entry without engines counts as missing. This holds for types 19 and 20 as well, so
    // their entries need a nonzero engine count to be accepted.
    if (!t || t->engines == 0) {
        g_curPlaneType = kFallbackPlaneType;
        ShowFlightMessage(10101);
        t = GetPlaneData(g_curPlaneType);
    }
    a.type = g_curPlaneType;
    a.crewStation = g_curStation;
    a.weaponState.localBullets = g_flightSettings.localFlight;
    a.weaponState.playerStarted = g_flightSettings.playerStart;
    if (!t) return;  // no catalogue loaded
    // 2. Type tables.
    g_pCurPlaneData = t;
    g_pCurPlaneShape = GetPlaneShape(a.type);
    g_pCurStationView = nullptr;
    // A station outside the shape's list leaves the view pointer null. The sign is tested first
    // because a negative station would turn into a huge value in the cast to size_t.
    if (g_pCurPlaneShape && a.crewStation >= 0 &&
        static_cast<size_t>(a.crewStation) < g_pCurPlaneShape->stationViews.size())
        g_pCurStationView = g_pCurPlaneShape->stationViews[a.crewStation];
    a.handling = t->handling;
    a.engineCount = t->engines;
    a.ordnanceDefault = t->defaultStores;
    // 3. Stores.
    a.ordnanceCount = 0;
    // Stores are loaded only offline with bombing on; otherwise the count stays 0. Each aircraft
    // first gets its type's default, then slot 0 replaces it: a loaded mission decides before the
    // player's torpedo choice, and that before his bomb count. altLoad 1 goes with a single
    // torpedo and later selects altStoreWeight10 in CreatePlaneSlot.
    if (g_offlineSim && g_flightSettings.bombing) {
        a.ordnanceCount = a.ordnanceDefault;
        if (a.slot == 0) {
            if (g_flightSettings.missionLoaded) {
                if (g_flightSettings.missionStores != 0) {
                    a.ordnanceCount = static_cast<int16_t>(g_flightSettings.missionStores);
                    a.altLoad = 0;
                } else {
                    a.ordnanceCount = 1;
                    a.altLoad = 1;
                }
            } else if (g_flightSettings.torpedo) {
                a.ordnanceCount = 1;
                a.altLoad = 1;
            } else {
                a.ordnanceCount = static_cast<int16_t>(g_flightSettings.bombCount);
                a.altLoad = 0;
            }
        }
        if (a.ordnanceCount != 0) a.loadChanged = 1;
    }
    // 4. Gear, class and weapons.
    a.gearHeight = static_cast<int16_t>(std::abs(t->gearHeightIn) * 128 / 39);
    a.vehicleClass = t->vehicleClass;
    FlightHooks& h = Hooks();
    h.ResetWeapons(a);
    if (g_localHits) h.SwitchGunStation(a, g_curStation, -1);
    else h.SelectGunStation(a, g_curStation);
    // 5. Propeller reference speed.
    a.propSpeedRef = static_cast<int16_t>(t->topSpeed > 4288 ? t->topSpeed >> 3 : t->topSpeed >> 2);
    // 6. Resting pitch on the ground.
    if (a.vehicleClass == kClassGroundVehicle) {
        a.vehicleGear = 1;
    } else {
        if (a.type == 8) {
            a.groundPitch = a.groundPitch2 = 70;
        } else {
            // The ratio is passed in thousandths. For 26 inches, -26000 / -120 gives 216, and the
            // arc tangent of 0.216 is about 12 degrees, or some 122 tenths.
            const int16_t ang = ArcTanTenths(-1000 * t->gearHeightIn / kTailWheelBase);
            a.groundPitch2 = ang;
            a.groundPitch = ang;
            // With a negative gear height the aircraft rests level, and the angle, its sign
            // reversed, is kept only in groundPitch2.
            if (t->gearHeightIn < 0) {
                a.groundPitch = 0;
                a.groundPitch2 = static_cast<int16_t>(-ang);
            }
        }
        a.maxGroundPitch = t->maxAoa > a.groundPitch ? t->maxAoa : a.groundPitch;
        // Brings an angle from the upper half of the 0..3599 range to its signed form: 3500
        // becomes -100.
        if (a.groundPitch >= 1800) a.groundPitch = static_cast<int16_t>(a.groundPitch - 3600);
    }
    // 7. Sizes.
    const int32_t size = GetPlaneTypeSize(a.type);
    // Inches to 1/128 m, at 39 inches to the metre: a size of 390 gives 1280, which is 10 m. A
    // size above 9983 would no longer fit the 16-bit field.
    a.shapeRadius = static_cast<int16_t>(size * 128 / 39);
    a.shapeSize24 = static_cast<int16_t>(size / 24);
    // 8. Propeller and compressibility terms.
    {
        // In exact arithmetic this is propEfficiency * high² / (high² - low²). The integer steps
        // run left to right and truncate at each division, so regrouping them changes the result.
        // With efficiency 80, low 100 and high 300: 24000 / 400 = 60, then 18000 / 200 = 90. Equal
        // speeds, or a zero sum, would divide by zero and give 0 instead.
        const int32_t p = t->propSpeedHigh;
        const int32_t sum = t->propSpeedLow + p, diff = p - t->propSpeedLow;
        a.propFactor = (sum != 0 && diff != 0)
                           ? static_cast<int16_t>(t->propEfficiency * p / sum * p / diff)
                           : 0;
    }
    a.machDragScale = static_cast<int16_t>((100 - t->criticalMach) * 8);
    a.machDragGain = static_cast<int16_t>(t->machDragTerm * t->baseDrag);
    // 9. The player's cockpit.
    if (IsOwn(a)) {
        h.ResetPlayerView();
        // Types 19 and 20, the bailed-out pilot and his parachute, leave the visibility scale as
        // it was.
        if (a.type != 19 && a.type != 20)
            h.SetVisibilityScale((g_offlineSim || g_headToHead || g_filmPlayback) ? 0x20000 : 0x10000);
        h.LoadCockpitArt(a.type, a.crewStation);
        // Reads a.type, a.vehicleClass and the weapon state, so it has to come after those have
        // been set above.
        ApplyStickScaling(a);
        g_readoutsForce = 1;
    }
    // 10.
    if (IsOwn(a)) h.ResetBlackout();
    ResetEngineHeat(a);
}

// A slot out of range is ignored without a message, and a failed allocation shows only in the
// error state, since nothing is returned. The type is applied early because fuel, resting pitch,
// engine count, gear height and weight are all taken from what it fills in.
void CreatePlaneSlot(int placement, int slot, int isOwn) {
    if (slot < 0 || slot >= kAircraftSlots) return;
    // 1. A cleared record.
    if (!g_aircraft[slot]) g_aircraft[slot] = new (std::nothrow) Aircraft();
    if (!g_aircraft[slot]) {
        SetErrorState(kStatusFatal, 5475);
        return;
    }
    Aircraft& a = *g_aircraft[slot];
    // Resets every field to its default, so whatever is not set below starts from there. The slot
    // is stored again at once because ApplyAircraftType chooses the stores by it.
    a = Aircraft{};
    a.slot = static_cast<int16_t>(slot);
    FlightHooks& h = Hooks();
    const uint32_t now = g_gameTick;
    // 2. Own or computer-flown.
    if (isOwn) {
        g_pOwnAircraft = g_pCurAircraft = &a;
        a.flags = kAircraftInUse;
        a.pilot = g_pilotData[slot];
        // The player's pilot record starts afresh, while a computer pilot's record is attached
        // with its contents unchanged.
        if (a.pilot) *a.pilot = PilotData{};
        h.ResetPlayerView();
    } else {
        g_pCurAircraft = &a;
        a.flags = kAircraftInUse | kAircraftComputer;
        a.pilot = g_pilotData[slot];
    }
    // 4. Type and damage state.
    ApplyAircraftType(a);
    g_curPlaneType = a.type;
    h.InitDamageState(slot, a.type);
    const PlaneData* t = GetPlaneData(a.type);
    // Without a type table the capacity is 0, and so is the fuel. Otherwise slot 0 gets the chosen
    // percentage and every other slot half: a capacity of 1200000 at 75 percent gives 900000. The
    // product is taken in 64 bits so that a large capacity cannot overflow before the division.
    const int32_t capacity = t ? t->fuelCapacity : 0;
    // 5. Fuel.
    if (slot == 0) a.fuel = static_cast<int32_t>(static_cast<int64_t>(capacity) * g_flightSettings.fuelPercent / 100);
    else a.fuel = capacity / 2;
    a.fuelCapacity = capacity;
    a.outOfFuelShown = 0;
    a.pitch = a.groundPitch;
    // 6. Placement.
    if (!g_filmPlayback) {
        int32_t x = 0, y = 0, z = 0;
        int16_t heading = 0;
        // If the hook finds no placement, the aircraft stays at the origin with heading 0, as the
        // cleared record left it.
        if (h.AirfieldPlacement(placement, &x, &y, &z, &heading)) {
            a.posX = x;
            a.posY = y;
            a.altitudeCoarse = z;
            a.heading = heading;
        }
        a.altitude = (a.altitudeCoarse * 312) >> 2;
        if (!g_offlineSim && (GetPlaneCapabilities(a.type) & kCapGroundVehicle)) {
            // Bit 0x1 moves the vehicle back 25 units and wins over 0x4, which alone leaves it in
            // place. With neither bit it goes back 100 units and is then turned by -30 degrees;
            // the move comes first, so it follows the airfield's heading.
            const int32_t flags = h.AirfieldFlags(placement);
            if (flags & 0x1) {
                MoveBack(a, 25);
            } else if (!(flags & 0x4)) {
                MoveBack(a, 100);
                a.heading = static_cast<int16_t>(a.heading - 300);
                // Keeps the heading at -1800 or above: -1700 less 300 is -2000, which becomes
                // 1600.
                if (a.heading < -1800) a.heading = static_cast<int16_t>(a.heading + 3600);
            }
        }
        // Taken after any move back, so that the fine position, 16 times the coarse one, agrees
        // with it.
        a.fineX = 16 * a.posX;
        a.fineY = 16 * a.posY;
    }
    // 7-8.
    ClearSurfaceObject(a);
    a.country = g_curCountry;
    a.soundSpeed = 331;
    SinCosTenths(a.pitch, &a.sinPitch, &a.cosPitch);
    SinCosTenths(a.heading, &a.sinHeading, &a.cosHeading);
    // BuildOrientation works out the heading and pitch pairs itself but takes the bank pair as it
    // finds it, so this pair must be set before the call.
    SinCosTenths(a.bank, &a.sinBank, &a.cosBank);
    BuildOrientation(a);
    CopyMatrix(a.orient, a.pathOrient);
    CopyMatrix(a.orient, a.viewOrient);
    a.bankLimit = 800;
    a.engineSoundPitch = 205;
    // Picks one engine, 0 to engineCount - 1; the test avoids a remainder by zero. The draw comes
    // from the seeded flight generator, so an added or removed draw shifts all later random
    // results of the flight.
    a.hitEngine = static_cast<int16_t>(a.engineCount > 0 ? FlightRandom() % a.engineCount : 0);
    // 9.
    if (isOwn) {
        a.elevUpLimit = 100;
        a.elevDownLimit = -50;
    } else {
        a.elevUpLimit = 50;
        a.elevDownLimit = -30;
    }
    a.powerPercent = 100;
    a.wheelHeight = a.gearHeight;
    // 10. The ground under it.
    // The probe starts high above the placement, so that a field, hill or deck at any height
    // (or above the placement's stated height) holds the aircraft.
    StandOnTheGround(a);
    g_pWorkAircraft = &a;
    // 11-12.
    if (g_offlineSim || g_headToHead) a.hitPoints = a.hitPointsSeen = 84;
    a.rollCommand = a.pitchCommand = a.stickPitch = a.stickRoll = 0;
    a.rolledToStop = 1;
    a.groundContact = 1;
    a.boostTicksLeft = t ? t->boostTicks : 0;
    // 13.
    ResetAutopilot(a);
    // 14.
    a.controlFactor = a.propFactorDamage = a.liftFactor = a.engineFactor = 1024;
    a.blowerStage = 1;
    // At most six engines are given health, whatever the type's engine count says.
    for (int i = 0; i < a.engineCount && i < 6; ++i) a.engineHealth[i] = 7500;
    a.stalled = 1;
    a.liftClamped = 1;
    a.liftOffTick = static_cast<int32_t>(now);
    a.gLoad = 1;
    a.gaugeSix = 1;
    a.crashHandled = 1;
    a.elevAuthority = 128;
    a.pilotWork = 0;
    a.throttleLever = 0;
    a.gearState = 2;
    // All three clocks start at the current tick; left at 0, they would make the first step see
    // the whole game time as elapsed.
    a.throttleTick = a.stepTick = a.motionTick = static_cast<int32_t>(now);
    // 15. Weight.
    a.storeWeight = static_cast<int16_t>(10 * (t ? (a.altLoad ? t->altStoreWeight10 : t->storeWeight10) : 0));
    // Needs the store count, altLoad and fuel set above. For example, an empty weight of 7000, two
    // stores of 500, fuel of 900000 and the fixed 80 make 7000 + 1000 + 900 + 80 = 8980. The sum
    // has to stay within 32767 to fit the field.
    a.grossWeight = static_cast<int16_t>((t ? t->emptyWeight : 0) + a.storeWeight * a.ordnanceCount +
                                         a.fuel / 1000 + 80);
    // 16.
    if (slot == 0) h.ResetPartAnimations(a.type, now);
}

// The aircraft's own record is turned into the falling pilot, so slot, position and altitude carry
// over and the abandoned aircraft no longer exists as a separate record. Whether he is already out
// is judged by g_curPlaneType, which therefore has to belong to this aircraft.
int BailOutPilot(Aircraft& a) {
    if (g_curPlaneType == 19 || g_curPlaneType == 20) return 1;
    FlightHooks& h = Hooks();
    const bool own = IsOwn(a);
    const uint32_t now = g_gameTick;
    if (g_headToHead) h.SendBailOut();
    g_curPlaneType = 19;
    // The engines are stopped while a.type and engineCount still describe the aircraft being left.
    StopAllEngines(a);
    if (own) {
        h.PlaySound(FlightSound::BailOut, 0);
        if (h.FilmRecording()) h.FilmState(35, 5);
        h.InvalidateFlightScreen();
    }
    // Turns him a quarter circle from the aircraft's heading: 3000 becomes 3900, then 300.
    a.heading = static_cast<int16_t>((a.heading + 900) % 3600);
    a.flapNotch = 0;
    a.engineFailTick = a.rpmWarnTick = a.rpmCoolTick = 0;
    a.engineStopWarn2 = a.engineStopWarn1 = a.engineStopTick = a.enginesStopped = 0;
    a.isPerson = 1;
    a.type = 19;
    if (a.slot == 0) {
        g_curStation = 0;
        g_followPlayerSlot = -1;
        a.weaponState.playerStarted = 0;
    }
    if (own) {
        h.ResetPlayerView();
        h.InvalidateFlightScreen();
        ResetBuffet();
    }
    ResetAutopilot(a);
    // Loads the tables of type 19 through g_curPlaneType. The assignments that follow must stay
    // after it, because it fills in aircraft values again, such as the store count and loadChanged
    // when offline with bombing on.
    ApplyAircraftType(a);
    a.crewStation = g_curStation;
    // Marked as already shown because the fuel is set to 0 just below.
    a.outOfFuelShown = 1;
    a.pitch = -1200;
    a.crashHandled = 0;
    a.liftBuffet = a.stallBuffet = 0;
    a.bank = 0;
    a.fuel = 0;
    a.yawSkid = a.spinBankTurn = a.spinHeadingTurn = a.spinSpare = a.spinRollRate = a.spinYawRate = 0;
    a.gearState = 2;
    a.sinBank = 0;
    // 16384 is 1.0 in 2.14, the cosine of zero bank. BuildOrientation uses this pair as it stands.
    a.cosBank = 16384;
    BuildOrientation(a);
    CopyMatrix(a.orient, a.pathOrient);
    CopyMatrix(a.orient, a.viewOrient);
    a.boostOn = 0;
    a.enginesRunning = 0;
    a.fuelLeak = 0;
    a.torqueWork = 0;
    a.stalled = 1;
    a.liftClamped = 1;
    a.liftOffTick = 0;
    a.smoking = 0;
    a.ordnanceCount = 0;
    a.loadChanged = 0;
    a.ammoRounds = 0;
    a.bailTick = static_cast<int32_t>(now);
    a.ripcordTick = 0;
    // 1024 is the same starting value CreatePlaneSlot gives, so damage factors of the aircraft do
    // not carry over to the pilot.
    a.controlFactor = a.propFactorDamage = a.liftFactor = a.engineFactor = 1024;
    // Keeps the quarter turn above from appearing as a change of heading since the previous step.
    a.prevHeading = a.heading;
    if (g_localHits) {
        a.weaponState.gunStageCursor = nullptr;
        h.SwitchGunStation(a, g_curStation, -1);
    } else {
        h.SelectGunStation(a, g_curStation);
    }
    // 10. On the ground at speed the view tumbles for three seconds, frame by frame.
    if (own && a.altitude <= a.floorAltitude && a.airspeed > 640) {
        // A tumbleStart of 0 means that no tumble is running, so a start at tick 0 is stored as 1.
        a.tumbleStart = static_cast<int32_t>(now) ? static_cast<int32_t>(now) : 1;
        a.tumbleLast = static_cast<int32_t>(now);
        return 0;
    }
    a.airspeed = 0;
    if (own) h.SetupCockpitGauges();
    return 1;
}

int StepBailOutTumble(Aircraft& a, uint32_t now) {
    if (a.tumbleStart == 0) return 1;
    const int32_t n32 = static_cast<int32_t>(now);
    // The pitch falls by 4 degrees per elapsed tick, whatever the frame rate. Over 180 ticks that
    // is 7200 tenths, two full turns.
    a.pitch = static_cast<int16_t>(a.pitch - 40 * (n32 - a.tumbleLast));
    a.tumbleLast = n32;
    BuildOrientation(a);
    CopyMatrix(a.orient, a.viewOrient);
    a.motionTick = n32 + 90;
    // SetVisualFlags writes to the work aircraft, not to its argument, so the two must be the same
    // record for the test below to see the flags.
    g_pWorkAircraft = &a;
    SetVisualFlags(a);
    Hooks().DrawTumbleFrame(a);
    // SetVisualFlags clears the flags and sets only bits 2, 4, 8 and 16, so bit 1 can come only
    // from drawing the frame. It ends the flight before the 180 ticks are up.
    if (a.visualFlags & 0x1) {
        a.tumbleStart = 0;
        Hooks().EndAircraftFlight(a, a.endReason);
        return 1;
    }
    if (n32 - a.tumbleStart >= 180) {
        a.tumbleStart = 0;
        Hooks().SetupCockpitGauges();
        return 1;
    }
    return 0;
}

void PullRipcord(Aircraft& a) {
    // A nonzero ripcordTick means the cord has been pulled, so a second pull neither repeats the
    // sound nor moves the time.
    if (a.ripcordTick != 0) return;
    if (IsOwn(a)) {
        Hooks().PlaySound(FlightSound::BailOut, 0);
        if (Hooks().FilmRecording()) Hooks().FilmState(35, 6);
    }
    ShowFlightMessage(10085);
    // Stores a time still to come, 120 to 183 ticks from now, or about two to three seconds.
    a.ripcordTick = static_cast<int32_t>(g_gameTick) + 120 + static_cast<int32_t>(FlightRandom() & 63);
}

void OpenParachute(Aircraft& a) {
    g_curPlaneType = 20;
    ApplyAircraftType(a);
    // Only a higher speed is cut to 1600; a slower fall keeps its own.
    if (a.airspeed > 1600) a.airspeed = 1600;
    if (IsOwn(a)) {
        Hooks().InvalidateFlightScreen();
        Hooks().SetupCockpitGauges();
    }
}

// The sight settings are read from the argument, but the flags and the cleared endReason go to
// g_pWorkAircraft. Nothing happens when there is no work aircraft.
void SetVisualFlags(const Aircraft& a) {
    Aircraft* w = g_pWorkAircraft;
    if (!w) return;
    w->endReason = 0;
    w->visualFlags = 0;
    const WeaponState& s = a.weaponState;
    if (s.leadSight) w->visualFlags |= 8;
    if (s.bombingSight) w->visualFlags |= 4;
    if (s.steppedTurret) w->visualFlags |= 16;
    if (s.weaponSightShown) w->visualFlags |= 2;
}

void ApplyStickScaling(Aircraft& a) {
    const PlaneData* t = GetPlaneData(a.type);
    int kind, sx, sy;
    // At a gunner station, or without a type table, the mouse sensitivities are used alone with
    // kind 1. Otherwise they multiply the type's scales: a scale of 2 at sensitivity 100 passes
    // 200.
    if (a.weaponState.inGunnerStation || !t) {
        kind = 1;
        sx = g_flightSettings.mouseSensX;
        sy = g_flightSettings.mouseSensY;
    } else {
        kind = t->controlKind;
        sx = t->controlScaleX * g_flightSettings.mouseSensX;
        sy = t->controlScaleY * g_flightSettings.mouseSensY;
    }
    const bool vehicle = a.vehicleClass == kClassGroundVehicle;
    // A ground vehicle passes its full control scales, anything else a third, truncated: 300
    // becomes 100.
    Hooks().SetStickScaling(kind, sx, sy, vehicle ? a.controlScaleA : a.controlScaleA / 3,
                            vehicle ? a.controlScaleB : a.controlScaleB / 3);
}
