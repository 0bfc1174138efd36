/*
 * Exercises the range test and the stepping through viewed aircraft with four aircraft in slots 0
 * to 3, slot 0 being the own one. The tests set positions, call the functions, then read back
 * g_viewedAircraft and the newest message. That state is global, so the fixture fills it before a
 * test and empties it afterwards.
 */
#include "screen/view_cycling.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "screen/message_lines.h"
#include "sim/model/aircraft_table.h"

namespace {

class ViewCycling : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 4; ++i) {
            planes.push_back(std::make_unique<Aircraft>());
            Aircraft& a = *planes.back();
            a = Aircraft{};
            a.flags = kAircraftInUse;
            a.country = 1;
            g_aircraft[static_cast<size_t>(i)] = &a;
        }
        g_numAircraft = 4;
        g_viewedAircraft = 0;
        SetMessageContextSource([] { MessageContext c; c.active = true; return c; });
        ResetMessageRing(MessageGeometryFor(640, 410, 8, 12));
        SetViewedPlaneNamer([](int slot) { return "PILOT" + std::to_string(slot); });
    }
    // The table holds bare pointers into planes, which is freed after this runs, so the slots are
    // cleared before the aircraft go.
    void TearDown() override {
        for (int i = 0; i < 4; ++i) g_aircraft[static_cast<size_t>(i)] = nullptr;
        g_numAircraft = 0;
        g_viewedAircraft = 0;
        SetViewedPlaneNamer(nullptr);
        SetMessageContextSource(nullptr);
        ResetMessageRing(MessageGeometry{});
    }
    // Puts the aircraft in the slot this many yards east of the own one.
    void Place(int slot, int64_t yards) { planes[static_cast<size_t>(slot)]->fineX = static_cast<int32_t>(yards * 3 / 2 * 16); }
    std::string Newest() {
        std::string s = VisibleMessageLine(2);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    std::vector<std::unique_ptr<Aircraft>> planes;
};

// Place turns 5000 yards into 120000 fine units, which come back as exactly 5000 and still count.
// Whole-number division would bring 5001 back as 5000 too, so 5002 is the first distance refused.
TEST_F(ViewCycling, RangeCountryAndActivityDecide) {
    Place(1, 5000);
    Place(2, 5002);
    Place(3, 100);
    planes[3]->country = 2;
    EXPECT_EQ(IsPlaneInViewRange(1), 1);
    EXPECT_EQ(IsPlaneInViewRange(2), 0);
    EXPECT_EQ(IsPlaneInViewRange(3), 0);
    planes[1]->flags = 0;
    EXPECT_EQ(IsPlaneInViewRange(1), 0);
}

TEST_F(ViewCycling, TheNextPlaneInRangeInSlotOrderIsViewedAndAnnounced) {
    Place(1, 9000);
    Place(2, 300);
    Place(3, 200);
    ViewNextPlaneInRange();
    EXPECT_EQ(g_viewedAircraft, 2);
    EXPECT_EQ(Newest(), "Switching to PILOT2.");
    ViewNextPlaneInRange();
    EXPECT_EQ(g_viewedAircraft, 3);
    // Wrapping past the last slot reaches the own aircraft again.
    ViewNextPlaneInRange();
    EXPECT_EQ(g_viewedAircraft, 0);
    EXPECT_EQ(Newest(), "Switching to PILOT0.");
}

// The search comes round to slot 0, where it began, and returns before anything is reset or
// announced.
TEST_F(ViewCycling, WithNoOtherPlaneInRangeTheViewStaysAndNothingIsSaid) {
    for (int i = 1; i < 4; ++i) Place(i, 20000);
    AddMessageLineText("before", 1);
    ViewNextPlaneInRange();
    EXPECT_EQ(g_viewedAircraft, 0);
    EXPECT_EQ(Newest(), "before");
}

}  // namespace
