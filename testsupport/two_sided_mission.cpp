/*
 * Builds a theater of two airfields and a mission flown between them, and writes both to files.
 * WriteSmallTheater turns the two fields into object data through BuildOdt, while
 * WriteTwoSidedMission has BuildTwoSidedMission fill a mission and then saves it. The two files
 * agree only through the shared field numbers and kTwoSidedGap, so a change to either has to reach
 * both.
 */
#include "testsupport/two_sided_mission.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "missions/mission.h"
#include "testsupport/world_writers.h"

namespace testsupport {

namespace {

// The two fields (fine units) and their numbers; side A's at the origin, side B's a gap
// away along x.
constexpr int32_t kFieldA = 1, kFieldB = 2;
// Flight figures of the groups: 1500 m (in world units of 2 feet), 250 knots as the
// speed word (knots x 6400 / 194).
constexpr int32_t kAltitude = 1500 * 128 / 78;
constexpr int32_t kSpeed = 250 * 6400 / 194;
constexpr int kGroupSize = 4;
// Fighters of either side of the Second World War.
constexpr int kSideTypes[2] = {0, 6};

// country counts from 1 here, as the mission's sides do, but is stored from 0. x comes in world
// units and is stored 16 times finer, so the gap of 40000 becomes 640000.
OdtObject Airfield(int32_t id, int number, int country, int32_t x) {
    OdtObject o;
    o.id = id;
    o.type = 1;
    o.x = x * 16;
    o.y = 0;
    o.z = 0;
    o.country = static_cast<uint8_t>(country - 1);
    o.number = static_cast<uint16_t>(number);
    o.name = number == kFieldA ? "Westfield" : "Eastfield";
    o.recX = o.x;
    o.recY = o.y;
    o.recZ = o.z;
    return o;
}

}  // namespace

std::string WriteSmallTheater(const std::string& dir) {
    OdtFile file;
    file.objects.push_back(Airfield(100, kFieldA, 1, 0));
    file.objects.push_back(Airfield(200, kFieldB, 2, kTwoSidedGap));
    std::filesystem::create_directories(dir);
    const std::string path = (std::filesystem::path(dir) / kSmallTheaterFile).string();
    std::ofstream out(path, std::ios::binary);
    const std::string bytes = BuildOdt(file);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out ? path : std::string();
}

// The clamp leaves at least one aircraft on each side. At 81, side A has 40 in ten groups and side
// B 41 in ten groups, the last of five.
void BuildTwoSidedMission(CMission& m, int aircraft) {
    aircraft = std::clamp(aircraft, 2, 81);
    m.Reset();
    m.SetTitle("Two sides");
    m.SetShortDescription("Two sides meet between their fields.");
    m.SetEncryption(0);
    MissionCore& c = *m.GetCore();
    c.sideForce = {1, 2, 0};
    c.playerGroup = 0;
    const int sideA = aircraft / 2, sideB = aircraft - sideA;
    int group = 0;
    for (int side = 1; side <= 2; ++side) {
        int left = side == 1 ? sideA : sideB;
        for (int rank = 0; left > 0; ++rank, ++group) {
            // A single aircraft left over on side B joins the last group of four instead of flying
            // alone: 9 aircraft in all give four against one group of five.
            const int size = std::min(left, side == 2 && left == kGroupSize + 1 ? kGroupSize + 1 : kGroupSize);
            left -= size;
            // Group 0 is not added, since the mission is expected to hold it after Reset.
            if (group > 0) m.AddGroup(-1);
            MissionGroupInfo& info = c.groups[static_cast<size_t>(group)];
            info.side = side;
            info.playerPlace = 0;
            info.playerRole = group == 0 ? 3 : 0;
            char code[8];
            std::snprintf(code, sizeof code, "%c%02d", 'A' + side - 1, rank + 1);
            m.SetGroupCode(group, code);
            GroupPlan& p = *c.Plan(group, 0);
            p.planeCount = size;
            p.planeType = kSideTypes[side - 1];
            p.groupBits = 1;  // starts in flight
            p.formation = 0;
            p.fuel = 100;
            p.skill = rank % 4;
            p.morale = 2;
            p.attentiveness = 2;
            p.baseAirfield = side == 1 ? kFieldA : kFieldB;
            p.recoveryAirfield = p.baseAirfield;
            p.deactivation = 1;
            while (p.waypointCount < 3) m.InsertWaypoint(group, 0, p.waypointCount);
            // Groups of equal rank share a lane and so meet head on. Lanes are 3000 apart, from
            // -15000 for rank 0 to 12000 for rank 9.
            const int32_t y = rank * 3000 - 15000;
            const int32_t home = side == 1 ? 0 : kTwoSidedGap;
            const int32_t away = side == 1 ? kTwoSidedGap : 0;
            const int32_t dir = side == 1 ? 1 : -1;
            // Side A flies x = 2000, 40000, 60000 and side B 38000, 0, -20000, so the last leg
            // runs on past the other side's field.
            const int32_t xs[3] = {home + dir * 2000, away, away + dir * 20000};
            for (int w = 0; w < 3; ++w) {
                MissionWaypoint& wp = p.waypoints[static_cast<size_t>(w)];
                wp.x = xs[w];
                wp.y = y;
                wp.altitude = kAltitude + rank * 60;
                wp.speed = kSpeed;
                wp.action = w == 0 ? kActionStart : (w == 2 ? kActionEnd : kActionProceed);
                wp.priority = w == 1 ? 1 : 0;
            }
        }
    }
}

std::string WriteTwoSidedMission(const std::string& dir, int aircraft) {
    CMission m;
    BuildTwoSidedMission(m, aircraft);
    std::filesystem::create_directories(dir);
    const std::string path = (std::filesystem::path(dir) / "twosides.msn").string();
    return m.Save(path, 1) == kMissionOk ? path : std::string();
}

}  // namespace testsupport
