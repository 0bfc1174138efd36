/*
 * Checks the batch that collects hardware primitives and draws them together, using a recording
 * device that logs each call as text and keeps the draws and the current state values. Primitives
 * are reserved, filled and committed; nothing reaches the device until a flush, which comes on
 * request, when the batch is full or when the detail switches change. Before a draw the batch
 * sends only the states that differ from those it remembers, so many tests compare the exact list
 * of calls. That memory outlives a flush and ends with FreeD3DBatch, which is why the fixture and
 * the tables of cases call it before they start.
 */
#include "render/hw_batch.h"

#include <gtest/gtest.h>

#include "render/view_setup.h"
#include "testsupport/recording_device.h"

namespace {

using gfx::RecordingDevice;
using gfx::RenderState;

// Gives each test an empty batch with nothing remembered, default switches and a device of its
// own.
class HwBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Hardware3D = 1;
        g_HwSwitches = HwSwitches{};
        // Forgets the texture and states remembered from the test before. Otherwise the batch
        // would take them as already set and the new device would miss those calls.
        FreeD3DBatch();
        SetD3DBatchDevice(&device);
    }
    void TearDown() override {
        FreeD3DBatch();
        // The device is a member of the fixture and goes with it, so the batch must not keep its
        // address.
        SetD3DBatchDevice(nullptr);
        g_Hardware3D = 0;
    }
    // Commits a triangle fan of n vertices.
    void Commit(int n, uint32_t texture = 0, uint32_t flags = 0) {
        D3DBatchEntry* e = D3DBatchReserve();
        // A failed ASSERT leaves only this helper, not the test that called it; it keeps the null
        // entry from being written to.
        ASSERT_NE(e, nullptr);
        // Each vertex has its own index as sx, so a test can tell from a recorded draw which
        // vertex arrived where.
        for (int i = 0; i < n; ++i) e->vertices[i] = D3DVertex{float(i), 0, 0.5f, 1, 0xff00ff00u, 0xff000000u, 0, 0};
        e->vertexCount = n;
        e->textureHandle = texture;
        e->primitiveType = static_cast<int32_t>(gfx::Primitive::kTriangleFan);
        e->stateFlags = flags;
        D3DBatchCommit();
    }
    RecordingDevice device;
};

// Reaches the vertex limit: 16 x 20 = 320 fit, and the next 20 force out the sixteen before them.
// The seventeenth itself stays in the batch until the explicit flush, hence 16 draws and then 17.
TEST_F(HwBatchTest, SeventeenthPrimitiveOfTwentyVerticesFlushesTheFirstSixteen) {
    for (int i = 0; i < 16; ++i) Commit(20);
    EXPECT_TRUE(device.draws.empty()) << "16 x 20 = 320 vertices still fit";
    Commit(20);
    EXPECT_EQ(device.draws.size(), 16u);
    FlushD3DBatch();
    EXPECT_EQ(device.draws.size(), 17u);
}

// Reaches the limit on primitives instead: 80 triangles hold only 240 vertices, well below the 320
// that fit.
TEST_F(HwBatchTest, EightyFirstPrimitiveFlushesTheFirstEighty) {
    for (int i = 0; i < 80; ++i) Commit(3);
    EXPECT_TRUE(device.draws.empty());
    Commit(3);
    EXPECT_EQ(device.draws.size(), 80u);
    // Drawn in the order of commitment, with their own vertices.
    EXPECT_EQ(device.draws[79].vertices.size(), 3u);
    EXPECT_EQ(device.draws[79].vertices[2].sx, 2.0f);
}

// An empty flush must not even set a state, so the whole call log is checked. The second of the
// two later flushes shows that a flush empties the batch and doesn't draw its primitives again.
TEST_F(HwBatchTest, FlushOfAnEmptyBatchDrawsNothing) {
    FlushD3DBatch();
    EXPECT_TRUE(device.calls.empty());
    Commit(3);
    FlushD3DBatch();
    FlushD3DBatch();
    EXPECT_EQ(device.draws.size(), 1u);
}

