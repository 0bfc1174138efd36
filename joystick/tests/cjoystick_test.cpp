// CJoystick over a scripted driver: the driver answers that SDL cannot produce (no driver,
// capabilities without a position, device 1 alone) and the calls each poll makes.
#include "joystick/cjoystick.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A device fails both calls by default, so a test has to plug in what it wants found. The
// capability error is JOYERR_PARMS rather than MMSYSERR_NODRIVER because CheckHardwareSetup treats
// the two differently.
struct ScriptedDevice {
    uint32_t capsResult = JOYERR_PARMS;
    uint32_t posResult = JOYERR_UNPLUGGED;
    uint32_t wCaps = 0;
    JOYINFO basic{};
    JOYINFOEX extended{};
};

// The defaulted comparison lets a test check a whole call sequence, order included, against a
// literal vector.
struct Call {
    char kind;  // 'c' capabilities, 'p' position, 'x' extended position
    uint32_t id;
    uint32_t flags;
    // The size argument of a capability call or the dwSize of an extended one; 0 for a basic
    // position call.
    uint32_t size;
    bool operator==(const Call&) const = default;
};

class ScriptedDriver : public JoystickDriver {
public:
    // More IDs than there are scripted devices. The calls index devices without a check, so they
    // depend on CJoystick asking for IDs 0 and 1 only.
    uint32_t numDevs = 16;
    ScriptedDevice devices[2];
    std::vector<Call> calls;

    uint32_t GetNumDevs() override { return numDevs; }
    uint32_t GetDevCaps(uint32_t id, JOYCAPSA* caps, uint32_t size) override {
        calls.push_back({'c', id, 0, size});
        const ScriptedDevice& d = devices[id];
        // On failure the caller's structure is left untouched, here and in both position calls.
        // FailedPollKeepsTheReadings depends on this.
        if (d.capsResult == JOYERR_NOERROR) {
            *caps = JOYCAPSA{};
            caps->wCaps = d.wCaps;
        }
        return d.capsResult;
    }
    uint32_t GetPos(uint32_t id, JOYINFO* info) override {
        calls.push_back({'p', id, 0, 0});
        const ScriptedDevice& d = devices[id];
        if (d.posResult == JOYERR_NOERROR) {
            *info = d.basic;
        }
        return d.posResult;
    }
    uint32_t GetPosEx(uint32_t id, JOYINFOEX* info) override {
        // Flags and size are recorded on entry, as the caller set them.
        calls.push_back({'x', id, info->dwFlags, info->dwSize});
        const ScriptedDevice& d = devices[id];
        if (d.posResult == JOYERR_NOERROR) {
            // The scripted reading carries its own dwSize and dwFlags, so the caller's values are
            // put back before the copy goes out.
            JOYINFOEX v = d.extended;
            v.dwSize = info->dwSize;
            v.dwFlags = info->dwFlags;
            *info = v;
        }
        return d.posResult;
    }

    // Changes capabilities and results but not the scripted readings. CJoystick sees new
    // capabilities only after another Open.
    void Plug(int id, uint32_t wCaps) {
        devices[id].capsResult = JOYERR_NOERROR;
        devices[id].posResult = JOYERR_NOERROR;
        devices[id].wCaps = wCaps;
    }
};

struct Checks {
    int result, a, b, c;
    bool operator==(const Checks&) const = default;
};

// The outputs start at 7 and the result at -1, values the check does not produce, so an output it
// failed to write would show up in the comparison.
Checks DriverCheck(const CJoystick& j) {
    Checks k{-1, 7, 7, 7};
    k.result = j.CheckDriverSetup(&k.a, &k.b, &k.c);
    return k;
}

Checks HardwareCheck(const CJoystick& j) {
    Checks k{-1, 7, 7, 7};
    k.result = j.CheckHardwareSetup(&k.a, &k.b, &k.c);
    return k;
}

class ScriptedJoystick : public ::testing::Test {
protected:
    // The driver must be declared before the joystick, which keeps a reference to it: members are
    // built in this order and destroyed in reverse.
    ScriptedDriver driver;
    CJoystick joystick{driver};
};

TEST_F(ScriptedJoystick, BeforeAnyOpen) {
    EXPECT_EQ(joystick.GetCount(), 0);
    EXPECT_EQ(joystick.GetX(), 0);
    // With no model selected and no capabilities, GetPOV falls through to the button word, which
    // is still 0.
    EXPECT_EQ(joystick.GetPOV(), 0);
    EXPECT_EQ(DriverCheck(joystick), (Checks{0, 0, 0, 0}));
    EXPECT_EQ(HardwareCheck(joystick), (Checks{0, 0, 0, 0}));
    joystick.Poll();
    EXPECT_TRUE(driver.calls.empty());
}

TEST_F(ScriptedJoystick, NoDriver) {
    driver.numDevs = 0;
    EXPECT_EQ(joystick.Open("CH_PRO", "GENERIC", "GENERIC"), 0);
    // The device count is 0, so Open resets the devices but probes none.
    EXPECT_TRUE(driver.calls.empty());
    joystick.Poll();
    EXPECT_EQ(joystick.GetCount(), 0);
    EXPECT_EQ(DriverCheck(joystick), (Checks{0, 0, 0, 0}));
    EXPECT_EQ(HardwareCheck(joystick), (Checks{0, 0, 0, 0}));
}

