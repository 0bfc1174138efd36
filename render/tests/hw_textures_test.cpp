/*
 * Checks how textures are stored, handed out and evicted by CTextureManager, and how bitmap files
 * become texels and colours. Textures are added by id, and each draw then asks for a handle. In
 * pool mode a miss uploads the texture into one of a fixed number of device textures, and
 * FrameStep ends the frame so that those entries can be reused; in system memory mode each texture
 * has a handle of its own. Init must come first and makes the manager the global active one until
 * Release. The file tests write bitmaps to the temporary folder and expect 256 x 256 texels with
 * 0xRRGGBB colours back.
 */
#include "render/hw_textures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "testsupport/bmp_writer.h"
#include "testsupport/recording_device.h"

namespace {

using gfx::RecordingDevice;

// The manager is declared after the device it is given in Init, so it is destroyed first. One
// texel buffer and one palette serve every id, as these tests tell textures apart by id and
// handle, not by content.
class HwTexturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        texels.assign(gfx::kTextureSize * gfx::kTextureSize, 3);
        palette.fill(0x123456);
    }
    // An initialised manager in pool mode with `pool` pool textures.
    void StartPool(int pool) {
        device.textureBits = 8;
        // An 8-bit texture takes 256 x 256 = 65536 bytes and the pool stays one texture short of
        // the free memory, so room for five gives a pool of four.
        device.freeTextureMemory = int64_t(pool + 1) * 65536;
        ASSERT_EQ(manager.Init(&device, true, false), 0);
        ASSERT_EQ(manager.PoolCount(), pool);
    }
    int32_t Add(int32_t id) { return manager.AddTexture(id, texels.data(), palette.data()); }

    RecordingDevice device;
    CTextureManager manager;
    std::vector<uint8_t> texels;
    std::array<uint32_t, 256> palette{};
};

TEST_F(HwTexturesTest, PoolSizeFollowsFreeMemoryAndFormat) {
    struct Case {
        int bits;
        int64_t memory;
        int room;
        int pool;
    };
    // At 8 bits 2097152 bytes hold 32 textures, giving 31; at 16 bits they hold 16, giving 15.
    // Ample memory stops at 112, and less than one whole texture gives an empty pool, with which
    // Init still succeeds.
    const Case cases[] = {
        {8, 2097152, 1000, 31}, {16, 2097152, 1000, 15}, {8, 64 << 20, 1000, 112},
        {8, 2097152, 10, 10},  // the device runs out first
        {16, 65536, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits * 1000000 + c.memory);
        RecordingDevice d;
        d.textureBits = c.bits;
        d.freeTextureMemory = c.memory;
        d.textureRoom = c.room;
        CTextureManager m;
        ASSERT_EQ(m.Init(&d, true, false), 0);
        EXPECT_EQ(m.PoolCount(), c.pool);
    }
}

TEST_F(HwTexturesTest, OneActiveManagerAtATime) {
    StartPool(4);
    EXPECT_EQ(g_pTextureManager, &manager);
    CTextureManager second;
    EXPECT_EQ(second.Init(&device, true, false), kTextureFail);
    // A second Init fails on the active manager too, not just on another one; only Release clears
    // the global pointer.
    EXPECT_EQ(manager.Init(&device, true, false), kTextureFail);
    manager.Release();
    EXPECT_EQ(g_pTextureManager, nullptr);
    EXPECT_EQ(device.released, 4);
}

TEST_F(HwTexturesTest, TheHundredAndTwentyNinthTextureFailsAndLoadedIdsLoadNothing) {
    StartPool(4);
    for (int i = 0; i < 128; ++i) ASSERT_EQ(Add(200 + i), 1) << i;
    // A loaded id succeeds even with the table full and adds no entry, whereas a new id then
    // fails.
    EXPECT_EQ(Add(200), 1) << "an id already loaded";
    EXPECT_EQ(manager.TextureCount(), 128);
    EXPECT_EQ(Add(999), 0);
    // One entry longer than the limit and filled with a marker, so a write past the 128th id would
    // show.
    std::array<int32_t, 129> ids;
    ids.fill(-5);
    EXPECT_EQ(manager.ListTextureIds(ids.data()), 1);
    EXPECT_EQ(ids[0], 200);
    EXPECT_EQ(ids[127], 327);
    EXPECT_EQ(ids[128], -5) << "no terminating 0 after 128";
    EXPECT_EQ(manager.ListTextureIds(nullptr), 0);
}

TEST_F(HwTexturesTest, ListEndsWithZeroBelowTheLimit) {
    StartPool(2);
    Add(101);
    Add(250);
    // Filled with -1 so that the closing 0 must have been written by the call.
    int32_t ids[4] = {-1, -1, -1, -1};
    manager.ListTextureIds(ids);
    EXPECT_EQ(ids[0], 101);
    EXPECT_EQ(ids[1], 250);
    EXPECT_EQ(ids[2], 0);
}

