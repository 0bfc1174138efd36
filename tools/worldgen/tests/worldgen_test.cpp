// The sample world as the game reads it: worldgen is run into a scratch folder and every file
// it wrote is read back with the game's own readers (theaters, terrain blocks, missions,
// campaigns, aviator names), the terrain is probed where the flight lands and ditches, and a
// mission is flown over it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "missions/campaign.h"
#include "pilots/ai_group.h"
#include "missions/mission.h"
#include "render/block_cache.h"
#include "render/flight_palette.h"
#include "render/shape_file.h"
#include "render/terrain_engine.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_globals.h"
#include "testsupport/headless_flight.h"
#include "tools/worldgen/mission_source.h"
#include "testsupport/temp_dir.h"
#include "world/terrain.h"
#include "world/theater.h"
#include "world/world_files.h"
#include "world/world_objects.h"

namespace {

namespace fs = std::filesystem;

const char* const kStems[] = {"terhteur", "terhtpac"};

// The generated world, made once for all the tests.
class WorldgenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testsupport::TempDir();
        const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 \"") + WORLDGEN_PROGRAM + "\" \"" +
                                SKYREN_SOURCE_DIR + "/data/world\" \"" + dir_->str() + "\" > /dev/null";
        status_ = std::system(cmd.c_str());
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(status_, 0);
        const fs::path support = Support();
        SetWorldFileOpener([support](const std::string& name, const char* mode) -> std::FILE* {
            return std::fopen((support / name).string().c_str(), mode);
        });
    }
    void TearDown() override {
        TRNL_Shutdown();
        ResetWorldState();
        TRNL_SetEngine(nullptr);
        FlushBlockShapeCache();
        g_LoadedTerrainName.clear();
        g_LoadedObjectDataName.clear();
        ODT_Free();
        FreeObjectsList();
        SetWorldFileOpener(nullptr);
    }
    static fs::path Support() { return dir_->path() / "SUPPORT"; }
    static fs::path Missions() { return dir_->path() / "MISSIONS"; }

    // Loads a theater as the game does; its LoadTheater result.
    static int32_t Load(const std::string& stem) {
        InitWorldDatabase();
        ResetWorldState();
        TRNL_SetEngine(GetShapeTerrainEngine());
        return LoadTheater(stem + ".btf", 0, 0, stem + ".odt", 0, 0);
    }
    // The world object types hit by a vertical probe at a fine-unit point, nearest first,
    // with the height of the first hit.
    static std::vector<int32_t> TypesUnder(int32_t x, int32_t y, int32_t* z = nullptr) {
        TerrainProbeResult r;
        EXPECT_EQ(TRNL_ProbeSegment(&r, g_World->terrain, x, y, 60000, x, y, -16, PROBE_FACES | PROBE_PLACEMENTS), TRNL_OK);
        std::vector<std::pair<double, int32_t>> hits;
        for (int i = 0; i < r.count; ++i) hits.push_back({r.hits[i].distanceSquared, r.hits[i].id});
        std::sort(hits.begin(), hits.end());
        std::vector<int32_t> types;
        for (size_t i = 0; i < hits.size(); ++i) {
            types.push_back(ODT_GetObjectType(hits[i].second));
            if (i == 0 && z) {
                for (int k = 0; k < r.count; ++k)
                    if (r.hits[k].id == hits[0].second) *z = r.hits[k].z;
            }
        }
        return types;
    }

    static testsupport::TempDir* dir_;
    static int status_;
};

testsupport::TempDir* WorldgenTest::dir_ = nullptr;
int WorldgenTest::status_ = -1;

TEST_F(WorldgenTest, EveryTheaterLoadsWithItsBlocksAndObjects) {
    for (const char* stem : kStems) {
        SCOPED_TRACE(stem);
        EXPECT_EQ(Load(stem), 0);
        ASSERT_GE(g_World->terrain, 0);
        EXPECT_EQ(TRNL_LoadTerrainBlocks(g_World->terrain), 1);
        // Every object of the full database reads, and every airfield has its place.
        ASSERT_EQ(ODT_Load((Support() / (std::string(stem) + ".odt")).string().c_str(), 0), 1);
        int fields = 0, carriers = 0;
        for (int32_t n = ODT_FirstAirfield(); n != ODT_NO_AIRFIELD; n = ODT_NextAirfield()) {
            ++fields;
            ASSERT_NE(ODT_GetAirfieldPosition(n), nullptr);
            carriers += ODT_GetAirfieldFlags(n) & 1;
        }
        EXPECT_GE(fields, 6);
        EXPECT_EQ(carriers, std::string(stem) == "terhtpac" ? 2 : 0);
        TRNL_Shutdown();
    }
}

