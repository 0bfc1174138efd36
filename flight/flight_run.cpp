/*
 * Carries a flight from its start to its outcome. EnterFlight fixes the modes and must come before
 * ResetFlightWorld, which reads them; FlightTick then drives SimTick once per frame, which steps
 * the aircraft, calls the seams and, unless offline, paces the outgoing lines. An aircraft's end
 * goes through EndAircraftFlight, and an end of the flight through EndOfFlight, which either stops
 * the run or starts a countdown that FinishRestart completes. Much of this works on the selected
 * aircraft, g_pCurAircraft, so the code selects again after steps that may have moved the
 * selection.
 */
#include "flight/flight_run.h"

#include "flight/flight_sound.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "core/game_random.h"
#include "core/user_flight.h"
#include "net/pkt_stream.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"
#include "sim/weapons/weapons.h"
#include "world/theater.h"

FlightRun* g_flightRun = nullptr;

namespace {

constexpr OutcomeInfo kUnknown{nullptr, nullptr, true, 10000, "Unknown."};

// The rows are found by position, so a row's place must equal its outcome code. Row 11, the silent
// host, is the one that leaves the score alone.
const OutcomeInfo& Info(int code) {
    static const OutcomeInfo table[] = {
        {nullptr, nullptr, true, 10000, "aborted mission"},                        // 0
        {"RIPP", "You have ripped your wings off", true, -100000, "structural failure"},
        {"SHOT", "You have been shot down", true, -1000000, "shot down"},
        {"BASH", "You have hit a building", true, -100000, "crashed"},
        {"CRMP", "You have crashed", true, -100000, "crashed"},                     // 4
        {nullptr, nullptr, true, 10000, "Unknown."},                                // 5
        {"BAIL", "You have bailed out", true, -500000, "bailed out"},               // 6
        {nullptr, nullptr, true, 10000, "ditched"},                                 // 7
        {nullptr, nullptr, true, 10000, "crashed"},                                 // 8
        {"CRMP", "You have crashed", true, -100000, "crashed"},                     // 9
        {"CRMP", "You have crashed", true, -100000, "crashed"},                     // 10
        {nullptr, nullptr, false, 0, "Unknown."},                                   // 11
        {nullptr, nullptr, true, 10000, "Unknown."},                                // 12
        {nullptr, nullptr, true, 10000, "missing in action"},                       // 13
        {nullptr, nullptr, true, 10000, "landed"},                                  // 14
        {nullptr, nullptr, true, 10000, "Unknown."},                                // 15
        {nullptr, nullptr, true, 10000, "Unknown."},                                // 16
    };
    // A negative code such as kOutcomeRemoved gets the unknown entry instead of indexing before
    // the table.
    if (code < 0 || code > 16) return kUnknown;
    return table[code];
}

const char* const kFriendlyReproach[] = {"Nice shooting... idiot!", "One of ours!",
                                         "No!! You killed a friendly!", "Murderer!"};
const char* const kTraitor[] = {"That does it, you are history!", "Time to send you to hell!",
                                "Kill that traitor!"};
const char* const kPraise[] = {"Nice shooting, boss!", "Good one!", "Whew!", "Nice!",
                               "Alright!", "Way to shoot!", "Yeah!"};
const char* const kOwnKill[] = {"I got one!", "See ya!", "Got him!", "Nailed one!"};


// The first other aircraft in use of `country`, not `skip`.
Aircraft* FirstOfCountry(int country, const Aircraft* skip) {
    // Slot 0 is the own aircraft, so the search starts at 1 and the player never gets a radio call
    // from himself.
    for (int i = 1; i < g_numAircraft; ++i) {
        Aircraft* a = g_aircraft[i];
        if (InUse(a) && a != skip && a->country == country) return a;
    }
    return nullptr;
}

}  // namespace

const OutcomeInfo& GetOutcomeInfo(int code) { return Info(code); }

void FrameTimeWatch::Reset() {
    // -1 marks that no frame has been seen, which makes the next Record measure a length of 0.
    lastFrameTick = -1;
    slowFrames = 0;
    histogram.fill(0);
}

