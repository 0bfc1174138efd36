// The generated shape set as the game's readers read it: every type's shape and every
// placed object's block loads, with its levels, propellers and texture sheet; and the
// face order of each view octant draws what a depth buffer would, seen from many sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "aircraft/aircraft_types.h"
#include "render/block_cache.h"
#include "render/flight_palette.h"
#include "render/object_shapes.h"
#include "render/shape_file.h"
#include "render/shape_textures.h"
#include "render/station_views.h"
#include "world/world_files.h"

namespace {

// The placed objects the theaters name (ground.txt) and the cache and terrain blocks.
const int32_t kBlocks[] = {1,   2,   494, 100, 101, 102, 103, 104, 105, 106, 107,  108,
                           109, 110, 111, 112, 113, 114, 115, 990, 991, -8000};

void UseShapeSet() {
    const std::string folder = SKYREN_SHAPES_DIR;
    SetWorldFileOpener([folder](const std::string& name, const char* mode) {
        return std::fopen((folder + "/" + name).c_str(), mode);
    });
}

// The type catalogue and the generated shape set, read as the software renderer reads them.
void UseShapeSetForDrawing() {
    std::string error;
    ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
    UseShapeSet();
    g_Hardware3D = 0;
    FreeAllShapes();
    FreeAllTextures();
    InitTextureCache();
}

std::unique_ptr<ShapeFileHead> ReadGenerated(int32_t number) {
    UseShapeSet();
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

using V3 = std::array<double, 3>;
double Dot3(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A level drawn along a direction (towards the eye, file axes) without perspective, once in
// the octant's order with the back faces left out, as the renderer draws it, and once with
// a depth buffer. Moving parts are left out of both.
struct Comparison {
    int covered = 0;     // pixels some face covers
    int wrong = 0;       // pixels where the order shows a face lying behind another
    int wrongGlass = 0;  // of those, pixels where the nearest face is glass
};

Comparison CompareWithDepth(const ShapeFilePart& part, const V3& eye, uint8_t glass) {
    const V3 u = [&] {
        V3 a = std::abs(eye[2]) < 0.9 ? V3{0, 0, 1} : V3{1, 0, 0};
        V3 c = {eye[1] * a[2] - eye[2] * a[1], eye[2] * a[0] - eye[0] * a[2], eye[0] * a[1] - eye[1] * a[0]};
        const double l = std::sqrt(Dot3(c, c));
        return V3{c[0] / l, c[1] / l, c[2] / l};
    }();
    const V3 v = {eye[1] * u[2] - eye[2] * u[1], eye[2] * u[0] - eye[0] * u[2], eye[0] * u[1] - eye[1] * u[0]};
    double extent = 1;
    for (const auto& p : part.points) extent = std::max({extent, std::abs(double(p.x)), std::abs(double(p.y)), std::abs(double(p.z))});
    constexpr int kSize = 160;
    const double scale = (kSize / 2 - 2) / extent;
    const int o = (eye[1] < 0 ? 1 : 0) | (eye[0] < 0 ? 2 : 0) | (eye[2] < 0 ? 4 : 0);
    std::vector<int> painted(kSize * kSize, -1), nearest(kSize * kSize, -1);
    std::vector<double> paintedDepth(kSize * kSize, 0), depth(kSize * kSize, -1e300);
    // Faces on another face (markings) share its plane: the later one wins a tie.
    std::vector<int> rank(part.faces.size(), 0);
    for (size_t f = 0; f < part.faces.size(); ++f) rank[f] = int(f);
    auto fill = [&](size_t f, auto&& plot) {
        const ShapeFileFace& face = part.faces[f];
        if (face.flags & 0x100) return;
        const V3 n = {double(face.normal[0]), double(face.normal[1]), double(face.normal[2])};
        const double facing = Dot3(n, eye);
        if (!(face.flags & 0x2) && facing <= 0) return;
        if (std::abs(facing) < 1e-3 * std::sqrt(Dot3(n, n))) return;
        std::vector<std::array<double, 2>> q;
        const auto& p0 = part.points[size_t(face.indices[0])];
        const V3 origin = {double(p0.x), double(p0.y), double(p0.z)};
        for (int16_t i : face.indices) {
            const auto& p = part.points[size_t(i)];
            const V3 w = {double(p.x), double(p.y), double(p.z)};
            q.push_back({Dot3(w, u) * scale + kSize / 2, Dot3(w, v) * scale + kSize / 2});
        }
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
        for (const auto& a : q)
            for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], a[size_t(k)]), hi[k] = std::max(hi[k], a[size_t(k)]);
        double area = 0;
        for (size_t i = 0; i < q.size(); ++i) {
            const auto& a = q[i];
            const auto& b = q[(i + 1) % q.size()];
            area += a[0] * b[1] - a[1] * b[0];
        }
        for (int y = std::max(0, int(lo[1])); y <= std::min(kSize - 1, int(hi[1])); ++y)
            for (int x = std::max(0, int(lo[0])); x <= std::min(kSize - 1, int(hi[0])); ++x) {
                const double px = x + 0.5, py = y + 0.5;
                bool inside = true;
                for (size_t i = 0; i < q.size() && inside; ++i) {
                    const auto& a = q[i];
                    const auto& b = q[(i + 1) % q.size()];
                    const double t = (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]);
                    inside = area > 0 ? t >= 0 : t <= 0;
                }
                if (!inside) continue;
                // Depth towards the eye where the pixel's line meets the face's plane.
                const double wx = (px - kSize / 2) / scale, wy = (py - kSize / 2) / scale;
                const V3 w = {u[0] * wx + v[0] * wy, u[1] * wx + v[1] * wy, u[2] * wx + v[2] * wy};
                const double d = Dot3(n, {origin[0] - w[0], origin[1] - w[1], origin[2] - w[2]}) / facing;
                plot(y * kSize + x, d);
            }
    };
    for (const ShapeFileFace* f : part.octants[size_t(o)]) {
        const size_t i = size_t(f - part.faces.data());
        fill(i, [&](int at, double d) { painted[size_t(at)] = int(i), paintedDepth[size_t(at)] = d; });
    }
    for (size_t i = 0; i < part.faces.size(); ++i)
        fill(i, [&](int at, double d) {
            // A later face within a unit of the nearest (a marking on its face) wins.
            if (d > depth[size_t(at)] + 1.0 || (d > depth[size_t(at)] - 1.0 && rank[i] > rank[size_t(std::max(0, nearest[size_t(at)]))])) {
                depth[size_t(at)] = std::max(d, depth[size_t(at)]);
                nearest[size_t(at)] = int(i);
            }
        });
    Comparison c;
    for (size_t at = 0; at < painted.size(); ++at) {
        if (nearest[at] < 0) continue;
        ++c.covered;
        if (painted[at] == nearest[at] || paintedDepth[at] > depth[at] - 2.0) continue;
        ++c.wrong;
        if (part.faces[size_t(nearest[at])].colour == glass) ++c.wrongGlass;
    }
    return c;
}

