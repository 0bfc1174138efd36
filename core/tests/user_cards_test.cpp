/*
 * Exercises how CUser keeps renderer descriptions and a few hardware settings in the profile file.
 * A description is stored as separate keys, named by card index and version text, together with a
 * check value summed over the record's byte image. Reading rebuilds the record and turns it into
 * zeros if the check does not match; the forced flip settings apply after that. The tests work
 * through the global g_User and edit keys directly to cause mismatches, which relies on the
 * fixture's sandbox and its InitDirectories call.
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
using testsupport::Profile;
using Record = CUser::DriverRecord;

void SetHardwareProfile(const std::string& key, const std::string& value) {
    ASSERT_TRUE(WritePrivateProfileString("Hardware", key, value, kProfileFileName));
}

// Cuts the text to 63 characters so that a terminator remains. The whole field is zeroed first
// because the check value and Same also take in the bytes behind the terminator.
void SetText(std::array<char, Record::kTextSize>* field, const char* text) {
    field->fill('\0');
    std::strncpy(field->data(), text, Record::kTextSize - 1);
}

Record SampleRecord() {
    Record r;
    SetText(&r.name, "Primary Display Driver");
    // The hex escape ends at the l, which is no hex digit; a letter from a to f in its place would
    // be taken as part of the number.
    SetText(&r.description, "3D Blaster \xe9lite ");  // a high byte and a trailing blank
    // The numbers are mostly different, so two fields swapped between writing and reading would
    // show.
    r.colorKeyTextures = 1;
    r.textureAlpha = 2;
    r.colorKeyBlits = 3;
    r.vertexFog = 4;
    r.tableFog = 5;
    r.hardwareOverlay = 6;
    r.drawPrimitive = 7;
    r.vramBlits = 1;
    r.emulated3D = -9;
    r.filtering = 10;
    r.forceColorKey = 11;
    r.renderText = 60;
    r.alphaModes = 0x12345678;
    r.vramTexturePages = 14;
    return r;
}

bool Same(const Record& a, const Record& b) { return a.Image() == b.Image(); }

bool AllZero(const Record& r) { return Same(r, Record()); }

class UserCardsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(g_System.InitDirectories(), 1); }
    // Members are built before SetUp runs, so the sandbox is in place when InitDirectories is
    // called.
    CoreSandbox box_;
};

TEST_F(UserCardsTest, CheckValueOfKnownImages) {
    // All zero but render text 60 (bytes 172..175): 184 x 3 + 60 x 172.
    Record r;
    r.renderText = 60;
    // A byte adds its signed value times its position, on top of 3 for each of the 184 bytes. Here
    // that is 552 + 10320 = 10872.
    EXPECT_EQ(r.CheckValue(), 552 + 60 * 172);
    // Bytes count as signed: 0xE9 at position 1 adds -23; an int of -1 adds -(128+129+130+131).
    Record s;
    s.name[1] = '\xe9';
    s.colorKeyTextures = -1;
    EXPECT_EQ(s.CheckValue(), 552 - 23 - (128 + 129 + 130 + 131));
    // Little-endian ints after the two texts.
    Record t;
    t.textureAlpha = 0x01020304;
    const auto image = t.Image();
    // The two texts fill bytes 0 to 127 and colorKeyTextures 128 to 131, so textureAlpha starts at
    // 132 with its lowest byte.
    EXPECT_EQ(image[132], 4);
    EXPECT_EQ(image[135], 1);
}

TEST_F(UserCardsTest, WrittenDescriptionReadsBack) {
    const Record written = SampleRecord();
    EXPECT_TRUE(g_User.WriteRendererCard(2, written));
    // Keys carry the index and the version number text.
    EXPECT_EQ(Profile("Hardware", "Card2_v310Name"), "Primary Display Driver");
    EXPECT_EQ(Profile("Hardware", "Card2_v310Desc"), "3D Blaster \xe9lite ");
    // The field's own part of the key is 3DEmulated, so its 3 runs on directly from the version
    // text 310.
    EXPECT_EQ(Profile("Hardware", "Card2_v3103DEmulated"), "-9");
    EXPECT_EQ(Profile("Hardware", "Card2_v310Check"), std::to_string(written.CheckValue()));

    Record read;
    read.filtering = 77;  // whatever the record held before is replaced
    g_User.ReadRendererCard(2, &read);
    EXPECT_TRUE(Same(read, written));
    // Another index has no keys.
    g_User.ReadRendererCard(1, &read);
    EXPECT_TRUE(AllZero(read));
}

TEST_F(UserCardsTest, ADescriptionThatFailsItsCheckReadsAsZeros) {
    ASSERT_TRUE(g_User.WriteRendererCard(0, SampleRecord()));
    const struct {
        const char* key;
        const char* value;
    } edits[] = {
        {"Card0_v310Check", "12345"},
        {"Card0_v310Name", "Hand Edited Driver"},
        {"Card0_v310Filtering", "11"},
        {"Card0_v310RenderText", "61"},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.key);
        // Restores a matching description at each turn. Otherwise the key damaged by the previous
        // edit would still fail the check and hide whether this edit is noticed.
        ASSERT_TRUE(g_User.WriteRendererCard(0, SampleRecord()));
        SetHardwareProfile(edit.key, edit.value);
        // Filled beforehand, so zeros afterwards prove that the reader overwrote the record and
        // did not just leave it alone.
        Record read = SampleRecord();
        g_User.ReadRendererCard(0, &read);
        EXPECT_TRUE(AllZero(read));
    }
    // With no keys at all the image (render text 60) does not match the check default 0.
    Record read = SampleRecord();
    g_User.ReadRendererCard(5, &read);
    EXPECT_TRUE(AllZero(read));
}

TEST_F(UserCardsTest, OverlongTextsAreCutAndFailTheirCheck) {
    Record r;
    r.name.fill('N');  // no terminator: all 64 characters go out
    ASSERT_TRUE(g_User.WriteRendererCard(0, r));
    EXPECT_EQ(Profile("Hardware", "Card0_v310Name"), std::string(64, 'N'));
    // The check on file was worked out with an empty description, so putting 200 characters here
    // makes it fail.
    SetHardwareProfile("Card0_v310Desc", std::string(200, 'D'));
    Record read;
    g_User.ReadRendererCard(0, &read);
    EXPECT_TRUE(AllZero(read));
    // A 63-character text is kept whole.
    SetText(&r.name, std::string(63, 'N').c_str());
    // This also writes the empty description back over the 200 characters; if they stayed, the
    // check would fail again.
    ASSERT_TRUE(g_User.WriteRendererCard(0, r));
    g_User.ReadRendererCard(0, &read);
    EXPECT_TRUE(Same(read, r));
}

// ForceFlip alone turns vramBlits to 0, ForceNoFlip gives 1 even when both are set, and with
// neither the stored 1 stays.
TEST_F(UserCardsTest, ForcedFlipSettings) {
    const struct {
        const char* forceFlip;
        const char* forceNoFlip;
        int32_t vramBlits;
    } cases[] = {{"0", "0", 1}, {"1", "0", 0}, {"0", "1", 1}, {"1", "1", 1}};
    Record stored = SampleRecord();
    stored.vramBlits = 1;
    ASSERT_TRUE(g_User.WriteRendererCard(0, stored));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.forceFlip) + c.forceNoFlip);
        SetHardwareProfile("ForceFlip", c.forceFlip);
        SetHardwareProfile("ForceNoFlip", c.forceNoFlip);
        Record read;
        g_User.ReadRendererCard(0, &read);
        EXPECT_EQ(read.vramBlits, c.vramBlits);
        // The other fields survive, so the forced value cannot have taken part in the check: a
        // vramBlits changed before it would have turned the record into zeros.
        EXPECT_EQ(read.filtering, 10);
    }
    // Applied after the check: a damaged description is zeros with the forced value.
    SetHardwareProfile("Card0_v310Check", "1");
    Record read;
    g_User.ReadRendererCard(0, &read);
    // The loop ended with both settings at 1, where ForceNoFlip wins. The damaged record alone
    // would give 0, so this 1 comes from the setting.
    EXPECT_EQ(read.vramBlits, 1);
    EXPECT_EQ(read.name[0], '\0');
}

TEST_F(UserCardsTest, AnotherVersionsDescriptionsAreNotRead) {
    const Record r = SampleRecord();
    // The first pair spells out its type so that the second, given only in braces, can convert to
    // it.
    for (const auto& [suffix, value] : {std::pair<const char*, std::string>{"Name", "Old"},
                                        {"Check", std::to_string(r.CheckValue())}}) {
        SetHardwareProfile(std::string("Card0_v300") + suffix, value);
    }
    Record read;
    g_User.ReadRendererCard(0, &read);
    // Only v310 keys are looked up, so the v300 ones count for nothing and the result is the same
    // as with no keys.
    EXPECT_TRUE(AllZero(read));
}

TEST_F(UserCardsTest, CountRendererAndHardwareFlag) {
    // With nothing stored the getters fall back to no renderers, the software renderer's name and
    // hardware off.
    EXPECT_EQ(g_User.GetNumRenderers(), 0);
    EXPECT_EQ(g_User.GetCurrentRenderer(), "Software Renderer");
    EXPECT_EQ(g_User.GetHW(), 0);

    EXPECT_TRUE(g_User.SetNumRenderers(3));
    EXPECT_TRUE(g_User.SetCurrentRenderer("Direct3D HAL"));
    EXPECT_TRUE(g_User.SetHW(1));
    EXPECT_EQ(Profile("Hardware", "Number"), "3");
    EXPECT_EQ(Profile("Hardware", "CurrentRenderer"), "Direct3D HAL");
    // This flag lives in the Flight section, unlike the other two values, which are under
    // Hardware.
    EXPECT_EQ(Profile("Flight", "HW"), "1");
    // Read at every call, never held.
    g_User = CUser();
    EXPECT_EQ(g_User.GetNumRenderers(), 3);
    std::string renderer;
    g_User.GetCurrentRenderer(&renderer);
    EXPECT_EQ(renderer, "Direct3D HAL");
    EXPECT_EQ(g_User.GetHW(), 1);

    SetHardwareProfile("Number", "-2");
    // A negative count in the file is reported as 0.
    EXPECT_EQ(g_User.GetNumRenderers(), 0);
}

TEST_F(UserCardsTest, FailedWritesAreSeen) {
    box_.Write("blocked", "a file");
    // The name blocked belongs to a plain file, so no directory can exist beneath it and the
    // profile cannot be written. The variable changes after InitDirectories has run and the writes
    // still follow it, so the path is worked out later than that call.
    setenv("SKYREN_WINDOWS_DIR", (box_.dir().str() + "/blocked/windows").c_str(), 1);
    EXPECT_FALSE(g_User.WriteRendererCard(0, SampleRecord()));
    EXPECT_FALSE(g_User.SetNumRenderers(1));
    EXPECT_FALSE(g_User.SetCurrentRenderer("x"));
    EXPECT_FALSE(g_User.SetHW(1));
}

}  // namespace
