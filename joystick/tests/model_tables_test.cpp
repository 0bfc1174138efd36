// The model tables through the library's exports: by index, by ID, the fallbacks, the counts.
#include "joystick/joystick.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using std::string;

// The valid indices are therefore 0 to 21, 0 to 10 and 0 to 4. Other tests here use the last valid
// index and the first one past it as literals, so a new row means changing those too.
TEST(ModelTables, Counts) {
    EXPECT_EQ(JOY_GetJoystickModelCount(), 22);
    EXPECT_EQ(JOY_GetThrottleModelCount(), 11);
    EXPECT_EQ(JOY_GetRudderModelCount(), 5);
}

// "NONE" is also the ID given for an index outside the table, so the names are checked as well:
// row 0 has a name of its own where a missing row gives "Unknown".
TEST(ModelTables, RowZeroOfEveryTableIsNone) {
    EXPECT_EQ(string(JOY_GetJoystickIDOfN(0)), "NONE");
    EXPECT_EQ(string(JOY_GetThrottleIDOfN(0)), "NONE");
    EXPECT_EQ(string(JOY_GetRudderIDOfN(0)), "NONE");
    EXPECT_EQ(string(JOY_GetJoystickNameOfN(0)), "Mouse");
    EXPECT_EQ(string(JOY_GetThrottleNameOfN(0)), "Keyboard/Mouse");
    EXPECT_EQ(string(JOY_GetRudderNameOfN(0)), "Keyboard");
    EXPECT_EQ(JOY_GetJoystickTypeOfN(0), 0);
    // A real row value: a query that finds no row answers 0 here.
    EXPECT_EQ(JOY_GetButtonsPassedThruThrottleCountOfN(0), 16);
    EXPECT_EQ(JOY_IsAnalogRudderOfN(0), 0);
}

// Every row answers the same by index and by its ID, and the IDs are unique per table.
TEST(ModelTables, ByIdAgreesWithByIndex) {
    std::set<string> ids;
    for (int n = 0; n < JOY_GetJoystickModelCount(); ++n) {
        const char* id = JOY_GetJoystickIDOfN(n);
        SCOPED_TRACE(id);
        // insert reports false for an ID already in the set. With a duplicate, a search by ID
        // could reach only one of the two rows.
        EXPECT_TRUE(ids.insert(id).second);
        EXPECT_EQ(JOY_IsSupportedJoystick(id), 1);
        EXPECT_EQ(JOY_GetJoystickTypeOfID(id), JOY_GetJoystickTypeOfN(n));
        EXPECT_EQ(JOY_GetJoystickViewSwitchTypeOfID(id), JOY_GetJoystickViewSwitchTypeOfN(n));
        EXPECT_EQ(JOY_GetJoystickViewSwitchViewsOfID(id), JOY_GetJoystickViewSwitchViewsOfN(n));
        EXPECT_EQ(JOY_GetJoystickViewSwitch2TypeOfID(id), JOY_GetJoystickViewSwitch2TypeOfN(n));
        EXPECT_EQ(JOY_GetJoystickViewSwitch2ViewsOfID(id), JOY_GetJoystickViewSwitch2ViewsOfN(n));
        EXPECT_EQ(JOY_GetJoystickButtonCountOfID(id), JOY_GetJoystickButtonCountOfN(n));
        // Both sides are char pointers, so this compares addresses and not text: the two queries
        // must return the very same string. The other name, interface and picture checks in these
        // loops work the same way.
        EXPECT_EQ(JOY_GetJoystickNameOfID(id), JOY_GetJoystickNameOfN(n));
        EXPECT_EQ(JOY_GetJoystickForceFeedbackAPIOfID(id), JOY_GetJoystickForceFeedbackAPIOfN(n));
        EXPECT_EQ(JOY_GetJoystickDIBOfID(id), JOY_GetJoystickDIBOfN(n));
        // Field ranges the game relies on.
        EXPECT_GE(JOY_GetJoystickTypeOfN(n), 0);
        EXPECT_LE(JOY_GetJoystickTypeOfN(n), 3);
        EXPECT_LE(JOY_GetJoystickButtonCountOfN(n), 8);
        const int views = JOY_GetJoystickViewSwitchViewsOfN(n);
        // Compares two truth values: a row has no views exactly when it has no view switch. A type
        // without views, or views without a type, fails.
        EXPECT_EQ(views == 0, JOY_GetJoystickViewSwitchTypeOfN(n) == 0);
        EXPECT_TRUE(views == 0 || views == 4 || views == 8);
    }
    // The set is emptied because an ID may occur in more than one table: CH_PRO is a joystick, a
    // throttle and a rudder.
    ids.clear();
    for (int n = 0; n < JOY_GetThrottleModelCount(); ++n) {
        const char* id = JOY_GetThrottleIDOfN(n);
        SCOPED_TRACE(id);
        EXPECT_TRUE(ids.insert(id).second);
        EXPECT_EQ(JOY_IsSupportedThrottle(id), 1);
        EXPECT_EQ(JOY_GetThrottleBindingOfID(id), JOY_GetThrottleBindingOfN(n));
        EXPECT_EQ(JOY_IsAnalogThrottleOfID(id), JOY_IsAnalogThrottleOfN(n));
        EXPECT_EQ(JOY_GetButtonsPassedThruThrottleCountOfID(id), JOY_GetButtonsPassedThruThrottleCountOfN(n));
        EXPECT_EQ(JOY_GetThrottleNameOfID(id), JOY_GetThrottleNameOfN(n));
        EXPECT_EQ(JOY_GetThrottleDIBOfID(id), JOY_GetThrottleDIBOfN(n));
    }
    ids.clear();
    for (int n = 0; n < JOY_GetRudderModelCount(); ++n) {
        const char* id = JOY_GetRudderIDOfN(n);
        SCOPED_TRACE(id);
        EXPECT_TRUE(ids.insert(id).second);
        EXPECT_EQ(JOY_IsSupportedRudder(id), 1);
        EXPECT_EQ(JOY_IsAnalogRudderOfID(id), JOY_IsAnalogRudderOfN(n));
        EXPECT_EQ(JOY_GetToeBrakeTypeOfID(id), JOY_GetToeBrakeTypeOfN(n));
        EXPECT_EQ(JOY_GetRudderNameOfID(id), JOY_GetRudderNameOfN(n));
        EXPECT_EQ(JOY_GetRudderDIBOfID(id), JOY_GetRudderDIBOfN(n));
    }
}

