// A flight from its start to its end: the flight modes, the simulation tick, the end of an
// aircraft's flight and of the whole flight with its outcome and score, the continuous-battle
// restart, the frame-time watch, the received in-flight line assembler and the send pacing.
//
// The weapons, the computer pilots and the in-flight stream are reached through FlightSeams,
// which the layer that owns each of them installs; with none installed a flight runs headless
// with the flight model alone. Waits that a flight shows on the screen (the restart delay)
// are states that later ticks advance: nothing here blocks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/model/aircraft_table.h"
#include "sim/model/flight_hooks.h"

// Reason and outcome codes of an aircraft's or a flight's end.
enum : int {
    kOutcomeRemoved = -1,
    kOutcomeEnded = 0,
    kOutcomeRipped = 1,
    kOutcomeShotDown = 2,
    kOutcomeHitBuilding = 3,
    kOutcomeCrashed = 4,
    kOutcomeBailedOut = 6,
    kOutcomeDitched = 7,
    kOutcomeCrashedQuiet = 8,
    kOutcomeCrashed9 = 9,
    kOutcomeCrashed10 = 10,
    kOutcomeHostSilent = 11,
    kOutcomePilotDown = 12,
    kOutcomeCaptured = 13,
    kOutcomeLeft = 14,
    kOutcomeNetworkSlow = 15,
    kOutcomeCockpitArt = 16,
};

struct OutcomeInfo {
    const char* tag;      // four-letter flash tag, or nullptr
    const char* text;     // outcome text, or nullptr
    bool scores;          // the outcome changes the score
    int32_t scoreChange;  // offline and head-to-head
    const char* debrief;  // debriefing status line ("Unknown." for a code without one)
};
const OutcomeInfo& GetOutcomeInfo(int code);

// The frame-time watch of an online or head-to-head flight.
struct FrameTimeWatch {
    enum class Action { None, SilenceGuns, WarnAndSilenceGuns, EndFlight };
    int32_t lastFrameTick = -1;
    int32_t slowFrames = 0;
    std::array<int32_t, 121> histogram{};

    void Reset();
    // One frame ending at game time `now`; the action the frame calls for.
    Action Record(uint32_t now);
};

// Higher layers of the flight. Every call has a default that does nothing.
class FlightSeams {
public:
    virtual ~FlightSeams() = default;
    // Weapons.
    virtual void FireAntiAircraft(uint32_t /*now*/) {}
    virtual void StepBombs(uint32_t /*now*/) {}
    virtual void ReportFlak(const Aircraft& /*a*/) {}
    // Computer pilots and the mission's groups.
    virtual void ActivateWaitingGroups(uint32_t /*now*/) {}
    virtual void RunComputerGroups(uint32_t /*now*/) {}
    virtual void UpdateComputerPilot(Aircraft& /*a*/, uint32_t /*now*/) {}
    virtual bool ComputerAircraftLeaves(const Aircraft& /*a*/) { return false; }
    virtual void PlayerWaypoints(Aircraft& /*own*/, uint32_t /*now*/) {}
    virtual void RadioSightings(uint32_t /*now*/) {}
    virtual void SectorReports(uint32_t /*now*/) {}
    virtual void UpdateSmoke(uint32_t /*now*/) {}
    virtual void ExpireTimedFlags(uint32_t /*now*/) {}
    // Scenario bookkeeping of an aircraft's end (returned and saved, or lost) and kills.
    virtual void TallyAircraftEnd(int /*slot*/, int /*reason*/) {}
    // The end of a computer aircraft's flight told to the campaign's crew roster: the
    // victim, the killer (-1 none) and the end code.
    virtual void RecordRosterLoss(int /*victimSlot*/, int /*killerSlot*/, int /*reason*/) {}
    virtual void CountKill(int /*victimSlot*/, int /*credit*/) {}
    virtual int SettleScenarioTallies(int outcome) { return outcome; }
    // In-flight stream.
    virtual void CheckSectorChange(uint32_t /*now*/) {}
    virtual void PutSeparator() {}
    // The display record of `a` numbered `displaySlot`: its target number, slot + 1.
    virtual void AircraftProximity(int /*displaySlot*/, const Aircraft& /*a*/,
                                   const Aircraft& /*own*/) {}
    virtual void LoopBackOfflineLine() {}
    virtual void SendOwnFlightLine() {}
    virtual void SendHeadToHeadState() {}
    virtual void BeginEmptyLine() {}
    // A new flight's line: the stream's state reset and an empty line begun.
    virtual void ResetLine() {}
    virtual void ReportOwnEnd(int /*reason*/) {}
    // Head to head: the own aircraft's end told to the other side (its loss record, the
    // end record with the reason) and the line sent at once.
    virtual void ReportHeadToHeadEnd(int /*reason*/) {}
    virtual void PutEndRecord(int /*slot*/, int /*reason*/) {}
    virtual void DrainReceivedHostData() {}
};