// The view's list from any eye holds every placement of the theater: the relief to the
// horizon and every structure, not only those of the tile under the eye.
TEST_F(WorldgenTest, TheViewListsTheWholeTheaterWhereverTheEyeIs) {
    for (const char* stem : kStems) {
        SCOPED_TRACE(stem);
        ASSERT_EQ(Load(stem), 0);
        const TerrainSlot* t = TRNL_GetTerrain(g_World->terrain);
        ASSERT_NE(t, nullptr);
        const int32_t side = 1 << t->worldExp;
        for (const auto& [fx, fy] : {std::pair{0.5, 0.5}, std::pair{0.1, 0.9}, std::pair{0.97, 0.03}}) {
            ASSERT_EQ(TRNL_UpdateView(g_World->view, side + int32_t(side * fx), side + int32_t(side * fy), 26000, 0), TRNL_OK);
            TerrainRenderList list;
            ASSERT_EQ(TRNL_GetSortedRenderList(g_World->view, &list), TRNL_OK);
            EXPECT_EQ(list.count, t->filePlacementCount) << fx << ", " << fy;
        }
        TRNL_Shutdown();
    }
}

// The world's block shapes and the shape set lie in the same folder beside the game: no file
// of one may take the place of the other's.
TEST_F(WorldgenTest, NoBlockFileSharesItsNameWithTheShapeSet) {
    int shared = 0, shapes = 0;
    for (const auto& entry : fs::directory_iterator(SKYREN_SHAPES_DIR)) {
        if (entry.path().extension() != ".bsf") continue;
        ++shapes;
        if (fs::exists(Support() / entry.path().filename())) {
            ++shared;
            ADD_FAILURE() << entry.path().filename() << " is in both";
        }
    }
    EXPECT_GT(shapes, 60);
    EXPECT_EQ(shared, 0);
}

// The flight palette's entries 16..31 are the cockpit's (each cockpit's art replaces them):
// no face of the world's blocks (relief, roofs, runways) may take one.
TEST_F(WorldgenTest, NoBlockFaceTakesTheCockpitsColours) {
    int blocks = 0;
    for (const auto& entry : fs::directory_iterator(Support())) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() != ".bsf" || stem.find_first_not_of("0123456789") != std::string::npos) continue;
        int32_t error = 0;
        auto head = ReadShapeFileNumber(std::stoi(stem), 4, &error);
        ASSERT_NE(head, nullptr) << entry.path() << " error " << error;
        int bad = 0;
        for (const auto& part : head->parts)
            for (const ShapeFileFace& f : part->faces) bad += IsCockpitColour(f.colour);
        EXPECT_EQ(bad, 0) << entry.path().filename();
        ++blocks;
    }
    EXPECT_GT(blocks, 20);
}

