// The flight palette's entries 16..31 are the cockpit's: each cockpit art archive replaces
// them with its own colours. The generated shape set (faces and texture sheets) and the
// effect pictures must therefore never draw with them, or a red roof, a national marking or
// a flame would show in the colours of whatever cockpit the player sits in.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/flight_palette.h"
#include "render/shape_file.h"
#include "render/sprite_animations.h"
#include "world/world_files.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> FlightPaletteReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts the faces of a shape file head (every part, every attached face) in 16..31.
int CockpitColouredFaces(const ShapeFileHead& head) {
    int n = 0;
    for (const auto& part : head.parts)
        for (const ShapeFileFace& f : part->faces)
            for (const ShapeFileFace* a = &f; a; a = a->attached.get()) n += IsCockpitColour(a->colour);
    return n;
}

TEST(FlightPalette, TheCockpitsEntriesAreSixteenToThirtyOneAndTheSceneKeepsItsRamps) {
    const PaletteBuffer& p = BuiltInFlightPalette();
    EXPECT_EQ(p.count, 256);
    EXPECT_TRUE(IsCockpitColour(16));
    EXPECT_TRUE(IsCockpitColour(31));
    EXPECT_FALSE(IsCockpitColour(15));
    EXPECT_FALSE(IsCockpitColour(32));
    // The red ramp is red from its middle up; the haze and sky ramps are the scene's.
    for (int step = 6; step < 16; ++step) {
        const uint8_t* c = p.rgb[FlightColour(kRampRed, step)];
        EXPECT_GT(c[0], 2 * c[1]) << "red step " << step;
        EXPECT_GT(c[0], 2 * c[2]) << "red step " << step;
    }
    EXPECT_GT(p.rgb[FlightColour(kRampSky, 0)][2], p.rgb[FlightColour(kRampSky, 0)][0]);
    // The built-in cockpit colours are those every cockpit archive gives in its order:
    // black ink, white card, red, leather (the help cards use them).
    EXPECT_EQ(p.rgb[16][0], 8);
    EXPECT_EQ(p.rgb[17][0], 236);
    EXPECT_EQ(p.rgb[28][0], 176);
    EXPECT_EQ(p.rgb[31][0], 112);
}

TEST(FlightPalette, NoShapeFaceOrTextureSheetOfTheShapeSetUsesTheCockpitsEntries) {
    const std::string folder = SKYREN_SHAPES_DIR;
    SetWorldFileOpener([folder](const std::string& name, const char* mode) {
        return std::fopen((folder + "/" + name).c_str(), mode);
    });
    int shapes = 0, sheets = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const fs::path& path = entry.path();
        const std::string stem = path.stem().string();
        if (path.extension() == ".bsf" && !stem.empty() && stem.find_first_not_of("0123456789") == std::string::npos) {
            int32_t error = 0;
            auto head = ReadShapeFileNumber(std::stoi(stem), 4, &error);
            ASSERT_NE(head, nullptr) << path << " error " << error;
            EXPECT_EQ(CockpitColouredFaces(*head), 0) << path.filename() << " has faces in the cockpit's colours";
            ++shapes;
        } else if (path.extension() == ".DIB" || path.extension() == ".dib") {
            // An 8-bit picture: its pixels from the offset the file head gives.
            const std::vector<uint8_t> b = FlightPaletteReadAll(path);
            ASSERT_GT(b.size(), 54u) << path;
            ASSERT_EQ(b[28], 8) << path << " is not an 8-bit picture";
            const size_t at = size_t(b[10]) | size_t(b[11]) << 8 | size_t(b[12]) << 16;
            int bad = 0;
            for (size_t i = at; i < b.size(); ++i) bad += IsCockpitColour(b[i]);
            EXPECT_EQ(bad, 0) << path.filename() << " has pixels in the cockpit's colours";
            ++sheets;
        }
    }
    SetWorldFileOpener({});
    EXPECT_GT(shapes, 60);
    EXPECT_EQ(sheets, 8);
}

TEST(FlightPalette, NoEffectPictureUsesTheCockpitsEntries) {
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(SKYREN_EFFECTS_DIR)) {
        if (entry.path().extension() != ".anm") continue;
        const std::vector<uint8_t> bytes = FlightPaletteReadAll(entry.path());
        AnimationDef def;
        std::string reason;
        ASSERT_TRUE(ParseAnimation(bytes.data(), bytes.size(), &def, &reason)) << entry.path() << ": " << reason;
        int bad = 0;
        for (uint8_t v : def.frames) bad += IsCockpitColour(v);
        EXPECT_EQ(bad, 0) << entry.path().filename() << " has pixels in the cockpit's colours";
        ++pictures;
    }
    EXPECT_EQ(pictures, 9);
}

}  // namespace