// Bins the frame's length in ticks, with the last bin taking 120 and above, and counts frames
// longer than 120. Four frames of 121 ticks give SilenceGuns, SilenceGuns, WarnAndSilenceGuns and
// EndFlight. Normal frames in between do not lower the count; only Reset does.
FrameTimeWatch::Action FrameTimeWatch::Record(uint32_t now) {
    if (lastFrameTick < 0) lastFrameTick = static_cast<int32_t>(now);
    int32_t d = static_cast<int32_t>(now) - lastFrameTick;
    if (d < 0) d = 0;  // the game time only moves forward; never index below the table
    ++histogram[static_cast<size_t>(d < 120 ? d : 120)];
    Action action = Action::None;
    if (d > 120) {
        ++slowFrames;
        if (slowFrames == 3) action = Action::WarnAndSilenceGuns;
        else if (slowFrames < 3) action = Action::SilenceGuns;
        else action = Action::EndFlight;
    }
    lastFrameTick = static_cast<int32_t>(now);
    return action;
}

// Head to head wins over the connection: with it set the flight is not offline, even when no host
// is connected. The user's continuous-battle setting counts offline only; otherwise bit 0x80 of
// the options decides, and the default 0x421 has it clear.
FlightModes DecideFlightModes(const FlightModeInput& in) {
    FlightModes m;
    m.headToHead = in.headToHead;
    m.offline = !in.connected && !in.headToHead;
    m.local = m.offline || m.headToHead;
    m.continuousBattle = m.offline ? in.continuousBattleSetting : (in.flightOptions & 0x80) != 0;
    return m;
}

// Halving both parts keeps their ratio, and the shift at the end restores the size at the cost of
// the low bits. For 40000 and 30000 two halvings give 10000 and 7500, the root is 12500, and
// shifting by 2 returns 50000.
int32_t ScaledDistance(int32_t dx, int32_t dy) {
    int64_t x = dx, y = dy;
    int s = 0;
    while (x > 16384 || x < -16384 || y > 16384 || y < -16384) {
        x /= 2;
        y /= 2;
        ++s;
    }
    return static_cast<int32_t>(IntRoot(x * x + y * y) << s);
}

bool WaypointReached(int32_t dx, int32_t dy, int32_t m00, int32_t m10) {
    const int32_t d = ScaledDistance(dx, dy);
    if (d < 4500) return true;
    // The dot product with the nose direction is below 1 when the waypoint lies abeam or behind.
    // This lets an aircraft that passes wide of the point go on to the next one instead of
    // circling back. The products are 64-bit because a distance times a matrix entry can exceed 32
    // bits.
    return d < 10000 && static_cast<int64_t>(dx) * m00 + static_cast<int64_t>(dy) * m10 < 1;
}

// Finds the angle counted from +x towards +y, then turns it into a bearing counted from +y towards
// +x. For dx = -1000 and dy = -1000 the slope 1000 gives 450, the negative dx makes it 2250, and
// 900 - 2250 = -1350 wraps to 2250, south-west. A zero vector gives 0.
int32_t CompassBearing(int32_t dx, int32_t dy) {
    int32_t angle;
    if (dx == 0) {
        angle = dy < 0 ? -900 : 900;
    } else {
        int64_t slope = static_cast<int64_t>(dy) * 1000 / dx;
        // A small dx can push the quotient past 32 bits: dy = 3000000 with dx = 1 gives
        // 3000000000. Clamping keeps the sign, which the narrowing cast could lose.
        if (slope > 0x7FFFFFFF) slope = 0x7FFFFFFF;
        if (slope < -0x7FFFFFFF) slope = -0x7FFFFFFF;
        angle = ArcTanTenths(static_cast<int32_t>(slope));
        if (dx < 0) angle += 1800;
    }
    int32_t c = (900 - angle) % 3600;
    if (c < 0) c += 3600;
    return c;
}