TEST_F(WorldgenTest, ProbesMeetRunwaysDecksLandAndSea) {
    for (const char* stem : kStems) {
        SCOPED_TRACE(stem);
        ASSERT_EQ(Load(stem), 0);
        ASSERT_EQ(TRNL_LoadTerrainBlocks(g_World->terrain), 1);
        ASSERT_EQ(ODT_Load((Support() / (std::string(stem) + ".odt")).string().c_str(), 0), 1);
        for (int32_t n = ODT_FirstAirfield(); n != ODT_NO_AIRFIELD; n = ODT_NextAirfield()) {
            SCOPED_TRACE(ODT_GetAirfieldName(n));
            const FineUnits* p = ODT_GetAirfieldPosition(n);
            const bool carrier = ODT_GetAirfieldFlags(n) & 1;
            int32_t z = 0;
            const std::vector<int32_t> types = TypesUnder(p[0], p[1], &z);
            ASSERT_FALSE(types.empty());
            // The nearest surface is the runway (or the flight deck), where the field puts
            // its aircraft.
            EXPECT_EQ(types[0], carrier ? 28 : 15);
            EXPECT_NEAR(z, p[2], 30);
            // 1 km out along the field's heading and across it, still the runway.
            const double a = ODT_GetObjectHeading(ODT_GetAirfieldObject(n)) * 3.14159265358979 / 1800;
            if (!carrier) {
                for (double turn : {0.0, 1.5707963267949})
                    EXPECT_EQ(TypesUnder(p[0] + int32_t(26000 * std::sin(a + turn)), p[1] + int32_t(26000 * std::cos(a + turn)))[0],
                              15) << turn;
                continue;
            }
            // A deck lies along the heading the flight gives the field's aircraft (they take
            // off and land along it): 100 m out fore and aft along it the deck, 100 m out
            // to either side not.
            FlightUnits fx, fy, fz;
            int16_t heading;
            GetAirfieldPlacement(static_cast<uint16_t>(n), &fx, &fy, &fz, &heading, nullptr);
            const double h = heading * 3.14159265358979 / 1800;
            for (double turn : {0.0, 1.5707963267949, 3.14159265358979, -1.5707963267949}) {
                const std::vector<int32_t> under =
                    TypesUnder(p[0] + int32_t(2600 * std::cos(h + turn)), p[1] + int32_t(2600 * std::sin(h + turn)));
                const bool deck = !under.empty() && under[0] == 28;
                EXPECT_EQ(deck, turn == 0.0 || turn > 3) << turn;
            }
        }
        // Open sea near the south-west corner of the Pacific, mid-Channel in Europe (west of
        // the destroyer at 150, 160 km and inside a tile: a point on a tile's edge meets the
        // sea of the tiles on both sides).
        const int32_t sea = (1 << 23) + (std::string(stem) == "terhtpac" ? 20 : 130) * 26214;
        int32_t z = -1;
        EXPECT_EQ(TypesUnder(sea, (1 << 23) + (std::string(stem) == "terhtpac" ? 20 : 170) * 26214, &z),
                  std::vector<int32_t>{26});
        EXPECT_EQ(z, 0);
        TRNL_Shutdown();
    }
    // High ground: the North Downs in Kent, and Guadalcanal's peak.
    ASSERT_EQ(Load("terhteur"), 0);
    ASSERT_EQ(TRNL_LoadTerrainBlocks(g_World->terrain), 1);
    int32_t z = 0;
    EXPECT_EQ(TypesUnder((1 << 23) + 150 * 26214, (1 << 23) + 262 * 26214, &z)[0], 29);
    EXPECT_GT(z, 100 * 26);
    TRNL_Shutdown();
    ASSERT_EQ(Load("terhtpac"), 0);
    ASSERT_EQ(TRNL_LoadTerrainBlocks(g_World->terrain), 1);
    EXPECT_EQ(TypesUnder((1 << 23) + 181 * 26214, (1 << 23) + 133 * 26214, &z)[0], 29);
    EXPECT_GT(z, 1500 * 26);
}