TEST_F(HwBatchTest, EqualTextureAndFlagsSetNoStateBetweenDraws) {
    Commit(3, 7, kBatchTranslucent);
    Commit(3, 7, kBatchTranslucent);
    Commit(4, 7, kBatchTranslucent);
    FlushD3DBatch();
    // Guards the step back from end() below, which needs at least three entries.
    ASSERT_GE(device.calls.size(), 3u);
    const std::vector<std::string> tail(device.calls.end() - 3, device.calls.end());
    // A draw is logged as its primitive type, 6 for the triangle fan, and its vertex count. Three
    // draws in a row at the end mean that no state call came between them.
    EXPECT_EQ(tail, (std::vector<std::string>{"draw 6 3", "draw 6 3", "draw 6 4"}));
    EXPECT_EQ(device.CountCalls("state 0 "), 1) << "the texture is set once";
    // Remembered across flushes too.
    device.Clear();
    // The same texture and flags after a flush and a cleared log: the draw comes alone because the
    // batch still remembers what the device holds.
    Commit(3, 7, kBatchTranslucent);
    FlushD3DBatch();
    EXPECT_EQ(device.calls, (std::vector<std::string>{"draw 6 3"}));
}

TEST_F(HwBatchTest, RestartOfTheDisplayForgetsTheRememberedTextureAndStates) {
    Commit(3, 9, kBatchTranslucent | kBatchColourKeyed);
    // The batch leaves the colour key state alone unless transparentTextures or forceColourKey is
    // on, so the last expectation of this test needs the switch.
    g_HwSwitches.transparentTextures = true;
    FlushD3DBatch();
    // The 3D display ends and a new device starts with no texture and no blending.
    FreeD3DBatch();
    RecordingDevice fresh;
    SetD3DBatchDevice(&fresh);
    Commit(3, 9, kBatchTranslucent | kBatchColourKeyed);
    FlushD3DBatch();
    // Texture and flags are those of the first device. Had the batch kept its memory, it would
    // have found nothing to change and the new device would still be in its starting state.
    EXPECT_EQ(fresh.states[size_t(RenderState::kTextureHandle)], 9u);
    EXPECT_EQ(fresh.states[size_t(RenderState::kAlphaBlendEnable)], 1u);
    EXPECT_EQ(fresh.states[size_t(RenderState::kColorKeyEnable)], 1u);
}

// One change of flags. The word in from is drawn first to bring the batch into a known state, then
// only the calls caused by to are compared, in their order.
struct StateCase {
    const char* name;
    HwSwitches switches;
    uint32_t from, to;
    std::vector<std::string> calls;  // state changes, "state <state> <value>"
};

// Builds the text the recording device logs for a state change.
std::string S(RenderState s, uint32_t v) { return "state " + std::to_string(int(s)) + " " + std::to_string(v); }

