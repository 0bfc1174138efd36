/*
 * Checks how the global user object keeps stick, throttle and rudder settings in the
 * "FlightControls" section of the profile. Model IDs and the noise filter reach the profile as
 * soon as they are set, while calibration values stay in memory until SaveControlCalibration packs
 * them into three texts. The tests seed or read that section directly, and LoadSettings on a fresh
 * object stands for a new start. A fake controller library with small fixed tables decides which
 * IDs are known and which types they have. The user object is global, so the fixture prepares the
 * directories and the library before each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/system.h"
#include "core/user.h"
#include "platform/base/profile.h"
#include "testsupport/core_sandbox.h"

namespace {

using testsupport::CoreSandbox;

std::string ControlsProfile(const std::string& key) {
    return GetPrivateProfileString("FlightControls", key, "<none>", kProfileFileName);
}

// ASSERT_TRUE needs a void function and leaves only this helper when it fails. The calling test is
// marked as failed but runs on.
void SetControlsProfile(const std::string& key, const std::string& value) {
    ASSERT_TRUE(WritePrivateProfileString("FlightControls", key, value, kProfileFileName));
}

// A stand-in for the joystick library's model tables.
struct FakeStick {
    const char* id;
    int16_t type, viewSwitchType, viewSwitch2Type;
};
// The binding is handed through as a number. The analog kind is not the flag itself:
// UpdateControllerTypes turns it into 0 or 1, partly by looking at the stick's view switch type.
struct FakeThrottle {
    const char* id;
    int16_t binding, analogKind;
};
struct FakeRudder {
    const char* id;
    int analog;
};
// TM_XL has view switch type 2, the one that clears the analog flag of a kind 1 throttle. CH_CMBT
// has 3 in each column, so a later change to an unknown stick shows up as a drop to 0.
const FakeStick kSticks[] = {{"NONE", 0, 0, 0}, {"GENERIC", 1, 0, 0}, {"TM_XL", 2, 2, 0}, {"CH_CMBT", 3, 3, 3}};
// Kinds 0, 1 and 2 each have a rule. ODD carries kind 7, which has none, and BIND1 has binding 1
// so that the packed stick text can end in a quote.
const FakeThrottle kThrottles[] = {{"NONE", 0, 0}, {"GENERIC", 0, 1}, {"TM_WCS_II", 5, 1},
                                   {"TM_ATTACK", 0, 2}, {"ODD", 9, 7}, {"BIND1", 1, 0}};
const FakeRudder kRudders[] = {{"NONE", 0}, {"TM_RCS", 1}};

// The array length is deduced from the argument, so one function serves the three tables. The
// result points into a constant table and stays valid for the whole run; an unknown ID gives
// nullptr, which the callers test before they read a column.
template <typename Row, size_t N>
const Row* Find(const Row (&rows)[N], const char* id) {
    for (const Row& row : rows) {
        if (std::strcmp(row.id, id) == 0) return &row;
    }
    return nullptr;
}

// Builds the set of callbacks that CUser asks about models. The lambdas capture nothing and read
// only the constant tables, so the result can be copied or installed again freely. An unknown ID
// answers 0 to every question.
CUser::ControllerLibrary FakeLibrary() {
    CUser::ControllerLibrary lib;
    lib.isSupportedJoystick = [](const char* id) { return Find(kSticks, id) ? 1 : 0; };
    lib.isSupportedThrottle = [](const char* id) { return Find(kThrottles, id) ? 1 : 0; };
    lib.isSupportedRudder = [](const char* id) { return Find(kRudders, id) ? 1 : 0; };
    // The typed int16_t{0} keeps both arms of the conditional the same type. With a plain 0 the
    // lambda would return int.
    lib.joystickTypeOfId = [](const char* id) { return Find(kSticks, id) ? Find(kSticks, id)->type : int16_t{0}; };
    lib.viewSwitchTypeOfId = [](const char* id) {
        return Find(kSticks, id) ? Find(kSticks, id)->viewSwitchType : int16_t{0};
    };
    lib.viewSwitch2TypeOfId = [](const char* id) {
        return Find(kSticks, id) ? Find(kSticks, id)->viewSwitch2Type : int16_t{0};
    };
    lib.throttleBindingOfId = [](const char* id) {
        return Find(kThrottles, id) ? Find(kThrottles, id)->binding : int16_t{0};
    };
    lib.analogThrottleOfId = [](const char* id) {
        return Find(kThrottles, id) ? Find(kThrottles, id)->analogKind : int16_t{0};
    };
    lib.analogRudderOfId = [](const char* id) { return Find(kRudders, id) ? Find(kRudders, id)->analog : 0; };
    return lib;
}

// SetUp does not load the settings. A test that needs loaded values calls LoadSettings or Restart
// itself, after it has put its keys into the profile.
class UserControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(g_System.InitDirectories(), 1);
        g_User.SetControllerLibrary(FakeLibrary());
    }
    // A fresh user object loading the profile, as a new start of the program would.
    static void Restart() {
        // The new object also loses the controller library, so it has to be installed again.
        // Without it each model name would read as "NONE", whatever the profile holds.
        g_User = CUser();
        g_User.SetControllerLibrary(FakeLibrary());
        g_User.LoadSettings();
    }
    CoreSandbox box_;
};

TEST_F(UserControlsTest, EmptyProfileGivesTheStartValues) {
    g_User.LoadSettings();
    EXPECT_EQ(g_User.GetStickName(), "NONE");
    EXPECT_EQ(g_User.GetThrottleName(), "NONE");
    EXPECT_EQ(g_User.GetRudderName(), "NONE");
    EXPECT_EQ(g_User.GetControlsSetUp(), 0);
    EXPECT_EQ(g_User.GetStickType(), 0);
    EXPECT_EQ(g_User.GetStickCenterX(), 32767);
    EXPECT_EQ(g_User.GetStickCenterY(), 32767);
    EXPECT_EQ(g_User.GetStickLeft(), 0);
    EXPECT_EQ(g_User.GetStickTop(), 0);
    EXPECT_EQ(g_User.GetStickRight(), 65535);
    EXPECT_EQ(g_User.GetStickBottom(), 65535);
    EXPECT_EQ(g_User.GetStickDeadbandX(), 50);
    EXPECT_EQ(g_User.GetStickDeadbandY(), 50);
    const CUser::ScalingTable hundreds{100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
    EXPECT_EQ(g_User.GetPitchScaling(), hundreds);
    EXPECT_EQ(g_User.GetRollScaling(), hundreds);
    // The two getters have the same signature, so a loop over pointers to members checks both
    // switches against one value.
    for (int32_t (CUser::*center)() const : {&CUser::GetViewSwitchCenter, &CUser::GetViewSwitch2Center}) {
        EXPECT_EQ((g_User.*center)(), -1);
    }
    // The directions step by 4500 clockwise from up: right is two steps, 9000, down-left is five,
    // 22500, and up-left is seven, 31500.
    EXPECT_EQ(g_User.GetViewSwitchUp(), 0);
    EXPECT_EQ(g_User.GetViewSwitchRight(), 9000);
    EXPECT_EQ(g_User.GetViewSwitchUpLeft(), 31500);
    EXPECT_EQ(g_User.GetViewSwitch2DownLeft(), 22500);
    EXPECT_EQ(g_User.GetViewSwitchDigital(), 100);
    EXPECT_EQ(g_User.GetViewSwitch2Digital(), 100);
    // These start values are complements of single bits: ~1 is -2, ~16 is -17 and ~128 is -129.
    // The bit number is the button's place in the order A1, A2, B1 to D2, counted from 0.
    EXPECT_EQ(g_User.GetButtonA1(), -2);
    EXPECT_EQ(g_User.GetButtonC1(), -17);
    EXPECT_EQ(g_User.GetButtonD2(), -129);
    EXPECT_EQ(g_User.GetThrottleBinding(), 0);
    EXPECT_EQ(g_User.GetThrottleAnalog(), 0);
    EXPECT_EQ(g_User.GetThrottleFull(), 0);
    EXPECT_EQ(g_User.GetThrottleIdle(), 65535);
    EXPECT_EQ(g_User.GetRudderAnalog(), 0);
    EXPECT_EQ(g_User.GetRudderCenter(), 32767);
    EXPECT_EQ(g_User.GetRudderLeft(), 0);
    EXPECT_EQ(g_User.GetRudderRight(), 65535);
    EXPECT_EQ(g_User.GetRudderDeadband(), 50);
    // The damping was missing: 4, written back. Nothing else of the section was written.
    EXPECT_EQ(g_User.GetNoiseFilter(), 4);
    EXPECT_EQ(ControlsProfile("NoiseFilter"), "4");
    EXPECT_EQ(ControlsProfile("StickSetup"), "<none>");
    EXPECT_EQ(ControlsProfile("Stick"), "<none>");
    // The derived values before the controls layer installs its own.
    EXPECT_EQ(g_User.GetStickRangeLeft(), 0);
    EXPECT_EQ(g_User.GetViewSwitch2Tolerance(), 0);
}

// A negative stored value is replaced by 4 and the correction is written back, but 0 is a valid
// setting and survives a restart. A check for "not positive" would lose it.
TEST_F(UserControlsTest, NoiseFilterAtStartUp) {
    SetControlsProfile("NoiseFilter", "7");
    Restart();
    EXPECT_EQ(g_User.GetNoiseFilter(), 7);
    SetControlsProfile("NoiseFilter", "-3");
    Restart();
    EXPECT_EQ(g_User.GetNoiseFilter(), 4);
    EXPECT_EQ(ControlsProfile("NoiseFilter"), "4");
    EXPECT_TRUE(g_User.SetNoiseFilter(0));
    EXPECT_EQ(ControlsProfile("NoiseFilter"), "0");
    Restart();
    EXPECT_EQ(g_User.GetNoiseFilter(), 0);
}

// The profile keeps the raw ID, and the name getters ask the library about it when they are
// called. So no restart is needed between changing a key and reading the name.
TEST_F(UserControlsTest, ModelIdsAreCheckedWithTheLibrary) {
    SetControlsProfile("Stick", "TM_XL");
    SetControlsProfile("Throttle", "NOSUCH");
    SetControlsProfile("Rudder", "tm_rcs");  // IDs compare case-sensitively
    EXPECT_EQ(g_User.GetStickName(), "TM_XL");
    EXPECT_EQ(g_User.GetThrottleName(), "NONE");
    EXPECT_EQ(g_User.GetRudderName(), "NONE");
    // Read at every call.
    SetControlsProfile("Rudder", "TM_RCS");
    EXPECT_EQ(g_User.GetRudderName(), "TM_RCS");
    // Without the library nothing is supported.
    g_User.SetControllerLibrary(CUser::ControllerLibrary());
    EXPECT_EQ(g_User.GetStickName(), "NONE");
}

TEST_F(UserControlsTest, SettersWriteTheIdAndTakeTheTypesFromTheLibrary) {
    EXPECT_TRUE(g_User.SetStickName("CH_CMBT"));
    EXPECT_EQ(ControlsProfile("Stick"), "CH_CMBT");
    EXPECT_EQ(g_User.GetStickType(), 3);
    EXPECT_EQ(g_User.GetViewSwitchType(), 3);
    EXPECT_EQ(g_User.GetViewSwitch2Type(), 3);
    EXPECT_TRUE(g_User.SetThrottleName("TM_WCS_II"));
    EXPECT_EQ(ControlsProfile("Throttle"), "TM_WCS_II");
    EXPECT_EQ(g_User.GetThrottleBinding(), 5);
    // Analog kind 1 sets the flag here because the CH_CMBT chosen above has switch type 3, not 2.
    EXPECT_EQ(g_User.GetThrottleAnalog(), 1);
    EXPECT_TRUE(g_User.SetRudderName("TM_RCS"));
    EXPECT_EQ(g_User.GetRudderAnalog(), 1);
    // An unknown stick is "NONE": its row answers 0 everywhere.
    EXPECT_TRUE(g_User.SetStickName("JUNK"));
    // The setter stores the ID as given and does not replace it by "NONE"; that happens on
    // reading. The types are still refreshed, so the 3s of CH_CMBT do not linger.
    EXPECT_EQ(ControlsProfile("Stick"), "JUNK");
    EXPECT_EQ(g_User.GetStickName(), "NONE");
    EXPECT_EQ(g_User.GetStickType(), 0);
    EXPECT_EQ(g_User.GetViewSwitchType(), 0);
}

TEST_F(UserControlsTest, ThrottleAnalogFlagFollowsTheKindAndTheStickSwitch) {
    // In the rows with a rule, before is the opposite of expected, so an update that did nothing
    // would fail. ODD appears with both start values to show that its flag is left alone.
    const struct {
        const char* throttle;
        const char* stick;
        int32_t before, expected;
    } cases[] = {
        {"NONE", "GENERIC", 1, 0},       // kind 0
        {"GENERIC", "GENERIC", 0, 1},    // kind 1, stick switch type 0
        {"GENERIC", "CH_CMBT", 0, 1},    // kind 1, type 3
        {"GENERIC", "TM_XL", 1, 0},      // kind 1, digital switch (type 2) on the axis
        {"TM_ATTACK", "TM_XL", 0, 1},    // kind 2
        {"ODD", "GENERIC", 1, 1},        // any other kind leaves the flag
        {"ODD", "GENERIC", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.throttle) + " with " + c.stick);
        // The flag as a throttle text left it.
        SetControlsProfile("ThrottleSetup", std::string(4, '!') + static_cast<char>('!' + c.before));
        SetControlsProfile("Stick", c.stick);
        SetControlsProfile("Throttle", c.throttle);
        Restart();
        // Loading takes the flag from the throttle text even where it contradicts the model. The
        // rule is applied only by the UpdateControllerTypes call that follows.
        ASSERT_EQ(g_User.GetThrottleAnalog(), c.before);
        g_User.UpdateControllerTypes();
        EXPECT_EQ(g_User.GetThrottleAnalog(), c.expected);
    }
}

// Numbers are packed as five base-85 digits, highest first, each written as the character 33
// places above its value. Five digits are enough for 32 bits, since 85^5 is 4437053125. Any change
// of width or order makes stored profiles unreadable.
TEST_F(UserControlsTest, StartValuesPackToTheirExactLengths) {
    g_User.LoadSettings();
    ASSERT_TRUE(g_User.SaveControlCalibration());
    const std::string stick = ControlsProfile("StickSetup");
    // The 232 characters are 1 for the stick type, 8 numbers of 5, 11 point pairs of 4, two view
    // switches of 1 + 10 * 5 each, 8 buttons of 5 and the throttle binding in the last 5: 1 + 40 +
    // 44 + 51 + 51 + 40 + 5.
    ASSERT_EQ(stick.size(), 232u);
    // Three numbers of five characters: the analog flag, the full reading and the idle reading.
    EXPECT_EQ(ControlsProfile("ThrottleSetup").size(), 15u);
    EXPECT_EQ(ControlsProfile("RudderSetup").size(), 25u);
    // Stick type 0; centre X 32767 = 0*85^4 + 0*85^3 + 4*85^2 + 45*85 + 42.
    EXPECT_EQ(stick.substr(0, 6), std::string("!") + "!!%N" + static_cast<char>(42 + 33));
    // Button A1 (-2) is 0xFFFFFFFE in five digits: 82 23 54 11 84.
    EXPECT_EQ(stick.substr(1 + 40 + 44 + 51 + 51, 5), "s8W,u");
    // The idle reading 65535 ends the throttle text.
    EXPECT_EQ(ControlsProfile("ThrottleSetup"), std::string("!!!!!!!!!!") + "!!*'!");
}

TEST_F(UserControlsTest, CalibrationRoundTripsThroughTheProfile) {
    g_User.LoadSettings();
    EXPECT_TRUE(g_User.SetStickName("GENERIC"));  // stick type 1: the stick text starts with '"'
    EXPECT_TRUE(g_User.SetThrottleName("GENERIC"));  // analog
    // Negative numbers and both ends of the 32-bit range must come back unchanged, so they are
    // packed by their unsigned bit pattern; -1 goes out as 4294967295.
    g_User.SetStickCenterX(-2);
    g_User.SetStickCenterY(0x7FFFFFFF);
    g_User.SetStickLeft(static_cast<int32_t>(0x80000000u));
    g_User.SetStickTop(-1);
    g_User.SetStickRight(65535);
    g_User.SetStickBottom(60000);
    g_User.SetStickDeadbandX(0);
    g_User.SetStickDeadbandY(250);
    // Table points are bytes stored in two digits: 255 is 3 * 85 + 0. The two tables have their
    // 255 at opposite ends, so swapping pitch and roll would show.
    g_User.SetPitchScaling({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 255});
    g_User.SetRollScaling({255, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100});
    g_User.SetViewSwitchCenter(65535);
    // Different values per direction reveal any two fields that change places. The second switch
    // uses 11 to 20 so that it cannot be taken for the first.
    g_User.SetViewSwitchUp(1);
    g_User.SetViewSwitchUpRight(2);
    g_User.SetViewSwitchRight(3);
    g_User.SetViewSwitchDownRight(4);
    g_User.SetViewSwitchDown(5);
    g_User.SetViewSwitchDownLeft(6);
    g_User.SetViewSwitchLeft(7);
    g_User.SetViewSwitchUpLeft(8);
    g_User.SetViewSwitchDigital(-9);
    g_User.SetViewSwitch2Center(11);
    g_User.SetViewSwitch2Up(12);
    g_User.SetViewSwitch2UpRight(13);
    g_User.SetViewSwitch2Right(14);
    g_User.SetViewSwitch2DownRight(15);
    g_User.SetViewSwitch2Down(16);
    g_User.SetViewSwitch2DownLeft(17);
    g_User.SetViewSwitch2Left(18);
    g_User.SetViewSwitch2UpLeft(19);
    g_User.SetViewSwitch2Digital(20);
    g_User.SetButtonA1(-2);
    g_User.SetButtonA2(0);
    g_User.SetButtonB1(1);
    g_User.SetButtonB2(-1000000);
    g_User.SetButtonC1(33);
    g_User.SetButtonC2(-33);
    g_User.SetButtonD1(1 << 30);
    g_User.SetButtonD2(-129);
    g_User.SetThrottleFull(123);
    g_User.SetThrottleIdle(-65535);
    g_User.SetRudderCenter(3);
    g_User.SetRudderLeft(-4);
    g_User.SetRudderRight(5);
    g_User.SetRudderDeadband(6);
    // Setters of the calibration only store.
    EXPECT_EQ(ControlsProfile("StickSetup"), "<none>");
    ASSERT_TRUE(g_User.SaveControlCalibration());
    ASSERT_EQ(ControlsProfile("StickSetup").size(), 232u);

    // The copy is taken before the global object is replaced and gives the values for the table
    // and button comparisons below.
    const CUser saved = g_User;
    g_User = CUser();  // no library: the types come from the texts alone
    g_User.LoadSettings();
    EXPECT_EQ(g_User.GetStickType(), 1);
    EXPECT_EQ(g_User.GetStickCenterX(), -2);
    EXPECT_EQ(g_User.GetStickCenterY(), 0x7FFFFFFF);
    EXPECT_EQ(g_User.GetStickLeft(), static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(g_User.GetStickTop(), -1);
    EXPECT_EQ(g_User.GetStickBottom(), 60000);
    EXPECT_EQ(g_User.GetStickDeadbandY(), 250);
    EXPECT_EQ(g_User.GetPitchScaling(), saved.GetPitchScaling());
    EXPECT_EQ(g_User.GetRollScaling(), saved.GetRollScaling());
    EXPECT_EQ(g_User.GetViewSwitchCenter(), 65535);
    EXPECT_EQ(g_User.GetViewSwitchUpLeft(), 8);
    EXPECT_EQ(g_User.GetViewSwitchDigital(), -9);
    EXPECT_EQ(g_User.GetViewSwitch2Center(), 11);
    EXPECT_EQ(g_User.GetViewSwitch2DownLeft(), 17);
    EXPECT_EQ(g_User.GetViewSwitch2Digital(), 20);
    for (auto get : {&CUser::GetButtonA1, &CUser::GetButtonA2, &CUser::GetButtonB1, &CUser::GetButtonB2,
                     &CUser::GetButtonC1, &CUser::GetButtonC2, &CUser::GetButtonD1, &CUser::GetButtonD2}) {
        EXPECT_EQ((g_User.*get)(), (saved.*get)());
    }
    EXPECT_EQ(g_User.GetButtonA1(), -2);
    EXPECT_EQ(g_User.GetThrottleAnalog(), 1);
    EXPECT_EQ(g_User.GetThrottleFull(), 123);
    EXPECT_EQ(g_User.GetThrottleIdle(), -65535);
    EXPECT_EQ(g_User.GetRudderCenter(), 3);
    EXPECT_EQ(g_User.GetRudderLeft(), -4);
    EXPECT_EQ(g_User.GetRudderRight(), 5);
    EXPECT_EQ(g_User.GetRudderDeadband(), 6);
}

TEST_F(UserControlsTest, TextsTheProfileReaderWouldAlterComeBackWhole) {
    // The profile reader trims blanks and drops enclosing quotes. Stick type 1 and binding 1
    // give a stick text that starts and ends with '"'.
    g_User.LoadSettings();
    ASSERT_TRUE(g_User.SetStickName("GENERIC"));
    ASSERT_TRUE(g_User.SetThrottleName("BIND1"));
    ASSERT_TRUE(g_User.SaveControlCalibration());
    const std::string quoted = ControlsProfile("StickSetup");
    // The full length proves that the text's own first and last quotes were not taken for
    // enclosing ones.
    ASSERT_EQ(quoted.size(), 232u);
    EXPECT_EQ(quoted.front(), '"');
    EXPECT_EQ(quoted.back(), '"');
    Restart();
    EXPECT_EQ(g_User.GetStickType(), 1);
    EXPECT_EQ(g_User.GetThrottleBinding(), 1);
    EXPECT_EQ(g_User.GetStickCenterX(), 32767);

    // A stick type of -1 (a damaged first field) packs to a leading blank.
    SetControlsProfile("StickSetup", "\" " + quoted.substr(1) + "\"");
    Restart();
    // A blank is character 32, one below '!', so the one-character type field decodes to 32 - 33 =
    // -1.
    ASSERT_EQ(g_User.GetStickType(), -1);
    ASSERT_TRUE(g_User.SaveControlCalibration());
    // A leading blank survives the profile reader only inside enclosing quotes, so the save has to
    // add a pair around the text. The quote at the end of the text still belongs to the data.
    EXPECT_EQ(ControlsProfile("StickSetup"), " " + quoted.substr(1));
    Restart();
    EXPECT_EQ(g_User.GetStickType(), -1);
    EXPECT_EQ(g_User.GetThrottleBinding(), 1);
    EXPECT_EQ(g_User.GetStickCenterX(), 32767);
}

// Fields have fixed positions, so damage stays in the field it hits. A field that is cut short or
// cannot be decoded reads as -1, while an empty text counts as no text at all.
TEST_F(UserControlsTest, DamagedTextsReadFieldByField) {
    g_User.LoadSettings();
    g_User.SetStickCenterX(1000);
    g_User.SetStickCenterY(2000);
    ASSERT_TRUE(g_User.SaveControlCalibration());
    const std::string full = ControlsProfile("StickSetup");

    // Cut inside the response tables: the first point pair and one byte of the second pair.
    SetControlsProfile("StickSetup", full.substr(0, 1 + 40 + 4 + 1));
    SetControlsProfile("ThrottleSetup", "!!!!\"!!!");  // analog flag 1, then 3 of 5 digits
    SetControlsProfile("RudderSetup", "!!!!#");
    Restart();
    EXPECT_EQ(g_User.GetStickType(), 0);
    EXPECT_EQ(g_User.GetStickCenterX(), 1000);
    // This is the last of the eight numbers before the tables, so it lies wholly inside the 46
    // characters that were kept.
    EXPECT_EQ(g_User.GetStickDeadbandY(), 50);
    CUser::ScalingTable cut;
    cut.fill(255);  // number fields past the end read as -1, into bytes
    cut[0] = 100;
    EXPECT_EQ(g_User.GetRollScaling(), cut);
    EXPECT_EQ(g_User.GetPitchScaling(), cut);
    EXPECT_EQ(g_User.GetViewSwitchType(), -1);  // a one-character field past the end
    EXPECT_EQ(g_User.GetViewSwitchRight(), -1);
    EXPECT_EQ(g_User.GetViewSwitch2Digital(), -1);
    EXPECT_EQ(g_User.GetButtonA1(), -1);
    EXPECT_EQ(g_User.GetThrottleBinding(), -1);
    EXPECT_EQ(g_User.GetThrottleAnalog(), 1);
    EXPECT_EQ(g_User.GetThrottleFull(), -1);
    EXPECT_EQ(g_User.GetThrottleIdle(), -1);
    // '#' is character 35, and 35 - 33 gives 2. The loaded flag is not limited to 0 and 1.
    EXPECT_EQ(g_User.GetRudderAnalog(), 2);
    EXPECT_EQ(g_User.GetRudderCenter(), -1);

    // A field holding a character the coding never writes reads as -1; the fields after it
    // are read in their places, and characters after the last field are ignored.
    std::string bad = full;
    // Index 8 is the third digit of the second number: one type character, five digits of centre
    // X, then two more. Character 31 lies below '!', so it is no digit.
    bad[1 + 5 + 2] = '\x1f';  // centre Y
    bad[1 + 10 + 1] = '\xf0';  // top-left X: a digit of 207
    SetControlsProfile("StickSetup", bad + "trailing junk");
    Restart();
    EXPECT_EQ(g_User.GetStickCenterX(), 1000);
    EXPECT_EQ(g_User.GetStickCenterY(), -1);
    EXPECT_EQ(g_User.GetStickLeft(), -1);
    // The number right after the damaged one still reads its own 0, which shows that decoding goes
    // on at the next fixed position.
    EXPECT_EQ(g_User.GetStickTop(), 0);
    EXPECT_EQ(g_User.GetViewSwitchRight(), 9000);
    EXPECT_EQ(g_User.GetButtonD2(), -129);

    // An empty text leaves the start values.
    SetControlsProfile("StickSetup", "");
    Restart();
    EXPECT_EQ(g_User.GetStickCenterX(), 32767);
}

TEST_F(UserControlsTest, SetUpFlagAndFailedWrites) {
    EXPECT_EQ(g_User.GetControlsSetUp(), 0);
    EXPECT_TRUE(g_User.SetControlsSetUp());
    EXPECT_EQ(ControlsProfile("Setup"), "1");
    EXPECT_EQ(g_User.GetControlsSetUp(), 1);

    // The Windows folder cannot be made: a file stands where its parent should be.
    box_.Write("blocked", "a file");
    setenv("SKYREN_WINDOWS_DIR", (box_.dir().str() + "/blocked/windows").c_str(), 1);
    EXPECT_FALSE(g_User.SetControlsSetUp());
    EXPECT_FALSE(g_User.SetNoiseFilter(3));
    // A failed write does not undo the change: the setter stores the value in memory and reports
    // only that the profile was not updated.
    EXPECT_EQ(g_User.GetNoiseFilter(), 3);
    EXPECT_FALSE(g_User.SetStickName("TM_XL"));
    EXPECT_FALSE(g_User.SaveControlCalibration());
}

TEST_F(UserControlsTest, DerivedValuesComeFromTheControlsLayer) {
    CUser::ControlScaling scaling;
    scaling.stickRangeLeft = 11;
    scaling.stickRangeRight = 12;
    scaling.stickRangeUp = 13;
    scaling.stickRangeDown = 14;
    scaling.stickDeadzoneX = 15;
    scaling.stickDeadzoneY = 16;
    scaling.rudderDeadzone = 17;
    scaling.viewSwitchTolerance = 18;
    // The user object keeps the pointer and does not copy the values, so the structure must
    // outlive its use there.
    g_User.SetControlScaling(&scaling);
    EXPECT_EQ(g_User.GetStickRangeLeft(), 11);
    EXPECT_EQ(g_User.GetStickRangeRight(), 12);
    EXPECT_EQ(g_User.GetStickRangeUp(), 13);
    EXPECT_EQ(g_User.GetStickRangeDown(), 14);
    EXPECT_EQ(g_User.GetStickDeadzoneX(), 15);
    EXPECT_EQ(g_User.GetStickDeadzoneY(), 16);
    EXPECT_EQ(g_User.GetRudderDeadzone(), 17);
    EXPECT_EQ(g_User.GetViewSwitchTolerance(), 18);
    // Both view switches share one tolerance field.
    EXPECT_EQ(g_User.GetViewSwitch2Tolerance(), 18);
    scaling.stickDeadzoneX = 99;  // held by the controls layer, read there
    EXPECT_EQ(g_User.GetStickDeadzoneX(), 99);
    // The structure is local to this test. Taking the pointer back keeps the global object from
    // pointing at a dead stack frame.
    g_User.SetControlScaling(nullptr);
}

}  // namespace
