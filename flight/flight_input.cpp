/*
 * Turns held keys, numbered actions and typed text into changes of the own aircraft or small
 * results for the caller. Key sightings collect in a table until EndFrame turns them into presses
 * and releases; an action must pass the restriction test before it changes anything and returns
 * the text to show. A squad order is first parsed from its words, then resolved against facts
 * about the groups. The film take-over keeps the recorded values itself, so taking and handing
 * back must come in pairs.
 */
#include "flight/flight_input.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "aircraft/aircraft_types.h"
#include "platform/base/text.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"

void HeldCommands::Held(int cmd) {
    if (cmd < 1 || cmd >= kCommands) return;
    // The low 12 bits count this frame's sightings and bit 0x8000 marks the command as held.
    // Counting stops at 0x0FFF, as one more would carry into the bits above.
    uint16_t& e = table_[static_cast<size_t>(cmd)];
    if ((e & 0x0FFF) < 0x0FFF) ++e;
}

// A key first seen once takes its entry from 1 to 0x8001, calls command(cmd, 0) and ends at
// 0x8000; a next frame without it finds count 0, clears the entry and calls command(cmd, 1). The
// entry changes before each call, so Active already gives the new state inside the handler.
void HeldCommands::EndFrame() {
    for (int cmd = 1; cmd < kCommands; ++cmd) {
        uint16_t& e = table_[static_cast<size_t>(cmd)];
        const int count = e & 0x0FFF;
        const bool active = (e & 0x8000) != 0;
        if (count == 0 && active) {
            e = 0;
            if (command) command(cmd, 1);
        } else if (count > 0 && (!active || repeats[static_cast<size_t>(cmd)])) {
            e = static_cast<uint16_t>(e | 0x8000);
            if (command) command(cmd, 0);
        }
        e = static_cast<uint16_t>(e & 0x8000);
    }
}

// The table is filled on the first call, and numbers not set there stay 0, which refuses nothing.
// A value combines bits: 0x19 is 0x10, 0x08 and 0x01, so action 19 meets the replay, planes-only
// and pilots-only tests of CheckActionRestriction.
uint8_t ActionRestriction(int action) {
    static const std::array<uint8_t, 97> table = [] {
        std::array<uint8_t, 97> t{};
        auto set = [&t](int from, int to, uint8_t v) {
            for (int i = from; i <= to; ++i) t[static_cast<size_t>(i)] = v;
        };
        set(1, 6, 0x02);
        set(7, 10, 0x10);
        set(11, 11, 0x20);
        set(12, 12, 0x31);
        set(13, 13, 0x20);
        set(16, 16, 0x10);
        set(17, 17, 0x01);
        set(18, 18, 0x50);
        set(19, 20, 0x19);
        set(25, 25, 0x19);
        set(27, 27, 0x09);
        set(28, 28, 0x10);
        set(29, 29, 0x19);
        set(30, 33, 0x11);
        set(34, 34, 0x10);
        set(38, 38, 0x19);
        set(41, 41, 0x10);
        set(42, 45, 0x11);
        set(47, 47, 0x10);
        set(55, 55, 0x10);
        set(57, 58, 0x20);
        set(67, 67, 0x19);
        set(74, 93, 0x02);
        set(94, 94, 0x20);
        return t;
    }();
    return action >= 1 && action <= 96 ? table[static_cast<size_t>(action)] : 0;
}

// The first test that applies gives the message, so their order matters: action 19 in a replay
// without control reports the replay, even for a vehicle class above 2.
const char* CheckActionRestriction(int action, const ActionContext& c, const Aircraft& own) {
    const uint8_t r = ActionRestriction(action);
    if ((r & 0x10) && c.filmPlayback && !c.controlTaken) return "Not available during replay.";
    if ((r & 0x08) && own.vehicleClass > 2) return "Planes Only";
    if ((r & 0x04) && !(own.handling & kHandlingBombing)) return "Bombers Only";
    if ((r & 0x02) && c.bombsightView) return "Viewing mode only";
    if ((r & 0x01) && c.notPilot) return "Pilots Only";
    return nullptr;
}