// The file numbers of the object shapes, one per file.
std::vector<std::pair<int32_t, int32_t>> ObjectShapeFiles() {
    std::vector<std::pair<int32_t, int32_t>> files;  // type, file
    for (int32_t t = 0; t < 62; ++t) {
        const int32_t n = SoftwareShapeNumber(t);
        if (n == 0) continue;
        if (std::none_of(files.begin(), files.end(), [&](const auto& f) { return f.second == n; })) files.push_back({t, n});
    }
    return files;
}

TEST(ShapeSet, EveryTypeAndPlacedObjectLoadsThroughTheGamesReaders) {
    ASSERT_NO_FATAL_FAILURE(UseShapeSetForDrawing());
    for (int32_t t = 2; t < 62; ++t) {
        SCOPED_TRACE("shape type " + std::to_string(t));
        ObjectShape* shape = LoadObjectShape(t);
        ASSERT_NE(shape, nullptr) << "error " << g_ObjectShapeError;
        ASSERT_EQ(shape->levels.size(), 2u);
        const ShapeLevel& near = *shape->levels[0];
        const ShapeLevel& far = *shape->levels[1];
        if (near.faceCount > 60) { EXPECT_LT(far.faceCount, near.faceCount) << "the far level is the coarser"; }
        EXPECT_LE(far.faceCount, near.faceCount);
        for (const ShapeLevel* l : {&near, &far})
            for (const auto& list : l->octants) EXPECT_EQ(int32_t(list.count), l->faceCount);
        const PlaneData* data = GetPlaneData(t);
        const bool flies = data && data->vehicleClass <= kClassGreatWar;
        if (flies) {
            // Aircraft as the period drew them: 110 to about 400 faces near, fewer far.
            EXPECT_GE(near.faceCount, 110);
            EXPECT_LE(near.faceCount, 450);
            const bool jet = data->handling & kHandlingJet;
            // Each engine's propeller: its disc (kind i) and its blades (kind i + 4).
            for (int e = 0; !jet && e < data->engines; ++e)
                for (int kind : {e, e + 4})
                    EXPECT_TRUE(std::any_of(near.moving.begin(), near.moving.end(),
                                            [&](const MovingPartRecord& m) { return m.kind == kind; }))
                        << "engine " << e << " has no part of kind " << kind;
        }
        if (ShapeTypeTextured(t)) { EXPECT_GE(shape->textureSlot, 0) << "its texture sheet"; }
    }
    FreeAllShapes();
    FreeAllTextures();
    InitBlockShapeCache();
    for (int32_t n : kBlocks) {
        BlockShape* b = nullptr;
        EXPECT_EQ(LoadBlockShape(n, &b), 0) << "block " << n;
        if (b) { EXPECT_GT(b->parts[0]->faceCount, 0) << "block " << n; }
    }
    FreeBlockShapeCache();
    SetWorldFileOpener({});
}