std::string ComputeWaypointCourse(int index, int32_t dx, int32_t dy, int32_t altitude,
                                 bool pastLast, bool bombRun, int32_t airspeed) {
    const int32_t distance = ScaledDistance(dx, dy);
    // Rounds tenths to whole degrees, and the final modulo keeps 3596 from being shown as 360:
    // (3596 + 5) / 10 is 360, which becomes 000.
    const int32_t course = (CompassBearing(dx, dy) + 5) / 10 % 360;
    std::string eta;
    // Airspeeds below 39 give 0 here, so the check that follows both drops the ETA and prevents a
    // division by zero. An airspeed of 312 gives 8, and a distance of 4800 then takes 600 seconds,
    // shown as 10:00.
    const int32_t v = airspeed * 8 / 312;
    if (v > 0) {
        const int32_t t = distance / v;
        char buf[32];
        std::snprintf(buf, sizeof buf, ", ETA %d:%02d", t / 60, t % 60);
        eta = buf;
    }
    char out[128];
    if (bombRun) {
        std::snprintf(out, sizeof out, "Bomb run: course %03d%s", course, eta.c_str());
        return out;
    }
    std::string alt;
    if (pastLast) {
        alt = ", landing";
    } else if (altitude > 0) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " at %d ft", altitude * 2);
        alt = buf;
    }
    std::snprintf(out, sizeof out, "WP %d: course %03d%s%s", index, course, alt.c_str(), eta.c_str());
    return out;
}

FlightRun::FlightRun() {
    clock = [] { return UpdateGameClock(); };
    // The lambda holds this object, so takeoffField is read when the restart happens, not when the
    // flight is constructed.
    recreateOwnAircraft = [this] { CreatePlaneSlot(takeoffField, 0, 1); };
    g_flightRun = this;
}

FlightRun::~FlightRun() {
    // A FlightRun made later may have taken over the global pointer, and destroying this one must
    // not clear it.
    if (g_flightRun == this) g_flightRun = nullptr;
}

void FlightRun::Say(const char* text, int kind) {
    if (message) message(text, kind);
    else AddMessageLine(text, kind);
}

void FlightRun::Speak(const Aircraft& /*speaker*/, const char* const* lines, int count) {
    // The draw is used directly as an index, so count must match the length of the array passed
    // in.
    Say(lines[GameRandom(static_cast<uint32_t>(count))], 3);
}

// The modes are decided first, since the globals and the send pacing below depend on them. A
// flight entered again on the same object starts with the score, outcome and any pending restart
// cleared.
void FlightRun::EnterFlight(const FlightModeInput& in, uint32_t now) {
    modes_ = DecideFlightModes(in);
    g_offlineSim = modes_.offline ? 1 : 0;
    g_headToHead = modes_.headToHead ? 1 : 0;
    g_filmPlayback = 0;
    // Offline and head to head the hits are resolved here; on line the host resolves them.
    g_localHits = modes_.local ? 1 : 0;
    // On line an aircraft typed from now on was made by the player's flight start (the
    // launch's block): its weapons are stepped though the host resolves the hits. (Where
    // the hits are resolved here the weapons are stepped anyway.)
    g_flightSettings.playerStart = !modes_.local && g_PktStart.startParametersSet ? 1 : 0;
    missionLoaded_ = in.missionLoaded;
    reality_ = in.flightOptions;
    flightEndTime = 0;
    restartDelay = 0;
    restartInProgress_ = false;
    running_ = true;
    endedThisTick = false;
    outcome = 0;
    score.fill(0);
    ownTouchedDown = false;
    hostSilent = false;
    outcomeMessage.clear();
    g_gameTick = now;
    lastTick = now;
    sendInterval = modes_.headToHead ? 15 : 60;
    sendHalf = modes_.headToHead ? 30 : 15;
    // Head to head holds the first regular send back by 600 ticks, while on line the first one is
    // due at once.
    nextSendTick = modes_.headToHead ? now + 600 : now;
    previousForcedSend = false;
    endReportedTick = 0;
    lastHostLineTick = now;
    lastFlagExpiryTick = now;
}

