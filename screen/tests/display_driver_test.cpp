/*
 * Checks how CDisplayDriver builds its list of renderers and picks one by name. Records kept from
 * an earlier run are added or loaded first; EnumerateDrivers then walks the devices of a source
 * and either copies the matching kept record or probes the device. The order matters, since a
 * record can only save a probe if it is there before the enumeration. FakeDevices supplies the
 * devices and logs each probe, while the last tests use the software and machine sources.
 */
#include "screen/display_driver.h"

#include <gtest/gtest.h>

#include <map>

#include "core/system.h"
#include "platform/base/string_table.h"
#include "testsupport/core_sandbox.h"

namespace {

// A machine of made-up devices: each probe passes unless the device is named to fail.
class FakeDevices : public DisplayDeviceSource {
public:
    std::vector<Device> devices;
    std::map<std::string, bool> fails;
    std::vector<std::string> probed;
    std::vector<Device> Devices() override { return devices; }
    // The name is logged before the result is decided, so failed probes count too. Looking up an
    // unlisted name in the map adds it as false, which means the probe passes. The 7 pages mark a
    // record as probed, against the 3 that the tests give kept ones.
    bool Probe(const Device& d, DriverRecord* r) override {
        probed.push_back(d.name);
        if (fails[d.name]) return false;
        r->textureAlpha = 1;
        r->vramTexturePages = 7;
        return true;
    }
};

DriverRecord Kept(const std::string& name, const std::string& desc, int pages) {
    DriverRecord r;
    SetDriverRecordText(&r, name, desc);
    r.vramTexturePages = pages;
    return r;
}

// The list gives null past its end, so the name is guarded.
std::string Name(const DriverRecord* r) { return r ? std::string(r->name.data()) : "<none>"; }

TEST(DisplayDriver, EnumerationMergeRules) {
    struct Case {
        const char* what;
        std::vector<DriverRecord> kept;
        std::vector<DisplayDeviceSource::Device> devices;
        std::vector<std::string> failing;
        std::vector<std::string> expectProbed;
        std::vector<std::string> expectNames;
        int expectChange;
    };
    // The last column is the change state: 0 when each device was copied from a kept record, 1
    // when a known name came with a new description, 2 when nothing was kept. In the last row E is
    // not even probed, because four devices have already passed.
    const Case cases[] = {
        {"first run: every device probed", {}, {{"A", "a"}, {"B", "b"}}, {}, {"A", "B"}, {"A", "B"}, 2},
        {"kept with the same description: copied, no probe",
         {Kept("A", "a", 3)}, {{"A", "a"}}, {}, {}, {"A"}, 0},
        {"kept with another description: probed, change 1",
         {Kept("A", "old", 3)}, {{"A", "a"}}, {}, {"A"}, {"A"}, 1},
        {"a failed probe gives its position to the next device",
         {}, {{"A", "a"}, {"B", "b"}, {"C", "c"}}, {"B"}, {"A", "B", "C"}, {"A", "C"}, 2},
        {"only the first four that pass enter the list",
         {}, {{"A", "a"}, {"B", "b"}, {"C", "c"}, {"D", "d"}, {"E", "e"}}, {}, {"A", "B", "C", "D"},
         {"A", "B", "C", "D"}, 2},
    };
    for (const Case& c : cases) {
        CDisplayDriver driver;
        // These stand for the records of an earlier run.
        for (const DriverRecord& r : c.kept) driver.AddDriverRecord(r);
        FakeDevices devices;
        devices.devices = c.devices;
        for (const std::string& f : c.failing) devices.fails[f] = true;
        driver.EnumerateDrivers(devices);
        EXPECT_EQ(devices.probed, c.expectProbed) << c.what;
        std::vector<std::string> names;
        for (int i = 0; i < driver.DriverCount(); ++i) names.push_back(Name(driver.GetDriverRecord(i)));
        EXPECT_EQ(names, c.expectNames) << c.what;
        EXPECT_EQ(driver.TakeChangeState(), c.expectChange) << c.what;
        // Taking the state also clears it, so a second call gives 0.
        EXPECT_EQ(driver.TakeChangeState(), 0);
    }
    // The copied record keeps its own values.
    CDisplayDriver driver;
    driver.AddDriverRecord(Kept("A", "a", 3));
    FakeDevices devices;
    devices.devices = {{"A", "a"}};
    driver.EnumerateDrivers(devices);
    // 3 is the kept value; a probe would have written 7.
    EXPECT_EQ(driver.GetDriverRecord(0)->vramTexturePages, 3);
    EXPECT_EQ(driver.GetDriverRecord(1), nullptr);
}

// Two devices share the name B, and the later one, index 2, wins. An unknown name gives record 0
// and not null.
TEST(DisplayDriver, TheRendererNamedIsChosenFromTheLastAndTheFirstOtherwise) {
    CDisplayDriver driver;
    FakeDevices devices;
    devices.devices = {{"A", "a"}, {"B", "b"}, {"B", "b2"}};
    driver.EnumerateDrivers(devices);
    EXPECT_EQ(driver.ChooseRecord("B"), driver.GetDriverRecord(2));
    EXPECT_EQ(driver.ChooseRecord("nothing like it"), driver.GetDriverRecord(0));
}

TEST(DisplayDriver, RecordsSurviveTheUserSettingsAndAChangedCheckValueMakesThemNew) {
    testsupport::CoreSandbox sandbox;
    ASSERT_EQ(g_System.InitDirectories(), 1);
    uint32_t seed = 77;
    // A small generator with a fixed start, so every run sees the same devices. The comma steps
    // the seed first, then takes 15 bits of it, giving 0 to 32767.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, static_cast<int32_t>((seed >> 16) & 0x7FFF); };
    for (int round = 0; round < 5; ++round) {
        CDisplayDriver first;
        FakeDevices devices;
        // One to four devices, the most the list holds, so none is left out for lack of room.
        const int n = 1 + next() % 4;
        for (int i = 0; i < n; ++i)
            devices.devices.push_back({"Dev" + std::to_string(next()), "Desc " + std::to_string(next())});
        first.EnumerateDrivers(devices);
        // The probe does not set alphaModes, so a value written here can reach the second driver
        // only through the saved settings.
        for (int i = 0; i < first.DriverCount(); ++i) const_cast<DriverRecord*>(first.GetDriverRecord(i))->alphaModes = next() % 16;
        ASSERT_TRUE(first.SaveDriverRecords(g_User));
        CDisplayDriver second;
        second.LoadKnownRecords(g_User);
        FakeDevices again;
        again.devices = devices.devices;
        second.EnumerateDrivers(again);
        // No probe at all means that every device matched a loaded record by name and description.
        EXPECT_TRUE(again.probed.empty()) << round;
        ASSERT_EQ(second.DriverCount(), first.DriverCount());
        for (int i = 0; i < first.DriverCount(); ++i)
            EXPECT_EQ(second.GetDriverRecord(i)->Image(), first.GetDriverRecord(i)->Image()) << round << " " << i;
    }
    // A record whose kept check value no longer matches reads as empty: it is probed again.
    g_System.GetProfile().WriteProfileInt("Hardware", "Card0_v" + LoadString(6125) + "Check", 12);
    CDisplayDriver third;
    third.LoadKnownRecords(g_User);
    FakeDevices devices;
    devices.devices = {{"X", "x"}};
    third.EnumerateDrivers(devices);
    EXPECT_EQ(devices.probed.size(), 1u);
}

TEST(DisplayDriver, TheSoftwareRendererIsAlwaysThere) {
    CDisplayDriver driver;
    SoftwareDisplaySource software;
    driver.EnumerateDrivers(software);
    ASSERT_EQ(driver.DriverCount(), 1);
    EXPECT_EQ(Name(driver.ChooseRecord(kSoftwareRendererName)), kSoftwareRendererName);
}

}  // namespace