TEST_F(WorldgenTest, EveryMissionReadsAndFliesFromFieldsOfItsTheater) {
    std::map<std::string, std::set<int32_t>> fields;
    for (const char* stem : kStems) {
        ASSERT_EQ(ODT_Load((Support() / (std::string(stem) + ".odt")).string().c_str(), 0), 1);
        for (int32_t n = ODT_FirstAirfield(); n != ODT_NO_AIRFIELD; n = ODT_NextAirfield()) fields[stem].insert(n);
    }
    int missions = 0;
    int drops = 0;  // groups that carry paratroopers to an airfield and drop them there
    std::set<std::string> instant;
    std::set<std::string> runwayInstant;  // terrains with an instant action starting on a runway
    std::array<int, 8> perTheater{};
    for (const auto& e : fs::recursive_directory_iterator(Missions())) {
        if (e.path().extension() != ".msn") continue;
        SCOPED_TRACE(e.path().string());
        // The host's scenario missions are in the plain-text form a briefing sends.
        const bool plain = e.path().parent_path().filename() == "scenarios";
        CMission m;
        ASSERT_EQ(m.Load(e.path().string(), plain ? 1 : 0), kMissionOk);
        ++missions;
        const MissionCore& c = *m.GetCore();
        const std::string stem = c.theater == 2 ? "terhteur" : c.theater == 6 ? "terhtpac" : "";
        ASSERT_FALSE(stem.empty()) << c.theater;
        ASSERT_GE(c.playerGroup, 0);
        ASSERT_LT(c.playerGroup, c.groupCount);
        for (int g = 0; g < c.groupCount; ++g) {
            const GroupPlan* p = c.Plan(g, 0);
            ASSERT_NE(p, nullptr);
            EXPECT_GE(p->planeCount, 1);
            EXPECT_TRUE(fields[stem].count(p->baseAirfield)) << "group " << g << " field " << p->baseAirfield;
            EXPECT_EQ(p->waypoints[size_t(p->waypointCount - 1)].action, kActionEnd);
            if (p->groupBits & kPlanParatroopers) {
                EXPECT_EQ(p->primary.facilityKind, kFacilityAirfield);
                EXPECT_TRUE(fields[stem].count(p->primary.facilityNumber));
                for (int w = 0; w < p->waypointCount; ++w)
                    drops += p->waypoints[size_t(w)].action == kActionAttack && p->waypoints[size_t(w)].mode == 3;
            }
            // A group flies for its own country: British types British, Soviet types Russian.
            // (North Korea's Yaks and Il-2s are North Korean: its force has no Russians.)
            const int nationality = c.groups[size_t(g)].nationality;
            const int force = c.sideForce[size_t(c.groups[size_t(g)].side - 1)];
            EXPECT_TRUE(CMission::IsNationalityAllowed(force, nationality));
            for (auto [types, want] : {std::pair{std::set<int>{5, 15, 26, 27, 48}, 1}, {std::set<int>{25, 49}, 2},
                                       {std::set<int>{2, 10, 37, 18}, 0}, {std::set<int>{3, 60, 61}, 5}})
                if (types.count(p->planeType) && CMission::IsNationalityAllowed(force, want)) {
                    EXPECT_EQ(nationality, want) << "group " << g << " type " << p->planeType;
                }
        }
        const int operations = m.GetPointOfView();
        ASSERT_LT(operations, 8);
        if (e.path().parent_path() == Missions()) {
            if (e.path().filename().string().rfind("instant", 0) == 0) {
                instant.insert(e.path().filename().string());
                // Plan flag 1: the player's group starts in the air.
                if (!(c.Plan(c.playerGroup, 0)->groupBits & 1)) runwayInstant.insert(stem);
            } else {
                ++perTheater[size_t(operations)];
            }
        }
        // The operations rooms list a mission by the theater its header carries.
        if (plain) {
            EXPECT_FALSE(m.GetGroupName(c.playerGroup).empty());
            continue;
        }
        int32_t pointOfView = -1;
        CMission listed;
        EXPECT_EQ(listed.ReadTitleAndDescription(e.path().string(), &pointOfView), 0);
        EXPECT_FALSE(listed.GetTitle().empty());
    }
    EXPECT_EQ(missions, 44);
    EXPECT_GE(drops, 1) << "no transports drop paratroopers on an airfield";
    EXPECT_EQ(instant.size(), 8u);
    EXPECT_EQ(runwayInstant, (std::set<std::string>{"terhteur", "terhtpac"})) << "an instant action on a runway";
    for (int t = 0; t < 8; ++t) EXPECT_GE(perTheater[size_t(t)], 3) << "theater of operations " << t;
}

TEST_F(WorldgenTest, EveryCampaignStartsWithAMissionInItsFolder) {
    int campaigns = 0;
    for (const auto& e : fs::directory_iterator(Missions())) {
        if (e.path().extension() != ".cmp") continue;
        SCOPED_TRACE(e.path().string());
        ++campaigns;
        CCampaign c;
        ASSERT_EQ(c.Load(e.path().string(), false), 0);
        EXPECT_FALSE(c.GetTitle().empty());
        const fs::path folder = Missions() / e.path().stem();
        int branches = 0;
        for (uint16_t b = c.FirstBranch(); b != 0; b = c.NextBranch(b)) {
            ++branches;
            EXPECT_TRUE(fs::is_regular_file(folder / c.GetBranchMissionFile(b))) << c.GetBranchMissionFile(b);
        }
        EXPECT_EQ(branches, 3 * 3);  // three starting branches, three missions each
    }
    EXPECT_EQ(campaigns, 3);
}