// Every colour of the shape set, face paints and texture sheet texels, is one a shape may
// paint with: never the cockpit's ramp, the haze, the sky, nor the grey ramp's entries the
// flight keeps for the sun's disc and the map's ground.
TEST(ShapeSet, EveryShapeColourIsAPaintTheFlightPaletteLeavesToShapes) {
    ASSERT_NO_FATAL_FAILURE(UseShapeSetForDrawing());
    auto check = [](const BlockFace* faces, int32_t count, const std::string& what) {
        for (int32_t f = 0; f < count; ++f) {
            const int32_t c = faces[f].fillColour >> 16;
            EXPECT_TRUE(IsShapePaint(c)) << what << " face " << f << " paints with entry " << c;
        }
    };
    for (int32_t t = 2; t < 62; ++t) {
        ObjectShape* shape = LoadObjectShape(t);
        ASSERT_NE(shape, nullptr) << t;
        for (size_t l = 0; l < shape->levels.size(); ++l)
            check(shape->levels[l]->faces.data(), shape->levels[l]->faceCount,
                  "type " + std::to_string(t) + " level " + std::to_string(l));
        if (shape->textureSlot < 0) continue;
        for (int32_t image : {6, 7}) {
            const TextureImage* tex = SlotTextureImage(shape->textureSlot, image);
            ASSERT_NE(tex, nullptr) << "type " << t << " image " << image;
            int32_t bad = 0, first = -1;
            for (uint8_t texel : tex->texels)
                if (!IsShapePaint(texel)) { ++bad; if (first < 0) first = texel; }
            EXPECT_EQ(bad, 0) << "type " << t << " sheet image " << image << " uses entry " << first;
        }
    }
    FreeAllShapes();
    FreeAllTextures();
    InitBlockShapeCache();
    for (int32_t n : kBlocks) {
        BlockShape* b = nullptr;
        ASSERT_EQ(LoadBlockShape(n, &b), 0) << "block " << n;
        for (int32_t l = 0; l < b->levelCount; ++l)
            check(b->parts[l]->faces, b->parts[l]->faceCount, "block " + std::to_string(n));
    }
    FreeBlockShapeCache();
    SetWorldFileOpener({});
}

