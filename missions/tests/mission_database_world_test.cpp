// The mission operations over the real world object database, loaded from a tiny ".odt".
#include <gtest/gtest.h>

#include "world/world_objects.h"
#include "missions/mission.h"
#include "missions/mission_world.h"
#include "testsupport/temp_dir.h"
#include "testsupport/world_writers.h"

namespace {

using testsupport::OdtFile;
using testsupport::OdtList;
using testsupport::OdtObject;

// Builds one facility object whose own record repeats the object's x and y, with z fixed at 32.
// The stored country is one below the country the world reports: 0 stands for country 1 and 1 for
// country 2.
OdtObject Site(int32_t id, int32_t type, uint16_t number, int32_t x, int32_t y, uint8_t storedCountry,
               const char* name) {
    OdtObject o;
    o.id = id;
    o.type = type;
    o.x = x;
    o.y = y;
    o.country = storedCountry;
    o.number = number;
    o.name = name;
    o.recX = x;
    o.recY = y;
    o.recZ = 32;
    return o;
}

class DatabaseWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        OdtFile f;
        f.objects.push_back(Site(10, 1, 1, 16000, 32000, 1, "Enemy Field"));  // country 2
        f.objects.push_back(Site(20, 1, 2, 48000, 64000, 0, "Home Field"));   // country 1
        f.objects.push_back(Site(30, 3, 4, 160000, 160000, 1, "Depot"));
        OdtObject gun = Site(40, 6, 7, 160100, 160000, 1, "");
        gun.gunRange = 50;
        f.objects.push_back(gun);
        // Ties gun 40 to depot 30 through a kind-1 list, the pair from which FindGunSite(40) gets
        // its answer.
        OdtList members;
        members.kind = 1;
        members.first = {30};
        members.second = {40};
        f.lists.push_back(members);
        std::string path = dir.Write("tiny.odt", testsupport::BuildOdt(f)).string();
        // The database is loaded into shared state with no handle to it, so TearDown has to free
        // it before the next test.
        ASSERT_EQ(ODT_Load(path.c_str(), 0), 1);
    }
    void TearDown() override { ODT_Free(); }
    testsupport::TempDir dir;
};

TEST_F(DatabaseWorldTest, DefaultsFacilitiesAndDefenses) {
    CMission m;
    // The base airfield comes from the loaded world without being set here, so the mission has to
    // be built after SetUp has loaded the database.
    GroupPlan* p = m.GetCore()->Plan(0, 0);
    EXPECT_EQ(p->baseAirfield, 2);  // the first airfield of country 1
    EXPECT_EQ(CMission::FindGunSite(40), 30);

    m.StoreFacilityName(kFacilityDepot, 4, "Fuel Dump");
    m.SetFacilitySide(kFacilityDepot, 4, 3);
    m.SetInDefenseList(kFacilityDepot, 4, 0, 1);
    // Carries the stored name and side into the world. The gun's country is checked after
    // ApplyDefenses, where it has followed its depot to 3.
    m.ApplyFacilities();
    EXPECT_STREQ(ODT_GetDepotName(4), "Fuel Dump");
    EXPECT_EQ(ODT_GetObjectCountry(30), 3);
    m.ApplyDefenses();
    EXPECT_EQ(ODT_GetObjectCountry(40), 3);
    EXPECT_EQ(ODT_GetGunRange(7), 0.0f);

    // The writer puts the start and end of a plan at its airfield.
    ASSERT_EQ(m.Save((dir.path() / "db.msn").string(), 1), 0);
    // Save changes the plan in memory too. World units shift down by 4 bits: 48000 becomes 3000,
    // 64000 becomes 4000 and the height 32 becomes 2.
    EXPECT_EQ(p->waypoints[0].x, 48000 >> 4);
    EXPECT_EQ(p->waypoints[0].y, 64000 >> 4);
    EXPECT_EQ(p->waypoints[1].altitude, 32 >> 4);
}

}  // namespace