TEST_F(WorldgenTest, AviatorNameFilesHoldOneNameALine) {
    for (const char* file : {"us.nam", "british.nam", "russian.nam", "german.nam", "china.nam", "japan.nam", "finn.nam"}) {
        SCOPED_TRACE(file);
        std::ifstream in(Missions() / file);
        ASSERT_TRUE(in);
        int names = 0;
        for (std::string line; std::getline(in, line);) {
            EXPECT_FALSE(line.empty());
            EXPECT_LT(line.size(), 79u);  // the campaign window reads lines of up to 79 characters
            EXPECT_EQ(line.find('\r'), std::string::npos);
            ++names;
        }
        EXPECT_GE(names, 10);
    }
}

// The names a new campaign's roster reads from a name file: lines of up to 79 characters
// (an 80-byte buffer), each without its last character.
std::vector<std::string> ReadNameFile(const std::string& path) {
    std::vector<std::string> names;
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return names;
    char line[80];
    while (std::fgets(line, sizeof line, f) && line[0]) {
        std::string n = line;
        n.pop_back();
        names.push_back(n);
    }
    std::fclose(f);
    return names;
}

TEST(NameFile, NamesComeBackAsWrittenAfterRandomEdits) {
    std::mt19937 rng(34);
    testsupport::TempDir dir;
    std::vector<std::string> names;
    auto randomName = [&] {
        std::string n(1 + rng() % 78, ' ');
        for (char& c : n) c = char(32 + rng() % 95);
        return n;
    };
    for (int round = 0; round < 200; ++round) {
        // An edit: a name added, removed or changed.
        const int kind = int(rng() % 3);
        if (kind == 0 || names.empty()) names.insert(names.begin() + long(rng() % (names.size() + 1)), randomName());
        else if (kind == 1) names.erase(names.begin() + long(rng() % names.size()));
        else names[rng() % names.size()] = randomName();
        const std::string path = dir.Write("us.nam", worldgen::NameFileText(names)).string();
        ASSERT_EQ(ReadNameFile(path), names) << "round " << round;
    }
}

TEST_F(WorldgenTest, TheShippedObjectsListIsTheGeneratedOneAndLoads) {
    testsupport::TempDir out;
    const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 \"") + WORLDGEN_PROGRAM + "\" --objects-list \"" +
                            (out.path() / "Objects.lst").string() + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream shipped(std::string(SKYREN_SOURCE_DIR) + "/data/support/Objects.lst", std::ios::binary);
    std::stringstream a;
    a << shipped.rdbuf();
    EXPECT_EQ(a.str(), out.Read("Objects.lst"));
    const fs::path support = std::string(SKYREN_SOURCE_DIR) + "/data/support";
    SetWorldFileOpener([support](const std::string& name, const char* mode) -> std::FILE* {
        return std::fopen((support / name).string().c_str(), mode);
    });
    EXPECT_EQ(LoadObjectsList(), 0);
    EXPECT_EQ(GetObjectClass(799), 0);
    EXPECT_EQ(GetObjectClass(800), -1);
}

// Land fields lie level at their own height: the ground 2 and 4 km out from an inland
// field's centre, along the four points of the compass, is the runway's height; Biggin Hill,
// on the North Downs, and Saint-Omer stand above 100 m, Manston by the sea below 60 m
// (every field used to be pressed to sea level, Biggin Hill in a 12 km hollow). A field on
// a coast is level only landward: the sea keeps its own height.
TEST_F(WorldgenTest, InlandFieldsLieLevelAtTheirOwnHeight) {
    struct Case {
        const char* field;
        int above, below;  // metres
    } cases[] = {{"Biggin Hill", 100, 300}, {"Saint-Omer", 100, 300}, {"Manston", 1, 60}};
    ASSERT_EQ(Load("terhteur"), 0);
    ASSERT_EQ(TRNL_LoadTerrainBlocks(g_World->terrain), 1);
    ASSERT_EQ(ODT_Load((Support() / "terhteur.odt").string().c_str(), 0), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        int32_t n = ODT_FirstAirfield();
        while (n != ODT_NO_AIRFIELD && std::string(ODT_GetAirfieldName(n)) != c.field) n = ODT_NextAirfield();
        ASSERT_NE(n, ODT_NO_AIRFIELD);
        const FineUnits* p = ODT_GetAirfieldPosition(n);
        int32_t runway = 0;
        TypesUnder(p[0], p[1], &runway);
        EXPECT_GT(runway, c.above * 26);
        EXPECT_LT(runway, c.below * 26);
        if (std::string(c.field) == "Manston") continue;  // on the coast
        for (const double km : {2.0, 4.0})
            for (int quarter = 0; quarter < 4; ++quarter) {
                const double a = quarter * 1.5707963267949, fine = km * 1000 * 128 / 78 * 16;
                int32_t z = -1;
                TypesUnder(p[0] + int32_t(fine * std::cos(a)), p[1] + int32_t(fine * std::sin(a)), &z);
                EXPECT_NEAR(z, runway, 26) << km << " km, quarter " << quarter;  // within a metre
            }
    }
}

