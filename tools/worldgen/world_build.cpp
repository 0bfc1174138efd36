/*
 * Builds the game-side files of a theater in memory, as a map from file name to contents.
 * BuildTheater makes the relief shapes tile by tile, then the sites, atolls and railways, then the
 * zone map, and hands over the result only when all of it succeeded. What stands in the world is
 * usually two records under one id, an object and a placement; the placement names its shape
 * through a shared block table. The shapes of buildings and ships come from StructureShapes:
 * BuildStructureBlocks writes them out, while BuildTheater only measures them, so both must work
 * at the same scale.
 */
#include "tools/worldgen/world_build.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "render/flight_palette.h"
#include "testsupport/bsf_writer.h"
#include "testsupport/world_writers.h"
#include "world/theater.h"

namespace worldgen {

namespace {

using testsupport::BsfFace;
using testsupport::BsfPart;
using testsupport::BsfPoint;
using testsupport::BsfShape;

// Palette colours: ramp in the high nibble, step in the low one (0 grey, 4 lime, 5 green,
// 6 red, 7 sky blue, 12 olive, 13 beige, 15 tan; ramp 1 is the cockpit's, ramps 10 and 11
// the flight's haze and sky: render/flight_palette.h).
uint8_t Colour(int ramp, int step) { return uint8_t((ramp << 4) | std::clamp(step, 0, 15)); }

struct Vec {
    double x, y, z;
};
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A shape level under construction: faces over points, each face's normal from its first
// three points (faces are given counter-clockwise seen from outside), 1024 long. Points are
// given in the world's axes (x east, y north, z up); a shape file holds them turned a
// quarter turn (file x = -y, file y = x), which the block loader turns back.
struct ShapeBuilder {
    BsfPart part;
    // Rounds to whole units and returns the new point's index. It appends even when an equal point
    // exists; a caller that wants to share points must keep the index, as `vertex` does in
    // BuildTheater. Indices are 16-bit, which bounds the points of one shape.
    int16_t Point(double x, double y, double z) {
        BsfPoint p;
        p.x = int32_t(std::lround(-y));
        p.y = int32_t(std::lround(x));
        p.z = int32_t(std::lround(z));
        part.points.push_back(p);
        return int16_t(part.points.size() - 1);
    }
    // Needs at least three indices. The normal is worked out in the file's turned axes; a quarter
    // turn keeps the sense of rotation, so a counter-clockwise face still points outward. A level
    // face seen from above gets (0, 0, 1024).
    void Face(std::vector<int16_t> idx, uint8_t colour) {
        BsfFace f;
        const auto P = [&](int16_t i) {
            const BsfPoint& p = part.points[size_t(i)];
            return Vec{double(p.x), double(p.y), double(p.z)};
        };
        const Vec n = Cross(Sub(P(idx[1]), P(idx[0])), Sub(P(idx[2]), P(idx[0])));
        const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // A face whose first three points lie on one line has no normal and is left out, so a
        // builder can hold points and yet no faces.
        if (len <= 0) return;
        f.normal[0] = int32_t(std::lround(n.x / len * 1024));
        f.normal[1] = int32_t(std::lround(n.y / len * 1024));
        f.normal[2] = int32_t(std::lround(n.z / len * 1024));
        f.indices = std::move(idx);
        f.colour = colour;
        part.faces.push_back(f);
    }
    // A box from (x0, y0, z0) to (x1, y1, z1): roof, four walls, floor when `floor`.
    void Box(double x0, double y0, double z0, double x1, double y1, double z1, uint8_t roof, uint8_t wall,
             bool floor = false) {
        // a to d go counter-clockwise round the foot and e to h stand above them. The faces point
        // outward only if x0 < x1, y0 < y1 and z0 < z1.
        const int16_t a = Point(x0, y0, z0), b = Point(x1, y0, z0), c = Point(x1, y1, z0), d = Point(x0, y1, z0);
        const int16_t e = Point(x0, y0, z1), f = Point(x1, y0, z1), g = Point(x1, y1, z1), h = Point(x0, y1, z1);
        Face({e, f, g, h}, roof);
        Face({a, b, f, e}, wall);
        // The east and west walls are one step lighter than the north and south ones, so that the
        // corners show. The step passed in must be below 15, or the sum runs into the next ramp.
        Face({b, c, g, f}, uint8_t(wall + 1));
        Face({c, d, h, g}, wall);
        Face({d, a, e, h}, uint8_t(wall + 1));
        // Listed the other way round from the foot's own order, which turns the normal down.
        if (floor) Face({a, d, c, b}, wall);
    }
    // An upright prism of `sides` around the origin.
    void Prism(int sides, double radius, double z0, double z1, uint8_t top, uint8_t wall) {
        // The upper and lower rings are kept apart so that a wall can join corner i to corner j on
        // both. There is no face at the bottom.
        std::vector<int16_t> low, high;
        for (int i = 0; i < sides; ++i) {
            const double a = 2 * std::numbers::pi * i / sides;
            low.push_back(Point(radius * std::cos(a), radius * std::sin(a), z0));
            high.push_back(Point(radius * std::cos(a), radius * std::sin(a), z1));
        }
        Face(high, top);
        for (int i = 0; i < sides; ++i) {
            const int j = (i + 1) % sides;
            // Neighbouring walls alternate between two steps; with an even number of sides this
            // works out all the way round.
            Face({low[size_t(i)], low[size_t(j)], high[size_t(j)], high[size_t(i)]}, uint8_t(wall + (i & 1)));
        }
    }
    // One level and one part, copied from the builder. BuildTheater relies on the single part when
    // it measures parts[0].
    BsfShape Shape(int32_t distance) {
        BsfShape s;
        s.version = 4;
        part.longPoints = true;
        s.distances = {distance};
        s.parts = {part};
        return s;
    }
};

// The farthest point from the shape's origin, not from its middle, because the origin is what gets
// placed. For the house the roof corner at 5, 4 and 5 m decides: about 8.1 m.
double RadiusOf(const BsfPart& part) {
    double r = 0;
    for (const BsfPoint& p : part.points) r = std::max(r, std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z));
    return r;
}

// The structure blocks, at metres x `m` fine units. A building shows from 200000 fine units
// (about 7.6 km): a town or a field's hangars are in sight on a low approach.
std::map<int32_t, BsfShape> StructureShapes(double m) {
    std::map<int32_t, BsfShape> shapes;
    // Starts a fresh builder for each block, so point indices begin at 0 again.
    auto make = [&](int32_t block, auto&& build, int32_t distance = 200000) {
        ShapeBuilder b;
        build(b);
        shapes[block] = b.Shape(distance);
    };
    // Shapes stand with their origin at ground level in the middle of the plan; the size here is
    // 40 by 30 m and 12 m high.
    make(kBlockHangar, [&](ShapeBuilder& b) { b.Box(-20 * m, -15 * m, 0, 20 * m, 15 * m, 12 * m, Colour(0, 7), Colour(15, 4)); });
    make(kBlockHouse, [&](ShapeBuilder& b) {
        b.Box(-5 * m, -4 * m, 0, 5 * m, 4 * m, 5 * m, Colour(kRampRed, 6), Colour(13, 9));
    });
    make(kBlockFactoryHall, [&](ShapeBuilder& b) {
        b.Box(-30 * m, -15 * m, 0, 30 * m, 15 * m, 14 * m, Colour(0, 6), Colour(kRampRed, 5));
        // Begins at the hall's roof, 14 m, so the two boxes meet without overlapping.
        b.Box(22 * m, 8 * m, 14 * m, 26 * m, 12 * m, 40 * m, Colour(0, 3), Colour(kRampRed, 4));  // chimney
    });
    make(kBlockOilTank, [&](ShapeBuilder& b) { b.Prism(8, 10 * m, 0, 10 * m, Colour(0, 9), Colour(0, 7)); });
    make(kBlockBridge, [&](ShapeBuilder& b) {
        // The deck hangs 6 m up and can be seen from below, so it gets a floor. It runs along y,
        // 120 m long, over two piers that reach up to its underside.
        b.Box(-5 * m, -60 * m, 6 * m, 5 * m, 60 * m, 8 * m, Colour(0, 6), Colour(0, 5), true);
        b.Box(-3 * m, -22 * m, 0, 3 * m, -18 * m, 6 * m, Colour(0, 5), Colour(0, 4));
        b.Box(-3 * m, 18 * m, 0, 3 * m, 22 * m, 6 * m, Colour(0, 5), Colour(0, 4));
    });
    make(kBlockTower, [&](ShapeBuilder& b) {
        b.Box(-3 * m, -3 * m, 0, 3 * m, 3 * m, 12 * m, Colour(13, 10), Colour(13, 8));
        b.Box(-4 * m, -4 * m, 12 * m, 4 * m, 4 * m, 15 * m, Colour(0, 4), Colour(7, 9));
    });
    make(kBlockStore, [&](ShapeBuilder& b) { b.Box(-15 * m, -7 * m, 0, 15 * m, 7 * m, 8 * m, Colour(12, 6), Colour(15, 5)); });
    make(kBlockRunway, [&](ShapeBuilder& b) {
        // Two runways crossing at the field's centre, along and across its heading.
        const double l = kRunwayMetres / 2 * m, w = 30 * m, t = 0.3 * m;
        // The slabs reach 1 m into the ground, so no gap shows beneath, and rise 0.3 m above it.
        // BuildTheater puts a land field's recorded height at ground + 0.3 to match this top.
        b.Box(-w, -l, -1 * m, w, l, t, Colour(0, 9), Colour(0, 6));
        b.Box(-l, -w, -1 * m, l, w, t, Colour(0, 8), Colour(0, 6));
    }, 400000);
    // A carrier's bow points along the block's +x: turned by the field's heading, that is the
    // heading the flight gives the field's aircraft (the negated object heading), so that they
    // take off and land along the deck.
    make(kBlockCarrierHull, [&](ShapeBuilder& b) {
        b.Box(-120 * m, -14 * m, -8 * m, 120 * m, 14 * m, 16.5 * m, Colour(0, 5), Colour(0, 6));
        b.Box(-20 * m, -14 * m, 16.5 * m, 15 * m, -10 * m, 30 * m, Colour(0, 6), Colour(0, 7));  // island, starboard
    }, 200000);
    make(kBlockCarrierDeck, [&](ShapeBuilder& b) {
        // The deck is a single face seen from above, a block of its own at kCarrierDeckMetres, the
        // height BuildTheater also records for the field. It juts out 5 m beyond the hull at bow
        // and stern.
        const int16_t p0 = b.Point(-125 * m, -15 * m, kCarrierDeckMetres * m), p1 = b.Point(125 * m, -15 * m, kCarrierDeckMetres * m);
        const int16_t p2 = b.Point(125 * m, 15 * m, kCarrierDeckMetres * m), p3 = b.Point(-125 * m, 15 * m, kCarrierDeckMetres * m);
        b.Face({p0, p1, p2, p3}, Colour(15, 6));
    }, 200000);
    make(kBlockDestroyer, [&](ShapeBuilder& b) {
        // Unlike the carrier, this hull and the cargo ship's lie along y. Both begin below 0, so
        // the waterline cuts the side.
        b.Box(-5.5 * m, -55 * m, -3 * m, 5.5 * m, 55 * m, 5 * m, Colour(0, 6), Colour(0, 5));
        b.Box(-3 * m, -10 * m, 5 * m, 3 * m, 20 * m, 11 * m, Colour(0, 7), Colour(0, 6));
    }, 150000);
    make(kBlockCargoShip, [&](ShapeBuilder& b) {
        b.Box(-8.5 * m, -65 * m, -4 * m, 8.5 * m, 65 * m, 7 * m, Colour(15, 3), Colour(0, 4));
        b.Box(-6 * m, -55 * m, 7 * m, 6 * m, -40 * m, 16 * m, Colour(13, 9), Colour(13, 7));
    }, 150000);
    make(kBlockStation, [&](ShapeBuilder& b) { b.Box(-20 * m, -6 * m, 0, 20 * m, 6 * m, 8 * m, Colour(kRampRed, 5), Colour(13, 8)); });
    // Reaches 2 m under the sea as well as 2 m above it, so its edge stays closed at the water.
    make(kBlockIslet, [&](ShapeBuilder& b) { b.Prism(8, 600 * m, -2 * m, 2 * m, Colour(13, 11), Colour(13, 9)); }, 400000);
    return shapes;
}

// The land colour of a cell and a slope's light (its normal's upward share).
uint8_t GroundColour(Ground g, double light) {
    // Light from 0 to 1 gives steps 4 to 11; a light of 0.5 rounds to 8, which is 5 in a forest
    // and 9 on a shore. Rivers and the sea ignore it.
    const int step = int(std::lround(4 + light * 7));
    switch (g) {
        case Ground::Forest: return Colour(5, step - 3);
        case Ground::High: return Colour(12, step);
        case Ground::Shore: return Colour(13, step + 1);
        case Ground::Town: return Colour(0, step);
        case Ground::River: return Colour(7, 8);
        case Ground::Airfield: return Colour(4, step + 1);
        case Ground::Sea: return Colour(7, 5);
        case Ground::Field: break;
    }
    return Colour(4, step);
}

// A structure waiting for its id. The order in a list becomes the order of the ids in
// addStructures, and some callers depend on that.
struct Structure {
    int32_t type = 0;
    int32_t block = -1;  // -1: no placement
    Point2 at;
    double z = 0;        // metres
    double heading = 0;  // degrees
    int country = 0;
};

// Brings the angle into 0 to 3599 tenths: -90 becomes 2700. The last remainder is needed because
// rounding can reach the full circle: 359.97 rounds to 3600 and must become 0.
uint16_t Tenths(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d < 0) d += 360;
    return uint16_t(std::lround(d * 10) % 3600);
}

