#include <gtest/gtest.h>

#include <string>

#include "frontend/flight_glue.h"
#include "controls/keyboard.h"
#include "net/pkt_codec.h"
#include "render/camera.h"
#include "screen/flight_frame.h"
#include "screen/message_lines.h"
#include "testsupport/flight_rig.h"

namespace {

// The typed commands' records as they land in the outgoing line.
TEST(FlightCommandGlue, TypedCommandsWriteTheirRecords) {
    FlightRig rig;
    rig.InAir(10, 1000 * 128, 5000);
    FlightCommandGlue glue;
    FlightCommands cmd;
    cmd.SetSeams(&glue);
    cmd.offline = false;  // on line
    char line[256] = {};
    struct Case {
        const char* typed;
        std::string record;
    };
    const Case cases[] = {
        {"/*rb", std::string("&$*rb")},           // kind 5, the text after the slash (3 long)
        {"'hello", std::string("''") + "'hello"},  // kind 6, the whole line (6 long)
        {"r", std::string("$")},             // kind 3 alone
        {"jT", std::string("(T")},           // kind 7, the letter as one character
    };
    for (const Case& c : cases) {
        PktSetWriteBuffer(line, sizeof line);
        cmd.ParseTypedLine(c.typed);
        EXPECT_EQ(std::string(line, static_cast<size_t>(g_PktWriteCursor.pos)), c.record) << c.typed;
    }
    PktSetWriteBuffer(nullptr, 0);
}

// The scroll commands with Ctrl held go straight to the oldest and newest lines.
TEST(FlightCommandGlue, CtrlScrollsToTheEndsOfTheMessages) {
    ASSERT_TRUE(ResetMessageRing(MessageGeometryFor(640, 410, 8, 12)));
    const int32_t newest = CurrentMessageGeometry().storedLines;
    ASSERT_EQ(MessageTop(), newest);
    FlightCommandGlue glue;
    glue.ScrollMessagesUp();
    EXPECT_EQ(MessageTop(), newest - 1);
    g_KeyModifiers = 0x200;
    glue.ScrollMessagesUp();
    EXPECT_EQ(MessageTop(), 0);
    glue.ScrollMessagesDown();
    EXPECT_EQ(MessageTop(), newest);
    g_KeyModifiers = 0;
    ResetMessageRing(MessageGeometry{});
}

}  // namespace

// The picture range keys reach the renderer through the program's glue (the commands call
// its ApplyDetailLevel): the level and its shape detail; the map view's level (-1) leaves them.
TEST(FlightCommandGlue, ThePictureRangeKeysSetTheDetailLevel) {
    const int32_t held = g_DetailLevel;
    FlightCommandGlue glue;
    glue.ApplyDetailLevel(3);  // Combat picture range
    EXPECT_EQ(g_DetailLevel, 3);
    EXPECT_EQ(g_ShapeDetail, 7);
    glue.ApplyDetailLevel(-1);
    EXPECT_EQ(g_DetailLevel, 3);
    glue.ApplyDetailLevel(0);  // Full picture range
    EXPECT_EQ(g_DetailLevel, 0);
    EXPECT_EQ(g_ShapeDetail, 0);
    SetDetailLevel(held);
}