// Flights take off from fields above the sea: every aircraft of the Korean sweep that
// starts on the ground at Saint-Omer, 140 m up, is climbing away three minutes later (the
// terrain look-ahead met the field's own ground on the take-off run: the pilots turned away
// from it and put a wingtip in as they lifted off).
TEST_F(WorldgenTest, FlightsTakeOffFromTheirFieldsAtTheirOwnHeight) {
    MissionFlightOptions o;
    o.theaterDir = (Support() / "terhteur.odt").string();
    o.missionFile = (Missions() / "k7sweep.msn").string();
    o.driversDir = std::string(SKYREN_SOURCE_DIR) + "/data/drivers";
    o.tickLimit = 60 * 60 * 3;
    std::map<int, int32_t> startGround;  // slot -> the ground it started on (1/128 m)
    std::map<int, int32_t> lastHeight;
    o.onTick = [&](int tick) {
        for (int s = 0; s < g_numAircraft; ++s) {
            const Aircraft* a = g_aircraft[size_t(s)];
            if (!a || !(a->flags & kAircraftInUse) || a->type == 19 || a->type == 20) continue;
            if (tick == 1 && a->groundContact) startGround[s] = a->terrainHeight;
            if (startGround.count(s)) lastHeight[s] = a->altitude - startGround[s];
        }
    };
    const MissionFlightResult r = RunMissionFlight(o);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.ends.crashed, 0);
    int raised = 0;
    for (const auto& [slot, ground] : startGround) {
        SCOPED_TRACE(slot);
        raised += ground > 100 * 128;
        EXPECT_GT(lastHeight[slot], 100 * 128);
    }
    EXPECT_GE(raised, 4);
}

TEST_F(WorldgenTest, AMissionFliesOverTheTerrainFromTheRunway) {
    // The sweep's interceptors wait on their runway, then take off from it.
    MissionFlightOptions o;
    o.theaterDir = (Support() / "terhteur.odt").string();
    o.missionFile = (Missions() / "e0sweep.msn").string();
    o.driversDir = std::string(SKYREN_SOURCE_DIR) + "/data/drivers";
    o.tickLimit = 30000;
    bool onRunway = false, airborne = false;
    o.onTick = [&](int) {
        for (int s = 1; s < g_numAircraft; ++s) {
            const Aircraft* a = g_aircraft[size_t(s)];
            if (!a || !(a->flags & kAircraftInUse) || a->country != 2) continue;
            if (a->groundContact && a->surfaceObject && ODT_GetObjectType(a->surfaceObject) == 15) onRunway = true;
            if (onRunway && !a->groundContact && a->altitude > 300 * 128) airborne = true;
        }
    };
    const MissionFlightResult r = RunMissionFlight(o);
    ASSERT_EQ(r.error, "");
    EXPECT_GT(r.terrainBlocks, 200);
    EXPECT_TRUE(onRunway);
    EXPECT_TRUE(airborne);
}