void FlightRun::ResetFlightWorld(uint32_t now) {
    // Every slot is taken out of use before the aircraft count drops to 0, so nothing of the last
    // flight is left when the own aircraft is created below.
    for (Aircraft* a : g_aircraft)
        if (a) a->flags = 0;
    g_viewedAircraft = 0;
    ClearTargetTables();
    seams_->ResetLine();
    ApplyFlightOptions(reality_);
    // Must be set before ResetPlayerSlots runs. On line and head to head the count already in
    // place is kept.
    g_PlayerSlotCount = modes_.offline ? kOfflinePlayerSlots : g_PlayerSlotCount;
    ResetMessageArea();
    ResetPlayerSlots();
    RestoreWorld();
    ResetGroundProbe();
    g_numAircraft = 0;
    const int slot = FindFreeAircraftSlot();
    CreatePlaneSlot(takeoffField, slot < 0 ? 0 : slot, 1);
    if (modes_.headToHead) InitDamageState(1, g_curPlaneType);
    // The pacing starts over from this call's time, so ticks spent since EnterFlight count neither
    // as late sends nor as silence of the host.
    endReportedTick = 0;
    lastTick = now;
    sendInterval = modes_.headToHead ? 15 : 60;
    sendHalf = modes_.headToHead ? 30 : 15;
    nextSendTick = modes_.headToHead ? now + 600 : now;
    previousForcedSend = false;
    lastHostLineTick = now;
    lastFlagExpiryTick = now;
}

// While a restart is counting down, only the clock and the counter move. The tick that brings the
// counter to 0 runs FinishRestart, which does its own SimTick.
void FlightRun::FlightTick() {
    if (!running_) return;
    if (restartDelay > 0) {
        // The restart's wait: the flight shows the outcome while these ticks pass.
        g_gameTick = clock();
        if (--restartDelay == 0) FinishRestart();
        return;
    }
    endedThisTick = false;
    SimTick();
    // A flightEndTime of 0 means no limit. A restart begun inside SimTick has already zeroed it,
    // so the limit cannot end the flight on top of that restart.
    if (running_ && flightEndTime != 0 && g_gameTick > flightEndTime) EndOfFlight(kOutcomeEnded);
}

