// The readable description of a theater (data/world/<stem>.txt) and the world built from it:
// relief sampled on a grid, land use, and the sites with their places in the world's units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace worldgen {

struct Point2 {
    double x = 0, y = 0;  // kilometres from the theater's south-west corner
};

struct Polygon {
    std::string name;
    std::vector<Point2> points;
};

struct Line {
    std::string name;
    double width = 0;  // kilometres
    std::vector<Point2> points;
};

struct HeightPoint {
    Point2 at;
    double metres = 0;
};

struct Circle {
    std::string name;
    Point2 at;
    double radius = 0;  // kilometres
};

enum class SiteKind { Town, Factory, Depot, Bridge, Airfield, Ship };

struct Site {
    SiteKind kind = SiteKind::Town;
    std::string name;
    Point2 at;
    int country = 0;      // 1, 2 or 0 neutral
    double heading = 0;   // degrees from north, clockwise
    int number = 0;       // airfields: the field number; others: numbered per kind
    bool carrier = false; // airfields
    std::string shipKind; // ships: destroyer or cargo
};

struct TheaterSource {
    std::string stem;
    std::string title;
    double sideKm = 320;
    double coastHeight = 10;
    std::vector<Polygon> land;
    std::vector<Circle> atolls;
    std::vector<HeightPoint> heights;
    std::vector<Line> rivers;
    std::vector<Circle> forests;
    std::vector<Line> railways;
    std::vector<Site> sites;
};

// Reads a theater description; false with `error` ("file:line: what") on a bad file.
bool ReadTheaterSource(const std::string& path, TheaterSource* out, std::string* error);

// ---- the world's units ----

// The terrain square: 2^kWorldExp fine units a side from 2^kWorldExp on each axis, cut into
// kTilesPerSide x kTilesPerSide tiles of 2^kTileExp; each tile's relief is sampled on a grid
// of kCellsPerTile x kCellsPerTile cells.
inline constexpr int kWorldExp = 23;
inline constexpr int kTileExp = 19;
inline constexpr int kTilesPerSide = 1 << (kWorldExp - kTileExp);
inline constexpr int kCellsPerTile = 8;
inline constexpr int kSamplesPerSide = kTilesPerSide * kCellsPerTile + 1;

// A theater of `sideKm` kilometres fills the square: one kilometre is 2^23 / sideKm fine
// units, on the ground and in height alike.
struct WorldScale {
    double finePerKm = 0;
    int32_t FineX(double km) const { return int32_t(double(1 << kWorldExp) + km * finePerKm); }
    int32_t FineY(double km) const { return FineX(km); }
    int32_t FineZ(double metres) const { return int32_t(metres * finePerKm / 1000.0); }
};
WorldScale ScaleOf(const TheaterSource& t);

// The relief: heights in metres at every grid sample (row-major, y rows from the south),
// whether the sample is land, and the land use of every cell.
enum class Ground : uint8_t { Sea, Field, Forest, High, Shore, Town, River, Airfield };
struct Relief {
    double cellKm = 0;
    std::vector<double> height;  // kSamplesPerSide^2
    std::vector<uint8_t> land;   // kSamplesPerSide^2
    std::vector<Ground> cells;   // (kSamplesPerSide - 1)^2
    double HeightAt(int sx, int sy) const { return height[size_t(sy) * kSamplesPerSide + size_t(sx)]; }
    bool LandAt(int sx, int sy) const { return land[size_t(sy) * kSamplesPerSide + size_t(sx)] != 0; }
    Ground CellAt(int cx, int cy) const { return cells[size_t(cy) * (kSamplesPerSide - 1) + size_t(cx)]; }
};

bool IsLand(const TheaterSource& t, Point2 p);
double DistanceToLine(const std::vector<Point2>& line, Point2 p, bool closed);
Relief BuildRelief(const TheaterSource& t);
// The height of the relief under a point (metres), interpolated over its cell.
double ReliefHeight(const Relief& r, Point2 p);

}  // namespace worldgen