namespace {

bool DisplayDriverTestGlOpens(std::string* renderer) {
    *renderer = "Test GL 3.3";
    return true;
}
bool DisplayDriverTestGlFails(std::string*) { return false; }

TEST(DisplayDriver, ListsTheOpenGlDeviceOnlyWhereOneOpens) {
    {
        MachineDisplaySource machine(&DisplayDriverTestGlOpens);
        CDisplayDriver driver;
        driver.EnumerateDrivers(machine);
        // The software renderer is listed beside the OpenGL one, and no note is left when the
        // opening works.
        ASSERT_EQ(driver.DriverCount(), 2);
        const DriverRecord* gl = driver.ChooseRecord(kOpenGlRendererName);
        ASSERT_NE(gl, nullptr);
        EXPECT_STREQ(gl->name.data(), kOpenGlRendererName);
        EXPECT_STREQ(gl->description.data(), "Test GL 3.3");
        EXPECT_EQ(gl->drawPrimitive, 1);
        EXPECT_TRUE(machine.Note().empty());
    }
    {
        MachineDisplaySource machine(&DisplayDriverTestGlFails);
        CDisplayDriver driver;
        driver.EnumerateDrivers(machine);
        ASSERT_EQ(driver.DriverCount(), 1);
        // Asking for OpenGL where it failed gives the first record, the software renderer, so
        // callers must look at the name of what they get. The note tells why OpenGL is absent.
        EXPECT_STREQ(driver.ChooseRecord(kOpenGlRendererName)->name.data(), kSoftwareRendererName);
        EXPECT_EQ(machine.Note(), kNoOpenGlNote);
    }
    {
        // The machine's own probe, without a display (tests run with none): software only.
        MachineDisplaySource machine;
        CDisplayDriver driver;
        driver.EnumerateDrivers(machine);
        EXPECT_EQ(driver.DriverCount(), 1);
        EXPECT_EQ(machine.Note(), kNoOpenGlNote);
    }
}

}  // namespace