// Reads the clock once, so every step of the tick sees the same time. The mission's groups act
// before the aircraft are stepped, and the display records are written after it, from the new
// positions.
void FlightRun::SimTick() {
    const uint32_t now = clock();
    g_gameTick = now;
    if (modes_.offline) seams_->FireAntiAircraft(now);
    if (modes_.offline && missionLoaded_) {
        seams_->ActivateWaitingGroups(now);
        seams_->RunComputerGroups(now);
        seams_->CheckSectorChange(now);
    }
    StepSlots(now);
    // A step may have ended the flight, and the rest of the tick must not work on an ended one.
    if (!running_) return;
    if (modes_.offline && g_numAircraft > 0) {
        for (int i = 1; i < g_numAircraft; ++i) {
            Aircraft* a = g_aircraft[static_cast<size_t>(i)];
            // kAircraftShown is set further down, after this loop, so kAircraftWasShown follows
            // one tick later and marks an aircraft that was already shown before this tick.
            if (InUse(a) && (a->flags & kAircraftShown) && !(a->flags & kAircraftWasShown))
                a->flags = static_cast<int16_t>(a->flags | kAircraftWasShown);
        }
        // StepSlots leaves the last slot it visited selected, so the viewed aircraft has to be
        // selected again.
        SelectAircraftSlot(g_viewedAircraft);
        seams_->StepBombs(now);
        seams_->PutSeparator();
        // Each display record carries the aircraft's target number (slot + 1), as the hit,
        // loss and end records do: the player slot it fills is where the guns find that
        // aircraft, and what they hit is that aircraft.
        const std::vector<int> shown = ChooseDisplaySet(0, 42);
        const Aircraft* own = g_aircraft[0];
        for (size_t k = 0; k < shown.size(); ++k) {
            Aircraft& a = *g_aircraft[static_cast<size_t>(shown[k])];
            if (own) seams_->AircraftProximity(shown[k] + 1, a, *own);
            a.flags = static_cast<int16_t>(a.flags | kAircraftShown);
        }
    }
    SelectAircraftSlot(g_viewedAircraft);
    // The waypoint step is for a viewed aircraft flown by the player; one flagged as
    // computer-flown is passed over.
    if (missionLoaded_ && g_pCurAircraft && InUse(g_pCurAircraft) &&
        !(g_pCurAircraft->flags & kAircraftComputer))
        seams_->PlayerWaypoints(*g_pCurAircraft, now);
    if (modes_.offline && missionLoaded_) seams_->RadioSightings(now);
    SelectAircraftSlot(g_viewedAircraft);
    seams_->UpdateSmoke(now);
    if (modes_.offline && missionLoaded_) seams_->SectorReports(now);
    if (modes_.offline && g_numAircraft > 0) {
        if (g_pCurAircraft) seams_->ReportFlak(*g_pCurAircraft);
        seams_->LoopBackOfflineLine();
    }
    if (!modes_.offline) {
        PaceOwnState(now);
        // Sending, and handling received data below, can end the flight or begin a restart.
        // endedThisTick also covers the restart, where running_ stays true.
        if (!running_ || endedThisTick) return;
        if (hostDataWaiting) {
            seams_->DrainReceivedHostData();
            if (!running_ || endedThisTick) return;
        }
        // lastHostLineTick starts at the time of entry, so a host that never answers is also given
        // up after 7200 ticks.
        if (now > lastHostLineTick + 7200) {
            EndOfFlight(kOutcomeHostSilent);
            return;
        }
        // Once the own end has been reported on line, the flight waits at most 900 more ticks
        // before it closes itself.
        if (endReportedTick != 0 && now > endReportedTick + 900) {
            EndOfFlight(kOutcomeHostSilent);
            return;
        }
    }
    if (now - lastFlagExpiryTick > 3600) {
        seams_->ExpireTimedFlags(now);
        lastFlagExpiryTick = now;
    }
}

// Steps each aircraft in use, selecting it first because StepAircraft and EndAircraftFlight act on
// the selection. The loop tests running_ since one aircraft's step can end the whole flight.
void FlightRun::StepSlots(uint32_t now) {
    const Aircraft* own = g_aircraft[0];
    for (int i = 0; i < g_numAircraft && running_; ++i) {
        Aircraft* a = g_aircraft[static_cast<size_t>(i)];
        if (!a) continue;
        SelectAircraft(a);
        if (!InUse(a)) continue;
        PilotData* p = a->pilot;
        if (missionLoaded_ && p) {
            if (modes_.offline) {
                seams_->UpdateComputerPilot(*a, now);
                if (seams_->ComputerAircraftLeaves(*a)) {
                    EndAircraftFlight(kOutcomeLeft);
                    continue;
                }
            }
            bool step = true;
            if (own && a != own) {
                const int64_t dx = a->posX - own->posX, dy = a->posY - own->posY,
                              dz = a->altitudeCoarse - own->altitudeCoarse;
                // The limit is 3000 units squared, compared without a root. Nearer aircraft are
                // stepped every tick; farther ones, when limitedUpdate is set, only once more than
                // 15 ticks have passed since their last far step.
                if (dx * dx + dy * dy + dz * dz >= 9000000) {
                    step = !limitedUpdate ||
                           static_cast<int32_t>(now) - p->lastFarStepTick > 15;
                    if (step) p->lastFarStepTick = static_cast<int32_t>(now);
                }
            }
            if (step) StepAircraft(now);
        } else if (!(a->flags & kAircraftComputer)) {
            // Without a loaded mission or a pilot record, only aircraft not flagged as
            // computer-flown are stepped.
            StepAircraft(now);
        }
    }
}