// From 48 directions spread over the eight octants, the order of each shape's near level
// shows what a depth buffer shows: fewer than 6 pixels in a hundred differ for any shape,
// fewer than 2 in a hundred over all of them, and seen from above the canopy glass is
// hidden by a face behind it (the wing, the fuselage) in at most one pixel in a hundred.
TEST(ShapeSet, FaceOrderShowsTheNearestFaceFromEverySide) {
    std::mt19937 rng(34);
    std::uniform_real_distribution<double> any(0.15, 1.0);
    std::vector<V3> eyes;
    for (int o = 0; o < 8; ++o)
        for (int k = 0; k < 6; ++k) {
            V3 e = {any(rng) * ((o & 2) ? -1 : 1), any(rng) * ((o & 1) ? -1 : 1), any(rng) * ((o & 4) ? -1 : 1)};
            const double l = std::sqrt(Dot3(e, e));
            eyes.push_back({e[0] / l, e[1] / l, e[2] / l});
        }
    long covered = 0, wrong = 0;
    for (const auto& [type, file] : ObjectShapeFiles()) {
        auto head = ReadGenerated(file);
        ASSERT_NE(head, nullptr) << file;
        const ShapeFilePart& part = *head->parts[0];
        long fileCovered = 0, fileWrong = 0;
        for (const V3& eye : eyes) {
            const Comparison c = CompareWithDepth(part, eye, 0x75);
            fileCovered += c.covered;
            fileWrong += c.wrong;
            covered += c.covered;
            wrong += c.wrong;
            if (eye[2] > 0.3) {
                EXPECT_LE(c.wrongGlass * 100, c.covered) << "file " << file << " seen from " << eye[0] << ' ' << eye[1] << ' ' << eye[2]; }
        }
        EXPECT_LT(fileWrong * 100, fileCovered * 6) << "file " << file;
        std::printf("file %d: %.2f%% of its pixels differ\n", file, 100.0 * double(fileWrong) / double(std::max(1L, fileCovered)));
    }
    std::printf("face order against a depth buffer: %ld of %ld pixels differ\n", wrong, covered);
    EXPECT_LT(wrong * 1000, covered * 9);
}

// Every national marking of every shape (a face in a marking colour lying in the plane of
// a face of another colour, facing the same way, inside its outline) is drawn after the
// face it lies on, in every octant that sees it.
TEST(ShapeSet, MarkingsLieOnTheirFacesAndComeAfterThem) {
    int markings = 0;
    for (const auto& [type, file] : ObjectShapeFiles()) {
        auto head = ReadGenerated(file);
        ASSERT_NE(head, nullptr) << file;
        const ShapeFilePart& p = *head->parts[0];
        auto point = [&](int16_t i) { return V3{double(p.points[size_t(i)].x), double(p.points[size_t(i)].y), double(p.points[size_t(i)].z)}; };
        for (size_t base = 0; base < p.faces.size(); ++base) {
            const ShapeFileFace& b = p.faces[base];
            if (b.flags & 0x102) continue;
            const V3 n = {b.normal[0] / 1024.0, b.normal[1] / 1024.0, b.normal[2] / 1024.0};
            const V3 o = point(b.indices[0]);
            for (size_t m = 0; m < p.faces.size(); ++m) {
                const ShapeFileFace& f = p.faces[m];
                auto marking = [](uint8_t c) { return c == 0x0D || c == 0x69 || c == 0x86 || c == 0x39 || c == 0x01; };
                if (m == base || !marking(f.colour) || marking(b.colour) || (f.flags & 0x102) ||
                    !std::equal(std::begin(f.normal), std::end(f.normal), std::begin(b.normal)))
                    continue;
                bool on = true;
                V3 c = {0, 0, 0};
                for (int16_t i : f.indices) {
                    const V3 q = point(i);
                    on = on && std::abs(Dot3(n, {q[0] - o[0], q[1] - o[1], q[2] - o[2]})) < 1.5;
                    for (int k = 0; k < 3; ++k) c[size_t(k)] += q[size_t(k)] / double(f.indices.size());
                }
                if (!on) continue;
                // The marking's centre inside the face's outline.
                bool inside = true;
                for (size_t i = 0; i < b.indices.size() && inside; ++i) {
                    const V3 a = point(b.indices[i]), z = point(b.indices[(i + 1) % b.indices.size()]);
                    const V3 e = {z[0] - a[0], z[1] - a[1], z[2] - a[2]};
                    const V3 x = {e[1] * n[2] - e[2] * n[1], e[2] * n[0] - e[0] * n[2], e[0] * n[1] - e[1] * n[0]};
                    V3 mid = {0, 0, 0};
                    for (int16_t j : b.indices)
                        for (int k = 0; k < 3; ++k) mid[size_t(k)] += point(j)[size_t(k)] / double(b.indices.size());
                    const double sc = Dot3(x, {c[0] - a[0], c[1] - a[1], c[2] - a[2]});
                    const double sm = Dot3(x, {mid[0] - a[0], mid[1] - a[1], mid[2] - a[2]});
                    inside = sc * sm >= 0;
                }
                if (!inside) continue;
                auto area = [&](const ShapeFileFace& g) {
                    V3 sum = {0, 0, 0};
                    for (size_t i = 0; i < g.indices.size(); ++i) {
                        const V3 a = point(g.indices[i]), z = point(g.indices[(i + 1) % g.indices.size()]);
                        sum = {sum[0] + a[1] * z[2] - a[2] * z[1], sum[1] + a[2] * z[0] - a[0] * z[2], sum[2] + a[0] * z[1] - a[1] * z[0]};
                    }
                    return std::sqrt(Dot3(sum, sum)) / 2;
                };
                if (area(f) > 0.97 * area(b)) continue;
                ++markings;
                for (int oct = 0; oct < 8; ++oct) {
                    if (!Faces(p, oct, int(base))) continue;
                    EXPECT_LT(Position(p, oct, int(base)), Position(p, oct, int(m)))
                        << "file " << file << " marking " << m << " on face " << base << ", octant " << oct;
                }
            }
        }
    }
    EXPECT_GT(markings, 300);
}