// Pins literal values at fixed indices. The loops above only compare the table with itself, so
// they would pass with rows swapped or a field mistyped.
TEST(ModelTables, WholeRows) {
    // A stick with two coded view switches and force feedback.
    EXPECT_EQ(string(JOY_GetJoystickIDOfN(10)), "CH_FFX");
    EXPECT_EQ(JOY_GetJoystickTypeOfN(10), 3);
    EXPECT_EQ(JOY_GetJoystickViewSwitchTypeOfN(10), 3);
    EXPECT_EQ(JOY_GetJoystickViewSwitchViewsOfN(10), 4);
    EXPECT_EQ(JOY_GetJoystickViewSwitch2TypeOfN(10), 3);
    EXPECT_EQ(JOY_GetJoystickViewSwitch2ViewsOfN(10), 4);
    EXPECT_EQ(JOY_GetJoystickButtonCountOfN(10), 6);
    EXPECT_EQ(string(JOY_GetJoystickNameOfN(10)), "CH Force F/X Stick");
    EXPECT_EQ(string(JOY_GetJoystickForceFeedbackAPIOfN(10)), "IFORCE");
    EXPECT_EQ(string(JOY_GetJoystickDIBOfN(10)), "chffx.dib");
    // An analog hat on the throttle axis.
    EXPECT_EQ(JOY_GetJoystickTypeOfID("TM_FCS"), 2);
    EXPECT_EQ(JOY_GetJoystickViewSwitchTypeOfID("TM_FCS"), 2);
    // Eight-way view switches and the last row.
    EXPECT_EQ(JOY_GetJoystickViewSwitchViewsOfID("MS_SWPRO"), 8);
    EXPECT_EQ(string(JOY_GetJoystickForceFeedbackAPIOfID("MS_SWFF")), "Direct");
    EXPECT_EQ(string(JOY_GetJoystickForceFeedbackAPIOfID("LT_WEF")), "IFORCE2");
    EXPECT_EQ(string(JOY_GetJoystickIDOfN(21)), "S_X36F");
    EXPECT_EQ(string(JOY_GetJoystickDIBOfN(21)), "sx35f.dib");
    // Throttles.
    EXPECT_EQ(JOY_GetThrottleBindingOfID("TM_WCS_I"), 4);
    EXPECT_EQ(JOY_IsAnalogThrottleOfID("TM_WCS_I"), 0);
    EXPECT_EQ(JOY_GetThrottleBindingOfID("TM_WCS_II"), 5);
    // The answer is not a plain yes or no: 0, 1 and 2 all occur, so callers must not compare it
    // with 1 to mean "analog".
    EXPECT_EQ(JOY_IsAnalogThrottleOfID("TM_ATTACK"), 2);
    EXPECT_EQ(string(JOY_GetThrottleNameOfN(10)), "Generic Digital Throttle");
    EXPECT_EQ(string(JOY_GetThrottleDIBOfN(10)), "tmwcsmi.dib");
    // Rudders.
    EXPECT_EQ(JOY_GetToeBrakeTypeOfID("CH_PRO"), 3);
    EXPECT_EQ(JOY_IsAnalogRudderOfID("TM_RCS"), 1);
    EXPECT_EQ(string(JOY_GetRudderDIBOfN(4)), "chpropdl.dib");
}

