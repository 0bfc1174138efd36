#include "screen/dash_state.h"

#include <gtest/gtest.h>

#include "aircraft/aircraft_types.h"
#include "render/view_setup.h"

namespace {

class DashStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
    }
    void TearDown() override {
        g_Hardware3D = 0;
        g_DashGaugeMask = g_DashFileMask = 0;
    }
};

TEST_F(DashStateTest, FamilyRules) {
    struct Case {
        int type, station, family;
        const char* file;
    };
    const Case cases[] = {
        {2, 0, 0, "wwii___2.dsh"},   // P-51D
        {4, 0, 2, "jet____2.dsh"},   // Me 262
        {22, 0, 2, "jet____2.dsh"},  // F-86F
        {9, 0, 3, "veh____2.dsh"},   // jeep
        {30, 0, 3, "veh____2.dsh"},  // T-34
        {15, 0, 1, "wwi____2.dsh"},  // Camel
        {19, 0, 5, "sky____2.dsh"},  // skydiver
        {10, 3, 4, "gun____2.dsh"},  // a gunner's station of the B-17, whatever its type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(DashFamilyOfType(c.type, c.station), c.family);
        EXPECT_EQ(DashFileName(DashFamilyOfType(c.type, c.station), 2), c.file);
    }
    EXPECT_EQ(DashFileName(0, 0), "wwii___0.dsh");
    EXPECT_EQ(DashFileName(0, 9), "wwii___4.dsh");
}

TEST_F(DashStateTest, BufferSizes) {
    struct Case {
        int type, width, height;
        int hardware;
        size_t size;
    };
    const Case cases[] = {
        {6, 40, 10, 1, 480}, {6, 40, 10, 0, 160}, {7, 40, 10, 0, 40},
        {0, 40, 60, 0, 60},  {1, 70, 60, 0, 70},  {8, 12, 90, 1, 270},
    };
    for (const Case& c : cases) {
        g_Hardware3D = c.hardware;
        std::vector<uint8_t> b;
        ASSERT_TRUE(GrowDashBuffer(3, &b, DashBufferSize(c.type, c.width, c.height)));
        EXPECT_EQ(b.size(), c.size);
    }
    // A big enough buffer is kept; a size past the bound clears the gauge.
    g_Hardware3D = 0;
    g_DashGaugeMask = 0xFFFFFFu;
    std::vector<uint8_t> b(500, 7);
    ASSERT_TRUE(GrowDashBuffer(4, &b, 100));
    EXPECT_EQ(b.size(), 500u);
    EXPECT_FALSE(GrowDashBuffer(4, &b, kMaxDashBuffer + 1));
    EXPECT_EQ(g_DashGaugeMask & (1u << 4), 0u);
}

// The horizon's bit stays off for a type without aircraft gauges even after the load has
// set the mask again from the file.
TEST_F(DashStateTest, TheFullDashCheckSurvivesTheLoad) {
    g_DashFileMask = 0x3FFFFFu;
    ASSERT_TRUE(GetPlaneCapabilities(9) & kCapNoAirGauges);
    CheckFullDashAllowed(9);
    RestoreDashMask(9);
    EXPECT_EQ(g_DashGaugeMask & (1u << kFullDashGauge), 0u);
    RestoreDashMask(2);
    EXPECT_NE(g_DashGaugeMask & (1u << kFullDashGauge), 0u);
}

}  // namespace