// Decals lie on their faces and come after them: the house's door and windows after its
// front wall, from every octant that sees the wall.
TEST(ShapeSet, HouseDrawsDoorAndWindowsAfterItsWallAndHasARedRoof) {
    auto house = ReadGenerated(10101);
    ASSERT_NE(house, nullptr);
    const ShapeFilePart& p = *house->parts[0];
    // Faces in source order: the front wall 0 (-y, a long wall: the roof's ridge runs
    // across), the back 1, the gables 2-3, the roof 4-5, door 6, windows 7-9 on the front.
    ASSERT_EQ(p.faces.size(), 10u);
    ExpectDrawnAfter(p, {{"door", 0, 6}, {"left window", 0, 7}, {"right window", 0, 8}, {"upper window", 0, 9}});
    for (int f : {6, 7, 8, 9})
        for (const auto& i : p.faces[size_t(f)].indices)
            EXPECT_EQ(p.points[size_t(i)].y, p.points[size_t(p.faces[0].indices[0])].y) << "face " << f << " on the wall";
    for (int f : {4, 5}) EXPECT_EQ(p.faces[size_t(f)].colour >> 4, kRampRed) << "roof face " << f << " red";
}

// Object shapes lie along their heading: the nose along file +x (the propeller of a single
// engine at the front, on the centre line), the wings mirrored across the x-z plane, a
// vehicle and the falling bomb longer along x than across. The drawing turns file +x onto
// the flight path.
TEST(ShapeSet, ObjectShapesLieWithTheirNoseAlongFileX) {
    std::string error;
    ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
    int propellers = 0, vehicles = 0;
    for (const auto& [type, file] : ObjectShapeFiles()) {
        const PlaneData* data = GetPlaneData(type);
        if (!data) continue;
        SCOPED_TRACE("shape type " + std::to_string(type) + ", file " + std::to_string(file));
        auto head = ReadGenerated(file);
        ASSERT_NE(head, nullptr);
        const ShapeFilePart& p = *head->parts[0];
        double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
        for (const ShapeFilePoint& q : p.points) {
            const double v[3] = {double(q.x), double(q.y), double(q.z)};
            for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
        }
        const double length = hi[0] - lo[0], width = hi[1] - lo[1];
        if (data->vehicleClass <= kClassGreatWar) {
            EXPECT_NEAR(hi[1], -lo[1], 0.03 * width) << "the wings mirrored across file y = 0";
            if (data->engines != 1 || (data->handling & kHandlingJet)) continue;
            // The first engine's propeller disc (moving part of kind 0).
            V3 c = {0, 0, 0};
            int n = 0;
            for (const ShapeFileFace& f : p.faces) {
                if (!(f.flags & 0x100) || f.movingPart >= p.moving.size() || p.moving[f.movingPart].kind != 0) continue;
                for (int16_t i : f.indices) {
                    c[0] += p.points[size_t(i)].x, c[1] += p.points[size_t(i)].y, c[2] += p.points[size_t(i)].z;
                    ++n;
                }
            }
            ASSERT_GT(n, 0) << "a propeller disc";
            EXPECT_GT(c[0] / n, hi[0] - 0.15 * length) << "the propeller at the front (+x)";
            EXPECT_LT(std::abs(c[1] / n), 0.02 * width) << "the propeller on the centre line";
            ++propellers;
        } else if (type == 9 || type == 30 || type == 32 || type == 34 || type == 35) {
            EXPECT_GT(length, 1.3 * width) << "a vehicle runs along file x";
            ++vehicles;
        }
    }
    EXPECT_GT(propellers, 20);
    EXPECT_EQ(vehicles, 5);
    auto bomb = ReadGenerated(2000);
    ASSERT_NE(bomb, nullptr);
    double ext[3] = {0, 0, 0};
    for (const ShapeFilePoint& q : bomb->parts[0]->points)
        ext[0] = std::max(ext[0], std::abs(double(q.x))), ext[1] = std::max(ext[1], std::abs(double(q.y)));
    EXPECT_GT(ext[0], 2.5 * ext[1]) << "the bomb falls along file x";
}

