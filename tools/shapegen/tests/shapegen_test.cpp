// The drawing order and colours of the generated shape set, as the shape reader reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "render/shape_file.h"
#include "world/world_files.h"

namespace {

std::unique_ptr<ShapeFileHead> ReadGenerated(int32_t number) {
    const std::string folder = SKYREN_SHAPES_DIR;
    SetWorldFileOpener([folder](const std::string& name, const char* mode) {
        return std::fopen((folder + "/" + name).c_str(), mode);
    });
    int32_t error = 0;
    auto head = ReadShapeFileNumber(number, 4, &error);
    SetWorldFileOpener({});
    return head;
}

// Where face f comes in the octant's drawing order.
size_t Position(const ShapeFilePart& part, int o, int f) {
    const auto& list = part.octants[size_t(o)];
    return size_t(std::find(list.begin(), list.end(), &part.faces[size_t(f)]) - list.begin());
}

// Whether face f turns towards an eye in octant o (the eye lying at model x < 0 for bit 0,
// model y > 0 for bit 1, z < 0 for bit 2; model axes are file y, -file x, z): only then is
// it drawn, and only then does its place in the order matter.
bool Faces(const ShapeFilePart& part, int o, int f) {
    const int32_t* n = part.faces[size_t(f)].normal;  // file axes
    const int32_t ex = (o & 1) ? -1 : 1, ey = (o & 2) ? 1 : -1, ez = (o & 4) ? -1 : 1;
    return -ey * n[0] + ex * n[1] + ez * n[2] > 0;
}

struct Order {
    const char* what;
    int first, then;
};

// In every octant that sees both faces of a pair, the first is drawn before the second.
void ExpectDrawnAfter(const ShapeFilePart& part, const std::vector<Order>& orders) {
    int checked = 0;
    for (int o = 0; o < 8; ++o) {
        ASSERT_EQ(part.octants[size_t(o)].size(), part.faces.size());
        for (const Order& k : orders) {
            if (!Faces(part, o, k.first) || !Faces(part, o, k.then)) continue;
            ++checked;
            EXPECT_LT(Position(part, o, k.first), Position(part, o, k.then)) << k.what << ", octant " << o;
        }
    }
    EXPECT_GE(checked, int(orders.size()));
}

TEST(ShapeSet, HouseDrawsDoorAndWindowsAfterItsWallAndHasARedRoof) {
    auto house = ReadGenerated(1032);
    ASSERT_NE(house, nullptr);
    const ShapeFilePart& p = *house->parts[0];
    ASSERT_EQ(p.faces.size(), 12u);
    // Faces in source order: walls 0-3 (0 the front), roof 4 and 6, gables 5 and 7, floor 8,
    // door 9, windows 10 and 11 on the front wall.
    ExpectDrawnAfter(p, {{"door", 0, 9}, {"left window", 0, 10}, {"right window", 0, 11}});
    for (int f : {4, 6}) EXPECT_EQ(p.faces[size_t(f)].colour >> 4, 1) << "roof face " << f << " red";
    for (int f : {5, 7}) EXPECT_EQ(p.faces[size_t(f)].colour >> 4, 13) << "gable " << f << " beige";
}

TEST(ShapeSet, FighterDrawsItsFuselageTopAndCanopyAfterTheWing) {
    auto fighter = ReadGenerated(1003);
    ASSERT_NE(fighter, nullptr);
    const ShapeFilePart& p = *fighter->parts[0];
    // Faces in source order: nose 0-3, fuselage 4-8 (4 the top), spinner 9-12, canopy
    // 13-16, wing 17-22 (17 the top), tailplane, fin, propeller.
    ASSERT_EQ(p.faces.size(), 28u);
    ExpectDrawnAfter(p, {{"fuselage top", 17, 4},
                         {"canopy front", 17, 13},
                         {"canopy right", 17, 14},
                         {"canopy back", 17, 15},
                         {"canopy left", 17, 16},
                         {"canopy on the fuselage", 4, 15}});
}

}  // namespace