// The driver went away after an open that found two devices: they are not reported any more.
TEST_F(ScriptedJoystick, NoDriverAfterTwoDevices) {
    driver.Plug(0, JOYCAPS_HASZ | JOYCAPS_HASR);
    driver.Plug(1, JOYCAPS_HASZ | JOYCAPS_HASR);
    driver.devices[0].extended.dwXpos = 1234;
    ASSERT_EQ(joystick.Open("GENERIC", "GENERIC", "GENERIC"), 2);
    joystick.Poll();
    ASSERT_EQ(joystick.GetX(), 1234);
    driver.numDevs = 0;
    EXPECT_EQ(joystick.Open("GENERIC", "GENERIC", "GENERIC"), 0);
    EXPECT_EQ(joystick.GetCount(), 0);
    // The 1234 read earlier is gone because Open resets both devices before it probes.
    EXPECT_EQ(joystick.GetX(), 0);
    EXPECT_EQ(DriverCheck(joystick), (Checks{0, 0, 0, 0}));
    driver.calls.clear();
    joystick.Poll();
    EXPECT_TRUE(driver.calls.empty());
}

// The driver reports 16 IDs here, so the zero results come from device 0's MMSYSERR_NODRIVER and
// not from an empty device count.
TEST_F(ScriptedJoystick, NoDriverBehindADevice) {
    driver.devices[0].capsResult = MMSYSERR_NODRIVER;
    EXPECT_EQ(joystick.Open("CH_PRO", "NONE", "NONE"), 0);
    EXPECT_EQ(DriverCheck(joystick), (Checks{0, 0, 0, 0}));
    EXPECT_EQ(HardwareCheck(joystick), (Checks{0, 0, 0, 0}));
}

// Capabilities answer but the position does not: configured, unplugged.
TEST_F(ScriptedJoystick, CapabilitiesWithoutPosition) {
    driver.devices[0].capsResult = JOYERR_NOERROR;
    driver.devices[0].wCaps = JOYCAPS_HASZ;
    EXPECT_EQ(joystick.Open("TM_FCS", "GENERIC", "NONE"), 0);
    EXPECT_EQ(joystick.GetCount(), 0);
    // The driver check goes by capabilities: Z on device 0 satisfies both the analog throttle and
    // the type 2 hat of TM_FCS. The hardware check also needs the position, so its outputs stay 0.
    EXPECT_EQ(DriverCheck(joystick), (Checks{1, 1, 1, 0}));
    EXPECT_EQ(HardwareCheck(joystick), (Checks{1, 0, 0, 0}));
    driver.calls.clear();
    joystick.Poll();
    EXPECT_TRUE(driver.calls.empty());
    EXPECT_EQ(joystick.GetT(), 0);
}

TEST_F(ScriptedJoystick, OnlyTheSecondDeviceAnswers) {
    driver.Plug(1, JOYCAPS_HASZ);
    driver.devices[1].basic = JOYINFO{1, 2, 3000, 4};
    EXPECT_EQ(joystick.Open("GENERIC", "GENERIC", "NONE"), 1);
    // GetCount starts from device 0, so it gives 0 although Open has just returned 1.
    EXPECT_EQ(joystick.GetCount(), 0);
    joystick.Poll();
    // Z alone does not call for the extended structure, so the value comes from the third field of
    // basic.
    EXPECT_EQ(joystick.GetT(), 3000);
    EXPECT_EQ(joystick.GetX(), 0);
    EXPECT_EQ(DriverCheck(joystick), (Checks{0, 0, 0, 0}));  // device 0 gave no capabilities
    EXPECT_EQ(HardwareCheck(joystick), (Checks{1, 0, 0, 0}));
}

TEST_F(ScriptedJoystick, OneDeviceIdProbesOnlyDeviceZero) {
    driver.numDevs = 1;
    driver.Plug(0, 0);
    driver.Plug(1, JOYCAPS_HASZ);
    EXPECT_EQ(joystick.Open("GENERIC", "GENERIC", "NONE"), 1);
    EXPECT_EQ(driver.calls, (std::vector<Call>{{'c', 0, 0, sizeof(JOYCAPSA)}, {'p', 0, 0, 0}}));
    // The GENERIC throttle is analog, but the only Z belongs to device 1, which was not probed, so
    // the second output is 0.
    EXPECT_EQ(DriverCheck(joystick), (Checks{1, 1, 0, 0}));
}