// The player's group starts on its field and takes off with the others: headless, the player's
// aircraft is flown on autopilot by a computer pilot in his place (it used to be left standing
// on the runway, so the sample missions started the player's group in the air).
TEST_F(WorldgenTest, ThePlayersGroupTakesOffFromItsRunway) {
    for (const char* mission : {"e0sweep.msn", "e1bomb.msn"}) {
        SCOPED_TRACE(mission);
        MissionFlightOptions o;
        o.theaterDir = (Support() / "terhteur.odt").string();
        o.missionFile = (Missions() / mission).string();
        o.driversDir = std::string(SKYREN_SOURCE_DIR) + "/data/drivers";
        o.tickLimit = 60 * 60 * 4;
        bool onRunway = false;
        int startedOnGround = 0, airborne = 0;
        std::set<int> members, flown;
        o.onTick = [&](int tick) {
            const Aircraft* own = g_aircraft[0];
            if (!own || !(own->flags & kAircraftInUse) || !own->pilot || !own->pilot->group) return;
            if (tick == 1) {
                onRunway = own->groundContact && own->surfaceObject && ODT_GetObjectType(own->surfaceObject) == 15;
                for (const PilotData* p = own->pilot->group->members; p; p = p->next)
                    if (p->aircraft) {
                        members.insert(p->aircraft->slot);
                        startedOnGround += p->aircraft->groundContact != 0;
                    }
            }
            for (int slot : members) {
                const Aircraft* a = g_aircraft[size_t(slot)];
                const bool gearUp = a->gearState == 0 || !(a->handling & kHandlingRetractGear);  // the Ju 87's is fixed
                if ((a->flags & kAircraftInUse) && !a->groundContact && a->altitude - a->terrainHeight > 300 * 128 &&
                    gearUp && !flown.count(slot)) {
                    flown.insert(slot);
                    ++airborne;
                }
            }
        };
        const MissionFlightResult r = RunMissionFlight(o);
        ASSERT_EQ(r.error, "");
        EXPECT_TRUE(onRunway);
        EXPECT_EQ(startedOnGround, int(members.size()));
        EXPECT_GE(members.size(), 4u);
        EXPECT_TRUE(flown.count(0)) << "the player's own aircraft never took off";
        EXPECT_EQ(airborne, int(members.size())) << "the whole group climbs away, its gear up where it retracts";
    }
}

// The sweeps over the enemy's fields meet his fighters: the interceptors patrol over their
// field and are vectored onto the sweep (the player's group, on autopilot, takes off from its
// own field and flies its route).
// The raids meet them too: the Ju 88s of the escort mission wait at their join point for the
// 109s from their far field (interceptors timed by the escort alone had gone home), and the
// Shokaku's Zeros are launched when the Avengers are due (launched at the start, they had
// patrolled and landed before the raid came).
TEST_F(WorldgenTest, TheSweepsMeetTheEnemy) {
    struct Case {
        const char* mission;
        const char* theater;
        int minutes;
    } cases[] = {
        {"channel/channel1.msn", "terhteur", 14},  // they meet after about 12.5 minutes
        {"k7sweep.msn", "terhteur", 14},           // 11 (the sweep takes off first)
        {"e1escort.msn", "terhteur", 29},          // 25
        {"p2torpedo.msn", "terhtpac", 30},         // 26.5
    };
    for (const Case& c : cases) {
        const char* mission = c.mission;
        SCOPED_TRACE(mission);
        MissionFlightOptions o;
        o.theaterDir = (Support() / (std::string(c.theater) + ".odt")).string();
        o.missionFile = (Missions() / mission).string();
        o.driversDir = std::string(SKYREN_SOURCE_DIR) + "/data/drivers";
        o.tickLimit = 60 * 60 * c.minutes;
        constexpr int64_t kMeetFine = 5000 * 128 / 78 * 16;  // 5 km
        int metAt = -1;
        o.onTick = [&](int tick) {
            if (metAt >= 0 || tick % 60 != 0) return;
            for (int s = 0; s < g_numAircraft; ++s)
                for (int t = 0; t < g_numAircraft; ++t) {
                    const Aircraft* a = g_aircraft[size_t(s)];
                    const Aircraft* b = g_aircraft[size_t(t)];
                    if (!a || !b || !(a->flags & kAircraftInUse) || !(b->flags & kAircraftInUse) || a->country != 1 ||
                        b->country != 2 || a->type == 19 || a->type == 20 || b->type == 19 || b->type == 20)
                        continue;
                    const int64_t dx = int64_t{a->fineX} - b->fineX, dy = int64_t{a->fineY} - b->fineY;
                    if (dx * dx + dy * dy < kMeetFine * kMeetFine) metAt = tick;
                }
        };
        const MissionFlightResult r = RunMissionFlight(o);
        ASSERT_EQ(r.error, "");
        EXPECT_GE(metAt, 0) << "the sides never came within 5 km of each other";
    }
}

}  // namespace
