// The layers above the simulation wired into a flight's tick: the weapons, the mission's
// computer groups and their pilots, the score tallies, the player's waypoints, the radio
// sighting calls and headquarters reports, and the in-flight line: offline the display
// records of the nearest aircraft, the sector and end records looped back through the
// stream's line reader; online and head to head the own aircraft's line written and sent,
// and the host's text fed to the line reader.
//
// MissionFlight installs itself as the FlightRun's seams; EnterMissionFlight sets up the
// groups of the mission in g_pMission / g_pMissionCore for an offline flight.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "flight/flight_input.h"
#include "flight/flight_link.h"
#include "flight/flight_run.h"
#include "flight/stream_effects.h"

struct ObjectShape;
#include "net/pkt_stream.h"

struct AIGroup;
struct GroupPlan;
struct MissionCore;

class MissionFlight : public WeaponFlightSeams {
public:
    explicit MissionFlight(FlightRun& run);
    ~MissionFlight() override;
    MissionFlight(const MissionFlight&) = delete;
    MissionFlight& operator=(const MissionFlight&) = delete;

    // Offline flight start with the mission: the groups are made, the player's aircraft
    // put at his group's first waypoint when the plan starts in flight, every aircraft that
    // starts in flight prepared and placed, the player's group given its wingman split.
    void EnterMissionFlight(uint32_t now);
    // The start of a flight of any mode after its world is reset: offline with a mission
    // EnterMissionFlight; a local flight without one starts from the user's take-off
    // position when set; online the player's record starts at waypoint 1 with his group's
    // fields and, with scenario state 2, from the take-off position.
    void EnterFlightByMode(uint32_t now, int scenarioState = 0);
    // A mission flight's world: reset, the player's aircraft on the field his group starts
    // from (where the mission names one), the weapons armed, then EnterFlightByMode.
    void StartMissionWorld(int32_t baseAirfield, uint32_t now);
    // Starts the in-flight line of the flight's mode (a new flight's stream state and an
    // empty line; online with the own position block reserved).
    void BeginStream();
    // Frees the groups of the flight.
    void LeaveFlight();

    // In-flight lines read this flight (offline: looped back), display records written,
    // looped-back lines the reader refused.
    int32_t linesRead = 0;
    int32_t displayRecords = 0;
    int32_t linesRejected = 0;
    // Waypoint reports ("WP %d: course ...") shown when a waypoint is passed.
    bool waypointReports = false;
    // Set by the next-waypoint action; consumed by the waypoint logic.
    bool skipWaypoint = false;
    // The player's group orders sent through the typed-command path ("FLIGHT,LAND").
    std::function<void(const std::string&)> squadOrder;

    // The own line's way out (the program's network text sender); without one lines are
    // dropped. The host's waiting text: up to n bytes into buf, the count taken.
    std::function<void(const char* text, size_t n)> sendText;
    std::function<size_t(uint8_t* buf, size_t n)> readHost;
    // What the host sent after the line that ended the flight (the front end's messages
    // that follow a flight) goes back to where readHost took it from.
    std::function<void(const char* text, size_t n)> returnHost;
    int16_t headToHeadPlayer = 0;  // the own player number of a head-to-head game
    LinkStatistics link;
    int32_t linesSent = 0;

    // Weapons: the anti-aircraft guns, the bomb table and the flak reports of WeaponFlightSeams.
    // Computer pilots and the mission's groups.
    void ActivateWaitingGroups(uint32_t now) override;
    void RunComputerGroups(uint32_t now) override;
    void UpdateComputerPilot(Aircraft& a, uint32_t now) override;
    bool ComputerAircraftLeaves(const Aircraft& a) override;
    void PlayerWaypoints(Aircraft& own, uint32_t now) override;
    void RadioSightings(uint32_t now) override;
    // The ground smoke and the smoke emitters step (puffing at the detail level the frame
    // set in g_EffectsFrame); the destroyed objects whose time is up come back.
    void UpdateSmoke(uint32_t now) override;
    void ExpireTimedFlags(uint32_t now) override;
    void SectorReports(uint32_t now) override;
    // Score tallies.
    void TallyAircraftEnd(int slot, int reason) override;
    void RecordRosterLoss(int victimSlot, int killerSlot, int reason) override;
    void CountKill(int victimSlot, int credit) override;
    int SettleScenarioTallies(int outcome) override;
    // Offline in-flight line.
    void CheckSectorChange(uint32_t now) override;
    void PutSeparator() override;
    void AircraftProximity(int displaySlot, const Aircraft& a, const Aircraft& own) override;
    void LoopBackOfflineLine() override;
    void PutEndRecord(int slot, int reason) override;
    void ResetLine() override { BeginStream(); }
    // Online and head-to-head line.
    void SendOwnFlightLine() override;
    void SendHeadToHeadState() override;
    void BeginEmptyLine() override;
    void ReportOwnEnd(int reason) override;
    void ReportHeadToHeadEnd(int reason) override;
    // Head to head: a position sample closes the line, which is sent (unless the flight's
    // end time is set); a new line is begun.
    void SendPositionSample();
    void DrainReceivedHostData() override;