TEST(ModelTables, ButtonsPassedThroughTheThrottles) {
    EXPECT_EQ(JOY_GetButtonsPassedThruThrottleCountOfID("S_X36T"), 4);
    EXPECT_EQ(JOY_GetButtonsPassedThruThrottleCountOfID("TM_TQS"), 0);
    // CH_PRO does have a throttle row, so this 0 is its own value and not the fallback for an
    // unknown ID.
    EXPECT_EQ(JOY_GetButtonsPassedThruThrottleCountOfID("CH_PRO"), 0);
    EXPECT_EQ(JOY_GetButtonsPassedThruThrottleCountOfID("TM_WCS_II"), 1);
    EXPECT_EQ(JOY_GetButtonsPassedThruThrottleCountOfID("GENERIC"), 16);
}

TEST(ModelTables, SuncomSticksHaveNoButtonsAndNoViewSwitch) {
    for (const char* id : {"SC_TALON", "SC_EAGLE"}) {
        EXPECT_EQ(JOY_GetJoystickButtonCountOfID(id), 0) << id;
        EXPECT_EQ(JOY_GetJoystickViewSwitchTypeOfID(id), 0) << id;
        // An unknown ID would give the same zeros for buttons and view switch, but "nopic.dib"
        // here; the picture name proves that the rows exist.
        EXPECT_EQ(string(JOY_GetJoystickDIBOfID(id)), "sceagle.dib") << id;
    }
}

// The same ID gives a different model in each table, so an ID has meaning only together with the
// kind of device asked for.
TEST(ModelTables, IdsArePerTable) {
    EXPECT_EQ(string(JOY_GetJoystickNameOfID("CH_PRO")), "CH Pro Flightstick");
    EXPECT_EQ(string(JOY_GetThrottleNameOfID("CH_PRO")), "CH Pro Throttle");
    EXPECT_EQ(string(JOY_GetRudderNameOfID("CH_PRO")), "CH Pro Pedals");
    EXPECT_EQ(string(JOY_GetThrottleNameOfID("CH")), "CH Throttle");
    EXPECT_EQ(string(JOY_GetRudderNameOfID("CH")), "CH Pedals");
    // In the throttle table only.
    EXPECT_EQ(string(JOY_GetJoystickNameOfID("TM_WCS_II")), "Unknown");
    EXPECT_EQ(JOY_IsSupportedJoystick("TM_WCS_II"), 0);
    EXPECT_EQ(JOY_IsSupportedJoystick("CH"), 0);
    EXPECT_EQ(JOY_IsSupportedThrottle("CH"), 1);
}