// Which call each poll makes, and the flags of the extended call.
TEST_F(ScriptedJoystick, PollCallsAndFlags) {
    struct Case {
        uint32_t wCaps;
        char kind;
        uint32_t flags;
    };
    // Extended rows start from 0x83: X 1, Y 2 and buttons 0x80. Z adds 4, R 8, U 0x10, V 0x20, a
    // four-direction POV 0x40 and a continuous one 0x200. The last row sets all seven capability
    // bits, which gives 0x2FF.
    const Case cases[] = {
        {0, 'p', 0},
        {JOYCAPS_HASZ, 'p', 0},
        {JOYCAPS_HASR, 'x', 0x8B},
        {JOYCAPS_HASZ | JOYCAPS_HASR, 'x', 0x8F},
        {JOYCAPS_HASU, 'x', 0x93},
        {JOYCAPS_HASV, 'x', 0xA3},
        {JOYCAPS_HASPOV, 'x', 0x83},
        {JOYCAPS_HASPOV | JOYCAPS_POV4DIR, 'x', 0xC3},
        {JOYCAPS_HASPOV | JOYCAPS_POVCTS, 'x', 0x283},
        {JOYCAPS_HASPOV | JOYCAPS_POV4DIR | JOYCAPS_POVCTS, 'x', 0x2C3},
        {JOYCAPS_POV4DIR | JOYCAPS_POVCTS, 'p', 0},  // no POV: the direction flags mean nothing
        {0x7F, 'x', 0x2FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wCaps);
        driver.Plug(0, c.wCaps);
        driver.Plug(1, c.wCaps);
        ASSERT_EQ(joystick.Open("GENERIC", "GENERIC", "GENERIC"), 2);
        // Drops the calls made while probing, so the comparison below sees those of the poll
        // alone.
        driver.calls.clear();
        joystick.Poll();
        // JOYINFOEX has thirteen 32-bit fields, 13 * 4 = 52 bytes. The literal also catches a
        // change in the structure's layout.
        const uint32_t size = c.kind == 'x' ? 52 : 0;
        EXPECT_EQ(driver.calls, (std::vector<Call>{{c.kind, 0, c.flags, size}, {c.kind, 1, c.flags, size}}));
    }
}

TEST_F(ScriptedJoystick, FailedPollKeepsTheReadings) {
    driver.Plug(0, JOYCAPS_HASR);
    driver.devices[0].extended.dwXpos = 100;
    driver.devices[0].extended.dwRpos = 200;
    ASSERT_EQ(joystick.Open("GENERIC", "NONE", "GENERIC"), 1);
    joystick.Poll();
    driver.devices[0].posResult = JOYERR_UNPLUGGED;
    // The script now holds 999, so a poll that copied data despite the failure would change X from
    // 100.
    driver.devices[0].extended.dwXpos = 999;
    joystick.Poll();
    EXPECT_EQ(joystick.GetX(), 100);
    EXPECT_EQ(joystick.GetR(), 200);
}

// The readings' sources, by the capabilities of the two devices.
TEST_F(ScriptedJoystick, ReadingSources) {
    driver.Plug(0, JOYCAPS_HASPOV | JOYCAPS_POVCTS);
    driver.Plug(1, JOYCAPS_HASZ | JOYCAPS_HASR);
    // The values run in field order: size, flags, X, Y, Z, R, U, V, buttons, button number, POV
    // and two reserved. Device 0 holds 13 for Z and 14 for R without having those capabilities, so
    // reading the wrong device would give these instead of 23 and 24.
    driver.devices[0].extended = JOYINFOEX{52, 0, 11, 12, 13, 14, 15, 16, 0x30, 2, 27000, 0, 0};
    driver.devices[1].extended = JOYINFOEX{52, 0, 21, 22, 23, 24, 25, 26, 0x05, 2, 9000, 0, 0};
    ASSERT_EQ(joystick.Open("CH_PRO", "GENERIC", "GENERIC"), 2);
    joystick.Poll();
    EXPECT_EQ(joystick.GetX(), 11);
    EXPECT_EQ(joystick.GetY(), 12);
    EXPECT_EQ(joystick.GetT(), 23);
    EXPECT_EQ(joystick.GetR(), 24);
    EXPECT_EQ(joystick.GetButtons(), 0x30u);
    EXPECT_EQ(joystick.GetPOV(), 27000);
    EXPECT_EQ(joystick.GetPOV2(), 0x30);
    EXPECT_EQ(joystick.GetCount(), 2);
    EXPECT_EQ(DriverCheck(joystick), (Checks{1, 1, 1, 1}));
    // Device 0 has no Z; with a throttle that is not analog, a type-2 hat needs device 0's
    // own POV or Z: here the POV.
    ASSERT_EQ(joystick.Open("TM_XL", "DIGITAL", "NONE"), 2);
    // The rudder output is 1 although the NONE rudder is selected: it depends on the R capability
    // of either device, not on the model.
    EXPECT_EQ(DriverCheck(joystick), (Checks{1, 1, 1, 1}));
    driver.Plug(0, 0);
    ASSERT_EQ(joystick.Open("TM_XL", "DIGITAL", "NONE"), 2);
    // Device 1 still has Z, but the hat test looks at device 0 only and the DIGITAL throttle is
    // not analog, so the second output drops to 0.
    EXPECT_EQ(DriverCheck(joystick), (Checks{1, 1, 0, 1}));
    joystick.Poll();
    EXPECT_EQ(joystick.GetPOV(), 23);  // the analog hat reads the throttle, from device 1
}

}  // namespace