    // Squad orders typed offline, carried out on the groups they address (the computer
    // pilots' status and position reports go to the hooks when set, else on the radio);
    // returns the order carried out or -1. The own group notes released bombs; the
    // clear-sky check of a release reads the sector grid of the in-flight line.
    int ApplySquadOrder(const SquadOrder& order, uint32_t now);
    std::function<void(AIGroup&, PilotData&, Aircraft&)> statusReport;
    std::function<void(AIGroup&, PilotData&, Aircraft&)> positionReport;
    void BombsReleased();
    bool SkyClearOfTargets() const;

    // What a group has seen and reported (by group id).
    struct GroupWatch {
        uint32_t nextRadioCheck = 0;
        uint32_t nextSectorReport = 0;
        int16_t sectorX = -1, sectorY = -1;
        // Slots 0..31, 32..63 and 64..80: the table's 81 slots need three words.
        std::array<uint32_t, 3> identified{};
        std::array<uint32_t, 3> spotted{};
    };
    GroupWatch& Watch(const AIGroup& g);
    // A group made during the flight: its first radio check in two seconds, its sector
    // report at once.
    void WatchNewGroup(const AIGroup& g, uint32_t now);

    // The waypoint state of the player's group (its group record), null without one.
    static PilotData* PlayerWaypointState();
    // Waypoint logic of the player's group for one tick (reached as the tick decides it).
    void DoWaypointActions(Aircraft& own, PilotData& state, bool reached);
    // The first frame after the flight's fade-in: the waypoint hold and flags cleared, the
    // course to the player's next waypoint said, and every computer group's next radio
    // check at now + 240 ticks and its next sector report at now + 600.
    void StartFirstFrame(uint32_t now);

private:
    // While the flight runs, the computer groups' and crews' player records (and the
    // directory's re-creation before them) go into the own line.
    void InstallPlayerRecordSinks();
    void RemovePlayerRecordSinks();
    void MakeLineRoom(int32_t bytes);
    void Say(const std::string& text);
    void SendLine(int first, int second);
    // The lines the stream's receiver accepted since the last count go into linesRead and
    // the link's good lines.
    void CountReceivedLines();
    FlightRun& run_;
    FlightStreamEffects effects_;
    // The host's text waiting for the stream's pump.
    HostInputBuffer hostInput_;
    std::unordered_map<uint16_t, GroupWatch> watch_;
    uint32_t sectorReportTick_ = 0;
    int16_t reportedSectorX_ = 0, reportedSectorY_ = 0;
    int16_t loopSequence_ = 0;
    int32_t waypointHold_ = 0;
    int32_t loopBack_ = 0, actionState_ = 0;
    bool finalWaypoint_ = false;
    bool landingOrderSent_ = false;
    int32_t goodCounted_ = 0;      // the stream receiver's good lines already counted
    int32_t rejectedCounted_ = 0;  // its rejected lines already in `link`
};

// The aircraft types whose shapes a flight loads before it starts, in order: the chosen
// type; offline with a mission every group's type of the current variation, then the
// bailed-out pilot and his parachute (19, 20); online and head to head every type from 2
// (detail flag 0x10) or the six common ones. Each type once.
std::vector<int> FlightShapeTypes(const FlightModes& modes, const MissionCore* mission, int chosenType,
                                  int32_t detailFlags);
// Loads the shapes of the types (each aircraft type's shape record filled from its shape);
// returns how many are loaded.
int LoadFlightShapes(const std::vector<int>& types);
// Fills the aircraft type's shape record from its loaded object shape: its size word (for
// drawing, the tags and the guns' hit test) is the bounding radius of the shape's first
// level.
void PublishPlaneShape(int type, const ObjectShape& shape);

// The player's start from the take-off position the user set (g_User's override): in the
// air at that point, gear up, engines running, full throttle. A local flight starts at the
// type's top speed; online, a point not above the wheels starts on the ground there with
// the gear down, else in the air at the stall speed. False when no override is set.
bool StartFromTakeoffOverride(Aircraft& a, bool online, uint32_t now);

// The computer pilots' sight from the mission's host settings: near at the icon ranges, far
// at the visual ranges (the defaults without a mission or with a range unset).
void SetPilotSightFromMission(const MissionCore* mission);

// The attitude the own line carries (each 0..3599): the aircraft's heading, bank and pitch;
// while the player mans a flexible gun of it, the heading and pitch of the gunner's aim.
void SentAttitude(const Aircraft& a, int16_t* heading, int16_t* bank, int16_t* pitch);

// The clock position (1..12) of `to` as seen from `from`.
int ClockBearing(const Aircraft& from, const Aircraft& to);

// The approximate display distance check of one record: dx, dy, dz in sixteenths shifted
// down by 4; false when either horizontal offset or the length exceeds 26400.
bool DisplayRecordInRange(int32_t dx, int32_t dy, int32_t dz);