TEST_F(HwBatchTest, StateChangesFollowTheFlags) {
    using R = RenderState;
    HwSwitches fogDevice;
    fogDevice.fog = true;
    HwSwitches fogTransparent = fogDevice;
    fogTransparent.transparentTextures = true;
    HwSwitches bilinear;
    bilinear.bilinear = true;
    HwSwitches numbered;
    numbered.numberedEffects = true;
    HwSwitches stippled;
    stippled.stippledAlpha = true;
    // The words 0x09 and 0x41 are the plain translucent 0x01 with one more bit that picks other
    // blend factors: one and one add the colours, zero and source colour multiply them. A change
    // back to opaque sends no factors, as they have no effect with blending off.
    const std::vector<StateCase> cases = {
        {"plain translucent, fog without transparent textures: fog off", fogDevice, 0, 0x01,
         {S(R::kSrcBlend, gfx::kBlendSrcAlpha), S(R::kDestBlend, gfx::kBlendInvSrcAlpha), S(R::kFogEnable, 0),
          S(R::kDitherEnable, 0), S(R::kAlphaBlendEnable, 1)}},
        {"translucent with transparent textures keeps fog", fogTransparent, 0, 0x01,
         {S(R::kSrcBlend, gfx::kBlendSrcAlpha), S(R::kDestBlend, gfx::kBlendInvSrcAlpha), S(R::kDitherEnable, 0),
          S(R::kAlphaBlendEnable, 1)}},
        {"tint: unfogged turns fog off", fogTransparent, 0, kBatchFlagsTint,
         {S(R::kSrcBlend, gfx::kBlendSrcAlpha), S(R::kDestBlend, gfx::kBlendInvSrcAlpha), S(R::kFogEnable, 0),
          S(R::kDitherEnable, 0), S(R::kAlphaBlendEnable, 1)}},
        {"back to opaque after the tint turns fog on", fogTransparent, kBatchFlagsTint, 0,
         {S(R::kDitherEnable, 1), S(R::kAlphaBlendEnable, 0), S(R::kFogEnable, 1)}},
        {"additive", HwSwitches{}, 0, 0x09,
         {S(R::kSrcBlend, gfx::kBlendOne), S(R::kDestBlend, gfx::kBlendOne), S(R::kDitherEnable, 0),
          S(R::kAlphaBlendEnable, 1)}},
        {"multiplicative only with numbered effect textures", numbered, 0, 0x41,
         {S(R::kSrcBlend, gfx::kBlendZero), S(R::kDestBlend, gfx::kBlendSrcColor), S(R::kDitherEnable, 0),
          S(R::kAlphaBlendEnable, 1)}},
        {"multiplicative without them blends by alpha", HwSwitches{}, 0, 0x41,
         {S(R::kSrcBlend, gfx::kBlendSrcAlpha), S(R::kDestBlend, gfx::kBlendInvSrcAlpha), S(R::kDitherEnable, 0),
          S(R::kAlphaBlendEnable, 1)}},
        {"3D text: point-sampled under bilinear filtering", bilinear, 0, kBatchFlagsText3D,
         {S(R::kTextureMag, gfx::kFilterNearest), S(R::kTextureMin, gfx::kFilterNearest),
          S(R::kSrcBlend, gfx::kBlendSrcAlpha), S(R::kDestBlend, gfx::kBlendInvSrcAlpha), S(R::kDitherEnable, 0),
          S(R::kAlphaBlendEnable, 1)}},
        {"after 3D text the filters come back", bilinear, kBatchFlagsText3D, 0,
         {S(R::kDitherEnable, 1), S(R::kAlphaBlendEnable, 0), S(R::kTextureMag, gfx::kFilterLinear),
          S(R::kTextureMin, gfx::kFilterLinear)}},
        {"stippled alpha", stippled, 0, 0x01,
         {S(R::kSrcBlend, gfx::kBlendSrcAlpha), S(R::kDestBlend, gfx::kBlendInvSrcAlpha), S(R::kStippledAlpha, 1),
          S(R::kDitherEnable, 0), S(R::kAlphaBlendEnable, 1)}},
        {"colour key without transparent textures or forcing: untouched", HwSwitches{}, 0, 0x02, {}},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        FreeD3DBatch();
        g_HwSwitches = c.switches;
        // A freed batch already counts as having drawn with flags 0, so that start needs no
        // primitive.
        if (c.from != 0) {
            Commit(3, 0, c.from);
            FlushD3DBatch();
        }
        // Drops the calls made by the from word, leaving those of the change alone.
        device.Clear();
        Commit(3, 0, c.to);
        FlushD3DBatch();
        // The last call is the draw itself; what comes before it are the state changes.
        std::vector<std::string> states(device.calls.begin(), device.calls.end() - 1);
        EXPECT_EQ(states, c.calls);
    }
}

