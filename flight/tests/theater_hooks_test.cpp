// The flight's world hooks over a loaded theater: a small object data file written to disk
// and loaded as the program loads it, asked through the hooks the flight installs.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "flight/theater_hooks.h"
#include "sim/model/flight_model.h"
#include "testsupport/flight_rig.h"
#include "testsupport/temp_dir.h"
#include "testsupport/world_writers.h"
#include "world/theater.h"
#include "world/world_files.h"
#include "world/world_objects.h"

namespace {

using testsupport::OdtObject;

OdtObject TheaterObject(int32_t id, int32_t type, int32_t x, int32_t y, uint8_t storedCountry) {
    OdtObject o;
    o.id = id;
    o.type = type;
    o.x = x;
    o.y = y;
    o.z = 48;
    o.country = storedCountry;
    return o;
}

class TheaterHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetWorldFileOpener(nullptr);
        testsupport::OdtFile file;
        // Airfield 3 of country 1 at (1600, 3200, 48) fine units, heading 90.0 degrees, flags 5.
        OdtObject field = TheaterObject(100, 1, 1600, 3200, 0);
        field.heading = 900;
        field.number = 3;
        field.name = "Northfield";
        field.recX = field.x;
        field.recY = field.y;
        field.recZ = field.z;
        field.value = 5;
        file.objects.push_back(field);
        // A city of country 2 far to the east, and a runway strip beside the field.
        OdtObject city = TheaterObject(300, 9, 800000, 0, 1);
        city.number = 1;
        city.name = "Eastham";
        file.objects.push_back(city);
        file.objects.push_back(TheaterObject(400, 28, 1700, 3200, 3));
        const std::string path = dir.str() + "/hooks.odt";
        std::ofstream out(path, std::ios::binary);
        const std::string bytes = testsupport::BuildOdt(file);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        ASSERT_EQ(ODT_Load(path.c_str(), 0), 1);
    }
    void TearDown() override { ODT_Free(); }

    testsupport::TempDir dir;
    WithTheater<FlightHooks> hooks;
};

TEST_F(TheaterHooksTest, AirfieldPlacementAndFlagsComeFromTheDatabase) {
    int32_t x = -1, y = -1, z = -1;
    int16_t heading = -1;
    ASSERT_TRUE(hooks.AirfieldPlacement(3, &x, &y, &z, &heading));
    EXPECT_EQ(x, 100);  // flight units: fine / 16
    EXPECT_EQ(y, 200);
    EXPECT_EQ(z, 3);
    EXPECT_EQ(heading, -900);
    EXPECT_EQ(hooks.AirfieldFlags(3), 5);

    // A number the database does not hold: no placement, the outputs untouched.
    x = y = z = 7;
    heading = 7;
    EXPECT_FALSE(hooks.AirfieldPlacement(4, &x, &y, &z, &heading));
    EXPECT_FALSE(hooks.AirfieldPlacement(-1, &x, &y, &z, &heading));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(heading, 7);
    EXPECT_EQ(hooks.AirfieldFlags(4), ODT_NO_AIRFIELD);
}

TEST_F(TheaterHooksTest, SitesObjectTypesAndProbesAnswerFromTheTheater) {
    struct Case { int32_t x, y, country; } cases[] = {
        {1600, 3200, 1},    // on the field
        {390000, 0, 1},     // nearer the field
        {410000, 0, 2},     // nearer the city
        {900000, 0, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(hooks.NearestSiteCountry(c.x, c.y), c.country) << c.x;
    EXPECT_EQ(hooks.ObjectType(400), 28);
    EXPECT_EQ(hooks.ObjectType(100), 1);
    EXPECT_EQ(hooks.ObjectType(999), -1);
    // No terrain is loaded: a probe meets nothing.
    TerrainProbeResult hits;
    hits.count = 3;
    EXPECT_EQ(hooks.ProbeTerrainSegment(&hits, 1600, 3200, 1000, 1600, 3200, -16, 34), 0);
    EXPECT_EQ(hits.count, 0);
}

TEST_F(TheaterHooksTest, AnAircraftMadeOnTheFieldStandsThere) {
    FlightRig rig;
    ASSERT_TRUE(rig.error.empty()) << rig.error;
    rig.NewFlight(1000);
    SetFlightHooks(&hooks);
    g_curPlaneType = 0;
    g_curCountry = 1;
    g_curStation = 0;
    CreatePlaneSlot(3, 1, 0);
    SetFlightHooks(&rig.hooks);
    const Aircraft& a = *g_aircraft[1];
    EXPECT_EQ(a.posX, 100);
    EXPECT_EQ(a.posY, 200);
    EXPECT_EQ(a.heading, -900);
    EXPECT_EQ(a.fineX, 1600);
    EXPECT_EQ(a.fineY, 3200);
}

}  // namespace