// Moves a point by metres along a heading and to its right, in the theater's kilometres. At
// heading 90, 1000 m forward is 1 km east and 1000 m right is 1 km south.
Point2 Offset(Point2 at, double headingDeg, double forwardM, double rightM) {
    const double a = headingDeg * std::numbers::pi / 180;
    return {at.x + (forwardM * std::sin(a) + rightM * std::cos(a)) / 1000,
            at.y + (forwardM * std::cos(a) - rightM * std::sin(a)) / 1000};
}

}  // namespace

// Numbers that newReliefBlock in BuildTheater steps over when it hands out blocks.
bool IsReservedBlock(int32_t block) {
    return block == 1 || block == 2 || (block >= 100 && block <= 115) || block == 494 || block == 664 ||
           block == 990 || block == 991;
}

// The sizes are baked in at the given scale, so the files suit theaters with the same number of
// units to the kilometre. The file is named by the block number plus 10000, as the relief shapes
// are.
std::map<std::string, std::string> BuildStructureBlocks(double finePerKm) {
    std::map<std::string, std::string> files;
    for (const auto& [block, shape] : StructureShapes(finePerKm / 1000))
        files[std::to_string(10000 + block) + ".bsf"] = testsupport::BsfFile(shape, 10000 + block);
    return files;
}