// A frame begins with the device's states at their defaults; the batch gives back what its
// remembered texture and word say, so that the first primitive of the frame, taken as
// needing no change, is drawn as the last one of the frame before.
TEST_F(HwBatchTest, AFrameBegunGetsTheRememberedStatesBack) {
    using R = RenderState;
    HwSwitches fogTransparent;
    fogTransparent.fog = fogTransparent.transparentTextures = true;
    HwSwitches bilinear;
    bilinear.bilinear = true;
    HwSwitches keyed;
    keyed.forceColourKey = true;
    struct Case {
        const char* name;
        HwSwitches switches;
        uint32_t texture, flags;
        std::vector<std::pair<R, uint32_t>> expected;
    };
    const Case cases[] = {
        {"translucent and textured", fogTransparent, 9, kBatchTranslucent,
         {{R::kTextureHandle, 9}, {R::kAlphaBlendEnable, 1}, {R::kDitherEnable, 0}, {R::kFogEnable, 1},
          {R::kTextureMag, gfx::kFilterNearest}, {R::kFogColor, kHwFogColour}}},
        {"the tint: unfogged", fogTransparent, 0, kBatchFlagsTint,
         {{R::kTextureHandle, 0}, {R::kAlphaBlendEnable, 1}, {R::kFogEnable, 0}}},
        {"additive", HwSwitches{}, 0, 0x09, {{R::kSrcBlend, gfx::kBlendOne}, {R::kDestBlend, gfx::kBlendOne}}},
        {"3D text under bilinear filtering", bilinear, 5, kBatchFlagsText3D,
         {{R::kTextureMag, gfx::kFilterNearest}, {R::kTextureMin, gfx::kFilterNearest}, {R::kAlphaBlendEnable, 1}}},
        {"opaque under bilinear filtering", bilinear, 5, 0,
         {{R::kTextureMag, gfx::kFilterLinear}, {R::kTextureMin, gfx::kFilterLinear}, {R::kAlphaBlendEnable, 0}}},
        {"colour-keyed where forced", keyed, 3, kBatchColourKeyed, {{R::kColorKeyEnable, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeD3DBatch();
        g_HwSwitches = c.switches;
        Commit(3, c.texture, c.flags);
        FlushD3DBatch();
        // The scene start puts the device's states at their defaults behind the batch's back, and
        // D3DBatchBeginFrame then sends the remembered ones again. In the other order the defaults
        // would win.
        device.BeginScene(0);
        D3DBatchBeginFrame();
        device.Clear();
        Commit(3, c.texture, c.flags);
        FlushD3DBatch();
        EXPECT_EQ(device.calls, (std::vector<std::string>{"draw 6 3"})) << "nothing left to change";
        // The flush just above logged no state change, so these values can only come from
        // D3DBatchBeginFrame.
        for (const auto& [state, value] : c.expected) EXPECT_EQ(device.states[size_t(state)], value) << int(state);
    }
}

// A change of switches has to flush first, or primitives already committed would be drawn under
// the new fog and filter. The log shows it: the texture and the draw come before anything else.
TEST_F(HwBatchTest, DetailSwitchesDrawWhatTheBatchHoldsThenMoveTheDevice) {
    using R = RenderState;
    Commit(3, 4, 0);
    SetHwDetailSwitches(true, true);
    ASSERT_EQ(device.draws.size(), 1u) << "the primitive was made under the old switches";
    EXPECT_EQ(device.calls.front(), S(R::kTextureHandle, 4));
    EXPECT_EQ(device.calls[1], "draw 6 3");
    EXPECT_TRUE(g_HwSwitches.fog);
    EXPECT_TRUE(g_HwSwitches.bilinear);
    EXPECT_EQ(device.states[size_t(R::kFogEnable)], 1u);
    EXPECT_EQ(device.states[size_t(R::kTextureMag)], gfx::kFilterLinear);
    // Unchanged switches touch nothing.
    device.Clear();
    SetHwDetailSwitches(true, true);
    EXPECT_TRUE(device.calls.empty());
    SetHwDetailSwitches(false, false);
    EXPECT_EQ(device.states[size_t(R::kFogEnable)], 0u);
    EXPECT_EQ(device.states[size_t(R::kTextureMin)], gfx::kFilterNearest);
}

// Transparent textures need both drawPrimitive and colourKeyTextures. In alphaModes, bit 8 gives
// stippled alpha and bit 4 numbered effects; 0xF3 has every low-byte bit but these two and gives
// neither.
TEST_F(HwBatchTest, TheDriversRecordGivesItsSwitches) {
    struct Case {
        bool drawPrimitive, colourKeyTextures, force;
        int32_t alphaModes;
        bool transparent, forced, stippled, numbered;
    };
    const Case cases[] = {
        {true, true, false, 0, true, false, false, false},
        {false, true, false, 0, false, false, false, false},  // keyed textures, not drawn as vertices
        {true, false, true, 0, false, true, false, false},
        {true, true, false, 8, true, false, true, false},
        {true, true, false, 4, true, false, false, true},
        {true, true, false, 0xF3, true, false, false, false},
    };
    for (const Case& c : cases) {
        // The switches aren't reset between cases, so a call must also turn off what the case
        // before turned on, as with stippled alpha after the fourth case.
        SetHwDriverSwitches(c.drawPrimitive, c.colourKeyTextures, c.force, c.alphaModes);
        EXPECT_EQ(g_HwSwitches.transparentTextures, c.transparent) << c.alphaModes;
        EXPECT_EQ(g_HwSwitches.forceColourKey, c.forced) << c.alphaModes;
        EXPECT_EQ(g_HwSwitches.stippledAlpha, c.stippled) << c.alphaModes;
        EXPECT_EQ(g_HwSwitches.numberedEffects, c.numbered) << c.alphaModes;
    }
}

// Once the key is managed, both directions are sent: on for the keyed primitive, off for the plain
// one after it. Texture 0 and opaque flags are what a fresh batch assumes, so no other state shows
// up in the list.
TEST_F(HwBatchTest, ColourKeyFollowsTheFlagWhereManaged) {
    g_HwSwitches.forceColourKey = true;
    Commit(3, 0, kBatchColourKeyed);
    Commit(3, 0, 0);
    FlushD3DBatch();
    EXPECT_EQ(device.calls, (std::vector<std::string>{S(RenderState::kColorKeyEnable, 1), "draw 6 3",
                                                      S(RenderState::kColorKeyEnable, 0), "draw 6 3"}));
}

TEST_F(HwBatchTest, PointsAndLinesWriteEveryVertexField) {
    // Leave rubbish in the buffer where the primitives go.
    D3DBatchEntry* junk = D3DBatchReserve();
    // Fills the whole entry with 9s, and the reset gives it back without a commit. The point and
    // the line then land on this memory, and a field they failed to write would show up as 9
    // below.
    for (int i = 0; i < kBatchMaxVertices; ++i) junk->vertices[i] = D3DVertex{9, 9, 9, 9, 9, 9, 9, 9};
    D3DBatchReset();
    // Size 2 is the border: 1.9 becomes a line one pixel long, from x = 10 to 11, while 2.0
    // becomes a square of four vertices with its far corner at (12, 22).
    ASSERT_EQ(D3DBatchPoint(10, 20, 1.9f, 0x123456), 0);
    ASSERT_EQ(D3DBatchPoint(10, 20, 2.0f, 0x123456), 0);
    ASSERT_EQ(D3DBatchLine(1, 2, 3, 4, 0xabcdef), 0);
    FlushD3DBatch();
    ASSERT_EQ(device.draws.size(), 3u);
    EXPECT_EQ(device.draws[0].type, gfx::Primitive::kLineStrip);
    ASSERT_EQ(device.draws[0].vertices.size(), 2u);
    EXPECT_EQ(device.draws[0].vertices[1].sx, 11.0f);
    EXPECT_EQ(device.draws[1].type, gfx::Primitive::kTriangleFan);
    ASSERT_EQ(device.draws[1].vertices.size(), 4u);
    EXPECT_EQ(device.draws[1].vertices[2].sx, 12.0f);
    EXPECT_EQ(device.draws[1].vertices[2].sy, 22.0f);
    EXPECT_EQ(device.draws[2].vertices[1].sy, 4.0f);
    for (const auto& d : device.draws)
        for (const D3DVertex& v : d.vertices) {
            EXPECT_EQ(v.sz, 1.0f);
            EXPECT_EQ(v.rhw, 1.0f);
            EXPECT_EQ(v.tu, 0.0f);
            EXPECT_EQ(v.tv, 0.0f);
            // In Direct3D the top byte of the specular colour carries the vertex fog factor, and
            // 0xff there means no fog.
            EXPECT_EQ(v.specular, 0xff000000u);
            // Callers pass plain RGB; the batch adds the opaque alpha, so 0xabcdef arrives as
            // 0xffabcdef.
            EXPECT_EQ(v.color >> 24, 0xffu);
        }
    EXPECT_EQ(device.draws[2].vertices[0].color, 0xffabcdefu);
}

// Without the hardware renderer there is no entry to fill, so whoever reserves one has to check
// for null. Lines and points pass the refusal on as kBatchOutOfMemory instead of the 0 they return
// on success.
TEST_F(HwBatchTest, SoftwareRendererGetsNoBatchSpace) {
    g_Hardware3D = 0;
    EXPECT_EQ(D3DBatchReserve(), nullptr);
    EXPECT_EQ(D3DBatchLine(0, 0, 1, 1, 0), kBatchOutOfMemory);
    EXPECT_EQ(D3DBatchPoint(0, 0, 4, 0), kBatchOutOfMemory);
}

}  // namespace