namespace {

std::string Format(const char* fmt, int v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

std::string BombRelease(Aircraft& a, FlightActionState& s) {
    if (!(a.handling & kHandlingBombing)) return "No bombs loaded";
    if (a.ordnanceCount <= 0) return "Out of bombs.";
    if (!a.bayDoorsOpen)
        return (a.handling & kHandlingBombBay) ? "Bay doors are still closed!" : "Bombs are not armed!";
    if (a.gLoad <= 0) return "Bomb won't release under negative Gs!";
    // Drops at least one bomb and at most what is left: with 4 per release and 3 aboard, n is 3,
    // the count falls to 0 and the text is "3 Bombs away!".
    const int n = std::min<int>(std::max(1, s.bombsPerRelease), a.ordnanceCount);
    a.ordnanceCount = static_cast<int16_t>(std::max(0, a.ordnanceCount - n));
    if (!s.headToHead) a.salvoLeft = static_cast<int16_t>(a.salvoLeft + n);
    return n == 1 ? std::string("Bomb away!") : Format("%d Bombs away!", n);
}

}  // namespace

std::string DoFlightAction(int action, Aircraft& a, const ActionContext& c, FlightActionState& s) {
    if (action < 1 || action > 96) return "";
    if (const char* refused = CheckActionRestriction(action, c, a)) return refused;
    switch (action) {
    case 17:
        return BombRelease(a, s);
    case 19:
    case 20: {
        if (!(a.handling & kHandlingFlaps)) return "You don't have flaps!";
        if (a.flapsStuck) return "Flaps are stuck!";
        const PlaneData* d = GetPlaneData(a.type);
        // Missing plane data or no notches count as one, which avoids a division by zero. Three
        // notches give steps of 33: the target goes 33, 66, 99, then 100 by the clamp, and back
        // down 67, 34, 1, 0.
        const int notches = d && d->flapNotches > 0 ? d->flapNotches : 1;
        const int step = 100 / notches;
        a.flapTarget = static_cast<int16_t>(
            std::clamp(a.flapTarget + (action == 19 ? step : -step), 0, 100));
        return "";
    }
    case 29:
        if (!(a.handling & kHandlingRetractGear)) return "You can't raise the gear";
        if (a.gearState & 0x4) return "Gear is stuck!";
        if (a.floorAltitude == a.altitude) return "You are on the ground.";
        ToggleGear((a.gearState & 0x2) ? 1 : 2, a);
        return "";
    case 42:
        a.throttleLever = static_cast<int16_t>(std::min(200, a.throttleLever + 13));
        return "";
    case 43:
        // The lever stays within 0 to 200, so a step down from 5 ends at 0. Even a single step
        // down switches boost off.
        a.throttleLever = static_cast<int16_t>(std::max(0, a.throttleLever - 13));
        a.boostOn = 0;
        return "";
    case 44:
        a.throttleLever = 200;
        return "";
    case 45:
        a.throttleLever = 0;
        a.boostOn = 0;
        return "";
    case 95:
        s.skipWaypoint = true;
        return "Advancing to next waypoint...";
    case 96:
        s.waypointReports = !s.waypointReports;
        return s.waypointReports ? "Waypoint reports enabled" : "Waypoint reports disabled";
    default:
        return "";
    }
}

void TypedLine::Open(char first) {
    typing = true;
    text_.clear();
    if (first >= 32) text_.push_back(first);
}

void TypedLine::TypeLineKey(int ch) {
    if (!typing) return;
    if (ch == 8 || ch == 127) {
        if (!text_.empty()) text_.pop_back();
    } else if (ch == 13) {
        // The text is copied and the editor closed before done runs, so a handler that calls Open
        // again keeps its new line.
        const std::string line = text_;
        text_.clear();
        typing = false;
        if (done) done(line);
    } else if (ch == 24) {
        // Empties the line but leaves typing on, so the player can start over.
        text_.clear();
    } else if (ch >= 32 && ch < 256 && text_.size() < kTypedLineLength) {
        text_.push_back(static_cast<char>(ch));
    }
}

namespace {

// The position is the order number, and the enum in ResolveSquadOrder relies on it.
constexpr const char* kOrders[] = {"ATTACK", "FORM",   "ABORT",  "LAND",    "ESCORT",
                                   "RELEASE", "HELP",  "STATUS", "POSITION"};
constexpr const char* kAddressees[] = {"FLIGHT", "SECTION", "BOB"};

int OrderOf(const std::string& w) {
    for (int i = 0; i < 9; ++i)
        if (w == kOrders[i]) return i;
    return -1;
}

// The first match wins, so A means ATTACK and ABORT has to be spelled out.
int OrderOfLetter(char c) {
    for (int i = 0; i < 9; ++i)
        if (kOrders[i][0] == c) return i;
    return -1;
}

}  // namespace

// Finds the addressee, then the order, then one word of argument; later words are dropped. With no
// group called FA, "fa bombers" splits into FA and BOMBERS: F gives addressee 1, the remaining A
// gives order 0, and BOMBERS becomes the argument.
SquadOrder ParseSquadOrder(const std::string& text,
                           const std::function<int(const std::string&)>& groupByName) {
    SquadOrder o;
    std::vector<std::string> words;
    std::string w;
    for (char c : text) {
        if (c == ' ' || c == ',' || c == '\'') {
            if (!w.empty()) words.push_back(platform::AsciiUpper(w));
            w.clear();
        } else {
            w.push_back(c);
        }
    }
    if (!w.empty()) words.push_back(platform::AsciiUpper(w));
    size_t i = 0;
    std::string orderWord;
    bool oneLetter = false;
    if (words.empty()) {
        o.error = "Missing Command";
        return o;
    }
    const std::string& first = words[0];
    int named = -1;
    bool addressed = false;
    for (int k = 0; k < 3; ++k)
        if (first == kAddressees[k]) {
            o.addressee = k + 1;
            addressed = true;
        }
    // Group names are tried before order words, so a group named like an order is taken as the
    // addressee. The lookup gets the word in upper case.
    if (!addressed && groupByName && (named = groupByName(first)) >= 0) {
        o.addressee = 100 + named;
        addressed = true;
    }
    if (addressed) {
        i = 1;
    } else if (OrderOf(first) >= 0) {
        // i stays 0, so this same word is read again below as the order.
        o.addressee = 3;
    } else {
        for (int k = 0; k < 3; ++k)
            if (first[0] == kAddressees[k][0]) {
                o.addressee = k + 1;
                addressed = true;
                oneLetter = true;
            }
        if (addressed) {
            if (first.size() > 1) orderWord = first.substr(1);
            i = 1;
        }
    }
    if (orderWord.empty()) {
        if (i >= words.size()) {
            o.error = "Missing Command";
            return o;
        }
        orderWord = words[i++];
    }
    o.order = OrderOf(orderWord);
    // An order letter counts only after an addressee letter: "F A" can mean ATTACK, while "FLIGHT
    // A" is an unrecognized command.
    if (o.order < 0 && oneLetter && orderWord.size() == 1) o.order = OrderOfLetter(orderWord[0]);
    if (o.order < 0) {
        o.error = "Unrecognized command";
        return o;
    }
    if (i < words.size()) o.argument = words[i];
    o.oneLetter = oneLetter;
    return o;
}

// An early return leaves order at -1, though addressee or toChildGroup may already be set, so a
// caller must look at order first.
ResolvedSquadOrder ResolveSquadOrder(const SquadOrder& o, const SquadGroupFacts& f) {
    enum { kAttack = 0, kForm = 1, kAbort = 2, kRelease = 5, kHelp = 6, kStatus = 7, kPosition = 8 };
    ResolvedSquadOrder r;
    r.addressee = o.addressee;
    bool named = o.addressee >= 100;
    // Clearing named as well makes the tests below use the player's own group instead of the named
    // one.
    if (named && f.namedGroupKind == 3) {
        r.addressee = 1;
        named = false;
    }
    int order = o.order;
    if (order < 0) return r;
    const bool report = order == kStatus || order == kPosition;
    if (f.ownGroupKind == 2) {
        if (order != kHelp && !report) return r;
        r.toChildGroup = true;
    }
    if (named && f.namedGroupKind != 4 && !report) return r;
    if (order == kRelease) order = r.addressee == 1 ? kForm : kAbort;
    // HELP becomes ATTACK when the player's group has more than one member, or when a named
    // group's leader lacks flag 0x2. This must come before the target test, so that HELP BOMBERS
    // also gets target kind 2.
    if (order == kHelp &&
        ((!named && f.ownGroupSize > 1) || (named && !(f.namedLeaderFlags & 0x2))))
        order = kAttack;
    if (order == kAttack) {
        const std::string& a = o.argument;
        if (a == "BOMBERS" || (o.oneLetter && a.size() == 1 && a[0] == 'B')) r.targetKind = 2;
        else if (a == "FIGHTERS" || (o.oneLetter && a.size() == 1 && a[0] == 'F')) r.targetKind = 3;
    }
    r.order = order;
    return r;
}

// Only the online branch can refuse with -1; offline, an aircraft in the air gets 0. The surface
// lists differ too: on type 27 the result is 14 offline without a capture, but 7 online once
// stopped.
int EndCommandOutcome(const EndCommandInput& in) {
    if (in.headToHead) return 0;
    if (in.offline) {
        if (!in.missionLoaded) return 0;
        if (!in.onGround) return 0;
        if (in.captured && in.draw == 1) return 13;
        // Stopped on a runway (type 28) counts as landed, as on the other airfield surfaces.
        switch (in.surfaceType) {
        case 15: case 18: case 27: case 28: return 14;
        default: return 7;
        }
    }
    if (!in.onGround || !in.stopped) return -1;
    switch (in.surfaceType) {
    case 15: case 18: case 28: return 0;
    default: return 7;
    }
}

std::string VisibilitySnapshotPath(const std::string& programLogDir) {
    // The fallback to "." also keeps back() from being called on an empty string, which is
    // undefined.
    std::string dir = programLogDir.empty() ? std::string(".") : programLogDir;
    if (dir.back() != '/') dir.push_back('/');
    return dir + "invisi.log";
}

bool WriteVisibilitySnapshot(const std::string& programLogDir, const std::string& name,
                             std::string* message, const SnapshotSources& sources) {
    const std::string path = VisibilitySnapshotPath(programLogDir);
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return false;
    std::fprintf(f, "***** %s *****\n", name.c_str());
    std::fprintf(f, "MaxVis=%d\n", g_PlayerSlotCount);
    for (int i = 0; i < g_PlayerSlotCount && i < kPlayerSlotMax; ++i) {
        // This must stay a reference: the drawing order is found below by comparing the slot's
        // address with the list's pointers, and a copy would never match.
        const PlayerSlot& s = g_PlayerSlots[static_cast<size_t>(i)];
        if (s.playerId < 0) continue;
        int order = -1;
        for (int k = 0; k < g_PlayerSlotCount && k < kPlayerSlotMax; ++k)
            if (g_PlayerSlotList[static_cast<size_t>(k)] == &s) order = k;
        const std::string cpid = sources.cpid ? sources.cpid(s.playerId) : std::string();
        std::fprintf(f, "Index %d player %d instance %d\n", i, s.playerId, s.terrainObject);
        std::fprintf(f, "  CPID %s type %d flags %x\n", cpid.c_str(), s.type, s.flags);
        std::fprintf(f, "  sort_range %d visYards %d\n", s.distanceKey, s.tagRange);
        std::fprintf(f, "  VisIndex %d VisRange %d\n", order, s.tagCandidate);
        if (s.terrainObject != 0)
            std::fprintf(f, "  Dyn %d appID %d id %d\n", s.terrainObject, i, s.playerId);
        int entry = 0, appId = 0, id = 0;
        if (sources.renderEntry && sources.renderEntry(i, &entry, &appId, &id))
            std::fprintf(f, "  Render %d appID %d id %d\n", entry, appId, id);
        std::fprintf(f, "  Track %d\n", s.active);
    }
    // Buffered text may reach the disk only on closing, so a failed write can first show here; the
    // message is set only after success.
    const bool ok = std::fclose(f) == 0;
    if (ok && message) *message = "Snapshot *" + name + "* written to invisi.log";
    return ok;
}

// Taking twice without handing back would overwrite the recorded values with flown ones, and
// handing back before any take would write the zero defaults into the aircraft.
void FilmTakeOver::SaveRestorePlayerState(Aircraft& a, bool take, uint32_t now,
                                          std::string* message) {
    if (take) {
        gearState_ = a.gearState;
        stalled_ = a.stalled;
        vehicleGear_ = a.vehicleGear;
        rudder_ = a.rudder;
        flapPos_ = a.flapPos;
        enginesRunning_ = a.enginesRunning;
        boostOn_ = a.boostOn;
        throttleLever_ = a.throttleLever;
        fuel_ = a.fuel;
        engineHealthAvg_ = a.engineHealthAvg;
        mach_ = a.mach;
        smoking_ = a.smoking;
        a.groundContact = a.altitude <= a.floorAltitude ? 1 : 0;
        // The recorded smoking value was saved above, so clearing it here lasts only until the
        // controls are handed back.
        a.smoking = 0;
        a.weaponState.localBullets = 1;
        a.weaponState.leadSight = leadSightAtStart;
        a.stickRoll = 0;
        a.stickPitch = 0;
        takenTick = now;
        taken = true;
        if (message) *message = "Controls released!";
        return;
    }
    a.gearState = gearState_;
    a.stalled = stalled_;
    a.vehicleGear = vehicleGear_;
    a.rudder = rudder_;
    a.flapPos = flapPos_;
    a.boostOn = boostOn_;
    a.throttleLever = throttleLever_;
    a.fuel = fuel_;
    a.engineHealthAvg = engineHealthAvg_;
    a.mach = mach_;
    a.smoking = smoking_;
    // Engines go through the engine calls instead of a plain copy: a nonzero recorded value is
    // written back and passed to StartEngineSounds, while zero leaves the work to
    // ResetEngineStart.
    if (enginesRunning_ != 0) {
        a.enginesRunning = enginesRunning_;
        StartEngineSounds(a, enginesRunning_);
    } else {
        ResetEngineStart(a);
    }
    a.weaponState.localBullets = 0;
    a.weaponState.leadSight = 0;
    taken = false;
    takenTick = 0;
    if (message) *message = "Controls locked!";
}
