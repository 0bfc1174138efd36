#include "sim/model/aircraft_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testsupport/plane_catalogue_file.h"

namespace {

std::vector<std::string> g_lines;

void CaptureLine(const char* text, int) { g_lines.emplace_back(text); }

// A table of 81 cleared records and pilot records, the current-aircraft globals reset.
class AircraftTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_EQ(testsupport::LoadPlaneCatalogueFile(std::string(SKYREN_SOURCE_DIR) + "/data/planes.txt", &error),
                  0)
            << error;
        for (int i = 0; i < kAircraftSlots; ++i) {
            records_.push_back(std::make_unique<Aircraft>());
            pilots_.push_back(std::make_unique<PilotData>());
            g_aircraft[i] = records_.back().get();
            g_pilotData[i] = pilots_.back().get();
            g_aircraft[i]->slot = static_cast<int16_t>(i);
        }
        g_pCurAircraft = g_pOwnAircraft = g_aircraft[0];
        g_numAircraft = 0;
        g_viewedAircraft = 0;
        g_pCurPilotData = nullptr;
        g_pCurPlaneData = nullptr;
        g_pCurPlaneShape = nullptr;
        g_pCurStationView = nullptr;
        g_curPlaneType = g_curCountry = g_curStation = 0;
        g_lines.clear();
        SetAddMessageLineHandler(CaptureLine);
    }
    void TearDown() override {
        SetAddMessageLineHandler(nullptr);
        g_aircraft.fill(nullptr);
        g_pilotData.fill(nullptr);
        g_pCurAircraft = g_pOwnAircraft = nullptr;
        g_pCurPilotData = nullptr;
        SetPlaneShape(10, nullptr);
    }
    void Use(int slot, int type = 2) {
        g_aircraft[slot]->flags = kAircraftInUse;
        g_aircraft[slot]->type = static_cast<int16_t>(type);
    }

    std::vector<std::unique_ptr<Aircraft>> records_;
    std::vector<std::unique_ptr<PilotData>> pilots_;
};

TEST_F(AircraftTableTest, SelectAircraftCopiesTheCurrentGlobals) {
    // The station views are the renderer's; the table only hands the pointers on, so any
    // distinct addresses stand in for them.
    static const int views[3] = {0, 1, 2};
    PlaneShape shape;
    for (const int& v : views) shape.stationViews.push_back(reinterpret_cast<const StationView*>(&v));
    SetPlaneShape(10, &shape);
    Aircraft* a = g_aircraft[7];
    a->type = 10;
    a->country = 2;
    a->crewStation = 2;
    a->pilot = g_pilotData[7];
    SelectAircraft(a);
    EXPECT_EQ(g_pCurAircraft, a);
    EXPECT_EQ(g_curPlaneType, 10);
    EXPECT_EQ(g_curCountry, 2);
    EXPECT_EQ(g_curStation, 2);
    EXPECT_EQ(g_pCurPlaneData, GetPlaneData(10));
    EXPECT_EQ(g_pCurPlaneShape, &shape);
    EXPECT_EQ(g_pCurStationView, shape.stationViews[2]);
    EXPECT_EQ(g_pCurPilotData, g_pilotData[7]);

    // A station the shape does not have gives no station view rather than a stray pointer.
    a->crewStation = 9;
    SelectAircraft(a);
    EXPECT_EQ(g_pCurStationView, nullptr);

    // A type outside the tables keeps the type data of the previous selection.
    Aircraft* b = g_aircraft[8];
    b->type = 70;
    SelectAircraft(b);
    EXPECT_EQ(g_curPlaneType, 70);
    EXPECT_EQ(g_pCurPlaneData, GetPlaneData(10));
    EXPECT_EQ(g_pCurPilotData, nullptr);
}

TEST_F(AircraftTableTest, SelectingAnEmptySlotSaysEeekAndChangesNothing) {
    Aircraft* before = g_aircraft[3];
    SelectAircraft(before);
    g_aircraft[5] = nullptr;
    for (int slot : {5, -1, 81, 32767}) {
        SCOPED_TRACE(slot);
        g_lines.clear();
        SelectAircraftSlot(slot);
        ASSERT_EQ(g_lines.size(), 1u);
        EXPECT_EQ(g_lines[0], "eeek invalid port");
        EXPECT_EQ(g_pCurAircraft, before);
    }
    g_lines.clear();
    SelectAircraftSlot(4);
    EXPECT_TRUE(g_lines.empty());
    EXPECT_EQ(g_pCurAircraft, g_aircraft[4]);
}

TEST_F(AircraftTableTest, FreeSlotsRunOutThenAreReused) {
    for (int i = 0; i < kAircraftSlots; ++i) {
        ASSERT_EQ(FindFreeAircraftSlot(), i);
        Use(i);
    }
    EXPECT_EQ(g_numAircraft, 81);
    EXPECT_EQ(FindFreeAircraftSlot(), -1);
    // After all 81 have been used once, the lowest slot freed is handed out again.
    g_aircraft[40]->flags = 0;
    g_aircraft[12]->flags = kAircraftComputer;  // in-use bit clear
    EXPECT_EQ(FindFreeAircraftSlot(), 12);
    Use(12);
    EXPECT_EQ(FindFreeAircraftSlot(), 40);
    Use(40);
    EXPECT_EQ(FindFreeAircraftSlot(), -1);
    EXPECT_EQ(g_numAircraft, 81);
    // A slot that holds no record is never handed out.
    g_aircraft[3]->flags = 0;
    g_aircraft[3] = nullptr;
    EXPECT_EQ(FindFreeAircraftSlot(), -1);
}

TEST_F(AircraftTableTest, CurrentSlotIsZeroWhenTheRecordIsNotInTheUsedSlots) {
    g_numAircraft = 10;
    SelectAircraft(g_aircraft[6]);
    EXPECT_EQ(GetCurrentPlaneSlot(), 6);
    SelectAircraft(g_aircraft[20]);  // beyond g_numAircraft
    EXPECT_EQ(GetCurrentPlaneSlot(), 0);
    Aircraft stray{};
    SelectAircraft(&stray);
    EXPECT_EQ(GetCurrentPlaneSlot(), 0);
}


TEST_F(AircraftTableTest, MessagesWithoutAHandlerAreDropped) {
    SetAddMessageLineHandler(nullptr);
    SelectAircraftSlot(-1);  // must not crash
    EXPECT_TRUE(g_lines.empty());
}

}  // namespace