// Looks one frame ahead, taking the next frame to be as long as this one, so a line goes out just
// before it is due. With lastTick 1000, now 1010 and nextSendTick 1015, the estimate is 1020, late
// is 5 and the line is sent now.
void FlightRun::PaceOwnState(uint32_t now) {
    const int16_t frameStep = static_cast<int16_t>(now - lastTick);
    const uint32_t t = now + static_cast<uint32_t>(frameStep);
    int16_t late = static_cast<int16_t>(t - nextSendTick);
    bool send = late > 0;
    // A forced send goes out ahead of time only if the last send was not a forced one and the due
    // time is less than 30 ticks away. kOptHitTestTiming lifts both limits.
    if (!send && forceSend)
        send = (g_flightOptions & kOptHitTestTiming) || (!previousForcedSend && late > -30);
    if (send) {
        if (late > 0) {
            nextSendTick += static_cast<uint32_t>(sendInterval);
            sequence = (sequence + 2) % 43;
            // Skips the half steps already missed so that late lines do not go out in a burst. On
            // line, a lateness of 50 falls to 35, 20 and 5, which moves the due time by 60 + 45
            // ticks.
            while (late > sendHalf) {
                late = static_cast<int16_t>(late - sendHalf);
                nextSendTick += static_cast<uint32_t>(sendHalf);
            }
        } else if (late > -sendHalf) {
            // An early send within a half step of the due time uses up half a step and advances
            // the sequence by 1 instead of 2. An even earlier one leaves both the schedule and the
            // sequence alone.
            nextSendTick += static_cast<uint32_t>(sendHalf);
            sequence = (sequence + 1) % 43;
        }
        // A regular send made while forceSend was set counts as forced too, so the next early
        // request has to wait.
        previousForcedSend = forceSend;
        forceSend = false;
        if (endReportedTick == 0) {
            if (modes_.headToHead) seams_->SendHeadToHeadState();
            else seams_->SendOwnFlightLine();
        } else {
            // After the own end has been reported, no more states of the lost aircraft are sent.
            seams_->BeginEmptyLine();
        }
    }
    // Updated even when nothing was sent, because the next call takes its frame length from it.
    lastTick = now;
}