struct FlightModeInput {
    bool connected = false;   // connected to a host
    bool headToHead = false;  // head-to-head set up before the flight
    bool missionLoaded = false;
    bool continuousBattleSetting = false;  // the user's setting (offline)
    // The user's Reality bits (the default preset until the game passes the user's): the
    // options word of a flight but head to head; online and head-to-head bit 0x80 is read.
    int32_t flightOptions = 0x421;
};

struct FlightModes {
    bool offline = false;
    bool headToHead = false;
    bool local = false;  // offline or head-to-head
    bool continuousBattle = false;
};
FlightModes DecideFlightModes(const FlightModeInput& in);

// True when a waypoint dx, dy away counts as reached for an aircraft whose orientation's
// first column is (m00, m10): nearer than 4500, or nearer than 10000 and behind.
bool WaypointReached(int32_t dx, int32_t dy, int32_t m00, int32_t m10);
// The distance of dx, dy with both halved together until they fit in +-16384.
int32_t ScaledDistance(int32_t dx, int32_t dy);

// Compass bearing (tenths of a degree, 0..3599, 0 north = +y, 900 east = +x) of dx, dy.
int32_t CompassBearing(int32_t dx, int32_t dy);
// The course report to a waypoint or target dx, dy away: "WP %d: course %03d%s%s" with
// " at %d ft" (waypoint altitude x 2, when positive) or ", landing" past the last waypoint,
// and ", ETA %d:%02d" (minutes, seconds) when the airspeed x 8 / 312 is positive;
// during a bomb run "Bomb run: course %03d%s".
std::string ComputeWaypointCourse(int index, int32_t dx, int32_t dy, int32_t altitude,
                                 bool pastLast, bool bombRun, int32_t airspeed);

// The whole flight's state; one instance runs one flight at a time.
class FlightRun {
public:
    static constexpr int kSlots = kAircraftSlots;

    FlightRun();
    ~FlightRun();
    FlightRun(const FlightRun&) = delete;
    FlightRun& operator=(const FlightRun&) = delete;

    void SetSeams(FlightSeams* seams) { seams_ = seams ? seams : &none_; }
    // The game clock: called once per tick; returns now.
    std::function<uint32_t()> clock;

    // Sets the modes and the per-flight state; the aircraft are the caller's (created on
    // their fields before or after). `now` is the game time at the start.
    void EnterFlight(const FlightModeInput& in, uint32_t now);
    // The world of a new flight: every slot off, the target tables and the player slots
    // cleared, the flight's options word (ApplyFlightOptions), the ground probe reset, the
    // own aircraft created on the take-off field (g_curPlaneType, g_curCountry), the
    // outgoing line emptied and the link state of `now`.
    void ResetFlightWorld(uint32_t now);
    // One frame: the simulation tick, the restart delay, the end time.
    void FlightTick();
    void SimTick();
    void EndAircraftFlight(int reason);
    void EndOfFlight(int outcome);
    // The end steps: the scenario tallies settle the outcome (14 becomes 0 unless the own
    // aircraft touched down).
    int SettleFlight();

