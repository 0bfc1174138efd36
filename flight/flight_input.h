// The flight's edge to the player: the held-command table polled once a frame, the
// restriction test and a set of the numbered flight actions, the typed-line editor and its
// commands (squad orders, the end command, the visibility snapshot), and taking the controls
// of a recorded aircraft during film playback.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "sim/model/aircraft_table.h"

// Held commands 1..98: per frame the keys seen held are counted, then each command is
// pressed (0) or released (1) through `command`.
class HeldCommands {
public:
    static constexpr int kCommands = 99;
    std::function<void(int cmd, int release)> command;
    std::array<bool, kCommands> repeats{};  // the command fires every frame while held

    void Held(int cmd);  // a held key bound to cmd was seen this frame
    void EndFrame();     // presses and releases, then clears the counts
    bool Active(int cmd) const { return (table_[static_cast<size_t>(cmd)] & 0x8000) != 0; }

private:
    std::array<uint16_t, kCommands> table_{};
};

// What the restriction test of an action needs to know.
struct ActionContext {
    bool filmPlayback = false;
    bool controlTaken = false;  // the viewer has taken the controls of the film
    bool bombsightView = false;
    bool notPilot = false;      // online player slot or a crew station other than the pilot's
};

// The restriction byte of an action (0 for numbers outside 1..96).
uint8_t ActionRestriction(int action);
// The message an action is refused with, or nullptr when it may run.
const char* CheckActionRestriction(int action, const ActionContext& c, const Aircraft& own);

// The flight actions that work on the own aircraft. Returns the message shown, or "" for
// none. Actions without a row here do nothing.
struct FlightActionState {
    bool waypointReports = false;
    bool skipWaypoint = false;
    int bombsPerRelease = 1;
    bool headToHead = false;
    uint32_t now = 0;
};
std::string DoFlightAction(int action, Aircraft& own, const ActionContext& c,
                           FlightActionState& s);

// The typed-line editor: returns the finished line through `done` on Enter. A line holds
// at most kTypedLineLength characters; further ones are ignored.
inline constexpr size_t kTypedLineLength = 80;
class TypedLine {
public:
    std::function<void(const std::string&)> done;
    void Open(char first);  // the prompt ">" then the typed character (0 for none)
    void TypeLineKey(int ch);
    const std::string& Text() const { return text_; }
    bool typing = false;

private:
    std::string text_;
};

// A squad order: addressee 1 FLIGHT, 2 SECTION, 3 BOB, or 100 + a named group's index;
// order 0..8 ATTACK, FORM, ABORT, LAND, ESCORT, RELEASE, HELP, STATUS, POSITION; the word
// after the order; or an error message ("Missing Command", "Unrecognized command").
struct SquadOrder {
    int addressee = 3;
    int order = -1;
    std::string argument;
    std::string error;
    bool oneLetter = false;  // the addressee was given by its first letter
};
SquadOrder ParseSquadOrder(const std::string& text,
                           const std::function<int(const std::string&)>& groupByName = {});

// What the mission's rules for squad orders need to know of the groups.
struct SquadGroupFacts {
    int ownGroupKind = 0;  // kind of the player's own mission group
    int ownGroupSize = 1;  // members of the player's computer group
    int namedGroupKind = 0;           // kind of the addressed mission group (addressee >= 100)
    int32_t namedLeaderFlags = 0;     // pilotFlags of that group's leader
};
// An order after the mission's rules: the order carried out (-1 refused), the target kind of
// an attack (4 any, 2 bombers, 3 fighters), whether it goes to the group whose parent is the
// own group, and the addressee (a named group of kind 3 counts as FLIGHT).
struct ResolvedSquadOrder {
    int order = -1;
    int targetKind = 4;
    bool toChildGroup = false;
    int addressee = 3;
};
ResolvedSquadOrder ResolveSquadOrder(const SquadOrder& o, const SquadGroupFacts& f);

// The outcome of the end command ("e"). surfaceType: object type of the surface the own
// aircraft stands on (-1 none); captured and the draw decide a capture offline.
struct EndCommandInput {
    bool offline = true;
    bool headToHead = false;
    bool missionLoaded = false;
    bool onGround = false;
    bool stopped = false;
    int surfaceType = -1;
    bool captured = false;
    int draw = 0;  // GameRandom(2)
};
// Returns the outcome, or -1 when the command is refused on line ("You have to be on the
// ground and stopped to END.").
int EndCommandOutcome(const EndCommandInput& in);

// The visibility snapshot file: "invisi.log" inside the program's own log directory; the
// directory never comes from the typed text.
std::string VisibilitySnapshotPath(const std::string& programLogDir);
// What the snapshot reads of layers above the slots: a player's CPID and the slot's render
// list entry (index, application id, id); either may be empty.
struct SnapshotSources {
    std::function<std::string(int playerId)> cpid;
    std::function<bool(int slot, int* entry, int* appId, int* id)> renderEntry;
};
// Appends one snapshot ("***** name *****", "MaxVis=%d", one block per player slot in use:
// its index, player and terrain instance, CPID, type and flags, sort range and tag range,
// drawing-order index and tag candidacy, its dynamic terrain object and render entry where
// present, and its tracking state). False when the file cannot be written.
bool WriteVisibilitySnapshot(const std::string& programLogDir, const std::string& name,
                             std::string* message, const SnapshotSources& sources = {});

// Taking the controls of the recorded aircraft during film playback, and handing them back.
struct FilmTakeOver {
    bool taken = false;
    uint32_t takenTick = 0;
    int32_t leadSightAtStart = 0;
    void SaveRestorePlayerState(Aircraft& a, bool take, uint32_t now, std::string* message);

private:
    int16_t gearState_ = 0, vehicleGear_ = 0, rudder_ = 0, flapPos_ = 0, enginesRunning_ = 0,
            throttleLever_ = 0, mach_ = 0;
    int32_t stalled_ = 0, boostOn_ = 0, fuel_ = 0, engineHealthAvg_ = 0, smoking_ = 0;
};