// Ends the selected aircraft's part in the flight in one of three ways. Offline, an aircraft other
// than the own one is booked and removed while the flight goes on. On line, the own end is only
// reported and the flight keeps running. Offline or head to head, the own end goes on to
// EndOfFlight.
void FlightRun::EndAircraftFlight(int reason) {
    const uint32_t now = g_gameTick;
    Aircraft* victim = g_pCurAircraft;
    if (!victim) return;
    const int slot = victim->slot;
    Aircraft* own = g_aircraft[0];
    if (modes_.offline && !g_filmPlayback && (victim != own || !ownEndEndsFlight)) {
        int killer = -1;
        // A plain end, a landing or a bail-out has no killer, nor do types 19 and 20. Otherwise
        // the slot with the most damage on the victim gets the kill; the comparison is strict, so
        // a tie goes to the lower slot, and no damage at all leaves -1.
        if (reason != 0 && reason != 14 && reason != 6 && victim->type != 19 &&
            victim->type != 20) {
            int32_t best = 0;
            for (int k = 0; k < kSlots; ++k)
                if (victim->damageBySlot[static_cast<size_t>(k)] > best) {
                    best = victim->damageBySlot[static_cast<size_t>(k)];
                    killer = k;
                }
        }
        // The crew roster books the plane's end (a negative end code as 6) and the killer's kill.
        seams_->RecordRosterLoss(slot, killer, reason < 0 ? 6 : reason);
        Aircraft* killerA = killer >= 0 ? g_aircraft[static_cast<size_t>(killer)] : nullptr;
        if (killer == 0 && own) {
            if (victim->country == own->country) {
                seams_->CountKill(slot, -1);
                // The speaker is chosen before the player's country changes, so the reproach and
                // the traitor call both come from the old side.
                if (Aircraft* s = FirstOfCountry(own->country, victim)) {
                    Speak(*s, kFriendlyReproach, 4);
                    if (own->friendlyHits > 3) {
                        Speak(*s, kTraitor, 3);
                        // Moves the player to the next country in the cycle 1, 2, 3, 1. The
                        // cleared friendlyHits gives him a fresh count on the new side.
                        own->country = static_cast<int16_t>(own->country % 3 + 1);
                        own->friendlyHits = 0;
                    }
                } else if (own->friendlyHits > 3) {
                    own->country = static_cast<int16_t>(own->country % 3 + 1);
                    own->friendlyHits = 0;
                }
            } else {
                seams_->CountKill(slot, 0);
                Say("A kill has been recorded.", 1);
                if (Aircraft* s = FirstOfCountry(own->country, victim)) Speak(*s, kPraise, 7);
            }
        } else if (killerA && own && killerA->country == own->country &&
                   killerA->country != victim->country) {
            // The player shares in a countryman's kill when his own slot, 0, has done damage to
            // the victim.
            int credit = victim->damageBySlot[0] > 0 ? 1 : 0;
            if (killerA->pilot && victim->pilot && killerA->pilot->group &&
                killerA->pilot->group == victim->pilot->group)
                credit |= 2;
            if (credit) seams_->CountKill(slot, credit);
            if (InUse(killerA)) Speak(*killerA, kOwnKill, 4);
        }
        // Types 19 and 20 are tallied only for reasons 0 and 14; other aircraft are tallied for
        // every reason.
        if (!(reason != 0 && reason != 14 && (victim->type == 19 || victim->type == 20)))
            seams_->TallyAircraftEnd(slot, reason);
        // A negative reason leaves the in-use flag set, and -1 also writes no end record below.
        if (reason >= 0) victim->flags = static_cast<int16_t>(victim->flags & ~kAircraftInUse);
        // The aircraft's damage record goes with it: whatever next flies in the slot starts
        // at the full strength of its own type.
        RemoveTarget(slot + 1);
        if (reason != -1) seams_->PutEndRecord(slot, reason);
        return;
    }
    ResetBuffet();
    if (!modes_.local) {
        // The report starts the 900-tick wait in SimTick. The line goes out here without waiting
        // for PaceOwnState, so the sequence and due time are moved on by hand to stay in step.
        seams_->ReportOwnEnd(reason);
        endReportedTick = now;
        sequence = (sequence + 2) % 43;
        nextSendTick += 30;
        seams_->SendOwnFlightLine();
        return;
    }
    if (modes_.offline) seams_->TallyAircraftEnd(slot, reason);
    // The other side is told before EndOfFlight runs, since that call may stop the flight.
    if (modes_.headToHead) seams_->ReportHeadToHeadEnd(reason);
    EndOfFlight(reason);
}

// Books the outcome and decides between stopping and a restart. Shot down offline in a continuous
// battle, the player loses 1000000 points, sees the code 2 text and waits 180 ticks; without a
// continuous battle the same end stops the flight.
void FlightRun::EndOfFlight(int code) {
    endedThisTick = true;
    outcomeMessage.clear();
    hostSilent = !modes_.local && code == kOutcomeHostSilent;
    const int cur = g_pCurAircraft ? g_pCurAircraft->slot : 0;
    if (modes_.local) {
        const OutcomeInfo& info = Info(code);
        if (info.scores && cur >= 0 && cur < kSlots) score[static_cast<size_t>(cur)] += info.scoreChange;
        outcome = code;
    }
    // On line an outcome already set is kept, unless the host has gone silent or another aircraft
    // is being viewed. In a local flight the new code has just been stored above.
    if (outcome == 0 || code == kOutcomeHostSilent || g_viewedAircraft != 0) outcome = code;
    const OutcomeInfo& shown = Info(outcome);
    if (shown.text) outcomeMessage = shown.text;
    bool restart = false;
    switch (outcome) {
    case 0:
        // An end during the restart's own tick puts the player back on the field again.
        restart = restartInProgress_;
        if (restart) flightEndTime = 0;
        break;
    // These losses restart only a local flight, while code 12 below may restart an on-line one as
    // well.
    case 1: case 2: case 3: case 6: case 4: case 9: case 10: restart = modes_.local; break;
    case 12: restart = true; break;
    default: break;
    }
    // Even an end that allows a restart needs a continuous battle, no film playback and the player
    // viewing his own slot.
    if (!g_filmPlayback && restart && modes_.continuousBattle && g_viewedAircraft == 0) {
        restartDelay = 180;
        restartOutcome = outcome;
        restartSlot_ = cur;
        flightEndTime = 0;
        // Returning here leaves running_ true, so later ticks can count the delay down.
        return;
    }
    running_ = false;
}