// The pool is smaller than the number of textures asked for. An upload does not count as a use,
// only later requests that find the texture do, so 201, asked for once, stands at 0 and 202, asked
// for three times, at 2.
TEST_F(HwTexturesTest, FullPoolGivesNoHandleToTheSurplusAndEvictsTheLeastUsedNextFrame) {
    StartPool(3);
    for (int id : {201, 202, 203, 204, 205, 206, 207}) Add(id);
    // Frame 1: three textures fill the pool; 202 is used most, 201 least, 203 in between.
    const uint32_t h201 = manager.GetTextureHandle(201);
    const uint32_t h202 = manager.GetTextureHandle(202);
    const uint32_t h203 = manager.GetTextureHandle(203);
    EXPECT_NE(h201, 0u);
    EXPECT_EQ(manager.GetTextureHandle(202), h202);
    EXPECT_EQ(manager.GetTextureHandle(202), h202);
    EXPECT_EQ(manager.GetTextureHandle(203), h203);
    // Until this step the entries filled in the frame cannot be taken over, since primitives
    // already drawn with a handle rely on its contents.
    manager.FrameStep();
    // Frame 2: use counts 201:0, 202:2, 203:1. New textures take 201's entry, then 203's,
    // then 202's; a fourth new one in the same frame gets no handle.
    EXPECT_EQ(manager.GetTextureHandle(204), h201);
    EXPECT_EQ(manager.GetTextureHandle(205), h203);
    EXPECT_EQ(manager.GetTextureHandle(206), h202);
    EXPECT_EQ(manager.GetTextureHandle(207), 0u);
    EXPECT_EQ(manager.GetTextureHandle(201), 0u) << "evicted, and nothing left this frame";
    EXPECT_EQ(manager.GetTextureHandle(204), h201) << "uploaded this frame: found";
    manager.FrameStep();
    // Frame 3: counts 204:1, 206:0 (pool entry 1), 205:0 (pool entry 2): of the two unused,
    // the earlier pool entry goes first.
    EXPECT_EQ(manager.GetTextureHandle(207), h202);
    EXPECT_EQ(manager.PoolOwner(1), 207);
    EXPECT_EQ(manager.GetTextureHandle(999), 0u) << "never loaded";
}

TEST_F(HwTexturesTest, UploadsHappenOnlyOnAMiss) {
    StartPool(2);
    Add(300);
    // Forgets the calls made by Init and Add, leaving just those caused by asking for handles.
    device.Clear();
    const uint32_t h = manager.GetTextureHandle(300);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(manager.GetTextureHandle(300), h);
    EXPECT_EQ(device.calls, (std::vector<std::string>{"load " + std::to_string(h)}));
}

TEST_F(HwTexturesTest, SystemMemoryModeHandsOutEachTexturesOwnHandle) {
    device.textureBits = 16;
    ASSERT_EQ(manager.Init(&device, false, true), 0);
    EXPECT_EQ(manager.PoolCount(), 0);
    Add(101);
    Add(102);
    device.Clear();
    const uint32_t a = manager.GetTextureHandle(101), b = manager.GetTextureHandle(102);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(manager.GetTextureHandle(101), a);
    EXPECT_TRUE(device.calls.empty()) << "nothing uploaded at draw time";
    // With no pool, Release gives back one device texture for each texture added.
    manager.Release();
    EXPECT_EQ(device.released, 2);
}

TEST_F(HwTexturesTest, NothingLoadsBeforeInit) {
    EXPECT_EQ(Add(200), 0);
    EXPECT_EQ(manager.GetTextureHandle(200), 0u);
    EXPECT_EQ(LoadTextureById(200, 0), 0);
}

// An 8-bit bitmap of w x h with index (x + y) & 255 and a grey palette; topDown: negative
// height.
std::vector<uint8_t> HwTexBitmap(int w, int h, bool topDown) {
    // Bitmap rows are padded to a multiple of four bytes: a width of 30 takes 32 bytes, while 300
    // needs no padding.
    const int stride = (w + 3) & ~3;
    // File header, info header and 256 colours of four bytes each put the pixels at byte 1078.
    const uint32_t bits = 14 + 40 + 1024;
    std::vector<uint8_t> f(bits + size_t(stride) * h, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, uint32_t(f.size()));
    put32(10, bits);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(topDown ? -h : h));
    f[26] = 1;
    f[28] = 8;
    // Colours are stored blue, green, red. Red runs backwards, so a reader that swaps red and blue
    // is caught: entry 1 must read as 0xfe0101.
    for (int i = 0; i < 256; ++i) f[54 + 4 * i] = f[55 + 4 * i] = uint8_t(i), f[56 + 4 * i] = uint8_t(255 - i);
    for (int y = 0; y < h; ++y) {
        // Bottom-up files store the last row first, so row 0 of a 7-row picture is file row 6.
        const int fileRow = topDown ? y : h - 1 - y;
        for (int x = 0; x < w; ++x) f[bits + size_t(fileRow) * stride + x] = uint8_t((x + y) & 255);
    }
    return f;
}