// A negative count gives an empty list.
std::string BuildObjectsListFile(int32_t count) {
    return testsupport::BuildObjectsList(std::vector<int8_t>(size_t(std::max(count, 0)), 0), kObjectsListCrcSeed);
}

// Keyed by name, so of two sites with the same name the later one stays. Ships are left out: they
// are named by their kind and would overwrite one another. Carriers are airfields and are kept.
std::map<std::string, Place> PlacesOf(const TheaterSource& t) {
    std::map<std::string, Place> places;
    for (const Site& s : t.sites)
        if (s.kind != SiteKind::Ship) places[s.name] = {s.at, s.kind, s.number, s.country, s.carrier};
    return places;
}

// `relief` must have been built from the same theater, since sites take their heights from it.
// Relief blocks are numbered from `firstReliefBlock` up. On failure `*error` is set and `*out` is
// left alone.
bool BuildTheater(const TheaterSource& t, const Relief& relief, int32_t firstReliefBlock, BuiltTheater* out,
                  std::string* error) {
    const WorldScale scale = ScaleOf(t);
    const double m = scale.finePerKm / 1000;  // fine units per metre
    const std::map<int32_t, BsfShape> structures = StructureShapes(m);
    BuiltTheater b;
    b.stem = t.stem;
    testsupport::BtfFile btf;
    btf.check1 = 0x534B5900 | int32_t(t.stem.size());
    btf.check2 = int32_t(t.sideKm);
    btf.worldExp = kWorldExp;
    btf.tileExp = kTileExp;
    testsupport::OdtFile odt;
    odt.identityA = uint8_t(t.stem == "terhtpac" ? 2 : 1);
    odt.identityB = 1;
    std::map<int32_t, int32_t> blockIndex;  // block number -> index into the block table
    // Gives a block its place in the table at first use and the same index from then on, so many
    // houses share one entry. The table's order is the order of first use.
    auto indexOf = [&](int32_t block) {
        auto it = blockIndex.find(block);
        if (it != blockIndex.end()) return it->second;
        btf.blocks.push_back(block);
        return blockIndex[block] = int32_t(btf.blocks.size() - 1);
    };
    auto place = [&](int32_t id, int32_t block, int32_t x, int32_t y, int32_t z, double heading, double radius) {
        testsupport::BtfPlacement p;
        p.id = id;
        p.blockIndex = indexOf(block);
        p.x = x;
        p.y = y;
        p.z = z;
        // Degrees as a number with 16 fractional bits, a quarter turn ahead of the site's heading:
        // 0 is stored as 90 * 65536 = 5898240, and 300 wraps round to 30.
        p.heading = int32_t(std::lround((std::fmod(heading + 90.0, 360.0)) * 65536.0));
        // Rounded up so that the sphere still encloses the shape; the square is taken from the
        // rounded value to keep the two in step.
        p.radius = int32_t(std::ceil(radius));
        p.radiusSquared = float(double(p.radius) * p.radius);
        p.level = 0;  // the top tile: in the view's list wherever the eye is
        btf.placements.push_back(p);
    };
    // Returned rather than stored, because a site still adds its name, number and recorded
    // position before it goes on the list.
    auto object = [&](int32_t id, int32_t type, int32_t x, int32_t y, int32_t z, int country, double heading) {
        testsupport::OdtObject o;
        o.id = id;
        o.type = type;
        o.x = x;
        o.y = y;
        o.z = z;
        // Countries are stored from 0: 1 becomes 0 and 2 becomes 1, while neutral, 0 in the
        // source, becomes 3.
        o.country = uint8_t(country >= 1 && country <= 3 ? country - 1 : 3);
        o.heading = Tenths(heading);
        o.strength[0] = 40;
        o.strength[1] = 80;
        o.strength[2] = 120;
        return o;
    };

    // ---- relief: one block per tile for its land and one for its sea beside land ----
    // The relief's ids follow the structures' (30000 up): a tile lists its placements in the
    // order of their ids, and a probe, which stops at its fourth hit in that order, meets the
    // runways, decks and buildings before the one to four relief blocks under them.
    constexpr int32_t kFirstReliefId = 50000;
    int32_t id = kFirstReliefId;
    int32_t nextBlock = firstReliefBlock;
    // The limit is on the number, not on how many were handed out, so reserved numbers that are
    // stepped over use up part of the 300. Starting at 100, the first block handed out is 116.
    auto newReliefBlock = [&]() {
        while (IsReservedBlock(nextBlock)) ++nextBlock;
        return nextBlock < firstReliefBlock + 300 ? nextBlock++ : -1;
    };
    // Taken before the tiles because the tiles of open sea share it.
    const int32_t seaBlock = newReliefBlock();
    if (seaBlock < 0) {
        *error = t.stem + ": no relief block number left";
        return false;
    }
    const double tileFine = double(1 << kTileExp);
    const double cellFine = tileFine / kCellsPerTile;
    {
        // One flat square the size of a tile, centred on its origin like the tiles' own shapes.
        ShapeBuilder sea;
        const double h = tileFine / 2;
        const int16_t a = sea.Point(-h, -h, 0), c1 = sea.Point(h, -h, 0), c2 = sea.Point(h, h, 0), d = sea.Point(-h, h, 0);
        sea.Face({a, c1, c2, d}, GroundColour(Ground::Sea, 0));
        b.files[std::to_string(10000 + seaBlock) + ".bsf"] = testsupport::BsfFile(sea.Shape(4000000), 10000 + seaBlock);
    }
    for (int ty = 0; ty < kTilesPerSide; ++ty) {
        for (int tx = 0; tx < kTilesPerSide; ++tx) {
            // The tile's middle: for tile 0 that is 8388608 + 262144 = 8650752.
            const int32_t cxFine = (1 << kWorldExp) + int32_t((tx + 0.5) * tileFine);
            const int32_t cyFine = (1 << kWorldExp) + int32_t((ty + 0.5) * tileFine);
            ShapeBuilder land, water;
            // Land and water need a map each, since a point's index only means something in the
            // builder that holds the point.
            std::map<std::pair<int, int>, int16_t> landPoints, waterPoints;
            double top = 0;
            // Adds a grid sample to a shape once and returns its index after that, so neighbouring
            // triangles share corners. Positions are relative to the tile's middle: sample 8 lies
            // at +half a tile in tile 0 and at -half in tile 1, the same spot at the same height,
            // so the tiles join without a crack. `top` gathers the tile's highest sample for the
            // radius below.
            auto vertex = [&](ShapeBuilder& s, std::map<std::pair<int, int>, int16_t>& pts, int sx, int sy) {
                auto it = pts.find({sx, sy});
                if (it != pts.end()) return it->second;
                const double h = relief.HeightAt(sx, sy);
                top = std::max(top, h);
                const int16_t i = s.Point((sx - tx * kCellsPerTile) * cellFine - tileFine / 2,
                                          (sy - ty * kCellsPerTile) * cellFine - tileFine / 2, h * m);
                pts[{sx, sy}] = i;
                return i;
            };
            for (int cy = 0; cy < kCellsPerTile; ++cy) {
                for (int cx = 0; cx < kCellsPerTile; ++cx) {
                    const int sx = tx * kCellsPerTile + cx, sy = ty * kCellsPerTile + cy;
                    const Ground g = relief.CellAt(sx, sy);
                    // Two triangles; the diagonal runs south-west to north-east.
                    const int corners[2][3][2] = {{{sx, sy}, {sx + 1, sy}, {sx + 1, sy + 1}},
                                                   {{sx, sy}, {sx + 1, sy + 1}, {sx, sy + 1}}};
                    for (const auto& tri : corners) {
                        // A triangle is water only if all three corners are; one land corner makes
                        // it land, which is how the beach slopes down to 0. In a shore cell the
                        // two triangles can therefore go to different shapes.
                        const bool wet = !relief.LandAt(tri[0][0], tri[0][1]) && !relief.LandAt(tri[1][0], tri[1][1]) &&
                                         !relief.LandAt(tri[2][0], tri[2][1]);
                        ShapeBuilder& s = wet ? water : land;
                        auto& pts = wet ? waterPoints : landPoints;
                        std::vector<int16_t> idx;
                        for (const auto& c : tri) idx.push_back(vertex(s, pts, c[0], c[1]));
                        // Light from the normal's upward share.
                        const auto P = [&](int16_t i) {
                            const BsfPoint& p = s.part.points[size_t(i)];
                            return Vec{double(p.x), double(p.y), double(p.z)};
                        };
                        // Worked out here as well as in Face, because the colour passed to Face
                        // depends on it.
                        const Vec n = Cross(Sub(P(idx[1]), P(idx[0])), Sub(P(idx[2]), P(idx[0])));
                        const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
                        // Level ground gets the full 1. Steeper ground loses light, and the second
                        // term shifts it by direction: in the file's turned axes n.x - n.y grows
                        // toward the south-west. With an upward share of 0.95, a slope facing
                        // south-east gets 0.5, one facing south-west is held at 1 and one facing
                        // north-east at 0.
                        const double light = len > 0 ? std::clamp((n.z / len - 0.9) * 10 + (n.x - n.y) / len * 2, 0.0, 1.0) : 1;
                        s.Face(idx, wet ? GroundColour(Ground::Sea, 0) : GroundColour(g, light));
                    }
                }
            }
            // Half the tile's diagonal plus its highest point: a little more than the true reach,
            // but never less.
            const double radius = std::sqrt(2.0) * tileFine / 2 + top * m;
            const bool hasLand = !land.part.faces.empty(), hasWater = !water.part.faces.empty();
            // A null shape stands for open sea and reuses the common block, so it can't run out of
            // numbers. The object and the placement must carry the same id, so `id` moves on only
            // after both.
            auto addRelief = [&](ShapeBuilder* s, int32_t type) {
                int32_t block = seaBlock;
                if (s) {
                    block = newReliefBlock();
                    if (block < 0) return false;
                    b.files[std::to_string(10000 + block) + ".bsf"] = testsupport::BsfFile(s->Shape(4000000), 10000 + block);
                }
                place(id, block, cxFine, cyFine, 0, 0, radius);
                odt.objects.push_back(object(id, type, cxFine, cyFine, 0, 0, 0));
                ++id;
                return true;
            };
            bool ok = true;
            // Land comes first, then the sea beside it if there is some. A coastal tile takes two
            // blocks, and the 256 tiles could ask for more than the 300 numbers allow, hence the
            // check.
            if (hasLand) ok = addRelief(&land, kTypeLand) && (!hasWater || addRelief(&water, kTypeWater));
            else ok = addRelief(nullptr, kTypeWater);
            if (!ok) {
                *error = t.stem + ": more than 300 relief blocks";
                return false;
            }
        }
    }

    // ---- sites and their structures ----
    int32_t siteId = 20000, memberId = 30000;
    // Gives the structures consecutive ids in the order of the list, starting at the current
    // `memberId`. A `siteObject` of 0 means that no site object exists, and then no list of kind 1
    // is written.
    auto addStructures = [&](int32_t siteObject, const std::vector<Structure>& list, bool destroyedTogether) {
        testsupport::OdtList members;
        members.kind = 1;
        members.first = {siteObject};
        for (const Structure& s : list) {
            const int32_t x = scale.FineX(s.at.x), y = scale.FineY(s.at.y), z = scale.FineZ(s.z);
            odt.objects.push_back(object(memberId, s.type, x, y, z, s.country, s.heading));
            // A structure with block -1 becomes an object without a shape. For the others the
            // block must be one that StructureShapes makes, since at() throws otherwise.
            if (s.block >= 0) place(memberId, s.block, x, y, z, s.heading, RadiusOf(structures.at(s.block).parts[0]));
            members.second.push_back(memberId);
            ++memberId;
        }
        if (siteObject > 0) odt.lists.push_back(members);
        // The first member heads this list and is also in it, so the order in which the caller
        // added the structures decides which one leads. The list must not be empty.
        if (destroyedTogether) {
            testsupport::OdtList together;
            together.kind = 13;
            together.first = {members.second.front()};
            together.second = members.second;
            odt.lists.push_back(together);
        }
    };
    for (const Site& s : t.sites) {
        // Things at sea stand at 0: close to a coast the interpolated relief can be above the
        // water.
        const double ground = s.carrier || s.kind == SiteKind::Ship ? 0.0 : ReliefHeight(relief, s.at);
        const int32_t x = scale.FineX(s.at.x), y = scale.FineY(s.at.y);
        std::vector<Structure> list;
        auto add = [&](int32_t type, int32_t block, Point2 at, double heading) {
            // Asks for the height under the structure itself, not under the site's centre, so
            // houses on a slope each stand on the ground.
            list.push_back({type, block, at, s.carrier || s.kind == SiteKind::Ship ? 0.0 : ReliefHeight(relief, at), heading, s.country});
        };
        switch (s.kind) {
            case SiteKind::Airfield: {
                testsupport::OdtObject o = object(siteId, kTypeAirfield, x, y, scale.FineZ(ground), s.country, s.heading);
                o.number = uint16_t(s.number);
                o.name = s.name;
                o.recX = x;
                o.recY = y;
                // The recorded height is that of the surface aircraft use: the deck, or the top of
                // the runway slab 0.3 m above the ground.
                o.recZ = s.carrier ? scale.FineZ(kCarrierDeckMetres) : scale.FineZ(ground + 0.3);
                o.value = s.carrier ? 1u : 0u;
                odt.objects.push_back(o);
                if (s.carrier) {
                    // The hull goes first and so leads the list of parts destroyed together.
                    add(kTypeCarrierHull, kBlockCarrierHull, s.at, s.heading);
                    add(kTypeCarrierDeck, kBlockCarrierDeck, s.at, s.heading);
                    addStructures(siteId, list, true);
                } else {
                    add(kTypeRunway, kBlockRunway, s.at, s.heading);
                    // Hangars and tower stand back from the field's centre, where the
                    // aircraft start and take off toward their first waypoint.
                    add(kTypeHangar, kBlockHangar, Offset(s.at, s.heading, 2500, 2400), s.heading);
                    // 80 m further along than the first, which leaves the two clear of each other.
                    // All three buildings lie about 3.5 km from the centre, inside the 6 km that
                    // BuildRelief keeps level.
                    add(kTypeHangar, kBlockHangar, Offset(s.at, s.heading, 2580, 2400), s.heading);
                    add(kTypeTower, kBlockTower, Offset(s.at, s.heading, 2420, 2500), s.heading);
                    // Objects only, with no shape to place. They stand on opposite diagonals, 600
                    // m off both runways' centre lines.
                    add(kTypeGun, -1, Offset(s.at, s.heading, -600, -600), 0);
                    add(kTypeGun, -1, Offset(s.at, s.heading, 600, 600), 0);
                    addStructures(siteId, list, false);
                }
                ++siteId;
                break;
            }
            case SiteKind::Factory:
            case SiteKind::Depot:
            case SiteKind::Town: {
                const int32_t type = s.kind == SiteKind::Factory ? kTypeFactory : s.kind == SiteKind::Depot ? kTypeDepot : kTypeCity;
                testsupport::OdtObject o = object(siteId, type, x, y, scale.FineZ(ground), s.country, 0);
                o.number = uint16_t(s.number);
                o.name = s.name;
                o.value = 100;
                odt.objects.push_back(o);
                if (s.kind == SiteKind::Factory) {
                    // The heading turns along with the offset: the first hall lies 70 m west of
                    // the centre, the second 40 m out at 30 degrees, the third 80 m forward and 70
                    // m right at 60 degrees.
                    for (int i = 0; i < 3; ++i) add(kTypeFactoryHall, kBlockFactoryHall, Offset(s.at, 30.0 * i, 40.0 * i, 70.0 * i - 70), 30.0 * i);
                } else if (s.kind == SiteKind::Depot) {
                    // At heading 0 forward is north and right is east: the stores stand 40 m to
                    // the west and the tanks 30 m to the east, in two rows 30 m apart.
                    add(kTypeStore, kBlockStore, Offset(s.at, 0, 0, -40), 0);
                    add(kTypeStore, kBlockStore, Offset(s.at, 0, 30, -40), 0);
                    add(kTypeOilTank, kBlockOilTank, Offset(s.at, 0, 0, 30), 0);
                    add(kTypeOilTank, kBlockOilTank, Offset(s.at, 0, 30, 30), 0);
                } else {
                    // Nine houses, 40 degrees apart, go once round the centre at distances of 150,
                    // 260, 370 and 480 m in turn, so they don't form a plain ring.
                    for (int i = 0; i < 9; ++i)
                        add(kTypeHouse, kBlockHouse, Offset(s.at, 40.0 * i, 150.0 + 110.0 * (i % 4), 0), 40.0 * i);
                }
                addStructures(siteId, list, false);
                ++siteId;
                break;
            }
            case SiteKind::Bridge:
                add(kTypeBridge, kBlockBridge, s.at, s.heading);
                // A bridge has no site object, so no site id is used up and its name and number
                // don't go into the object.
                addStructures(0, list, false);
                break;
            case SiteKind::Ship:
                // Whatever isn't "cargo" gets the destroyer's shape; ReadTheaterSource lets only
                // these two kinds through.
                add(kTypeWater, s.shipKind == "cargo" ? kBlockCargoShip : kBlockDestroyer, s.at, s.heading);
                addStructures(0, list, false);
                break;
        }
    }
    // Atolls: a ring of islets round a lagoon, a gap on the lee side.
    for (const Circle& a : t.atolls) {
        std::vector<Structure> list;
        // Nine of ten places 36 degrees apart are filled, from 18 to 306 degrees. The one at 342
        // stays empty, which opens a gap of 72 degrees between neighbours.
        for (int i = 0; i < 9; ++i) {
            const double ang = 2 * std::numbers::pi * (i + 0.5) / 10;
            list.push_back({kTypeLand, kBlockIslet, {a.at.x + a.radius * std::sin(ang), a.at.y + a.radius * std::cos(ang)}, 0, 0, 0});
        }
        addStructures(0, list, false);
    }
    // Railways: a station at each end and the line between them as a path.
    for (const Line& r : t.railways) {
        // Must be read before addStructures moves `memberId` on: the station at the line's first
        // point gets this id and the one at its last point the next, and the path's endpoints
        // below name them.
        const int32_t first = memberId;
        std::vector<Structure> list = {{kTypeStation, kBlockStation, r.points.front(), ReliefHeight(relief, r.points.front()), 0, 0},
                                       {kTypeStation, kBlockStation, r.points.back(), ReliefHeight(relief, r.points.back()), 0, 0}};
        addStructures(0, list, false);
        testsupport::OdtPath path;
        path.a = 1;
        path.endpoint1 = first;
        path.endpoint2 = first + 1;
        for (const Point2& p : r.points)
            path.points.push_back({scale.FineX(p.x), scale.FineY(p.y), scale.FineZ(ReliefHeight(relief, p))});
        odt.paths.push_back(path);
    }
    // The counters hold the next free id, so `memberId` may just reach the relief's first one. The
    // test comes after all ids and blocks are given out and before `*out` is written.
    if (memberId > kFirstReliefId || id > 65535 || btf.blocks.size() > 330) {
        *error = t.stem + ": too many objects or blocks";
        return false;
    }

    // ---- the zone map: ground detail (trees) in the woods ----
    testsupport::ZonFile zon;
    zon.W = kWorldExp;
    zon.T = kTileExp;
    zon.B = kTileExp - 4;
    // 2^(19 - 15) = 16 cells along a tile's side, each 1.25 km in a theater of 320 km. A tile's
    // 256 cells take one bit each, 32 bytes in all.
    const int cells = 1 << (zon.T - zon.B);
    zon.tiles.assign(size_t(kTilesPerSide) * kTilesPerSide, {});
    for (int ty = 0; ty < kTilesPerSide; ++ty)
        for (int tx = 0; tx < kTilesPerSide; ++tx) {
            std::vector<uint8_t> bits(size_t(cells) * cells / 8, 0);
            bool any = false;
            for (int r = 0; r < cells; ++r)
                for (int c = 0; c < cells; ++c) {
                    // The middle of the cell in kilometres: with tiles of 20 km, tile 1 and column
                    // 0 give 20.625.
                    const Point2 p{(tx + (c + 0.5) / cells) * t.sideKm / kTilesPerSide, (ty + (r + 0.5) / cells) * t.sideKm / kTilesPerSide};
                    // The distance is tested first, so the costlier IsLand runs only for cells
                    // within a forest's circle. Where forests overlap the same bit is merely set
                    // again.
                    for (const Circle& f : t.forests)
                        if (std::hypot(p.x - f.at.x, p.y - f.at.y) < f.radius && IsLand(t, p)) {
                            // Cells count row by row from the south-west, lowest bit first: row 1,
                            // column 3 is cell 19, which is bit 3 of byte 2.
                            bits[size_t(r * cells + c) / 8] |= uint8_t(1u << ((r * cells + c) % 8));
                            any = true;
                        }
                }
            // A tile without woods keeps its empty entry instead of 32 zero bytes.
            if (any) zon.tiles[size_t(ty) * kTilesPerSide + size_t(tx)] = bits;
        }

    b.files[t.stem + ".btf"] = testsupport::BuildBtf(btf);
    b.files[t.stem + ".zon"] = testsupport::BuildZon(zon);
    b.files[t.stem + ".odt"] = testsupport::BuildOdt(odt);
    // The table is complete only now; the caller gets the block numbers in the order the
    // placements index them.
    b.blocks = btf.blocks;
    b.objectCount = int32_t(odt.objects.size());
    *out = std::move(b);
    return true;
}

}  // namespace worldgen