TEST(ModelTables, IdsCompareExactly) {
    // Covers changed case, a space on either side, the empty string, a shortened ID and a trailing
    // tab. Matching by prefix would be wrong in practice: "CH" and "CH_PRO" are two different
    // throttles.
    for (const char* id : {"none", "None", "NONE ", " NONE", "", "CH_PR", "CH_PRO\t"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(JOY_IsSupportedJoystick(id), 0);
        EXPECT_EQ(JOY_IsSupportedThrottle(id), 0);
        EXPECT_EQ(JOY_IsSupportedRudder(id), 0);
    }
}

// Queries that find no row, by an unknown ID, a null ID or an index outside the table.
TEST(ModelTables, FallbacksWithoutARow) {
    // The cast lets the braced list have a single element type; a bare nullptr beside string
    // literals would not compile in this loop.
    for (const char* id : {"XYZZY", "none", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(id == nullptr ? "null" : id);
        EXPECT_EQ(JOY_GetJoystickTypeOfID(id), 0);
        EXPECT_EQ(JOY_GetJoystickViewSwitchTypeOfID(id), 0);
        EXPECT_EQ(JOY_GetJoystickViewSwitchViewsOfID(id), 0);
        EXPECT_EQ(JOY_GetJoystickViewSwitch2TypeOfID(id), 0);
        EXPECT_EQ(JOY_GetJoystickViewSwitch2ViewsOfID(id), 0);
        EXPECT_EQ(JOY_GetJoystickButtonCountOfID(id), 0);
        // The string is built straight from the result, so the fallback has to be real text:
        // constructing std::string from a null pointer is undefined.
        EXPECT_EQ(string(JOY_GetJoystickNameOfID(id)), "Unknown");
        EXPECT_EQ(string(JOY_GetJoystickForceFeedbackAPIOfID(id)), "Unknown");
        EXPECT_EQ(string(JOY_GetJoystickDIBOfID(id)), "nopic.dib");
        EXPECT_EQ(JOY_GetThrottleBindingOfID(id), 0);
        EXPECT_EQ(JOY_IsAnalogThrottleOfID(id), 0);
        EXPECT_EQ(JOY_GetButtonsPassedThruThrottleCountOfID(id), 0);
        EXPECT_EQ(string(JOY_GetThrottleNameOfID(id)), "Unknown");
        EXPECT_EQ(string(JOY_GetThrottleDIBOfID(id)), "nopic.dib");
        EXPECT_EQ(JOY_IsAnalogRudderOfID(id), 0);
        EXPECT_EQ(JOY_GetToeBrakeTypeOfID(id), 0);
        EXPECT_EQ(string(JOY_GetRudderNameOfID(id)), "Unknown");
        EXPECT_EQ(string(JOY_GetRudderDIBOfID(id)), "nopic.dib");
        EXPECT_EQ(JOY_IsSupportedJoystick(id), 0);
    }
    // Row 0's own force-feedback interface, not the fallback.
    EXPECT_EQ(string(JOY_GetJoystickForceFeedbackAPIOfID("NONE")), "NONE");

    // 22 is the first index past the joystick table and -1 the last one before it; the other two
    // lie far outside on either side. Both bounds must be checked, as a test of the upper one
    // alone would let negative indices through.
    for (int n : {-1, 22, 1000, INT32_MIN}) {
        SCOPED_TRACE(n);
        // Equal to the ID of row 0, so a caller cannot tell a bad index from row 0 by the ID
        // alone.
        EXPECT_EQ(string(JOY_GetJoystickIDOfN(n)), "NONE");
        EXPECT_EQ(string(JOY_GetJoystickNameOfN(n)), "Unknown");
        EXPECT_EQ(string(JOY_GetJoystickForceFeedbackAPIOfN(n)), "Unknown");
        EXPECT_EQ(string(JOY_GetJoystickDIBOfN(n)), "nopic.dib");
        EXPECT_EQ(JOY_GetJoystickTypeOfN(n), 0);
        EXPECT_EQ(JOY_GetJoystickViewSwitchTypeOfN(n), 0);
        EXPECT_EQ(JOY_GetJoystickViewSwitchViewsOfN(n), 0);
        EXPECT_EQ(JOY_GetJoystickViewSwitch2TypeOfN(n), 0);
        EXPECT_EQ(JOY_GetJoystickViewSwitch2ViewsOfN(n), 0);
        EXPECT_EQ(JOY_GetJoystickButtonCountOfN(n), 0);
    }
    // The throttle table has 11 rows, so 11 is the first index outside it, though it is still
    // valid for joysticks.
    for (int n : {-1, 11}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(string(JOY_GetThrottleIDOfN(n)), "NONE");
        EXPECT_EQ(string(JOY_GetThrottleNameOfN(n)), "Unknown");
        EXPECT_EQ(string(JOY_GetThrottleDIBOfN(n)), "nopic.dib");
        EXPECT_EQ(JOY_GetThrottleBindingOfN(n), 0);
        EXPECT_EQ(JOY_IsAnalogThrottleOfN(n), 0);
        EXPECT_EQ(JOY_GetButtonsPassedThruThrottleCountOfN(n), 0);
    }
    // Likewise 5 for the rudders, whose last row is 4.
    for (int n : {-1, 5}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(string(JOY_GetRudderIDOfN(n)), "NONE");
        EXPECT_EQ(string(JOY_GetRudderNameOfN(n)), "Unknown");
        EXPECT_EQ(string(JOY_GetRudderDIBOfN(n)), "nopic.dib");
        EXPECT_EQ(JOY_IsAnalogRudderOfN(n), 0);
        EXPECT_EQ(JOY_GetToeBrakeTypeOfN(n), 0);
    }
}

// Strings point into the library's tables: the same pointer every time.
TEST(ModelTables, StringsAreTheLibrarysOwn) {
    // Also fixes GENHAT as row 3 of the joystick table.
    EXPECT_EQ(JOY_GetJoystickNameOfN(3), JOY_GetJoystickNameOfID("GENHAT"));
    // The fallback texts are shared between the tables: an unknown joystick ID and a bad throttle
    // index return one and the same "Unknown". The next line checks this for the picture name.
    EXPECT_EQ(JOY_GetJoystickNameOfID("nope"), JOY_GetThrottleNameOfN(-1));
    EXPECT_EQ(JOY_GetRudderDIBOfID("nope"), JOY_GetJoystickDIBOfN(99));
}

}  // namespace