void FlightRun::RestartRound(int32_t ticks) {
    // A countdown already under way is kept, so a second call can neither lengthen nor replace it.
    if (!running_ || restartDelay > 0) return;
    // At least 1, because a delay of 0 means that no restart is pending and FinishRestart would
    // never run.
    restartDelay = ticks > 0 ? ticks : 1;
    restartOutcome = 0;
    restartSlot_ = 0;
    flightEndTime = 0;
}

// Clears what the lost aircraft left behind, creates the new one, then moves it to the user's
// take-off position. That move has to follow the creation, which would otherwise place the
// aircraft back on its field.
void FlightRun::FinishRestart() {
    g_curPlaneType = g_chosenPlane;
    g_curStation = 0;
    // The lost aircraft's damage record, the messages, the other players' slots and tags
    // and the world's destroyed objects do not carry over into the new aircraft's flight.
    RemoveTarget(restartSlot_ + 1);
    ResetMessageArea();
    ResetPlayerSlots();
    for (TagLine& t : g_TagLines) t.current = t.previous = -1;
    RestoreWorld();
    recreateOwnAircraft();
    // StepSlots goes by this count, so it must cover slot 0 even if a replaced recreateOwnAircraft
    // did not raise it.
    if (g_numAircraft < 1) g_numAircraft = 1;
    if (Aircraft* own = g_aircraft[0]) StartFromTakeoffOverride(*own, !modes_.local, g_gameTick);
    SelectAircraftSlot(0);
    outcome = 0;
    // While this is set, an end with code 0 during the tick below begins another restart instead
    // of stopping the flight.
    restartInProgress_ = true;
    SimTick();
    restartInProgress_ = false;
}

int FlightRun::SettleFlight() {
    int o = missionLoaded_ ? seams_->SettleScenarioTallies(outcome) : outcome;
    // Checked after the tallies, so a 14 that they return is held to the touch-down rule too.
    if (o == kOutcomeLeft && !ownTouchedDown) o = kOutcomeEnded;
    outcome = o;
    return o;
}

// FlightRun ends whichever aircraft is selected, so the given one is selected for the call and the
// earlier selection put back, letting the caller carry on with its own aircraft.
void FlightRunHooks::EndAircraftFlight(Aircraft& a, int reason) {
    Aircraft* keep = g_pCurAircraft;
    SelectAircraft(&a);
    run_.EndAircraftFlight(reason);
    SelectAircraft(keep);
}

void FlightRunHooks::PlaySound(FlightSound sound, int arg) { PlayFlightSound(sound, arg); }

void FlightRunHooks::SendHeatFactor(int factor) { PktPutKind16(factor); }

void FlightRunHooks::SendOwnStateRecord() {
    const Aircraft* a = g_pCurAircraft;
    // With no aircraft selected, no record is written.
    if (!a) return;
    PktOwnStateInput in;
    in.slot = a->slot;
    in.controlBits = a->enginesRunning;
    in.disabledBits = a->enginesDead;
    in.flags = a->flags;
    PktPutOwnStateRecord(in);
}

// These overrides pass the calls on to the weapon code and keep no state of their own.
void WeaponFlightSeams::FireAntiAircraft(uint32_t now) { FlakTick(now); }
void WeaponFlightSeams::StepBombs(uint32_t now) { UpdateBombTable(now); }
void WeaponFlightSeams::ReportFlak(const Aircraft& a) { ReportFlakGuns(a); }