// Seen from above from any side, no pixel of the fighter's canopy is hidden by a face
// behind it (the wing under it, the fuselage beside it).
TEST(ShapeSet, FighterDrawsItsCanopyOverTheWingFromAbove) {
    auto fighter = ReadGenerated(1003);
    ASSERT_NE(fighter, nullptr);
    const ShapeFilePart& p = *fighter->parts[0];
    int glass = 0;
    for (const ShapeFileFace& f : p.faces) glass += f.colour == 0x75;
    ASSERT_GE(glass, 6);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> any(-1.0, 1.0);
    for (int k = 0; k < 24; ++k) {
        V3 e = {any(rng), any(rng), 0.4 + std::abs(any(rng))};
        const double l = std::sqrt(Dot3(e, e));
        e = {e[0] / l, e[1] / l, e[2] / l};
        // The eye given with x to the fighter's right and y forward, in file axes (x forward,
        // y left).
        const Comparison c = CompareWithDepth(p, V3{e[1], -e[0], e[2]}, 0x75);
        EXPECT_GT(c.covered, 1000);
        EXPECT_EQ(c.wrongGlass, 0) << "seen from " << e[0] << ' ' << e[1] << ' ' << e[2];
    }
}

}  // namespace

// Every crew station of a multi-crew aircraft has its eye in the station table beside the
// shapes, inside the aircraft's shape; a tail gunner sits aft and looks back.
TEST(ShapeSet, EveryCrewStationOfAnAircraftHasItsEyeInsideTheShape) {
    ASSERT_NO_FATAL_FAILURE(UseShapeSetForDrawing());
    std::FILE* f = std::fopen((std::string(SKYREN_SHAPES_DIR) + "/" + kStationViewsFile).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> bytes(1 << 16);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    std::vector<StationViewEntry> table;
    ASSERT_TRUE(ParseStationViews(bytes.data(), bytes.size(), &table));
    int crews = 0;
    for (int32_t t = 2; t < 62; ++t) {
        const PlaneData* data = GetPlaneData(t);
        const std::vector<uint8_t>& codes = GetPlaneTypeEntry(t).crewStations;
        if (!data || data->vehicleClass > kClassGreatWar || codes.size() < 2) continue;
        SCOPED_TRACE("type " + std::to_string(t));
        ++crews;
        ObjectShape* shape = LoadObjectShape(t);
        ASSERT_NE(shape, nullptr);
        // The shape's extent along its body axes (nose, left, up).
        std::array<int32_t, 3> lo{}, hi{};
        for (const ShapePoint& p : shape->levels[0]->points) {
            const int32_t v[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) lo[size_t(k)] = std::min(lo[size_t(k)], v[k]), hi[size_t(k)] = std::max(hi[size_t(k)], v[k]);
        }
        for (size_t s = 1; s < codes.size(); ++s) {
            SCOPED_TRACE("station " + std::to_string(s) + " (code " + std::to_string(codes[s]) + ")");
            const auto it = std::find_if(table.begin(), table.end(), [&](const StationViewEntry& e) {
                return e.shapeFile == SoftwareShapeNumber(t) && e.station == int(s);
            });
            ASSERT_NE(it, table.end());
            const StationView& v = it->view;
            for (int k = 0; k < 3; ++k) {
                const int32_t eye = v.eyeSoftware[k] * 2 / 3;
                EXPECT_GE(eye, lo[size_t(k)]) << "axis " << k;
                EXPECT_LE(eye, hi[size_t(k)]) << "axis " << k;
                EXPECT_EQ(v.eyeHardware[k], v.eyeSoftware[k]);
            }
            if (codes[s] == 4) {
                EXPECT_LT(v.eyeSoftware[0], 0) << "the tail gunner sits aft";
                EXPECT_EQ(v.headingOffset, 1800);
            }
        }
    }
    EXPECT_GE(crews, 10);
    FreeAllShapes();
    SetWorldFileOpener({});
}