// The textures the game's tools write (effectgen's 256 x 256 8-bit bitmaps) read back as
// written: seeded random texels and colour tables, bottom-up as the tool writes them.
TEST(HwTextureFile, WrittenTexturesReadBackAsWritten) {
    const std::string path = ::testing::TempDir() + "hw_texture_property.bmp";
    // A fixed seed makes a failing round repeatable.
    std::mt19937 random(38);
    for (int round = 0; round < 12; ++round) {
        testsupport::BmpImage image;
        image.width = image.height = 256;
        // Rounds 0, 3, 6 and 9 are top-down, the other eight bottom-up.
        image.topDown = round % 3 == 0;
        image.colours.resize(256);
        for (auto& c : image.colours) c = {uint8_t(random()), uint8_t(random()), uint8_t(random())};
        image.pixels.resize(256 * 256);
        for (auto& p : image.pixels) p = uint8_t(random());
        const std::string bytes = testsupport::WriteWindowsBmp(image);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is read.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        std::vector<uint8_t> texels;
        std::array<uint32_t, 256> palette{};
        ASSERT_TRUE(ReadTextureBitmap(path, &texels, &palette)) << round;
        ASSERT_EQ(texels, image.pixels) << round;
        for (size_t i = 0; i < 256; ++i)
            ASSERT_EQ(palette[i], uint32_t(image.colours[i][0]) << 16 | uint32_t(image.colours[i][1]) << 8 | image.colours[i][2])
                << round << " " << i;
    }
    std::remove(path.c_str());
}

TEST(HwTextureFile, ReadsTheTopLeftOfBothRowOrders) {
    const std::string path = ::testing::TempDir() + "hw_texture_test.bmp";
    for (bool topDown : {false, true}) {
        // One size exceeds 256 both ways and must be cropped; the other is smaller both ways and
        // must be filled up with zeros.
        for (auto [w, h] : {std::pair{300, 270}, std::pair{30, 7}}) {
            SCOPED_TRACE(w * 10 + topDown);
            const auto f = HwTexBitmap(w, h, topDown);
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), f.size());
            std::vector<uint8_t> texels;
            std::array<uint32_t, 256> palette{};
            ASSERT_TRUE(ReadTextureBitmap(path, &texels, &palette));
            ASSERT_EQ(texels.size(), 65536u);
            EXPECT_EQ(texels[5 * 256 + 3], 8);
            // The last pixel of the 30 x 7 picture, which a wrong stride or row order would
            // misplace.
            EXPECT_EQ(texels[6 * 256 + 29], (6 + 29) & 255);
            // The far corner lies inside the large picture, giving 254, and outside the small one,
            // giving 0.
            EXPECT_EQ(texels[255 * 256 + 255], w > 255 && h > 255 ? (510 & 255) : 0);
            EXPECT_EQ(palette[1], 0xfe0101u);
        }
    }
    // Damaged files are refused, not read past their end.
    auto f = HwTexBitmap(64, 64, false);
    // Each entry spoils one thing in a valid file: missing pixel bytes, the bit depth at byte 28,
    // the compression at byte 30, the high byte of the pixel offset, or a cut inside the info
    // header.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> bad = {
        {"truncated", std::vector<uint8_t>(f.begin(), f.end() - 100)},
        {"24-bit", [&] { auto g = f; g[28] = 24; return g; }()},
        {"compressed", [&] { auto g = f; g[30] = 1; return g; }()},
        {"bits offset past the end", [&] { auto g = f; g[13] = 0x7f; return g; }()},
        {"header", std::vector<uint8_t>(f.begin(), f.begin() + 20)},
    };
    for (const auto& [name, bytes] : bad) {
        SCOPED_TRACE(name);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        std::vector<uint8_t> texels;
        std::array<uint32_t, 256> palette{};
        EXPECT_FALSE(ReadTextureBitmap(path, &texels, &palette));
    }
    std::vector<uint8_t> texels;
    std::array<uint32_t, 256> palette{};
    EXPECT_FALSE(ReadTextureBitmap(path + ".missing", &texels, &palette));
    std::remove(path.c_str());
}

}  // namespace