    bool Running() const { return running_; }
    const FlightModes& Modes() const { return modes_; }

    // State read by tests and tools.
    int32_t outcome = 0;
    std::array<int32_t, kSlots> score{};
    uint32_t flightEndTime = 0;
    bool ownTouchedDown = false;
    bool limitedUpdate = false;
    // Whether the own aircraft's end ends the flight. Only a headless flight whose seat a
    // computer pilot flies clears it: the seat then leaves the flight as any computer
    // aircraft does and the others fly on.
    bool ownEndEndsFlight = true;
    // Network state.
    uint32_t lastTick = 0, nextSendTick = 0, endReportedTick = 0, lastHostLineTick = 0;
    uint32_t lastFlagExpiryTick = 0;
    int32_t sendInterval = 60, sendHalf = 15;
    int32_t sequence = 0;  // shared sequence counter (mod 43)
    bool previousForcedSend = false;
    bool forceSend = false;  // the own aircraft asks for a send
    bool hostDataWaiting = false;
    bool endedThisTick = false;
    bool hostSilent = false;
    std::string outcomeMessage;
    // Continuous battle: ticks left before the player is put back on the field.
    int32_t restartDelay = 0;
    int32_t restartOutcome = 0;
    // Head to head in a continuous battle: the opponent is down, and the own aircraft too
    // starts again from its start after `ticks` (a new round; the flight goes on).
    void RestartRound(int32_t ticks);
    int32_t takeoffField = 0;
    // Called for the restart to create the own aircraft again (default: CreatePlaneSlot).
    std::function<void()> recreateOwnAircraft;
    // Messages shown in the flight's message area (radio calls, kill reports).
    std::function<void(const char*, int)> message;

private:
    void StepSlots(uint32_t now);
    void PaceOwnState(uint32_t now);
    void FinishRestart();
    void Say(const char* text, int kind);
    void Speak(const Aircraft& speaker, const char* const* lines, int count);

    FlightSeams none_;
    FlightSeams* seams_ = &none_;
    FlightModes modes_;
    bool missionLoaded_ = false;
    int32_t reality_ = 0x421;  // the user's Reality bits of the flight entered
    bool running_ = false;
    bool restartInProgress_ = false;
    int restartSlot_ = 0;  // the slot of the aircraft whose end asked for the restart
};

// The player's start from the take-off position the user set (mission_flight.cpp).
bool StartFromTakeoffOverride(Aircraft& a, bool online, uint32_t now);

extern FlightRun* g_flightRun;

// The weapons of the flight: the anti-aircraft guns, the bomb table and the flak reports.
class WeaponFlightSeams : public FlightSeams {
public:
    void FireAntiAircraft(uint32_t now) override;
    void StepBombs(uint32_t now) override;
    void ReportFlak(const Aircraft& a) override;
};

// Flight hooks that route the flight model's end of an aircraft's flight to a FlightRun;
// every other hook goes to `inner` when given.
class FlightRunHooks : public FlightHooks {
public:
    explicit FlightRunHooks(FlightRun& run) : run_(run) {}
    void EndAircraftFlight(Aircraft& a, int reason) override;
    // The control-state record of the current aircraft (its four engine-running bits less
    // the dead ones, and its flag bits 1 and 2) goes into the outgoing in-flight line.
    void SendOwnStateRecord() override;
    // The engine heat factor (0 when an engine fails) goes into the outgoing line for the host.
    void SendHeatFactor(int factor) override;
    // The flight model's sounds go to the game's sound (flight/flight_sound.h).
    void PlaySound(FlightSound sound, int arg) override;

private:
    FlightRun& run_;
};
